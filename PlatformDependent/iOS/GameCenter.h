#pragma once
// The native side of the scripts' game-service platform: authentication and the local player,
// friends and other players, achievements and their descriptions, scores and leaderboards, and the
// service's two screens.
//
// Requests come from the internal calls on the main thread. The service answers in completion
// handlers on its own threads; none of them touches the scripting runtime, the object registry or
// a texture there. Every handler hands its work to the main thread's work queue, which the frame
// drains (DeliverQueuedScriptEvents) before it delivers the one-per-frame answers, so a request's
// data (clear/set calls, list answers, images) always reaches scripts ahead of its trigger.
//
// Answers reach the managed class OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform by
// calling its static methods by name: at once, from the work that the handler queued, or through
// the answer queue, one entry per frame, in arrival order. An answer queued while the frame's work
// runs comes out in a later frame.
//
// Records handed to scripts (GcUserProfileData, GcAchievementData, ...) are written at the field
// offsets and element sizes of the loaded runtime, looked up once per loaded assembly set.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PlatformDependent/iOS/NativeMessages.h"

struct _MonoObject;
struct _MonoArray;
class GKLeaderboard;

// Runs when the bridge calls scripts (name, integer argument or -1000 for none); for tests and
// diagnostics, null to stop.
using GameCenterCallObserver = void (*)(const char* method, std::int32_t value);

class GameCenterBridge
{
public:
    static GameCenterBridge& Instance();
    // Forgets the bridge (availability is decided again on next use), empties both queues and the
    // achievement cache. Main thread; for tests.
    static void ResetForTesting();
    static void SetCallObserverForTesting(GameCenterCallObserver observer);

    bool IsAvailable() const { return m_Available; }

    void AuthenticateLocalPlayer();
    bool IsAuthenticated() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool IsUnderage() const;
    _MonoObject* GetUserImage();

    void LoadFriends();
    void LoadUsers(const std::vector<std::string>* playerIDs);
    void LoadAchievementDescriptions();
    void LoadAchievements();
    void ReportProgress(const std::string& identifier, double percent);
    void ResetAllAchievements();
    void ShowDefaultAchievementBanner(bool show) { m_ShowDefaultBanner = show; }
    void ShowAchievementsUI();
    void ReportScore(std::int64_t value, const std::string& category);
    void LoadScores(const std::string& category);
    void ShowLeaderboardUI();
    void ShowSpecificLeaderboardUI(const std::string& category, int timeScope);

    // Appends an answer to the one-per-frame queue (-1000: the method takes no argument); from
    // any thread. The method name must be a static text.
    static void QueueScriptAnswer(const char* method, std::int32_t value);
    // Number of answers waiting in the one-per-frame queue.
    std::size_t PendingAnswerCount() const;

private:
    GameCenterBridge();
    bool m_Available = false;
    bool m_ShowDefaultBanner = false;
    std::uint32_t m_UserImageHandle = 0;
};

// The native half of one scripting GcLeaderboard: the service's board and a weak reference to the
// managed object it reports to. Main thread only.
class GcLeaderboardBridge
{
public:
    GcLeaderboardBridge();
    explicit GcLeaderboardBridge(std::vector<std::string> playerIDs);
    ~GcLeaderboardBridge();
    GcLeaderboardBridge(const GcLeaderboardBridge&) = delete;
    GcLeaderboardBridge& operator=(const GcLeaderboardBridge&) = delete;

    void SetManagedLeaderboard(_MonoObject* leaderboard);
    void LoadScores(const std::string& category, int from, int count, int playerScope, int timeScope);
    bool IsLoading() const;
    const GKLeaderboard& Board() const { return *m_Board; }

    // Who the request reports to; the answer of a request that is gone finds none.
    struct Target;

private:
    std::shared_ptr<GKLeaderboard> m_Board;
    std::shared_ptr<Target> m_Target;
};
