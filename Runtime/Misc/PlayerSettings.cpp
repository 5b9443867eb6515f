#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/CursorState.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Misc/SubsystemSteps.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    constexpr const char* kSRGBQueryName[1] = { "ask whether the device reads and writes sRGB" };
    constinit SubsystemSteps<DeviceSRGBQueryFunction*, 1> gSRGBQuery("player settings", kSRGBQueryName);

    bool DeviceSupportsSRGB()
    {
        DeviceSRGBQueryFunction* query = gSRGBQuery.Get(0);
        return query != nullptr && query();
    }

    int Clamp(int value, int lowest, int highest)
    {
        return value < lowest ? lowest : (value > highest ? highest : value);
    }
}

PlayerSettings::PlayerSettings(MemLabelId label)
    : GlobalGameManager(label),
      AndroidProfiler(false),
      defaultScreenOrientation(kPortrait),
      targetDevice(2),
      targetGlesGraphics(1),
      targetResolution(0),
      accelerometerFrequency(60),
      cursorHotspot(0.0f, 0.0f),
      defaultScreenWidth(1024),
      defaultScreenHeight(768),
      defaultScreenWidthWeb(960),
      defaultScreenHeightWeb(600),
      m_RenderingPath(1),
      m_ActiveColorSpace(kGammaColorSpace),
      m_MTRendering(true),
      m_UseDX11(false),
      iosShowActivityIndicatorOnLoading(-1),
      androidShowActivityIndicatorOnLoading(-1),
      displayResolutionDialog(1),
      allowedAutorotateToPortrait(true),
      allowedAutorotateToPortraitUpsideDown(true),
      allowedAutorotateToLandscapeRight(true),
      allowedAutorotateToLandscapeLeft(true),
      useOSAutorotation(true),
      use32BitDisplayBuffer(true),
      use24BitDepthBuffer(false),
      defaultIsFullScreen(true),
      defaultIsNativeResolution(true),
      runInBackground(false),
      captureSingleScreen(false),
      overrideIPodMusic(false),
      prepareIOSForRecording(false),
      enableHWStatistics(true),
      usePlayerLog(true),
      stripPhysics(false),
      forceSingleInstance(false),
      resizableWindow(false),
      reservedFlag(false),
      gpuSkinning(true),
      xboxEnableAvatar(false),
      xboxEnableKinect(false),
      xboxEnableKinectAutoTracking(false),
      xboxEnableFitness(false),
      macFullscreenMode(2),
      xboxSpeechDB(0),
      xboxEnableHeadOrientation(false),
      wiiHio2Usage(-1),
      wiiLoadingScreenRectPlacement(0),
      wiiLoadingScreenBackground(1.0f, 1.0f, 1.0f, 1.0f),
      wiiLoadingScreenPeriod(1000),
      wiiLoadingScreenRect(0.0f, 0.0f, 0.0f, 0.0f),
      iPhoneBundleIdentifier("com.Company.ProductName")
{
}

PlayerSettings::~PlayerSettings() {}

int PlayerSettings::ConvertTargetResolution(int value)
{
    if (value == 2)
        return 0;
    if (value == 1)
        return 6;
    return value;
}

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(targetResolution, "targetResolution");
    // Older codes are converted in every transfer: a write stores the value it found and
    // leaves the object converted.
    targetResolution = ConvertTargetResolution(targetResolution);
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();

    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.TransferWithTypeString(defaultCursor, "defaultCursor", "PPtr<Texture2D>");
    transfer.Transfer(cursorHotspot, "cursorHotspot", kVectorValue);
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Align();

    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();

    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(stripPhysics, "stripPhysics");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(reservedFlag, "reservedFlag");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Align();

    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();

    transfer.Transfer(wiiHio2Usage, "wiiHio2Usage");
    transfer.Transfer(wiiLoadingScreenRectPlacement, "wiiLoadingScreenRectPlacement");
    transfer.Transfer(wiiLoadingScreenBackground, "wiiLoadingScreenBackground");
    transfer.Transfer(wiiLoadingScreenPeriod, "wiiLoadingScreenPeriod");
    transfer.Transfer(wiiLoadingScreenFileName, "wiiLoadingScreenFileName");
    transfer.Transfer(wiiLoadingScreenRect, "wiiLoadingScreenRect");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

void PlayerSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // The loader does not repair what it reads; stored values are brought into range here
    // before anything reads them.
    if ((mode & kDidLoadFromDisk) != 0)
        CheckConsistency();
    if (GetActiveColorSpace() == kUninitializedColorSpace)
        SetActiveColorSpace(GetDesiredColorSpace());
}

void PlayerSettings::CheckConsistency()
{
    m_RenderingPath = Clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = Clamp(m_ActiveColorSpace, kGammaColorSpace, kLinearColorSpace);
}

bool PlayerSettings::GetAutorotationAllowed(int orientation) const
{
    switch (orientation)
    {
    case kPortrait:
        return allowedAutorotateToPortrait;
    case kPortraitUpsideDown:
        return allowedAutorotateToPortraitUpsideDown;
    case kLandscapeRight:
        return allowedAutorotateToLandscapeRight;
    case kLandscapeLeft:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

bool RegisterDeviceSRGBQuery(DeviceSRGBQueryFunction* query) { return gSRGBQuery.Register(0, query); }

int PlayerSettings::ChooseColorSpace(int requestedColorSpace, bool deviceSupportsSRGB)
{
    return deviceSupportsSRGB ? requestedColorSpace : int(kGammaColorSpace);
}

int PlayerSettings::GetDesiredColorSpace() const
{
    return ChooseColorSpace(m_ActiveColorSpace, DeviceSupportsSRGB());
}

bool PlayerSettings::UsesGlesGraphicsLevel(int level) const
{
    if (level == 2)
        return targetGlesGraphics > 0;
    if (level == 1)
        return targetGlesGraphics == 0;
    return false;
}

int PlayerSettings::GetAudioSessionCategory() const
{
    if (prepareIOSForRecording)
        return 4;
    if (overrideIPodMusic)
        return 2;
    return 1;
}

Object* PlayerSettings::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<PlayerSettings>(label);
}

void PlayerSettings::RegisterClassRecord()
{
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(PlayerSettings), int(sizeof(PlayerSettings)), &PlayerSettings::CreateInstance);
}

void PlayerSettings::InitializeClass()
{
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::PostInitializeClass()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    Object* cursor = settings->defaultCursor.GetObject();
    if (cursor == nullptr || !cursor->IsDerivedFrom(ClassID(Texture2D)))
        return;
    GetCursorState().SetDefaultCursor(cursor, settings->cursorHotspot.x, settings->cursorHotspot.y);
}

PlayerSettings* GetPlayerSettingsPtr()
{
    Object* manager = GetManagerFromContext(ManagerContext::kPlayerSettings);
    return DynamicCastByClassID<PlayerSettings>(manager);
}

void RegisterClass_PlayerSettings()
{
    RegisterClassCallbacks(ClassID(PlayerSettings), &PlayerSettings::RegisterClassRecord,
        &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, nullptr);
}
ORVEL_CLASS_REGISTRATION(PlayerSettings);
