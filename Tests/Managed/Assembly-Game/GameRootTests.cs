using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class GameRootTests : BagWorldFixture
    {
        [Test]
        public void TheAccessorsBuildOneRootAndReturnTheSameServices()
        {
            GameFlow flow = GameRoot.get_GameFlow();
            SoundManager sounds = GameRoot.get_SoundManager();
            Assert.AreSame(flow, GameRoot.get_GameFlow());
            Assert.AreSame(sounds, GameRoot.get_SoundManager());
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(GameRoot)).Length);
            Assert.AreSame(GameRoot.Instance.transform, flow.transform.parent, "services sit on the root's children");
            Assert.AreSame(GameRoot.Instance.transform, sounds.transform.parent);
            // A second root destroys itself.
            GameRoot.CreateRoot();
            Frames(1);
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(GameRoot)).Length);
            Assert.IsNotNull(GameResources.get_Prefabs());
        }

        // The boot scene's loader builds the root as it wakes, before any frame runs, so the
        // menu's first frame finds every service made.
        [Test]
        public void TheSceneLoaderBuildsTheRootAsItWakes()
        {
            if (GameRoot.Instance != null)
                Object.DestroyImmediate(GameRoot.Instance.gameObject);
            Assert.IsNull(Object.FindObjectOfType(typeof(GameRoot)));
            GameObject boot = new GameObject("boot scene loader");
            boot.AddComponent<SceneLoader>();
            // Gone before its start, so no load of the menu is asked for.
            Object.DestroyImmediate(boot);
            Assert.IsNotNull(GameRoot.Instance);
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(GameRoot)).Length);
            GameFlow flow = GameRoot.get_GameFlow();
            Assert.IsNotNull(flow);
            Assert.AreSame(GameRoot.Instance.transform, flow.transform.parent);
            Assert.IsNotNull(GameRoot.get_SoundManager());
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(GameRoot)).Length, "the accessors found the loader's root");
        }

        [Test]
        public void EveryFrameTheRootFollowsTheDeviceOrientation()
        {
            GameRoot.get_GameFlow();
            DeviceOrientation device = DeviceOrientation.Portrait;
            List<int> told = new List<int>();
            PluginScreen.deviceOrientation = () => device;
            PluginScreen.setOrientation = o => { };
            ScreenOrientationHelper.orientationChanged = o => told.Add(o);
            try
            {
                ScreenOrientationHelper.ResetOrientation();
                Frames(1);
                device = DeviceOrientation.LandscapeLeft;
                Frames(2);
                CollectionAssert.AreEqual(new[] { (int)DeviceOrientation.Portrait, (int)DeviceOrientation.LandscapeLeft }, told);
            }
            finally
            {
                PluginScreen.Restore();
                ScreenOrientationHelper.orientationChanged = BannerAds.OnOrientationChanged;
                ScreenOrientationHelper.ResetOrientation();
            }
        }

        [Test]
        public void ADelayedActionRunsOnceAfterItsDelay()
        {
            int runs = 0;
            GameRoot.StartCoroutineFor(2.0f, () => ++runs);
            Frames(100);
            Assert.AreEqual(0, runs);
            Frames(30);
            Assert.AreEqual(1, runs);
            Frames(60);
            Assert.AreEqual(1, runs);
        }

        [Test]
        public void AResumeRunsTheStoredActionOnce()
        {
            int runs = 0;
            GameRoot.SetResumeAction(() => ++runs);
            GameRoot.Instance.SendMessage("OnApplicationPause", true);
            Assert.AreEqual(0, runs);
            GameRoot.Instance.SendMessage("OnApplicationPause", false);
            GameRoot.Instance.SendMessage("OnApplicationPause", false);
            Assert.AreEqual(1, runs);
        }

        [Test]
        public void LevelLoadsAndPausesSaveTheConfiguration()
        {
            GameConfig config = GameRoot.get_GameConfig();
            Assert.IsNotNull(config);
            Assert.AreSame(config, GameRoot.get_GameConfig());
            Assert.IsNotNull(GameRoot.get_VanturaTracker());
            string path = config.document.path;
            // The root keeps the folder it was built in, which a fixture may since have removed.
            System.IO.Directory.CreateDirectory(System.IO.Path.GetDirectoryName(path));
            try
            {
                config.SetMenuPage(2);
                GameRoot.Instance.SendMessage("OnLevelWasLoaded", 1);
                Assert.AreEqual(2, new KeyValueFile(path).GetInt("friendsSource"), "saved at the level load");
                config.SetMenuPage(1);
                ExternalLinks.appWasPaused = false;
                GameRoot.Instance.SendMessage("OnApplicationPause", true);
                Assert.AreEqual(1, new KeyValueFile(path).GetInt("friendsSource"), "saved at the pause");
                Assert.IsTrue(ExternalLinks.appWasPaused);
                GameRoot.Instance.SendMessage("OnApplicationPause", false);
            }
            finally
            {
                config.ClearSavedProgress();
            }
        }

        [Test]
        public void TheServicesSitOnTheRootsChildrenInTheirBuildingOrder()
        {
            GameRoot.get_GameFlow();
            System.Collections.Generic.List<string> names = new System.Collections.Generic.List<string>();
            foreach (Transform child in GameRoot.Instance.transform)
                names.Add(child.name);
            string[] order = { GameNames.SoundObject, GameNames.DraggingObject, GameNames.FlowObject, GameNames.OnlineClientObject,
                GameNames.PushObject, GameNames.InterstitialObject, GameNames.TrackerObject };
            int last = -1;
            foreach (string name in order)
            {
                int at = names.IndexOf(name);
                Assert.Greater(at, last, name + " in " + string.Join(", ", names.ToArray()));
                last = at;
            }
        }
    }
}
