// The interstitial-ad and analytics/ad-space plug-ins. Unreachable, they cache nothing and every
// fetch or show answers with its failure; analytics calls are journaled and go nowhere. A scripted
// cached interstitial is shown over the game: the engine pauses until the player dismisses it.

#include "External/Plugins/ServicePluginEntryPoints.h"
#include "External/Plugins/ServicePluginUpperServices.h"
#include "External/Plugins/ServicePluginsInternal.h"

using namespace ServicePlugins;

namespace
{
    // Stands in for a null or empty location, so that answers and the remembered shownLocation
    // carry a name; the journal still gets the argument as it was passed.
    const char* const kDefaultLocation = "Default";

    std::string LocationOf(const char* location)
    {
        return location == nullptr || *location == '\0' ? kDefaultLocation : location;
    }

    // The pause is the shell's (above this library).
    void PauseEngine(bool paused)
    {
        // When nothing callable is there the request is dropped and the callers carry on, since
        // the pause gives them no result to wait for.
        if (auto pauseEngine = SERVICE_PLUGIN_UPPER_SERVICE(pauseEngine))
            pauseEngine(paused);
    }
}

// Only lifts the pause: interstitialShown stays as it is and no didDismissInterstitial is sent.
// DismissInterstitial does all three.
void ServicePlugins::ResumeEngineAfterInterstitial() { PauseEngine(false); }

// Ends the shown interstitial and returns whether there was one. The flag is cleared in the same
// lock as the test, so a second call returns false and neither resumes nor answers again.
// interstitialCached is left set, so the same interstitial can be shown once more.
bool ServicePlugins::DismissInterstitial()
{
    std::string location;
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        if (!GetState().interstitialShown)
            return false;
        GetState().interstitialShown = false;
        // Copied out under the lock because the answer below is sent after the lock is gone.
        location = GetState().shownLocation;
    }
    // The inner scope has released the mutex by now. std::mutex is not recursive, so a pause or
    // answer handler that came back to IsInterstitialShown on this thread would deadlock if the
    // lock were still held.
    PauseEngine(false);
    Answer(kChartBoostManager, "didDismissInterstitial", location);
    return true;
}

bool ServicePlugins::IsInterstitialShown()
{
    std::lock_guard<std::mutex> lock(StateMutex());
    return GetState().interstitialShown;
}

extern "C" void _chartBoostInit(const char* applicationId, const char* applicationSignature)
{
    Record("_chartBoostInit", {applicationId, applicationSignature});
}

extern "C" void _chartBoostCacheInterstitial(const char* location)
{
    Record("_chartBoostCacheInterstitial", {location});
    bool cached;
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        cached = GetState().interstitialCached;
    }
    // One flag decides for every location, and the answer names the location asked for, so
    // _chartBoostCacheInterstitial(null) answers with "Default".
    Answer(kChartBoostManager, cached ? "didCacheInterstitial" : "didFailToLoadInterstitial", LocationOf(location));
}

extern "C" unsigned char _chartBoostHasCachedInterstitial(const char* location)
{
    Record("_chartBoostHasCachedInterstitial", {location});
    std::lock_guard<std::mutex> lock(StateMutex());
    // The location is only journaled; the result is the shared flag as a byte, 1 or 0.
    return GetState().interstitialCached ? 1 : 0;
}

// Shows the cached interstitial or answers that it failed to load. A successful show sends no
// answer here: the next message is didDismissInterstitial, from DismissInterstitial.
extern "C" void _chartBoostShowInterstitial(const char* location)
{
    Record("_chartBoostShowInterstitial", {location});
    bool show;
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        State& state = GetState();
        // Test and mark share one lock, so of two simultaneous calls only one can show. The other
        // finds interstitialShown set and gets the failure answer, which keeps shownLocation from
        // being overwritten while an interstitial is up.
        show = state.interstitialCached && !state.interstitialShown;
        if (show)
        {
            state.interstitialShown = true;
            state.shownLocation = LocationOf(location);
        }
    }
    if (show)
        PauseEngine(true);
    else
        Answer(kChartBoostManager, "didFailToLoadInterstitial", LocationOf(location));
}

// More-apps pages have no scripted state: caching and showing both answer with the same failure
// and an empty text.
extern "C" void _chartBoostCacheMoreApps()
{
    Record("_chartBoostCacheMoreApps");
    Answer(kChartBoostManager, "didFailToLoadMoreApps", "");
}

extern "C" void _chartBoostShowMoreApps()
{
    Record("_chartBoostShowMoreApps");
    Answer(kChartBoostManager, "didFailToLoadMoreApps", "");
}

extern "C" void _chartBoostForceOrientation(const char* orientation)
{
    Record("_chartBoostForceOrientation", {orientation});
}

extern "C" void _flurryStartSession(const char* applicationKey) { Record("_flurryStartSession", {applicationKey}); }

// Journal only, timed or not: no start time is kept here for _flurryEndTimedEvent to measure from.
extern "C" void _flurryLogEvent(const char* eventName, unsigned char timed)
{
    Record("_flurryLogEvent", {eventName, Argument::Flag(timed)});
}

extern "C" void _flurryLogEventWithParameters(const char* eventName, const char* parametersJson, unsigned char timed)
{
    Record("_flurryLogEventWithParameters", {eventName, parametersJson, Argument::Flag(timed)});
}

extern "C" void _flurryEndTimedEvent(const char* eventName, const char* parametersJson)
{
    Record("_flurryEndTimedEvent", {eventName, parametersJson});
}

extern "C" void _flurrySetAge(std::int32_t age) { Record("_flurrySetAge", {age}); }
extern "C" void _flurrySetGender(const char* gender) { Record("_flurrySetGender", {gender}); }
extern "C" void _flurrySetUserId(const char* userId) { Record("_flurrySetUserId", {userId}); }

extern "C" void _flurrySetSessionReportsOnCloseEnabled(unsigned char enabled)
{
    Record("_flurrySetSessionReportsOnCloseEnabled", {Argument::Flag(enabled)});
}

extern "C" void _flurrySetSessionReportsOnPauseEnabled(unsigned char enabled)
{
    Record("_flurrySetSessionReportsOnPauseEnabled", {Argument::Flag(enabled)});
}

extern "C" void _flurryAdsInitialize(unsigned char enableTestAds)
{
    Record("_flurryAdsInitialize", {Argument::Flag(enableTestAds)});
}

extern "C" void _flurryAdsSetUserCookies(const char* cookiesJson) { Record("_flurryAdsSetUserCookies", {cookiesJson}); }
extern "C" void _flurryAdsClearUserCookies() { Record("_flurryAdsClearUserCookies"); }
extern "C" void _flurryAdsSetKeywords(const char* keywordsJson) { Record("_flurryAdsSetKeywords", {keywordsJson}); }
extern "C" void _flurryAdsClearKeywords() { Record("_flurryAdsClearKeywords"); }

// Fails for any space and size. The answer names the space only; the size goes no further than the
// journal.
extern "C" void _flurryFetchAdForSpace(const char* space, std::int32_t size)
{
    Record("_flurryFetchAdForSpace", {space, size});
    Answer(kFlurryManager, "spaceDidFailToReceiveAd", TextOf(space));
}

extern "C" unsigned char _flurryIsAdAvailableForSpace(const char* space, std::int32_t size)
{
    Record("_flurryIsAdAvailableForSpace", {space, size});
    // Agrees with the fetches, which never deliver an ad.
    return 0;
}

extern "C" void _flurryFetchAndDisplayAdForSpace(const char* space, std::int32_t size)
{
    Record("_flurryFetchAndDisplayAdForSpace", {space, size});
    Answer(kFlurryManager, "spaceDidFailToReceiveAd", TextOf(space));
}

extern "C" void _flurryDisplayAdForSpace(const char* space, std::int32_t size)
{
    Record("_flurryDisplayAdForSpace", {space, size});
    // Displaying without a fetch has its own failure message, spaceDidFailToRender, while both
    // fetching calls answer spaceDidFailToReceiveAd.
    Answer(kFlurryManager, "spaceDidFailToRender", TextOf(space));
}

extern "C" void _flurryRemoveAdFromSpace(const char* space) { Record("_flurryRemoveAdFromSpace", {space}); }
