using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;
using PlayerIOClient;

namespace OrvelPluginTests
{
    // A device the tests turn: the screen follows only what the components set.
    public sealed class ScriptedDevice
    {
        public ScreenOrientation screen = ScreenOrientation.Portrait;
        public DeviceOrientation device = DeviceOrientation.Portrait;
        public int width = 640;
        public DeviceGeneration generation = DeviceGeneration.iPhone4;
        public readonly List<ScreenOrientation> set = new List<ScreenOrientation>();

        public ScriptedDevice()
        {
            PluginScreen.width = () => width;
            PluginScreen.getOrientation = () => screen;
            PluginScreen.setOrientation = orientation => { set.Add(orientation); screen = orientation; };
            PluginScreen.deviceOrientation = () => device;
            PluginScreen.generation = () => generation;
        }
    }

    [TestFixture]
    public class OrientationFollowerTests : PluginFixture
    {
        // allow landscape, allow portrait, screen, device, the screen after the check.
        static readonly object[] Cases =
        {
            new object[] { true, false, ScreenOrientation.Portrait, DeviceOrientation.LandscapeRight, ScreenOrientation.LandscapeRight },
            new object[] { true, false, ScreenOrientation.LandscapeLeft, DeviceOrientation.Portrait, ScreenOrientation.LandscapeLeft },
            new object[] { true, false, ScreenOrientation.LandscapeRight, DeviceOrientation.LandscapeLeft, ScreenOrientation.LandscapeLeft },
            new object[] { true, true, ScreenOrientation.LandscapeLeft, DeviceOrientation.PortraitUpsideDown, ScreenOrientation.PortraitUpsideDown },
            new object[] { false, true, ScreenOrientation.Portrait, DeviceOrientation.LandscapeLeft, ScreenOrientation.Portrait },
            new object[] { true, true, ScreenOrientation.Portrait, DeviceOrientation.FaceUp, ScreenOrientation.Portrait },
            new object[] { true, true, ScreenOrientation.Portrait, DeviceOrientation.FaceDown, ScreenOrientation.Portrait },
            new object[] { true, true, ScreenOrientation.Portrait, DeviceOrientation.Unknown, ScreenOrientation.Portrait },
        };

        [TestCaseSource("Cases")]
        public void TheScreenFollowsTheDeviceWithinTheAllowedFamilies(bool landscape, bool portrait, ScreenOrientation screen,
            DeviceOrientation device, ScreenOrientation after)
        {
            ScriptedDevice scripted = new ScriptedDevice();
            scripted.screen = screen;
            scripted.device = device;
            OrientationFollower follower = Make<OrientationFollower>("Follower");
            follower.allowLandscape = landscape;
            follower.allowPortrait = portrait;
            follower.OnOrientationCheck(false);
            Assert.AreEqual(after, scripted.screen);
            Assert.AreEqual(after == screen ? 0 : 1, scripted.set.Count);
        }

        [Test]
        public void APersistentFollowerChecksOnTheToggleFlagEvent()
        {
            ScriptedDevice scripted = new ScriptedDevice();
            OrientationFollower follower = Make<OrientationFollower>("Follower");
            follower.persistent = true;
            ToggleStateManager toggle = Make<ToggleStateManager>("Toggle");
            Frames(1);  // Start
            Assert.IsTrue(KeptAcrossLevelLoads(follower));
            scripted.device = DeviceOrientation.LandscapeLeft;
            toggle.setFlag("0");
            Assert.AreEqual(ScreenOrientation.LandscapeLeft, scripted.screen);
            OrvelEngine.Object.DestroyImmediate(follower.gameObject);
            scripted.device = DeviceOrientation.LandscapeRight;
            Assert.DoesNotThrow(() => toggle.setFlag("0"));
            Assert.AreEqual(ScreenOrientation.LandscapeLeft, scripted.screen, "a destroyed follower no longer listens");
        }

        [Test]
        public void AFollowerNeitherKeptNorPersistentRemovesItsObject()
        {
            OrientationFollower follower = Make<OrientationFollower>("Follower");
            follower.keepAlive = false;
            GameObject owner = follower.gameObject;
            Frames(2);
            Assert.IsTrue(owner == null);
        }
    }

    [TestFixture]
    public class BannerTests : PluginFixture
    {
        BannerAdBinding Banner(ScriptedDevice device, bool landscape)
        {
            BannerAdBinding.lastPosition = -1;
            BannerAdBinding.lastLayout = -1;
            BannerAdBinding banner = Make<BannerAdBinding>("Banner");
            banner.landscape = landscape;
            Frames(1);  // Start
            return banner;
        }

        [Test]
        public void ATabletWideScreenCentresTheBannerAndTurnsLandscape()
        {
            ScriptedDevice device = new ScriptedDevice();
            device.width = 1024;
            Banner(device, true);
            Assert.AreEqual(new object[] { 5, 278f, 0f }, new object[] { BannerAdBinding.lastPosition, BannerAdBinding.lastX, BannerAdBinding.lastY });
            Assert.AreEqual(3, BannerAdBinding.lastLayout);
            Assert.AreEqual(ScreenOrientation.LandscapeLeft, device.screen);
            Assert.AreEqual(0, Journal().Length, "no banner call reaches native code");
        }

        [Test]
        public void APhoneScreenPutsTheBannerAtItsFixedPlace()
        {
            ScriptedDevice device = new ScriptedDevice();
            device.width = 640;
            Banner(device, true);
            Assert.AreEqual(new object[] { 0, 80f, 0f }, new object[] { BannerAdBinding.lastPosition, BannerAdBinding.lastX, BannerAdBinding.lastY });
            ScriptedDevice portraitTablet = new ScriptedDevice();
            portraitTablet.generation = DeviceGeneration.iPad1Gen;
            Banner(portraitTablet, false);
            Assert.AreEqual(3, BannerAdBinding.lastPosition);
            Assert.AreEqual(-1, BannerAdBinding.lastLayout, "a portrait banner is not laid out at start");
        }

        [Test]
        public void TheBannerFollowsTheDeviceEachFrame()
        {
            ScriptedDevice device = new ScriptedDevice();
            Banner(device, true);
            device.device = DeviceOrientation.LandscapeRight;
            Frames(1);
            Assert.AreEqual(4, BannerAdBinding.lastLayout);
            Assert.AreEqual(ScreenOrientation.LandscapeRight, device.screen);
            device.device = DeviceOrientation.Portrait;
            Frames(1);
            Assert.AreEqual(ScreenOrientation.LandscapeRight, device.screen, "a landscape banner ignores portrait");
            Assert.IsFalse(BannerAdBinding.isBannerShown());
        }
    }

    [TestFixture]
    public class PlayerIOSessionTests : PluginFixture
    {
        [SetUp]
        public void Configure()
        {
            PlayerIOSettings.gameId = "orvel-bagging-test";
            PlayerIOSettings.connectionId = "public";
            PlayerIOSettings.userId = "player-one";
            PlayerIO.ServiceTable = null;
        }

        [TearDown]
        public void Unconfigure()
        {
            PlayerIOSettings.Reload();
            PlayerIO.ServiceTable = null;
        }

        [Test]
        public void ASuccessfulConnectCallsBackOnceInALaterFrameAndAnswersFromTheTable()
        {
            PlayerIO.ServiceTable = new Dictionary<string, string> { { "scores", "https://scores.example/v1" } };
            PlayerIOSession session = Make<PlayerIOSession>("Session");
            int called = 0;
            session.Connect(() => ++called);
            Assert.AreEqual(0, called);
            Assert.AreEqual("", session.QueryClient("scores"), "not connected yet");
            Frames(2);
            Assert.AreEqual(1, called);
            Assert.AreSame(session, PlayerIOSession.current);
            Assert.AreEqual("https://scores.example/v1", session.QueryClient("scores"));
            Assert.AreEqual("", session.QueryClient("missing"));
            session.Connect(() => ++called);
            Assert.AreEqual(2, called, "connected: called at once");
            Frames(2);
            Assert.AreEqual(2, called);
        }

        [Test]
        public void AFailedConnectNeverCallsBackAndLeavesNoClient()
        {
            PlayerIOSession session = Make<PlayerIOSession>("Session");
            int called = 0;
            using (LogLines log = new LogLines())
            {
                session.Connect(() => ++called);
                Frames(2);
                Assert.AreEqual(2, log.Count(PlayerIOSession.ConnectFailedText), log.Joined + " (the start step's and ours)");
            }
            Assert.AreEqual(0, called);
            Assert.AreEqual("", session.QueryClient("scores"));
            Assert.IsFalse(session.connected);
        }

        [Test]
        public void WithoutAGameIdentifierTheSessionSaysOnceThatTheBackEndIsOffAndNeverConnects()
        {
            PlayerIOSettings.Reload();
            Assert.AreEqual("", PlayerIOSettings.gameId, "empty by default");
            Assert.IsFalse(PlayerIOSession.configured);
            PlayerIO.ServiceTable = new Dictionary<string, string> { { "scores", "x" } };
            // Said once a run: this test's run starts here.
            typeof(PlayerIOSession).GetField("s_OffSaid", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, false);
            using (LogLines log = new LogLines())
            {
                PlayerIOSession session = Make<PlayerIOSession>("Session");
                int called = 0;
                session.Connect(() => ++called);
                Frames(2);
                // The start step's connect, ours, and one after a return from the background.
                session.Connect(() => ++called);
                Frames(2);
                Assert.AreEqual(0, called);
                Assert.IsFalse(session.connected);
                Assert.AreEqual("", session.QueryClient("scores"));
                Assert.AreEqual(1, log.Count(PlayerIOSession.OffText), log.Joined);
                Assert.AreEqual(0, log.Count(PlayerIOSession.ConnectFailedText), log.Joined);
            }
            Assert.AreEqual(29, PlayerIOSession.ConnectFailedText.Length);
        }
    }
}
