/*
 * Plays the game service from an account in memory: the GKServiceState setters fill it, and the
 * player, achievement and score requests answer from it. A request locks the account, writes a
 * journal line, picks its result or error, unlocks, and then posts the completion handler to one
 * executor with the answer captured. A handler thus gets the state at the time of the request, not
 * of its own run. Handlers run on a single worker thread, or in manual mode on the thread that
 * calls runPendingHandlers. Only signIn, signOut and reset change who is signed in.
 */
#include "External/iOS/GameKit.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

const char* const GKErrorDomain = "GKErrorDomain";

// Each call makes a separate object. Success is shown by a null GKErrorRef, so whatever this
// returns counts as a failure, whatever its code.
GKErrorRef MakeGKError(long code, const std::string& description, const std::string& domain)
{
    auto error = std::make_shared<NSError>();
    error->domain = domain;
    error->code = code;
    error->localizedDescription = description;
    return error;
}

namespace
{
    // One player as the service knows them. When both photo and photoError are null, LoadPhotoOf
    // answers with an error of its own.
    struct KnownPlayer
    {
        std::string alias;
        std::string playerID;
        GKImageRef photo;
        GKErrorRef photoError;
    };

    // The whole state of the service, read and written under gAccountLock. A null friendsError,
    // descriptionsError, achievementsError or reportError lets the matching request succeed once a
    // player is signed in.
    struct Account
    {
        bool present = true;
        bool signedIn = false;
        // Stays filled after signOut, so readers check signedIn before they use it.
        KnownPlayer local;
        bool underage = false;
        // The answer to authenticate while signed out. TheAccount, reset and
        // setAuthenticationError keep it non-null, because a null here would report success with
        // nobody signed in.
        GKErrorRef authenticationError;
        std::vector<KnownPlayer> players;
        std::vector<std::string> friends;
        GKErrorRef friendsError;
        std::vector<GKAchievementDescription> descriptions;
        GKErrorRef descriptionsError;
        std::map<std::string, GKAchievement> achievements;
        // The map alone would list achievements sorted by identifier; this keeps the order in
        // which they were first reported or set.
        std::vector<std::string> achievementOrder;
        GKErrorRef achievementsError;
        GKErrorRef reportError;
        std::map<std::string, GKServiceState::Board> boards;
        // Accepted reports in the order they came, repeats included. Resetting the achievements
        // leaves this list alone.
        std::vector<GKAchievement> reportedAchievements;
        std::vector<GKScore> reportedScores;
        std::vector<std::string> journal;
        std::vector<std::shared_ptr<GKServiceViewController>> screens;
    };

    GKErrorRef NotSignedIn() { return MakeGKError(GKErrorNotAuthenticated, "The requested operation could not be completed because local player has not been authenticated."); }

    // Guards the Account. It is not recursive, so a function that holds it must not call another
    // that takes it. Requests release it before they post, and handlers run without it, so a
    // handler may make new requests.
    std::mutex gAccountLock;
    // The caller must hold gAccountLock for as long as it uses the reference.
    Account& TheAccount()
    {
        static Account account = [] { Account fresh; fresh.authenticationError = NotSignedIn(); return fresh; }();
        return account;
    }

    // The executor: one worker thread, or held handlers run by the program.
    class Executor
    {
    public:
        // Lets a handler that is already running finish, but drops those still queued: the worker
        // tests m_Stopping before it takes the next one.
        ~Executor()
        {
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Stopping = true;
            }
            m_Wake.notify_all();
            if (m_Worker.joinable())
                m_Worker.join();
        }

        void Post(std::function<void()> handler)
        {
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Queue.push_back(std::move(handler));
                // The worker starts with the first handler that needs it, so a program that stays
                // in manual mode never gets the thread.
                if (!m_Manual && !m_Worker.joinable())
                    m_Worker = std::thread([this] { Work(); });
            }
            m_Wake.notify_all();
        }

        // Going manual first lets the worker finish what is queued. Going back to automatic does
        // not wait, as WaitUntilIdle returns at once in manual mode. Must not be called from a
        // handler on the worker: m_Running stays true until that handler returns, so the wait
        // would not end.
        void SetManual(bool manual)
        {
            WaitUntilIdle();
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Manual = manual;
                // Handlers held while manual run on the worker once it is automatic again.
                if (!m_Manual && !m_Queue.empty() && !m_Worker.joinable())
                    m_Worker = std::thread([this] { Work(); });
            }
            m_Wake.notify_all();
        }

        // Runs held handlers on the calling thread until none is left, including those the
        // handlers themselves post, and returns how many ran. With two held, one of which posts a
        // third, the answer is 3. In automatic mode it returns 0 and leaves the queue to the
        // worker.
        int RunPending()
        {
            int ran = 0;
            for (;;)
            {
                std::function<void()> handler;
                {
                    std::lock_guard<std::mutex> lock(m_Lock);
                    // Tested again before each handler, since the one just run may have switched
                    // the mode.
                    if (!m_Manual || m_Queue.empty())
                        return ran;
                    handler = std::move(m_Queue.front());
                    m_Queue.pop_front();
                }
                // Runs with m_Lock released; a handler that posts another would otherwise block on
                // it.
                handler();
                ++ran;
            }
        }

        void WaitUntilIdle()
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            // Manual mode counts as idle, because no worker would empty the queue for the waiter.
            // In automatic mode an empty queue is not enough: the last handler leaves the queue
            // before it runs, and m_Running covers that time.
            m_Idle.wait(lock, [this] { return m_Manual || (m_Queue.empty() && !m_Running); });
        }

        // In automatic mode the queued handlers are run before the clearing; in manual mode the
        // held ones are dropped without being called. Either way the executor ends up automatic.
        // Like SetManual, not to be called from a handler on the worker.
        void Clear()
        {
            WaitUntilIdle();
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Queue.clear();
            m_Manual = false;
        }

    private:
        // The worker's loop. It holds m_Lock except while it sleeps or a handler runs, so handlers
        // run one at a time and in the order they were posted.
        void Work()
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            for (;;)
            {
                // In manual mode it sleeps on even with handlers queued, leaving them to
                // RunPending.
                m_Wake.wait(lock, [this] { return m_Stopping || (!m_Manual && !m_Queue.empty()); });
                if (m_Stopping)
                    return;
                std::function<void()> handler = std::move(m_Queue.front());
                m_Queue.pop_front();
                // Set before the lock is released, so a waiter that finds the queue empty still
                // sees that a handler is under way.
                m_Running = true;
                lock.unlock();
                handler();
                lock.lock();
                m_Running = false;
                // If the handler posted another, the queue is not empty and the waiters sleep on
                // until the whole chain has run.
                if (m_Queue.empty())
                    m_Idle.notify_all();
            }
        }

        std::mutex m_Lock;
        std::condition_variable m_Wake;
        std::condition_variable m_Idle;
        std::deque<std::function<void()>> m_Queue;
        std::thread m_Worker;
        bool m_Manual = false;
        bool m_Running = false;
        bool m_Stopping = false;
    };

    Executor& TheExecutor()
    {
        static Executor executor;
        return executor;
    }

    void Journal(Account& account, std::string line) { account.journal.push_back(std::move(line)); }

    // %g keeps six significant digits and drops trailing zeros: 50.0 becomes "50", 12.5 stays
    // "12.5" and 33.3333333 becomes "33.3333". Journal lines for achievements have this form.
    std::string PercentText(double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }

    // Looks at the local player first, and only while signed in, then at the added players; with
    // duplicate identifiers the first wins. The pointer leads into the account, so it must not be
    // used after gAccountLock is released.
    const KnownPlayer* FindPlayer(const Account& account, const std::string& playerID)
    {
        if (account.signedIn && account.local.playerID == playerID)
            return &account.local;
        for (const KnownPlayer& player : account.players)
            if (player.playerID == playerID)
                return &player;
        return nullptr;
    }

    // Shared by GKPlayer and GKLocalPlayer. Being signed out is no error in itself here: added
    // players are still found.
    void LoadPhotoOf(const std::string& playerID, GKPhotoHandler handler)
    {
        GKImageRef photo;
        GKErrorRef error;
        {
            std::lock_guard<std::mutex> lock(gAccountLock);
            Account& account = TheAccount();
            Journal(account, "loadPhoto " + playerID);
            if (const KnownPlayer* player = FindPlayer(account, playerID))
            {
                // Copied out because player may not be used once the lock is gone, and the handler
                // runs later.
                photo = player->photo;
                error = player->photoError;
            }
            else
                error = MakeGKError(GKErrorUnknown, "Unknown player");
            // Makes sure the handler gets at least one of the two, a photo or an error.
            if (photo == nullptr && error == nullptr)
                error = MakeGKError(GKErrorCommunicationsFailure, "The player has no photo");
        }
        TheExecutor().Post([handler = std::move(handler), photo, error] { handler(photo, error); });
    }

    // The common path of requests that change the account. The line is journaled even when the
    // request fails, but store runs only when it succeeds. store is called under gAccountLock,
    // before this function returns, so it must not take that lock itself.
    void AnswerReport(const std::string& line, std::function<void(GKErrorRef)> handler, const std::function<void(Account&)>& store)
    {
        GKErrorRef error;
        {
            std::lock_guard<std::mutex> lock(gAccountLock);
            Account& account = TheAccount();
            Journal(account, line);
            // Being signed out goes before an error set with setReportError.
            error = !account.signedIn ? NotSignedIn() : account.reportError;
            if (error == nullptr)
                store(account);
        }
        TheExecutor().Post([handler = std::move(handler), error] { handler(error); });
    }
}

// --- Players ----------------------------------------------------------------------------------

void GKPlayer::loadPhotoForSize(int, GKPhotoHandler handler) const
{
    // The size is ignored; the stored photo is handed out as it is.
    LoadPhotoOf(m_PlayerID, std::move(handler));
}

// Unknown identifiers are left out without an error, so the answer can be shorter than the
// request: asking for three with one unknown gives two players, in the order asked. An empty list
// gives an empty answer, a null pointer gives an error and null players. The list is read before
// the function returns and is not kept.
void GKPlayer::loadPlayersForIdentifiers(const std::vector<std::string>* identifiers,
    std::function<void(std::shared_ptr<const std::vector<GKPlayer>>, GKErrorRef)> handler)
{
    std::shared_ptr<std::vector<GKPlayer>> players;
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(gAccountLock);
        Account& account = TheAccount();
        Journal(account, "loadPlayers " + std::to_string(identifiers != nullptr ? identifiers->size() : 0));
        if (identifiers == nullptr)
            error = MakeGKError(GKErrorUnknown, "No player identifiers");
        else
        {
            players = std::make_shared<std::vector<GKPlayer>>();
            for (const std::string& id : *identifiers)
                if (const KnownPlayer* known = FindPlayer(account, id))
                {
                    bool isFriend = false;
                    for (const std::string& friendID : account.friends)
                        isFriend = isFriend || friendID == id;
                    players->emplace_back(known->alias, known->playerID, isFriend);
                }
        }
    }
    TheExecutor().Post([handler = std::move(handler), players, error] { handler(players, error); });
}

// The one local player, made on the first call. Its getters read the account anew each time, so a
// kept reference follows later sign-ins and sign-outs.
GKLocalPlayer& GKLocalPlayer::localPlayer()
{
    static GKLocalPlayer player;
    return player;
}

bool GKLocalPlayer::isAuthenticated() const
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    return TheAccount().signedIn;
}

// Empty while signed out, even though the account still holds the last player's alias.
std::string GKLocalPlayer::alias() const
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    return TheAccount().signedIn ? TheAccount().local.alias : std::string();
}

std::string GKLocalPlayer::playerID() const
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    return TheAccount().signedIn ? TheAccount().local.playerID : std::string();
}

bool GKLocalPlayer::isUnderage() const
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    return TheAccount().signedIn && TheAccount().underage;
}

// Reports the present state and does not sign anyone in; signIn does that. The handler gets null
// when a player is signed in, else the stored authentication error.
void GKLocalPlayer::authenticateWithCompletionHandler(std::function<void(GKErrorRef)> handler)
{
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(gAccountLock);
        Account& account = TheAccount();
        Journal(account, "authenticate");
        error = account.signedIn ? nullptr : account.authenticationError;
    }
    TheExecutor().Post([handler = std::move(handler), error] { handler(error); });
}

void GKLocalPlayer::loadFriendsWithCompletionHandler(std::function<void(std::shared_ptr<const std::vector<std::string>>, GKErrorRef)> handler)
{
    std::shared_ptr<std::vector<std::string>> identifiers;
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(gAccountLock);
        Account& account = TheAccount();
        Journal(account, "loadFriends");
        error = !account.signedIn ? NotSignedIn() : account.friendsError;
        // A copy, so a later setFriends does not change what the handler gets. On an error the
        // list stays null.
        if (error == nullptr)
            identifiers = std::make_shared<std::vector<std::string>>(account.friends);
    }
    TheExecutor().Post([handler = std::move(handler), identifiers, error] { handler(identifiers, error); });
}

void GKLocalPlayer::loadPhotoForSize(int, GKPhotoHandler handler)
{
    // playerID() takes and releases gAccountLock before LoadPhotoOf takes it again; calling it
    // with the lock held would deadlock.
    LoadPhotoOf(playerID(), std::move(handler));
}

// --- Achievements -----------------------------------------------------------------------------

void GKAchievement::reportAchievementWithCompletionHandler(std::function<void(GKErrorRef)> handler) const
{
    GKAchievement reported = *this;
    AnswerReport("reportAchievement " + m_Identifier + " " + PercentText(m_Percent), std::move(handler), [reported](Account& account) {
        // A repeated report replaces the value but keeps its place. Reporting "a" at 20, "b" at 50
        // and "a" at 100 leaves the order a, b with "a" at 100, while reportedAchievements holds
        // all three.
        if (account.achievements.count(reported.identifier()) == 0)
            account.achievementOrder.push_back(reported.identifier());
        account.achievements[reported.identifier()] = reported;
        account.reportedAchievements.push_back(reported);
    });
}

void GKAchievement::loadAchievementsWithCompletionHandler(std::function<void(std::shared_ptr<const std::vector<GKAchievement>>, GKErrorRef)> handler)
{
    std::shared_ptr<std::vector<GKAchievement>> achievements;
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(gAccountLock);
        Account& account = TheAccount();
        Journal(account, "loadAchievements");
        error = !account.signedIn ? NotSignedIn() : account.achievementsError;
        if (error == nullptr)
        {
            achievements = std::make_shared<std::vector<GKAchievement>>();
            // The order list and the map are changed together, so the lookup finds an entry for
            // each identifier and adds none.
            for (const std::string& id : account.achievementOrder)
                achievements->push_back(account.achievements[id]);
        }
    }
    TheExecutor().Post([handler = std::move(handler), achievements, error] { handler(achievements, error); });
}

// Fails under the same conditions as a report, the error from setReportError included, and then
// clears nothing.
void GKAchievement::resetAchievementsWithCompletionHandler(std::function<void(GKErrorRef)> handler)
{
    AnswerReport("resetAchievements", std::move(handler), [](Account& account) {
        account.achievements.clear();
        account.achievementOrder.clear();
    });
}

// Answers from the description itself and uses the account only for the journal, so it works while
// signed out.
void GKAchievementDescription::loadImageWithCompletionHandler(std::function<void(GKImageRef, GKErrorRef)> handler) const
{
    {
        std::lock_guard<std::mutex> lock(gAccountLock);
        Journal(TheAccount(), "loadImage " + identifier);
    }
    GKImageRef picture = image;
    // imageError goes first, then the image with a null error; with neither set the answer is "No
    // image". The handler gets a picture only when the error is null.
    GKErrorRef error = imageError != nullptr || image != nullptr ? imageError : MakeGKError(GKErrorUnknown, "No image");
    TheExecutor().Post([handler = std::move(handler), picture, error] { handler(error == nullptr ? picture : nullptr, error); });
}

void GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(
    std::function<void(std::shared_ptr<const std::vector<GKAchievementDescription>>, GKErrorRef)> handler)
{
    std::shared_ptr<std::vector<GKAchievementDescription>> descriptions;
    GKErrorRef error;
    {
        std::lock_guard<std::mutex> lock(gAccountLock);
        Account& account = TheAccount();
        Journal(account, "loadAchievementDescriptions");
        error = !account.signedIn ? NotSignedIn() : account.descriptionsError;
        // On success the handler gets a copy of the stored list, which may be empty; null goes
        // only with an error.
        if (error == nullptr)
            descriptions = std::make_shared<std::vector<GKAchievementDescription>>(account.descriptions);
    }
    TheExecutor().Post([handler = std::move(handler), descriptions, error] { handler(descriptions, error); });
}

// --- Scores -----------------------------------------------------------------------------------

void GKScore::reportScoreWithCompletionHandler(std::function<void(GKErrorRef)> handler) const
{
    GKScore reported = *this;
    AnswerReport("reportScore " + category + " " + std::to_string(value), std::move(handler), [reported](Account& account) {
        account.reportedScores.push_back(reported);
    });
}

// The leaderboard has its own lock because a finished load writes these fields on the thread that
// runs handlers, while the getters may be called on another.
bool GKLeaderboard::isLoading() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Loading;
}

std::string GKLeaderboard::title() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Title;
}

unsigned GKLeaderboard::maxRange() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_MaxRange;
}

std::shared_ptr<const GKScore> GKLeaderboard::localPlayerScore() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_LocalScore;
}

// Picks the scores at once, but the leaderboard's title, range and local score change only when
// the posted handler runs. The leaderboard must be owned by a shared_ptr, as shared_from_this
// needs one.
void GKLeaderboard::loadScoresWithCompletionHandler(std::function<void(std::shared_ptr<const std::vector<GKScore>>, GKErrorRef)> handler)
{
    std::shared_ptr<std::vector<GKScore>> scores;
    std::shared_ptr<GKScore> local;
    GKErrorRef error;
    GKServiceState::Board board;
    {
        std::lock_guard<std::mutex> lock(gAccountLock);
        Account& account = TheAccount();
        Journal(account, "loadScores " + category + " " + std::to_string(range.location) + " " + std::to_string(range.length) + " " +
            std::to_string(playerScope) + " " + std::to_string(timeScope) + (m_HasPlayerIDs ? " players " + std::to_string(m_PlayerIDs.size()) : ""));
        auto found = account.boards.find(category);
        if (!account.signedIn)
            error = NotSignedIn();
        else if (found == account.boards.end())
            error = MakeGKError(GKErrorUnknown, "Unknown leaderboard " + category);
        else
        {
            // Copied, so the posted handler can use the title and range after the lock is gone,
            // even if setBoard has replaced the board.
            board = found->second;
            error = board.error;
        }
        if (error == nullptr)
        {
            scores = std::make_shared<std::vector<GKScore>>();
            for (const GKScore& score : board.scores)
            {
                // The range is half open and counts ranks: location 1 with length 3 takes ranks 1,
                // 2 and 3.
                bool wanted = score.rank >= range.location && score.rank < range.location + range.length;
                if (m_HasPlayerIDs)
                {
                    // A list of players replaces the rank range instead of narrowing it; an empty
                    // list picks no score.
                    wanted = false;
                    for (const std::string& id : m_PlayerIDs)
                        wanted = wanted || id == score.playerID;
                }
                if (wanted)
                    scores->push_back(score);
                // Outside the test for wanted, so the local player's score is found even when the
                // range or the player list leaves it out.
                if (score.playerID == account.local.playerID)
                    local = std::make_shared<GKScore>(score);
            }
        }
    }
    {
        // Set before the post; the other way round, a quick worker could clear the flag first and
        // leave it stuck at true.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Loading = true;
    }
    // Keeps the leaderboard alive until the handler has run, even if the caller lets go of it.
    std::shared_ptr<GKLeaderboard> self = shared_from_this();
    TheExecutor().Post([self, handler = std::move(handler), scores, local, error, board] {
        {
            std::lock_guard<std::mutex> lock(self->m_Lock);
            self->m_Loading = false;
            // A failed load leaves the title, range and local score of the last good one. A good
            // load on a board without the local player sets the local score to null.
            if (error == nullptr)
            {
                self->m_Title = board.title;
                self->m_MaxRange = board.maxRange;
                self->m_LocalScore = local;
            }
        }
        // Called after the fields are set and the lock is released, so the handler can read the
        // new title() or localPlayerScore() without blocking.
        handler(scores, error);
    });
}

// --- Screens ----------------------------------------------------------------------------------

void GKServiceViewController::presentFrom(UIViewController* presenter, bool animatedly)
{
    presentedFrom = presenter;
    presented = true;
    animated = animatedly;
    std::lock_guard<std::mutex> lock(gAccountLock);
    Journal(TheAccount(), "present " + className());
}

void GKServiceViewController::dismissAnimated(bool animatedly)
{
    // presented stays true after a dismissal; the two flags together tell that a screen was shown
    // and then closed.
    dismissed = true;
    animated = animatedly;
    std::lock_guard<std::mutex> lock(gAccountLock);
    Journal(TheAccount(), "dismiss " + className());
}

// Calls the delegate directly on the caller's thread, not through the executor. It does not
// dismiss the screen; that is left to the delegate.
void GKServiceViewController::finishFromService()
{
    if (delegate)
        delegate(*this);
}

// --- The account ------------------------------------------------------------------------------

void GKServiceState::reset()
{
    // Must come before the lock is taken: Clear waits for running handlers, and one that makes a
    // request needs gAccountLock to finish.
    TheExecutor().Clear();
    std::lock_guard<std::mutex> lock(gAccountLock);
    TheAccount() = Account();
    // A default Account has a null authenticationError, which would make authenticate succeed
    // while signed out.
    TheAccount().authenticationError = NotSignedIn();
}

void GKServiceState::setPresent(bool present)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    TheAccount().present = present;
}

bool GKServiceState::isPresent()
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    return TheAccount().present;
}

// Replaces the player signed in before. The local player is not added to the players list;
// FindPlayer looks at it separately.
void GKServiceState::signIn(const std::string& alias, const std::string& playerID, bool underage, GKImageRef photo, GKErrorRef photoError)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    Account& account = TheAccount();
    account.signedIn = true;
    account.local = KnownPlayer{alias, playerID, std::move(photo), std::move(photoError)};
    account.underage = underage;
}

// Drops only the flag. Friends, achievements and boards stay, and can be loaded again after the
// next signIn.
void GKServiceState::signOut()
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    TheAccount().signedIn = false;
}

void GKServiceState::setAuthenticationError(GKErrorRef error)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    // Null brings back the standard error rather than making authentication succeed.
    TheAccount().authenticationError = error != nullptr ? std::move(error) : NotSignedIn();
}

void GKServiceState::addPlayer(const std::string& alias, const std::string& playerID, GKImageRef photo, GKErrorRef photoError)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    TheAccount().players.push_back(KnownPlayer{alias, playerID, std::move(photo), std::move(photoError)});
}

// Replaces both the list and the error, so leaving out an error given earlier clears it. A
// non-null error hides the list from loadFriends.
void GKServiceState::setFriends(std::vector<std::string> identifiers, GKErrorRef error)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    TheAccount().friends = std::move(identifiers);
    TheAccount().friendsError = std::move(error);
}

void GKServiceState::setDescriptions(std::vector<GKAchievementDescription> descriptions, GKErrorRef error)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    TheAccount().descriptions = std::move(descriptions);
    TheAccount().descriptionsError = std::move(error);
}

// Replaces what the service holds, without touching reportedAchievements, so the program's own
// reports can be told from these.
void GKServiceState::setAchievements(std::vector<GKAchievement> achievements, GKErrorRef error)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    Account& account = TheAccount();
    account.achievements.clear();
    account.achievementOrder.clear();
    for (const GKAchievement& achievement : achievements)
    {
        account.achievementOrder.push_back(achievement.identifier());
        account.achievements[achievement.identifier()] = achievement;
    }
    account.achievementsError = std::move(error);
}

void GKServiceState::setReportError(GKErrorRef error)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    TheAccount().reportError = std::move(error);
}

// A second call for the same category replaces its board; a load already answered keeps its own
// copy.
void GKServiceState::setBoard(const std::string& category, Board board)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    TheAccount().boards[category] = std::move(board);
}

std::vector<GKAchievement> GKServiceState::reportedAchievements()
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    return TheAccount().reportedAchievements;
}

std::vector<GKScore> GKServiceState::reportedScores()
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    return TheAccount().reportedScores;
}

// Returned by value, so the caller can go through the lines while new requests add more.
std::vector<std::string> GKServiceState::journal()
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    return TheAccount().journal;
}

std::vector<std::shared_ptr<GKServiceViewController>> GKServiceState::screens()
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    return TheAccount().screens;
}

// Holds the screen until reset at least. Presenting a screen does not put it here by itself.
void GKServiceState::keepScreen(std::shared_ptr<GKServiceViewController> screen)
{
    std::lock_guard<std::mutex> lock(gAccountLock);
    TheAccount().screens.push_back(std::move(screen));
}

void GKServiceState::setManualExecutor(bool manual) { TheExecutor().SetManual(manual); }
int GKServiceState::runPendingHandlers() { return TheExecutor().RunPending(); }
void GKServiceState::waitUntilIdle() { TheExecutor().WaitUntilIdle(); }
// Puts a handler in the same queue as the answers, so it runs after those already posted and obeys
// manual mode.
void GKServiceState::post(std::function<void()> handler) { TheExecutor().Post(std::move(handler)); }
