#pragma once
// The game service's client side: the local player, other players and friends, achievements and
// their descriptions, scores and leaderboards, and the service's two screens as view controllers.
//
// Nothing here reaches a server. The service's state (who is signed in, which players, friends,
// achievements and scores exist, which requests fail) is set by the program through
// GKServiceState, as the real service's account would hold it. By default the service is present
// and nobody is signed in: authentication fails with a "not signed in" error until a player is
// signed in.
//
// Completion handlers run as the service's do: on a worker thread of the service, never on the
// caller's stack. A program that wants them stepped instead switches the executor to manual and
// runs them with GKServiceState::runPendingHandlers on a thread of its choosing. A handler that
// starts another request queues that request's handler behind the running ones.

#include "External/iOS/NSError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "External/iOS/UIView.h"

extern const char* const GKErrorDomain;
// Error codes of GKErrorDomain that the service answers here.
enum GKErrorCode
{
    GKErrorUnknown = 1,
    GKErrorCommunicationsFailure = 3,
    GKErrorNotAuthenticated = 6,
};

using GKErrorRef = std::shared_ptr<const NSError>;
GKErrorRef MakeGKError(long code, const std::string& description, const std::string& domain = GKErrorDomain);

// A picture the service hands out (a player's photo, an achievement's image): its size in points
// and its PNG form.
struct GKImage
{
    double width = 0;
    double height = 0;
    std::vector<std::uint8_t> png;
};
using GKImageRef = std::shared_ptr<const GKImage>;

enum { GKPhotoSizeSmall = 0, GKPhotoSizeNormal = 1 };
enum { GKLeaderboardTimeScopeToday = 0, GKLeaderboardTimeScopeWeek = 1, GKLeaderboardTimeScopeAllTime = 2 };
enum { GKLeaderboardPlayerScopeGlobal = 0, GKLeaderboardPlayerScopeFriendsOnly = 1 };

using GKPhotoHandler = std::function<void(GKImageRef photo, GKErrorRef error)>;

class GKPlayer
{
public:
    GKPlayer(std::string alias, std::string playerID, bool isFriend) : m_Alias(std::move(alias)), m_PlayerID(std::move(playerID)), m_IsFriend(isFriend) {}
    const std::string& alias() const { return m_Alias; }
    const std::string& playerID() const { return m_PlayerID; }
    bool isFriend() const { return m_IsFriend; }
    void loadPhotoForSize(int size, GKPhotoHandler handler) const;

    // Null identifiers, or none known: the handler gets no players and an error.
    static void loadPlayersForIdentifiers(const std::vector<std::string>* identifiers,
        std::function<void(std::shared_ptr<const std::vector<GKPlayer>> players, GKErrorRef error)> handler);

private:
    std::string m_Alias;
    std::string m_PlayerID;
    bool m_IsFriend;
};

class GKLocalPlayer
{
public:
    static GKLocalPlayer& localPlayer();
    bool isAuthenticated() const;
    std::string alias() const;
    std::string playerID() const;
    bool isUnderage() const;
    void authenticateWithCompletionHandler(std::function<void(GKErrorRef error)> handler);
    // Null identifiers with an error when the request fails; an empty list when there are no friends.
    void loadFriendsWithCompletionHandler(std::function<void(std::shared_ptr<const std::vector<std::string>> identifiers, GKErrorRef error)> handler);
    void loadPhotoForSize(int size, GKPhotoHandler handler);
};

class GKAchievement
{
public:
    GKAchievement() = default;
    explicit GKAchievement(std::string identifier) : m_Identifier(std::move(identifier)) {}
    const std::string& identifier() const { return m_Identifier; }
    double percentComplete() const { return m_Percent; }
    void setPercentComplete(double percent) { m_Percent = percent; }
    bool isCompleted() const { return m_Percent >= 100.0; }
    bool isHidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }
    // Seconds since 1970.
    double lastReportedDate() const { return m_LastReported; }
    void setLastReportedDate(double seconds) { m_LastReported = seconds; }
    bool showsCompletionBanner() const { return m_ShowsBanner; }
    void setShowsCompletionBanner(bool show) { m_ShowsBanner = show; }

    // Stores the percent for the signed-in player.
    void reportAchievementWithCompletionHandler(std::function<void(GKErrorRef error)> handler) const;
    static void loadAchievementsWithCompletionHandler(std::function<void(std::shared_ptr<const std::vector<GKAchievement>> achievements, GKErrorRef error)> handler);
    static void resetAchievementsWithCompletionHandler(std::function<void(GKErrorRef error)> handler);

private:
    std::string m_Identifier;
    double m_Percent = 0.0;
    bool m_Hidden = false;
    double m_LastReported = 0.0;
    bool m_ShowsBanner = false;
};

struct GKAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
    GKImageRef image;
    GKErrorRef imageError;

    void loadImageWithCompletionHandler(std::function<void(GKImageRef image, GKErrorRef error)> handler) const;
    static void loadAchievementDescriptionsWithCompletionHandler(std::function<void(std::shared_ptr<const std::vector<GKAchievementDescription>> descriptions, GKErrorRef error)> handler);
};

struct GKScore
{
    std::string category;
    std::int64_t value = 0;
    double date = 0.0;  // seconds since 1970
    std::string formattedValue;
    std::string playerID;
    int rank = 0;

    void reportScoreWithCompletionHandler(std::function<void(GKErrorRef error)> handler) const;
};

struct GKRange
{
    int location = 1;
    int length = 25;
};

class GKLeaderboard : public std::enable_shared_from_this<GKLeaderboard>
{
public:
    GKLeaderboard() = default;
    explicit GKLeaderboard(std::vector<std::string> playerIDs) : m_PlayerIDs(std::move(playerIDs)), m_HasPlayerIDs(true) {}

    std::string category;
    int timeScope = GKLeaderboardTimeScopeAllTime;
    int playerScope = GKLeaderboardPlayerScopeGlobal;
    GKRange range;

    const std::vector<std::string>& playerIDs() const { return m_PlayerIDs; }
    bool hasPlayerIDs() const { return m_HasPlayerIDs; }
    bool isLoading() const;
    // Known after a load: the board's title (empty while none), its number of ranks, the
    // signed-in player's own score.
    std::string title() const;
    unsigned maxRange() const;
    std::shared_ptr<const GKScore> localPlayerScore() const;

    void loadScoresWithCompletionHandler(std::function<void(std::shared_ptr<const std::vector<GKScore>> scores, GKErrorRef error)> handler);

private:
    std::vector<std::string> m_PlayerIDs;
    bool m_HasPlayerIDs = false;
    mutable std::mutex m_Lock;
    bool m_Loading = false;
    std::string m_Title;
    unsigned m_MaxRange = 0;
    std::shared_ptr<const GKScore> m_LocalScore;
};

// The service's two screens. Presenting one records the presenter; the program finishes it
// (finishFromService), which tells the delegate.
class GKServiceViewController : public UIViewController
{
public:
    explicit GKServiceViewController(std::string className) : UIViewController(std::move(className)) {}
    std::function<void(GKServiceViewController&)> delegate;
    UIViewController* presentedFrom = nullptr;
    bool presented = false;
    bool dismissed = false;
    bool animated = false;
    void presentFrom(UIViewController* presenter, bool animatedly);
    void dismissAnimated(bool animatedly);
    void finishFromService();
};

class GKAchievementViewController : public GKServiceViewController
{
public:
    GKAchievementViewController() : GKServiceViewController("GKAchievementViewController") {}
};

class GKLeaderboardViewController : public GKServiceViewController
{
public:
    GKLeaderboardViewController() : GKServiceViewController("GKLeaderboardViewController") {}
    std::string category;
    bool categorySet = false;
    int timeScope = GKLeaderboardTimeScopeToday;
    bool timeScopeSet = false;
};

// The service's account as the program sets it. Every member is safe from any thread.
struct GKServiceState
{
    // Back to the defaults: present, nobody signed in, nothing known, worker-thread handlers.
    static void reset();
    // Whether the local-player class exists on this system.
    static void setPresent(bool present);
    static bool isPresent();

    static void signIn(const std::string& alias, const std::string& playerID, bool underage, GKImageRef photo, GKErrorRef photoError = nullptr);
    static void signOut();
    // The error authentication answers while nobody is signed in (default: "not signed in").
    static void setAuthenticationError(GKErrorRef error);

    // Other players the service knows.
    static void addPlayer(const std::string& alias, const std::string& playerID, GKImageRef photo, GKErrorRef photoError = nullptr);
    // The friends' identifiers; a non-null error fails the request.
    static void setFriends(std::vector<std::string> identifiers, GKErrorRef error = nullptr);
    static void setDescriptions(std::vector<GKAchievementDescription> descriptions, GKErrorRef error = nullptr);
    static void setAchievements(std::vector<GKAchievement> achievements, GKErrorRef error = nullptr);
    // The error every later report (achievement, score, reset) answers; null for success.
    static void setReportError(GKErrorRef error);
    struct Board
    {
        std::string title;
        unsigned maxRange = 0;
        std::vector<GKScore> scores;
        GKErrorRef error;
    };
    static void setBoard(const std::string& category, Board board);
    static std::vector<GKAchievement> reportedAchievements();
    static std::vector<GKScore> reportedScores();
    // One line per request made of the service, in order ("authenticate", "reportAchievement a 50", ...).
    static std::vector<std::string> journal();
    // The screens presented so far, oldest first (the service keeps them alive).
    static std::vector<std::shared_ptr<GKServiceViewController>> screens();
    static void keepScreen(std::shared_ptr<GKServiceViewController> screen);

    // Handlers on the service's worker thread (default) or held until runPendingHandlers.
    static void setManualExecutor(bool manual);
    // Runs the held handlers, and those they queue, on the calling thread; the number run.
    static int runPendingHandlers();
    // Waits until the worker has run every handler queued so far (and those they queued).
    static void waitUntilIdle();
    static void post(std::function<void()> handler);
};
