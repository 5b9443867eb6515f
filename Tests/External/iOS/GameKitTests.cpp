#include "External/iOS/GameKit.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{
    class GameKitService : public ::testing::Test
    {
    protected:
        void SetUp() override { GKServiceState::reset(); }
        void TearDown() override { GKServiceState::reset(); }
    };
}

TEST_F(GameKitService, NobodySignedInFailsAuthenticationOnTheWorkerThread)
{
    std::thread::id handlerThread;
    GKErrorRef received;
    GKLocalPlayer::localPlayer().authenticateWithCompletionHandler([&](GKErrorRef error) {
        handlerThread = std::this_thread::get_id();
        received = error;
    });
    GKServiceState::waitUntilIdle();
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->domain, GKErrorDomain);
    EXPECT_EQ(received->code, GKErrorNotAuthenticated);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    EXPECT_FALSE(GKLocalPlayer::localPlayer().isAuthenticated());
    EXPECT_EQ(GKLocalPlayer::localPlayer().alias(), "");
}

TEST_F(GameKitService, ManualExecutorHoldsHandlersAndRunsTheOnesTheyQueue)
{
    GKServiceState::setManualExecutor(true);
    GKServiceState::signIn("Ann", "G:1", false, nullptr);
    std::vector<int> order;
    GKLocalPlayer::localPlayer().authenticateWithCompletionHandler([&](GKErrorRef error) {
        order.push_back(error == nullptr ? 1 : -1);
        GKLocalPlayer::localPlayer().loadPhotoForSize(GKPhotoSizeSmall, [&](GKImageRef photo, GKErrorRef photoError) {
            order.push_back(photo == nullptr && photoError == nullptr ? -2 : 2);
        });
    });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(GKServiceState::runPendingHandlers(), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(GKServiceState::runPendingHandlers(), 0);
}

TEST_F(GameKitService, LeaderboardLoadsTheAskedRanksAndStaysLoadingUntilItsHandlerRan)
{
    GKServiceState::setManualExecutor(true);
    GKServiceState::signIn("Ann", "G:2", false, nullptr);
    GKServiceState::Board board;
    board.title = "Best";
    board.maxRange = 3;
    for (int rank = 1; rank <= 3; ++rank)
        board.scores.push_back(GKScore{"b", 100 - rank, 0.0, "", "G:" + std::to_string(rank), rank});
    GKServiceState::setBoard("b", board);

    auto leaderboard = std::make_shared<GKLeaderboard>();
    leaderboard->category = "b";
    leaderboard->range = GKRange{2, 5};
    std::shared_ptr<const std::vector<GKScore>> scores;
    leaderboard->loadScoresWithCompletionHandler([&](std::shared_ptr<const std::vector<GKScore>> loaded, GKErrorRef) { scores = loaded; });
    EXPECT_TRUE(leaderboard->isLoading());
    EXPECT_EQ(leaderboard->title(), "");
    GKServiceState::runPendingHandlers();
    EXPECT_FALSE(leaderboard->isLoading());
    ASSERT_NE(scores, nullptr);
    ASSERT_EQ(scores->size(), 2u);
    EXPECT_EQ((*scores)[0].rank, 2);
    EXPECT_EQ(leaderboard->title(), "Best");
    EXPECT_EQ(leaderboard->maxRange(), 3u);
    ASSERT_NE(leaderboard->localPlayerScore(), nullptr);
    EXPECT_EQ(leaderboard->localPlayerScore()->value, 98);
}

TEST_F(GameKitService, ReportsNeedASignedInPlayerAndStoreTheirPercent)
{
    GKServiceState::setManualExecutor(true);
    GKAchievement achievement("medal");
    achievement.setPercentComplete(50);
    GKErrorRef first, second;
    achievement.reportAchievementWithCompletionHandler([&](GKErrorRef error) { first = error; });
    GKServiceState::signIn("Ann", "G:1", false, nullptr);
    achievement.reportAchievementWithCompletionHandler([&](GKErrorRef error) { second = error; });
    GKServiceState::runPendingHandlers();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(GKServiceState::reportedAchievements().size(), 1u);
    EXPECT_EQ(GKServiceState::reportedAchievements()[0].percentComplete(), 50.0);
}
