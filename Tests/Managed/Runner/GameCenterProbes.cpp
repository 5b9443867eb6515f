/*
 * Lets managed tests script a simulated Game Center account and read back what the bridge and the
 * service did. Reset comes first: it clears the service and the bridge, puts the device on a
 * chosen system version and hooks the call observer and the console. The Set, Add and SignIn calls
 * then fill GKServiceState, and Calls, Console, Journal, ReportedAchievements and Screens return
 * the results as string arrays. Restore takes the hooks out and puts the device back. The two
 * record lists are shared between the hooks and the readers, under gRecordLock.
 */
#include "Tests/Managed/Runner/GameCenterProbes.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "External/iOS/DeviceProfile.h"
#include "External/iOS/GameKit.h"
#include "External/iOS/UIDevice.h"
#include "PlatformDependent/iOS/GameCenter.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Guards gCalls and gConsole, which the hooks append to while the probes read or clear them.
    std::mutex gRecordLock;
    std::vector<std::string> gCalls;
    std::vector<std::string> gConsole;
    // Meaningful only while gConsoleHooked is true; it may be null then too, when no callback was
    // set before.
    ConsoleCallback gPreviousConsole = nullptr;
    bool gConsoleHooked = false;
    // Null until the first Reset, and kept after Restore, so that later resets start from the same
    // device.
    std::shared_ptr<const DeviceProfile> gOriginalProfile;

    std::string Text(MonoString* text) { return text != nullptr ? ManagedStringToStdString(text) : std::string(); }

    // A null array gives an empty list. A null element becomes an empty string instead of being
    // dropped, so positions still match the parallel arrays of values that some probes take.
    std::vector<std::string> Texts(MonoArray* array)
    {
        std::vector<std::string> texts;
        for (std::size_t i = 0; array != nullptr && i < mono_array_length(array); ++i)
            texts.push_back(Text(mono_array_get(array, MonoString*, i)));
        return texts;
    }

    MonoArray* ManagedTexts(const std::vector<std::string>& lines)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), lines.size());
        // The elements are references, so they are stored through mono_array_setref, which tells
        // the garbage collector about the write.
        for (std::size_t i = 0; i < lines.size(); ++i)
            mono_array_setref(array, i, mono_string_new(mono_domain_get(), lines[i].c_str()));
        return array;
    }

    // The value -1000 stands for a call without an argument: a method M is recorded as "M()" with
    // it, and as "M(3)" with 3.
    void RecordCall(const char* method, std::int32_t value)
    {
        std::lock_guard<std::mutex> lock(gRecordLock);
        gCalls.push_back(std::string(method) + "(" + (value == -1000 ? std::string() : std::to_string(value)) + ")");
    }

    // Records the formatted line, then passes the message on, so the earlier console still shows
    // it. A line is cut at 1023 characters in the record only.
    void RecordConsole(int level, const char* format, va_list args)
    {
        // Formatting uses up a va_list, and the previous callback still needs `args`, so the
        // formatting works on a copy.
        va_list copy;
        va_copy(copy, args);
        char line[1024];
        std::vsnprintf(line, sizeof(line), format, copy);
        va_end(copy);
        {
            // Held for the append alone. The mutex is not recursive, so a previous callback that
            // logged again would deadlock if it were called under the lock.
            std::lock_guard<std::mutex> lock(gRecordLock);
            gConsole.push_back(line);
        }
        if (gPreviousConsole != nullptr)
            gPreviousConsole(level, format, args);
    }

    // A picture has only a size here, no pixels. A width or height of 0 or less means no picture.
    GKImageRef Picture(int width, int height)
    {
        if (width <= 0 || height <= 0)
            return nullptr;
        auto image = std::make_shared<GKImage>();
        image->width = width;
        image->height = height;
        return image;
    }

    void Probe_Reset(MonoString* systemVersion)
    {
        GKServiceState::reset();
        GameCenterBridge::ResetForTesting();
        // Taken once only: on a second Reset the current profile is already the one a test has
        // set.
        if (gOriginalProfile == nullptr)
            gOriginalProfile = UIDevice::currentDevice().profile();
        // A copy, in which nothing but the system version changes.
        DeviceProfile profile = *gOriginalProfile;
        profile.systemVersion = Text(systemVersion);
        UIDevice::setProfileForTesting(profile);
        GameCenterBridge::SetCallObserverForTesting(&RecordCall);
        // Hooking twice would save RecordConsole as its own previous callback, and the next
        // message would recurse without end.
        if (!gConsoleHooked)
        {
            gPreviousConsole = GetConsoleCallback();
            SetConsoleCallback(&RecordConsole);
            gConsoleHooked = true;
        }
        // Cleared last, so that whatever the steps above logged or called does not show up in the
        // test's record.
        std::lock_guard<std::mutex> lock(gRecordLock);
        gCalls.clear();
        gConsole.clear();
    }

    // The device as it was before the first reset, the console and the bridge as they were.
    void Probe_Restore()
    {
        GKServiceState::reset();
        GameCenterBridge::ResetForTesting();
        GameCenterBridge::SetCallObserverForTesting(nullptr);
        // Without an earlier Reset there is no saved profile, and the device is left alone.
        if (gOriginalProfile != nullptr)
            UIDevice::setProfileForTesting(*gOriginalProfile);
        // With the flag cleared, the next Reset saves the console callback afresh.
        if (gConsoleHooked)
        {
            SetConsoleCallback(gPreviousConsole);
            gConsoleHooked = false;
        }
    }

    void Probe_SetPresent(bool present) { GKServiceState::setPresent(present); }

    // The photo's width decides about the error: 0 x 0 signs in without a picture and with the "No
    // photo" error, 32 x 32 with a picture and no error.
    void Probe_SignIn(MonoString* alias, MonoString* playerID, bool underage, int photoWidth, int photoHeight)
    {
        GKServiceState::signIn(Text(alias), Text(playerID), underage, Picture(photoWidth, photoHeight),
            photoWidth > 0 ? nullptr : MakeGKError(GKErrorCommunicationsFailure, "No photo"));
    }

    void Probe_SetAuthenticationError(MonoString* description) { GKServiceState::setAuthenticationError(MakeGKError(GKErrorNotAuthenticated, Text(description))); }

    void Probe_AddPlayer(MonoString* alias, MonoString* playerID, int photoWidth, int photoHeight)
    {
        GKServiceState::addPlayer(Text(alias), Text(playerID), Picture(photoWidth, photoHeight),
            photoWidth > 0 ? nullptr : MakeGKError(GKErrorCommunicationsFailure, "No photo"));
    }

    // On failure the service gets the identifiers together with the error, not an empty list.
    void Probe_SetFriends(MonoArray* identifiers, bool fail)
    {
        GKServiceState::setFriends(Texts(identifiers), fail ? MakeGKError(GKErrorUnknown, "Friends unavailable") : nullptr);
    }

    // `percents` runs parallel to `identifiers` and must hold at least as many doubles, as both
    // are read with the same index.
    void Probe_SetAchievements(MonoArray* identifiers, MonoArray* percents, bool fail)
    {
        std::vector<GKAchievement> achievements;
        const std::vector<std::string> ids = Texts(identifiers);
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            GKAchievement achievement(ids[i]);
            achievement.setPercentComplete(mono_array_get(percents, double, i));
            // One day apart, with a fraction: the first is 86400.75 and the second 172800.75.
            // Truncating the first gives 86400 and rounding gives 86401, so the two can be told
            // apart.
            achievement.setLastReportedDate(86400.0 * static_cast<double>(i + 1) + 0.75);
            achievements.push_back(achievement);
        }
        GKServiceState::setAchievements(std::move(achievements), fail ? MakeGKError(GKErrorUnknown, "Achievements unavailable") : nullptr);
    }

    // All fields but the images follow from the identifier and its position: for "a" and "b", the
    // second is titled "Title b", is hidden and is worth 20 points. `failingImage` is a position
    // in the list; -1 makes no image fail.
    void Probe_SetDescriptions(MonoArray* identifiers, int imageSize, int failingImage, bool fail)
    {
        std::vector<GKAchievementDescription> descriptions;
        const std::vector<std::string> ids = Texts(identifiers);
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            GKAchievementDescription description;
            description.identifier = ids[i];
            description.title = "Title " + ids[i];
            description.achievedDescription = "Got " + ids[i];
            description.unachievedDescription = "Not yet " + ids[i];
            description.hidden = i % 2 == 1;
            description.maximumPoints = 10 * static_cast<int>(i + 1);
            if (static_cast<int>(i) == failingImage)
                description.imageError = MakeGKError(GKErrorUnknown, "Image unavailable");
            else
                description.image = Picture(imageSize, imageSize);
            descriptions.push_back(description);
        }
        GKServiceState::setDescriptions(std::move(descriptions), fail ? MakeGKError(GKErrorUnknown, "Descriptions unavailable") : nullptr);
    }

    // The scores keep the order given, and the rank is simply the position from 1, so a test that
    // wants a plausible board passes the values already sorted. `values` must be as long as
    // `playerIDs`. A first value of 250 becomes "250 pts", rank 1, date 1000.
    void Probe_SetBoard(MonoString* category, MonoString* title, unsigned maxRange, MonoArray* playerIDs, MonoArray* values, bool fail)
    {
        GKServiceState::Board board;
        board.title = Text(title);
        board.maxRange = maxRange;
        const std::vector<std::string> ids = Texts(playerIDs);
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            GKScore score;
            score.category = Text(category);
            score.playerID = ids[i];
            score.value = mono_array_get(values, std::int64_t, i);
            score.formattedValue = std::to_string(score.value) + " pts";
            score.rank = static_cast<int>(i + 1);
            score.date = 1000.0 * static_cast<double>(i + 1);
            board.scores.push_back(score);
        }
        board.error = fail ? MakeGKError(GKErrorUnknown, "Board unavailable") : nullptr;
        GKServiceState::setBoard(Text(category), std::move(board));
    }

    // Passing false clears the error set before.
    void Probe_SetReportFailing(bool fail) { GKServiceState::setReportError(fail ? MakeGKError(GKErrorUnknown, "Report refused") : nullptr); }
    void Probe_SetManualExecutor(bool manual) { GKServiceState::setManualExecutor(manual); }
    int Probe_RunHandlers() { return GKServiceState::runPendingHandlers(); }
    void Probe_WaitUntilIdle() { GKServiceState::waitUntilIdle(); }
    int Probe_PendingAnswers() { return static_cast<int>(GameCenterBridge::Instance().PendingAnswerCount()); }

    // Reading does not clear the record: a later call returns the same lines and any new ones,
    // until the next Reset.
    MonoArray* Probe_Calls()
    {
        std::lock_guard<std::mutex> lock(gRecordLock);
        return ManagedTexts(gCalls);
    }

    MonoArray* Probe_Console()
    {
        std::lock_guard<std::mutex> lock(gRecordLock);
        return ManagedTexts(gConsole);
    }

    MonoArray* Probe_Journal() { return ManagedTexts(GKServiceState::journal()); }

    // One line for each reported achievement, such as "first 12.5 banner 1". The %g format drops
    // trailing zeros, so 100 percent reads "100".
    MonoArray* Probe_ReportedAchievements()
    {
        std::vector<std::string> lines;
        for (const GKAchievement& achievement : GKServiceState::reportedAchievements())
        {
            char line[256];
            std::snprintf(line, sizeof(line), "%s %g banner %d", achievement.identifier().c_str(), achievement.percentComplete(), achievement.showsCompletionBanner() ? 1 : 0);
            lines.push_back(line);
        }
        return ManagedTexts(lines);
    }

    MonoArray* Probe_Screens()
    {
        std::vector<std::string> lines;
        for (const std::shared_ptr<GKServiceViewController>& screen : GKServiceState::screens())
        {
            // The two flags are independent, so a line can carry both words, one or neither.
            std::string line = screen->className() + (screen->presented ? " presented" : "") + (screen->dismissed ? " dismissed" : "");
            // Only a leaderboard whose category was set gets the category and the time scope
            // appended; for other screens the cast gives null.
            if (auto* board = dynamic_cast<GKLeaderboardViewController*>(screen.get()); board != nullptr && board->categorySet)
                line += " " + board->category + " " + std::to_string(board->timeScope);
            lines.push_back(line);
        }
        return ManagedTexts(lines);
    }

    // `index` is the position of the screen's line in Probe_Screens; one outside the list is
    // ignored.
    void Probe_FinishScreen(int index)
    {
        // This own list of shared pointers keeps the screen alive through finishFromService, even
        // if the service drops it meanwhile.
        const std::vector<std::shared_ptr<GKServiceViewController>> screens = GKServiceState::screens();
        if (index >= 0 && index < static_cast<int>(screens.size()))
            screens[index]->finishFromService();
    }

    void Add(const char* method, const void* function)
    {
        mono_add_internal_call((std::string("OrvelEngineTests.GameCenterProbe::") + method).c_str(), function);
    }
}

// Each name must match a method of the managed class, and its parameters must match too, since the
// casts keep the compiler from checking them.
void RegisterGameCenterProbes()
{
    Add("Reset", reinterpret_cast<const void*>(&Probe_Reset));
    Add("Restore", reinterpret_cast<const void*>(&Probe_Restore));
    Add("SetPresent", reinterpret_cast<const void*>(&Probe_SetPresent));
    Add("SignIn", reinterpret_cast<const void*>(&Probe_SignIn));
    Add("SetAuthenticationError", reinterpret_cast<const void*>(&Probe_SetAuthenticationError));
    Add("AddPlayer", reinterpret_cast<const void*>(&Probe_AddPlayer));
    Add("SetFriends", reinterpret_cast<const void*>(&Probe_SetFriends));
    Add("SetAchievements", reinterpret_cast<const void*>(&Probe_SetAchievements));
    Add("SetDescriptions", reinterpret_cast<const void*>(&Probe_SetDescriptions));
    Add("SetBoard", reinterpret_cast<const void*>(&Probe_SetBoard));
    Add("SetReportFailing", reinterpret_cast<const void*>(&Probe_SetReportFailing));
    Add("SetManualExecutor", reinterpret_cast<const void*>(&Probe_SetManualExecutor));
    Add("RunHandlers", reinterpret_cast<const void*>(&Probe_RunHandlers));
    Add("WaitUntilIdle", reinterpret_cast<const void*>(&Probe_WaitUntilIdle));
    Add("PendingAnswers", reinterpret_cast<const void*>(&Probe_PendingAnswers));
    Add("Calls", reinterpret_cast<const void*>(&Probe_Calls));
    Add("Console", reinterpret_cast<const void*>(&Probe_Console));
    Add("Journal", reinterpret_cast<const void*>(&Probe_Journal));
    Add("ReportedAchievements", reinterpret_cast<const void*>(&Probe_ReportedAchievements));
    Add("Screens", reinterpret_cast<const void*>(&Probe_Screens));
    Add("FinishScreen", reinterpret_cast<const void*>(&Probe_FinishScreen));
}
