/*
 * Lets managed test scripts drive and inspect the native ServicePlugins through Mono internal
 * calls. The static functions convert managed strings, hand the values to ServicePlugins and turn
 * results back into managed objects; the scripted state and the journal live in ServicePlugins, so
 * they carry over from one test to the next until a script calls Reset or ClearJournal.
 * RegisterServicePluginProbes binds the functions by name and has to run before a script makes the
 * first of these calls.
 */
#include "Tests/Managed/Runner/ServicePluginProbes.h"

#include <malloc.h>

#include <string>
#include <vector>

#include "Classes/RegisterMonoModules.h"
#include "External/Plugins/ServicePlugins.h"
#include "External/Plugins/ServicePluginUpperServices.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    // A null managed string arrives as an empty one, so the plug-ins can't tell null from "" when
    // called through these functions.
    std::string Text(MonoString* text)
    {
        return text != nullptr ? ManagedStringToStdString(text) : std::string();
    }

    void Probe_Reset() { ServicePlugins::Reset(); }
    void Probe_SetJournalEnabled(bool enabled) { ServicePlugins::SetJournalEnabled(enabled); }
    void Probe_ClearJournal() { ServicePlugins::ClearJournal(); }

    MonoArray* Probe_Journal()
    {
        // Works on a local copy, so the array's length and its elements come from the same state
        // of the journal.
        const std::vector<std::string> journal = ServicePlugins::GetJournal();
        MonoArray* lines = mono_array_new(mono_domain_get(), mono_get_string_class(), journal.size());
        // Elements are stored with mono_array_setref because the array holds object references,
        // which the garbage collector has to be told about.
        for (size_t i = 0; i < journal.size(); ++i)
            mono_array_setref(lines, i, mono_string_new(mono_domain_get(), journal[i].c_str()));
        return lines;
    }

    void Probe_ScriptAuthenticatedGameService(MonoString* alias, MonoString* playerId)
    {
        ServicePlugins::ScriptAuthenticatedGameService(Text(alias), Text(playerId));
    }

    void Probe_AddLeaderboard(MonoString* title, MonoString* identifier)
    {
        ServicePlugins::AddLeaderboard(Text(title), Text(identifier));
    }

    void Probe_AddAchievement(MonoString* identifier, MonoString* title, float percentComplete)
    {
        ServicePlugins::AddAchievement(Text(identifier), Text(title), percentComplete);
    }

    void Probe_ScriptCachedInterstitial(bool cached) { ServicePlugins::ScriptCachedInterstitial(cached); }
    bool Probe_DismissInterstitial() { return ServicePlugins::DismissInterstitial(); }
    bool Probe_IsInterstitialShown() { return ServicePlugins::IsInterstitialShown(); }

    void Probe_ScriptSocialSession(MonoString* token, MonoString* permissions)
    {
        ServicePlugins::ScriptSocialSession(Text(token), Text(permissions));
    }

    void Probe_ScriptSocialLogin(MonoString* token, MonoString* permissions)
    {
        ServicePlugins::ScriptSocialLogin(Text(token), Text(permissions));
    }

    void Probe_ScriptSocialReauthorization(bool grants) { ServicePlugins::ScriptSocialReauthorization(grants); }

    void Probe_ScriptPushToken(MonoString* token) { ServicePlugins::ScriptPushToken(Text(token)); }
    void Probe_ScriptInstallationId(bool generated) { ServicePlugins::ScriptInstallationId(generated); }

    void Probe_InjectMessage(MonoString* objectName, MonoString* methodName, MonoString* text)
    {
        // The three strings are held in locals because InjectMessage takes plain C pointers, which
        // stay valid only until this function returns.
        const std::string object = Text(objectName), method = Text(methodName), argument = Text(text);
        ServicePlugins::InjectMessage(object.c_str(), method.c_str(), argument.c_str());
    }

    // Bytes the C heap holds in use, for the leak checks of text results.
    long long Probe_HeapInUse()
    {
        // Only the difference between two readings means something: the count covers the whole
        // process, not just the plug-ins. Blocks that malloc maps on their own are counted in
        // another field of mallinfo2 and don't show here.
        return static_cast<long long>(mallinfo2().uordblks);
    }

    void Add(const char* method, const void* function)
    {
        // The name carries no parameter list, so it stands for every overload of that method in
        // the managed class.
        mono_add_internal_call((std::string("OrvelPluginTests.ServicePluginProbe::") + method).c_str(), function);
    }
}

void RegisterServicePluginProbes()
{
    // The runner that tests scripts without the platform shell has no engine pause: a shown
    // interstitial leaves the engine running there (the shell's runner pauses it as the player does).
    ServicePluginUpperServices& upper = GetServicePluginUpperServices();
    // Fills the hook only while it is empty, so a pause function installed earlier stays in place.
    if (upper.pauseEngine == nullptr)
        upper.pauseEngine = [](bool) {};
    // Mono passes arguments to internal calls as they are, without marshalling. Each name and
    // parameter list must therefore match the managed declaration; a wrong name shows only when a
    // script first makes the call.
    Add("Reset", reinterpret_cast<const void*>(&Probe_Reset));
    Add("SetJournalEnabled", reinterpret_cast<const void*>(&Probe_SetJournalEnabled));
    Add("ClearJournal", reinterpret_cast<const void*>(&Probe_ClearJournal));
    Add("Journal", reinterpret_cast<const void*>(&Probe_Journal));
    Add("ScriptAuthenticatedGameService", reinterpret_cast<const void*>(&Probe_ScriptAuthenticatedGameService));
    Add("AddLeaderboard", reinterpret_cast<const void*>(&Probe_AddLeaderboard));
    Add("AddAchievement", reinterpret_cast<const void*>(&Probe_AddAchievement));
    Add("ScriptCachedInterstitial", reinterpret_cast<const void*>(&Probe_ScriptCachedInterstitial));
    Add("DismissInterstitial", reinterpret_cast<const void*>(&Probe_DismissInterstitial));
    Add("IsInterstitialShown", reinterpret_cast<const void*>(&Probe_IsInterstitialShown));
    Add("ScriptSocialSession", reinterpret_cast<const void*>(&Probe_ScriptSocialSession));
    Add("ScriptSocialLogin", reinterpret_cast<const void*>(&Probe_ScriptSocialLogin));
    Add("ScriptSocialReauthorization", reinterpret_cast<const void*>(&Probe_ScriptSocialReauthorization));
    Add("ScriptPushToken", reinterpret_cast<const void*>(&Probe_ScriptPushToken));
    Add("ScriptInstallationId", reinterpret_cast<const void*>(&Probe_ScriptInstallationId));
    Add("InjectMessage", reinterpret_cast<const void*>(&Probe_InjectMessage));
    Add("HeapInUse", reinterpret_cast<const void*>(&Probe_HeapInUse));
}

// Separate from RegisterServicePluginProbes: that one binds internal calls of the test class, this
// one supplies the plug-in functions themselves.
void RegisterNativePluginsForTests()
{
    RegisterMonoModules();
}
