#include "Tests/External/iOS/IOSKitTestSupport.h"

#include "External/iOS/EAGL.h"
#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIScreen.h"
#include "External/iOS/UIView.h"

#include <gtest/gtest.h>

using namespace iostest;

TEST(NotificationCenter, PostsReachMatchingObserversInOrder)
{
    NSNotificationCenter center;
    std::vector<std::string> calls;
    int senderA = 0, senderB = 0;
    center.addObserver(&calls, "Ping", [&](const NSNotification& n) { calls.push_back("any:" + n.name); });
    center.addObserver(&senderA, "Ping", [&](const NSNotification&) { calls.push_back("onlyA"); }, &senderA);
    center.addObserver(&senderB, "Pong", [&](const NSNotification&) { calls.push_back("pong"); });
    center.postNotificationName("Ping", &senderB);
    EXPECT_EQ(calls, (std::vector<std::string>{ "any:Ping" }));
    calls.clear();
    center.postNotificationName("Ping", &senderA);
    EXPECT_EQ(calls, (std::vector<std::string>{ "any:Ping", "onlyA" }));

    // A handler that removes a later observer keeps it from being called in the same post.
    calls.clear();
    center.addObserver(&calls, "Remove", [&](const NSNotification&) { center.removeObserver(&senderA); calls.push_back("remover"); });
    center.addObserver(&senderA, "Remove", [&](const NSNotification&) { calls.push_back("removed"); });
    center.postNotificationName("Remove", nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{ "remover" }));
    center.removeObserver(&calls);
    center.removeObserver(&senderB);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(Screens, FromTheProfileWithInjectedConnections)
{
    DeviceProfile profile;
    profile.screens = { ScreenProfile{ 320, 568, 2, {} } };
    ProfileScope scope(profile);
    ASSERT_EQ(UIScreen::screens().size(), 1u);
    UIScreen* main = UIScreen::mainScreen();
    EXPECT_EQ(main->bounds().size.height, 568);
    EXPECT_EQ(main->scale(), 2);
    EXPECT_EQ(main->currentMode().size.width, 640);
    EXPECT_EQ(main->preferredMode().size.height, 1136);

    std::vector<std::pair<std::string, void*>> seen;
    int observer = 0;
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    for (const char* name : { UIScreenDidConnectNotification, UIScreenDidDisconnectNotification })
        center.addObserver(&observer, name, [&](const NSNotification& n) { seen.emplace_back(n.name, n.object); });

    UIScreen* external = UIScreen::connectScreenForTesting(ScreenProfile{ 1280, 720, 1, { { 1280, 720 }, { 1920, 1080 } } });
    EXPECT_EQ(UIScreen::screens(), (std::vector<UIScreen*>{ main, external }));
    EXPECT_EQ(external->availableModes().size(), 2u);
    UIScreen::disconnectScreenForTesting(external);
    UIScreen::disconnectScreenForTesting(main); // the device's own screen cannot leave
    EXPECT_EQ(UIScreen::screens(), (std::vector<UIScreen*>{ main }));
    EXPECT_FALSE(external->isConnected()); // still valid for whoever holds it
    center.removeObserver(&observer);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string(UIScreenDidConnectNotification), static_cast<void*>(external)));
    EXPECT_EQ(seen[1], std::make_pair(std::string(UIScreenDidDisconnectNotification), static_cast<void*>(external)));
}

TEST(Views, TreeKeyWindowAndTheGLLayerFollowingBoundsAndScale)
{
    UIWindow window(CGRect{ {}, { 320, 480 } });
    {
        UIView view(CGRect{ {}, { 320, 480 } }, true);
        ASSERT_NE(view.layer(), nullptr);
        view.setContentScaleFactor(2);
        EXPECT_EQ(view.layer()->contentsScale(), 2);
        view.setFrame(CGRect{ {}, { 100, 50 } });
        EXPECT_EQ(view.layer()->bounds().size.width, 100);
        window.addSubview(&view);
        EXPECT_EQ(view.superview(), &window);
        EXPECT_EQ(window.subviews().size(), 1u);
    }
    EXPECT_TRUE(window.subviews().empty()); // a destroyed view leaves the tree
    EXPECT_EQ(UIView(CGRect{}).layer(), nullptr);

    window.makeKeyAndVisible();
    EXPECT_TRUE(window.isKeyWindow());
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), &window);
}

TEST(Application, OpenURLRecordsAndLogsOnlyURLs)
{
    UIApplication& application = UIApplication::sharedApplication();
    application.clearOpenedURLsForTesting();
    SystemLogCapture log;
    EXPECT_TRUE(application.openURL("https://example.com/store?id=1"));
    EXPECT_FALSE(application.openURL("no scheme here"));
    EXPECT_FALSE(application.openURL("http://example.com/; rm -rf /"));
    EXPECT_FALSE(application.openURL(""));
    EXPECT_EQ(application.openedURLs(), (std::vector<std::string>{ "https://example.com/store?id=1" }));
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines()[0], "openURL: https://example.com/store?id=1");
}
