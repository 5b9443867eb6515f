using System;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    using OrvelEngineTests;

    // The banner controller under ad mode 1 (and dormant under 2), observed through its state,
    // the binding's last layout, its log and the height it reports at a main camera of its own.
    [TestFixture]
    public class BannerAdsTests
    {
        const int MainCameraTag = 5;
        GameObject cameraObject;
        Camera camera;

        [SetUp]
        public void Start()
        {
            BannerAds.Restart();
            BannerAds.bannerHeight = 0.0f;
            BannerAds.identifier = "banner-test-identifier-0123456789abc";
            BuildInfo.OverrideForTests(1, 6, 2, 1, 2);
            PluginPlatform.platformOverride = PluginPlatform.IPhonePlayer;
            cameraObject = new GameObject("BannerCamera");
            camera = cameraObject.AddComponent<Camera>();
            EngineProbe.DefineTag(MainCameraTag, "MainCamera");
            cameraObject.tag = "MainCamera";
        }

        [TearDown]
        public void Stop()
        {
            Object.DestroyImmediate(cameraObject);
            BuildInfo.ClearOverride();
            PluginPlatform.platformOverride = null;
            BannerAds.identifier = null;
            BannerAds.Restart();
            BannerAds.bannerHeight = 0.0f;
        }

        // The height a row sets: the world height of its pixels at the main camera. (The test's
        // camera is a perspective one, whose screen points at depth 0 all lie at the camera, so
        // each such row sets 0; a row that leaves the height keeps the 0.75 it starts with.)
        static float World(float pixels)
        {
            return BannerAds.PixelsToWorld(pixels);
        }

        [Test]
        public void TheLayoutFollowsTheDeviceClassAndTheTarget()
        {
            float w = Screen.width, h = Screen.height;
            var cases = new[] {
                new { device = (int?)0, target = 1, x = w * 0.5f - 160, y = h - 50, anchor = 0, height = World(50) },
                new { device = (int?)1, target = 1, x = w * 0.25f - 160, y = h * 0.5f - 50, anchor = 0, height = World(100) },
                new { device = (int?)2, target = 0, x = w * 0.5f - 364, y = h - 90, anchor = 3, height = World(50) },
                new { device = (int?)2, target = 1, x = w * 0.5f - 364, y = h - 90, anchor = 3, height = World(90) },
                new { device = (int?)2, target = 4, x = w * 0.5f - 364, y = h - 90, anchor = 3, height = 0.75f },
                new { device = (int?)3, target = 0, x = w * 0.25f - 364, y = h * 0.5f - 90, anchor = 3, height = World(100) },
                new { device = (int?)3, target = 1, x = w * 0.25f - 364, y = h * 0.5f - 90, anchor = 3, height = World(180) },
                new { device = (int?)7, target = 1, x = 0.0f, y = 0.0f, anchor = 0, height = 0.75f },
            };
            foreach (var c in cases)
            {
                BuildInfo.OverrideForTests(c.target, 6, 2, 1, 2);
                BannerAds.deviceClass = c.device;
                BannerAds.bannerHeight = 0.75f;
                BannerAds.bannerState = 2;
                BannerAds.Layout();
                string row = "class " + c.device + " target " + c.target;
                Assert.AreEqual(c.anchor, BannerAdBinding.lastPosition, row);
                Assert.AreEqual(c.x, BannerAdBinding.lastX, 1e-3, row);
                Assert.AreEqual(c.y, BannerAdBinding.lastY, 1e-3, row);
                Assert.AreEqual(c.height, BannerAds.bannerHeight, 1e-4, row);
                Assert.AreEqual(0, BannerAds.bannerState, row);
            }
            Assert.AreEqual(World(64), BannerAds.PixelsToWorld(64), 1e-4);
            Assert.AreSame(camera, Camera.main);
        }

        [Test]
        public void WithoutAMainCameraOrADeviceClassTheHeightStays()
        {
            Object.DestroyImmediate(cameraObject);
            BannerAds.deviceClass = 0;
            BannerAds.bannerHeight = 1.25f;
            using (GameLogLines log = new GameLogLines())
            {
                BannerAds.Layout();
                Assert.AreEqual(1.25f, BannerAds.bannerHeight);
                Assert.AreEqual(1, log.Count(BannerAds.NoCameraText), log.Joined);
                BannerAds.deviceClass = null;
                BannerAds.Layout();
                Assert.AreEqual(1, log.Count(BannerAds.UnknownDeviceText), log.Joined);
            }
            Assert.AreEqual(0.0f, BannerAds.PixelsToWorld(50));
        }

        [Test]
        public void WithoutAnIdentifierNoBannerIsCreated()
        {
            BannerAds.identifier = "";
            BannerAdBinding.lastPosition = -1;
            using (GameLogLines log = new GameLogLines())
            {
                BannerAds.Init();
                Assert.AreEqual(1, log.Count(BannerAds.NoIdentifierText), log.Joined);
            }
            Assert.AreEqual(-1, BannerAdBinding.lastPosition, "nothing was placed");
            BannerAds.identifier = null;
            Assert.AreEqual("", BannerAds.identifier, "empty unless the services-settings file gives one");
        }

        [Test]
        public void TheFirstRefreshCheckOnlyArmsTheCoolDownAndARefreshRequestsFiveTicksLater()
        {
            KitClock.SetWallClockOrigin(new DateTime(2026, 5, 1, 10, 0, 0));
            BannerAds.lastTick = KitClock.Now;
            BannerAds.refreshCooldown = 50.0f;
            Assert.IsFalse(BannerAds.CanRefresh(), "the first check is false whatever the cool-down");
            Assert.AreEqual(0.0f, BannerAds.refreshCooldown);
            Assert.IsTrue(BannerAds.CanRefresh());

            BannerAds.Refresh();
            Assert.IsTrue(BannerAds.requestPending);
            for (int i = 0; i < BannerAds.RequestDelayFrames - 1; ++i)
                BannerAds.Tick();
            Assert.IsTrue(BannerAds.requestPending, "four ticks");
            BannerAds.Tick();
            Assert.IsFalse(BannerAds.requestPending, "the fifth tick requests");

            BannerAds.refreshCooldown = BannerAds.RefreshCooldown;
            Assert.IsFalse(BannerAds.CanRefresh());
            KitClock.SetWallClockOrigin(BannerAds.lastTick.AddHours(-3));
            BannerAds.Tick();
            Assert.AreEqual(BannerAds.RefreshCooldown, BannerAds.refreshCooldown, "a clock set back counts as no time");
            KitClock.SetWallClockOrigin(BannerAds.lastTick.AddSeconds(119));
            BannerAds.Tick();
            Assert.IsFalse(BannerAds.CanRefresh());
            KitClock.SetWallClockOrigin(BannerAds.lastTick.AddSeconds(1.5));
            BannerAds.Tick();
            Assert.IsTrue(BannerAds.CanRefresh(), "the cool-down ran out on the game clock");

            PluginPlatform.platformOverride = 13;
            Assert.IsFalse(BannerAds.CanRefresh(), "off the phone only a banner on screen refreshes");
        }

        [Test]
        public void ResumeOverlayAndOrientation()
        {
            BannerAds.Show(true);
            Assert.AreEqual(0, BannerAds.bannerState, "true does nothing");
            BannerAds.OnResume();
            Assert.AreEqual(0, BannerAds.bannerState, "a hidden banner stays hidden");
            BannerAds.Show(false);
            Assert.AreEqual(2, BannerAds.bannerState);
            BannerAdBinding.lastLayout = -1;
            BannerAds.OnOrientationChanged(3);
            Assert.AreEqual(3, BannerAdBinding.lastLayout);
            BannerAds.HideForOverlay();
            Assert.AreEqual(1, BannerAds.bannerState);
            BannerAds.OnOrientationChanged(4);
            Assert.AreEqual(3, BannerAdBinding.lastLayout, "only a shown banner is laid out again");
            BannerAds.OnResume();
            Assert.AreEqual(2, BannerAds.bannerState, "shown again after the overlay");
            BannerAds.Hide();
            Assert.AreEqual(0, BannerAds.bannerState);
        }

        [Test]
        public void UnderAdModeTwoNothingHappensAndTheHeightIsThatOfTheVariant()
        {
            GameRoot root = GameRoot.get_GameFlow() != null ? GameRoot.Instance : null;
            foreach (int variant in new[] { 2, 3 })
            {
                BuildInfo.OverrideForTests(1, 6, variant, 2, 2);
                BannerAds.bannerHeight = 0.0f;
                root.SendMessage("Start");
                Assert.AreEqual(variant == 3 ? 2.2f : 0.0f, BannerAds.bannerHeight, "variant " + variant);
                BannerAds.Show(false);
                BannerAds.HideForOverlay();
                Assert.AreEqual(0, BannerAds.bannerState);
                Assert.IsFalse(BannerAds.CanRefresh());
                Assert.IsFalse(BannerAds.CanRefresh(), "never, not only at the first check");
                Assert.IsFalse(BannerAds.IsEnabled());
            }
        }
    }
}
