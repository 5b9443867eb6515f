// Internal calls of OrvelEngine.Application: quitting, level loading, paths, versions, URL opening,
// the target frame rate, language and reachability, screenshots, the script log callback and
// user-authorization requests. This is the phone's player: the editor, web-player and streaming
// questions have fixed answers.
//
// Screenshot names come from scripts and become paths inside the documents folder, so only a plain
// file name is taken: a name with a folder separator or a ".." part is refused (logged) and nothing
// is queued. Crash test mode 0 prints its console line and then aborts, instead of writing through
// a null pointer (which the compiler may remove or turn into anything).

#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineAsyncOperation.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/ScriptingShellServices.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Textures/ScreenCapture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StandardFolders.h"
#include "Runtime/Utilities/VersionNumber.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
    // Hands one log entry to the script handler (OrvelEngine.Application.CallLogCallback). An
    // entry logged on an engine thread attaches that thread for the call; without a running
    // runtime, or with every attachment slot taken, nothing is called.
    void CallManagedLogCallback(const char* message, const char* stackTrace, LogType type)
    {
        // This check comes before any other runtime use here. The handler may be installed while
        // no root domain exists, and such an entry skips the script side.
        if (mono_get_root_domain() == nullptr)
            return;
        // The manager and its cached method are looked up again for each entry, not stored when
        // the handler is installed. A missing manager or a class set without CallLogCallback
        // therefore just drops the entry for scripts.
        MonoManager* manager = GetMonoManagerPtr();
        ScriptingMethod* method = manager ? manager->GetCommonClasses().application_CallLogCallback : nullptr;
        if (method == nullptr)
            return;
        // Declared before the invocation, so it is destroyed after it: the thread stays attached
        // while the arguments are built and while the script method runs. Moving it below the
        // invocation would break that order.
        ScriptingThreadAttachScope attach;
        if (!attach.IsAttached())
            return;
        ScriptingInvocation invocation(method);
        // The push order must follow the parameter order of CallLogCallback: message, stack trace,
        // type. A null text is passed as an empty string, so the handler need not tell null from
        // empty.
        invocation.arguments.PushString(message ? message : "");
        invocation.arguments.PushString(stackTrace ? stackTrace : "");
        invocation.arguments.PushInt((std::int32_t)type);
        // The result of the call is not looked at, so the code that logged the entry learns
        // nothing about how the script handler fared.
        invocation.Invoke();
    }
}

// A plain file name: not empty, no folder separator, no ".." and not "." (which would name the
// folder itself).
static bool IsPlainScreenshotFileName(const std::string& name)
{
    // The ".." test matches anywhere in the name, not just a whole part, so "shot..1.png" is
    // refused as well as "..", while "shot.1.png" passes. The zero byte is refused because the
    // finished path is handed on through c_str(), which would end there and name a different file
    // from the one checked.
    return !name.empty() && name != "." && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
        name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

// Raises the quit request on the InputManager and returns to the script. CancelQuit lowers the
// same request, so the later of two calls counts. Without an InputManager both do nothing.
static void Application_CUSTOM_Quit()
{
    if (InputManager* input = GetInputManager())
        input->SetShouldQuit(true);
}

static void Application_CUSTOM_CancelQuit()
{
    if (InputManager* input = GetInputManager())
        input->SetShouldQuit(false);
}

static SInt32 Application_Get_Custom_PropLoadedLevel()
{
    return GetLoadedLevelIndex();
}

static MonoString* Application_Get_Custom_PropLoadedLevelName()
{
    return StringToManagedString(GetLoadedLevelName().c_str());
}

// Starts a level load and gives the script an AsyncOperation for it. The level can be asked for by
// name or by index: both go to GetLevelPaths, which settles the files to load. Null comes back
// when it finds no such level, so a script has to check the result before waiting on it.
static MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* monoLevelName, SInt32 index, ScriptingBool additive,
    ScriptingBool mustCompleteNextFrame)
{
    const std::string name = ManagedStringToStdString(monoLevelName);
    std::string levelPath, sharedAssetsPath;
    // Starts as the requested index and is handed to GetLevelPaths along with the two paths. The
    // load below uses this variable, not the script's argument, so that name, index and files stay
    // in step.
    int levelIndex = index;
    if (!GetLevelPaths(name, index, levelPath, sharedAssetsPath, levelIndex))
        return nullptr;
    // The script's flags arrive as ScriptingBool: any nonzero additive value selects the additive
    // mode, and the last flag is turned into a plain bool by the comparison.
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, levelIndex,
        additive ? PreloadLevelOperation::kLoadAdditiveLevel : PreloadLevelOperation::kLoadLevel, mustCompleteNextFrame != 0);
    return NewManagedAsyncOperation(operation);
}

static ScriptingBool Application_Get_Custom_PropIsLoadingLevel()
{
    return IsLoadingLevel();
}

static SInt32 Application_Get_Custom_PropLevelCount()
{
    return GetLevelCount();
}

// The name is not looked at, so the answer is complete even for a level that does not exist. The
// variant by index below does check its argument.
static float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*)
{
    return 1.0f;
}

// An index within the build counts as fully loaded, any other as not loaded at all. With three
// levels, 0 to 2 give 1, while -1 and 3 give 0.
static float Application_CUSTOM_GetStreamProgressForLevel(SInt32 levelIndex)
{
    return levelIndex >= 0 && levelIndex < GetLevelCount() ? 1.0f : 0.0f;
}

static SInt32 Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

// Looks in the build's own level list first and asks for streamed levels only when that fails or
// when there are no build settings. The list comparison is exact, with case: an entry
// "Levels/Boss" is not found there as "Boss" or "levels/boss".
static ScriptingBool Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const std::string name = ManagedStringToStdString(levelName);
    if (BuildSettings* settings = GetBuildSettings())
    {
        const std::vector<std::string>& levels = settings->levels;
        if (std::find(levels.begin(), levels.end(), name) != levels.end())
            return true;
    }
    return IsStreamedLevelAvailable(name);
}

// Uses the same range test as GetStreamProgressForLevel; the two must stay alike, or a script
// could be told that a level is complete yet cannot be loaded.
static ScriptingBool Application_CUSTOM_CanStreamedLevelBeLoaded(SInt32 levelIndex)
{
    return levelIndex >= 0 && levelIndex < GetLevelCount();
}

// The player is always playing.
static ScriptingBool Application_Get_Custom_PropIsPlaying()
{
    return true;
}

static ScriptingBool Application_Get_Custom_PropIsEditor()
{
    return false;
}

static ScriptingBool Application_Get_Custom_PropIsWebPlayer()
{
    return false;
}

static SInt32 Application_Get_Custom_PropPlatform()
{
    return 8;
}

// Checks the name, finds the documents folder, limits the scale and queues the request. Both
// refusals are logged and return nothing to the script, so the log is the one place where they
// show.
static void Application_CUSTOM_CaptureScreenshot(MonoString* filename, SInt32 superSize)
{
    const std::string name = ManagedStringToStdString(filename);
    if (!IsPlainScreenshotFileName(name))
    {
        ErrorString("Application.CaptureScreenshot: \"" + name + "\" is not a plain file name; no screenshot is taken");
        return;
    }
    const EngineString documents = GetPersistentDataPath();
    // Without this test an empty folder would turn "shot.png" into "/shot.png", a path at the root
    // of the file system.
    if (documents.empty())
    {
        ErrorString("Application.CaptureScreenshot: the documents folder cannot be made; no screenshot is taken");
        return;
    }
    // Out-of-range scales are pulled to the nearest limit and not refused: -3 becomes 0, 4 stays 4
    // and 40 becomes 16.
    const int clamped = std::clamp<SInt32>(superSize, 0, 16);
    QueueScreenshot((std::string(documents.c_str()) + "/" + name).c_str(), clamped);
}

static ScriptingBool Application_Get_Custom_PropRunInBackground()
{
    return GetRunInBackground();
}

static void Application_Set_Custom_PropRunInBackground(ScriptingBool value)
{
    SetRunInBackground(value != 0);
}

// A wrapper that yields no native object is passed over without a log entry or an exception.
static void Application_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = WrapperToObject(target))
        DontDestroyOnLoad(object);
}

static MonoString* Application_Get_Custom_PropDataPath()
{
    return StringToManagedString(GetDataPath());
}

static MonoString* Application_Get_Custom_PropStreamingAssetsPath()
{
    return StringToManagedString(GetStreamingAssetsPath());
}

// The same folder that CaptureScreenshot writes to, so a script finds its picture here under the
// name it gave. Unlike there, an empty path is not logged.
static MonoString* Application_Get_Custom_PropPersistentDataPath()
{
    return StringToManagedString(GetPersistentDataPath());
}

static MonoString* Application_Get_Custom_PropTemporaryCachePath()
{
    return StringToManagedString(GetTemporaryCachePath());
}

// Without player settings the script gets an empty string, not null; absoluteURL below does the
// same.
static MonoString* Application_Get_Custom_PropSrcValue()
{
    PlayerSettings* settings = GetPlayerSettings();
    return StringToManagedString(settings ? settings->srcValue.c_str() : "");
}

static MonoString* Application_Get_Custom_PropAbsoluteURL()
{
    PlayerSettings* settings = GetPlayerSettings();
    return StringToManagedString(settings ? settings->absoluteURL.c_str() : "");
}

// The script text is not run; it is written to the log behind a fixed prefix.
static void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    const std::string text = ManagedStringToStdString(script);
    LogString("External Call: " + text);
}

// This text is a constant of the player, whereas GetBuildOrvelVersion reads the number from the
// build settings. Changing one does not change the other.
static MonoString* Application_Get_Custom_PropOrvelVersion()
{
    return StringToManagedString("4.2.2f1");
}

// 0 means that there are no build settings to read.
static SInt32 Application_CUSTOM_GetBuildOrvelVersion()
{
    BuildSettings* settings = GetBuildSettings();
    return settings ? (SInt32)settings->GetVersionNumber() : 0;
}

static SInt32 Application_CUSTOM_GetNumericOrvelVersion(MonoString* version)
{
    return (SInt32)ParseVersionString(ManagedStringToStdString(version));
}

static ScriptingBool Application_Get_Custom_PropWebSecurityEnabled()
{
    return false;
}

static MonoString* Application_Get_Custom_PropWebSecurityHostUrl()
{
    return StringToManagedString("");
}

static void Application_CUSTOM_OpenURL(MonoString* url)
{
    OpenURL(ManagedStringToStdString(url));
}

static void Application_CUSTOM_CommitSuicide(SInt32 mode)
{
    switch (mode)
    {
        case 0:
            PrintConsole("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
            // abort need not flush the standard streams, so without this call the line printed
            // above could be lost.
            std::fflush(nullptr);
            std::abort();
        // This mode has no abort of its own: if LogMessage returns, the call ends normally and the
        // script carries on.
        case 1:
            LogMessage("Intentionally caused fatal error", 0, "", 0, kLogModeInternalFailure, 0);
            break;
        // Ends the process at once, with no console line and no flush, so output still in the
        // buffers may be lost. Any mode other than 0, 1 and 2 does nothing.
        case 2:
            std::abort();
        default:
            break;
    }
}

static SInt32 Application_Get_Custom_PropTargetFrameRate()
{
    return GetTargetFrameRate();
}

// The rate has to reach both the engine and the shell's frame timer; setting just one would leave
// them at different rates. The value is passed on unchanged to both, and the getter above reads
// the engine's.
static void Application_Set_Custom_PropTargetFrameRate(SInt32 value)
{
    SetTargetFrameRate(value);
    SetShellFrameIntervalForScripts(value);
}

static SInt32 Application_Get_Custom_PropSystemLanguage()
{
    return GetSystemLanguage();
}

// Installs CallManagedLogCallback, or clears the callback with null when the script has no
// handler. The threaded flag is passed on in both cases.
static void Application_CUSTOM_SetLogCallbackDefined(ScriptingBool defined, ScriptingBool threaded)
{
    SetLogCallback(defined ? &CallManagedLogCallback : nullptr, threaded != 0);
}

// The preload manager comes as a reference, so there is no null case here, unlike the settings
// lookups above.
static SInt32 Application_Get_Custom_PropBackgroundLoadingPriority()
{
    return GetPreloadManager().GetThreadPriority();
}

static void Application_Set_Custom_PropBackgroundLoadingPriority(SInt32 value)
{
    GetPreloadManager().SetThreadPriority(value);
}

static SInt32 Application_Get_Custom_PropInternetReachability()
{
    return GetInternetReachability();
}

// Wraps the manager's operation for the script just as LoadLevelAsync does. The other three
// authorization calls below go to the same manager, so a reply there concerns the request made
// here. The mode is passed through without a range check.
static MonoObject* Application_CUSTOM_RequestUserAuthorization(SInt32 mode)
{
    return NewManagedAsyncOperation(GetUserAuthorizationManager().RequestUserAuthorization(mode));
}

static ScriptingBool Application_CUSTOM_HasUserAuthorization(SInt32 mode)
{
    return GetUserAuthorizationManager().HasUserAuthorization(mode);
}

static void Application_CUSTOM_ReplyToUserAuthorizationRequest(ScriptingBool reply, ScriptingBool remember)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
}

static SInt32 Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationManager().GetUserAuthorizationRequestMode();
}

// Pairs each managed method name with its native function. The functions are static, so a new one
// stays out of reach of scripts until it has an entry here. The string must match the managed
// declaration exactly, with get_ or set_ for properties, and the native parameters must match the
// managed ones in order and type.
static const InternalCallEntry kOrvelEngineApplication_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::Quit", Application_CUSTOM_Quit),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::CancelQuit", Application_CUSTOM_CancelQuit),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_loadedLevel", Application_Get_Custom_PropLoadedLevel),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_loadedLevelName", Application_Get_Custom_PropLoadedLevelName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::LoadLevelAsync", Application_CUSTOM_LoadLevelAsync),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_isLoadingLevel", Application_Get_Custom_PropIsLoadingLevel),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_levelCount", Application_Get_Custom_PropLevelCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::GetStreamProgressForLevelByName", Application_CUSTOM_GetStreamProgressForLevelByName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::GetStreamProgressForLevel", Application_CUSTOM_GetStreamProgressForLevel),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_streamedBytes", Application_Get_Custom_PropStreamedBytes),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::CanStreamedLevelBeLoadedByName", Application_CUSTOM_CanStreamedLevelBeLoadedByName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::CanStreamedLevelBeLoaded", Application_CUSTOM_CanStreamedLevelBeLoaded),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_isPlaying", Application_Get_Custom_PropIsPlaying),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_isEditor", Application_Get_Custom_PropIsEditor),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_isWebPlayer", Application_Get_Custom_PropIsWebPlayer),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_platform", Application_Get_Custom_PropPlatform),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::CaptureScreenshot", Application_CUSTOM_CaptureScreenshot),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_runInBackground", Application_Get_Custom_PropRunInBackground),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::set_runInBackground", Application_Set_Custom_PropRunInBackground),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::DontDestroyOnLoad", Application_CUSTOM_DontDestroyOnLoad),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_dataPath", Application_Get_Custom_PropDataPath),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_streamingAssetsPath", Application_Get_Custom_PropStreamingAssetsPath),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_persistentDataPath", Application_Get_Custom_PropPersistentDataPath),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_temporaryCachePath", Application_Get_Custom_PropTemporaryCachePath),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_srcValue", Application_Get_Custom_PropSrcValue),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_absoluteURL", Application_Get_Custom_PropAbsoluteURL),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::Internal_ExternalCall", Application_CUSTOM_Internal_ExternalCall),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_orvelVersion", Application_Get_Custom_PropOrvelVersion),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::GetBuildOrvelVersion", Application_CUSTOM_GetBuildOrvelVersion),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::GetNumericOrvelVersion", Application_CUSTOM_GetNumericOrvelVersion),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_webSecurityEnabled", Application_Get_Custom_PropWebSecurityEnabled),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_webSecurityHostUrl", Application_Get_Custom_PropWebSecurityHostUrl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::OpenURL", Application_CUSTOM_OpenURL),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::CommitSuicide", Application_CUSTOM_CommitSuicide),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_targetFrameRate", Application_Get_Custom_PropTargetFrameRate),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::set_targetFrameRate", Application_Set_Custom_PropTargetFrameRate),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_systemLanguage", Application_Get_Custom_PropSystemLanguage),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_backgroundLoadingPriority", Application_Get_Custom_PropBackgroundLoadingPriority),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::set_backgroundLoadingPriority", Application_Set_Custom_PropBackgroundLoadingPriority),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::get_internetReachability", Application_Get_Custom_PropInternetReachability),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::RequestUserAuthorization", Application_CUSTOM_RequestUserAuthorization),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::HasUserAuthorization", Application_CUSTOM_HasUserAuthorization),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::ReplyToUserAuthorizationRequest", Application_CUSTOM_ReplyToUserAuthorizationRequest),
    ORVEL_INTERNAL_CALL("OrvelEngine.Application::GetUserAuthorizationRequestMode_Internal",
        Application_CUSTOM_GetUserAuthorizationRequestMode_Internal),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineApplication, kOrvelEngineApplication_Calls);
