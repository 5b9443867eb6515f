using System.Collections;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A screen of the flow that writes its entering and leaving to the fixture's trace.
    public class TraceScreen : FlowScreen
    {
        public GameState shows;
        public List<string> trace;

        public override GameState ShownState { get { return shows; } }

        public override IEnumerator Enter(GameState previous)
        {
            trace.Add("enter " + shows + " from " + previous);
            yield return null;
        }

        public override IEnumerator Leave(GameState next)
        {
            trace.Add("leave " + shows + " to " + next);
            yield return null;
        }
    }

    // The flow over scenes that are names only: loading one takes a frame and is written to the
    // trace with the fader and overlay as they stand; a screen of every state is loaded; the menu
    // music's two clips are listed in the resources.
    public abstract class GameFlowFixture : PopupFixture
    {
        protected string scene;
        protected SoundManager sounds;
        GameObject savedOverlay;
        static GameObject s_Overlay;
        // Held here, so that unloading unused assets keeps them.
        static readonly List<AudioClip> s_Clips = new List<AudioClip>();

        [SetUp]
        public void MakeScenes()
        {
            scene = GameFlow.StartSceneName;
            flow.sceneName = () => scene;
            flow.sceneLoader = LoadScene;
            // No advert break loads a scene of its own unless a test says so.
            flow.sceneBreak = NoBreak;
            flow.restartRequested = false;
            foreach (GameState state in new[] { GameState.MainMenu, GameState.LevelSelect, GameState.PackSelect, GameState.Settings,
                GameState.Achievements })
            {
                TraceScreen screen = Make("screen " + state).AddComponent<TraceScreen>();
                screen.shows = state;
                screen.trace = trace;
            }
            UIPrefabLibrary ui = GameResources.get_UIPrefabs();
            savedOverlay = ui.otherPrefabs[UIPrefabSlots.LoadingOverlay];
            ui.otherPrefabs[UIPrefabSlots.LoadingOverlay] = OverlayTemplate();
            if (s_Clips.Count == 0)
            {
                foreach (string clipName in new[] { GameFlow.MenuTrack, GameFlow.MenuIntroClip })
                {
                    AudioClip clip = AudioClip.Create(clipName, 4410, 1, 44100, false, false);
                    clip.name = clipName;
                    s_Clips.Add(clip);
                    EngineProbe.AddResource("sounds/menu/" + clipName, clip);
                }
            }
            // The menu group is read again, with the two clips.
            SoundLibrary.Menu.Unload();
            sounds = GameRoot.get_SoundManager();
            sounds.currentMusicKey = "";
        }

        protected static IEnumerator NoBreak() { yield break; }

        [TearDown]
        public void RestoreScenes()
        {
            GameResources.get_UIPrefabs().otherPrefabs[UIPrefabSlots.LoadingOverlay] = savedOverlay;
            flow.sceneName = null;
            flow.sceneLoader = null;
            flow.sceneBreak = null;
            flow.state = GameState.None;
            Time.timeScale = 1f;
        }

        static GameObject OverlayTemplate()
        {
            if (s_Overlay == null)
            {
                s_Overlay = new GameObject("OverlayTemplate");
                s_Overlay.SetActive(false);
                Object.DontDestroyOnLoad(s_Overlay);
                s_Overlay.AddComponent<BasicPanel>();
            }
            return s_Overlay;
        }

        IEnumerator LoadScene(string name)
        {
            ScreenController.Fader fader = screens.Layer(ScreenController.SceneLayer);
            UIPanelBase overlay = PopupQueue.Overlay;
            trace.Add("load " + name + (fader.to == GameFlow.Black ? " in black" : "") + (overlay != null && overlay.gameObject.activeSelf ? " under the overlay" : ""));
            yield return null;
            scene = name;
        }

        // Runs the change to its end: the flow's end callback writes to the trace.
        protected void Change(GameState next, bool forceReload = false)
        {
            bool done = false;
            flow.onStateEntered = previous => done = true;
            flow.ChangeState(next, forceReload);
            int frames = BagWorldFixture.FramesUntil(() => done, 200);
            Assert.IsTrue(done, "the change to " + next + " ended (" + frames + " frames): " + string.Join(" | ", trace.ToArray()));
            Frames(TransitionFrames + 1);
        }

        protected static LevelPack TwoLevels()
        {
            LevelPack pack = new LevelPack();
            pack.Parse("Pack\npack=9\n[L1]\n[L2]\n");
            return pack;
        }

        protected void StartIn(GameState state, string sceneName)
        {
            flow.state = state;
            scene = sceneName;
        }
    }

    [TestFixture]
    public class GameFlowTests : GameFlowFixture
    {
        struct FlowCase
        {
            public GameState previous, next;
            public string scene;
            public bool force;
            public string[] expected;
            public FlowCase(GameState previous, GameState next, string scene, bool force, params string[] expected)
            {
                this.previous = previous; this.next = next; this.scene = scene; this.force = force; this.expected = expected;
            }
        }

        const string Menu = GameFlow.MenuSceneName;
        const string Loaded = "load Menu in black under the overlay";

        [Test]
        public void EachChangeLeavesEntersAndLoadsAsItsStateSays()
        {
            FlowCase[] cases =
            {
                new FlowCase(GameState.None, GameState.MainMenu, GameFlow.StartSceneName, false, Loaded, "enter MainMenu from None"),
                new FlowCase(GameState.LevelSelect, GameState.MainMenu, Menu, false, "leave LevelSelect to MainMenu", "enter MainMenu from LevelSelect"),
                new FlowCase(GameState.MainMenu, GameState.MainMenu, Menu, true, Loaded, "enter MainMenu from MainMenu"),
                new FlowCase(GameState.MainMenu, GameState.LevelSelect, Menu, false, "leave MainMenu to LevelSelect", "enter LevelSelect from MainMenu"),
                new FlowCase(GameState.LevelSelect, GameState.PackSelect, Menu, false, "leave LevelSelect to PackSelect", "enter PackSelect from LevelSelect"),
                new FlowCase(GameState.PackSelect, GameState.LevelSelect, Menu, false, "leave PackSelect to LevelSelect", "enter LevelSelect from PackSelect"),
                new FlowCase(GameState.MainMenu, GameState.Settings, Menu, false, "leave MainMenu to Settings", "enter Settings from MainMenu"),
                new FlowCase(GameState.MainMenu, GameState.Achievements, Menu, false, "leave MainMenu to Achievements",
                    "load Achievements in black under the overlay", "enter Achievements from MainMenu"),
                new FlowCase(GameState.Achievements, GameState.MainMenu, GameFlow.AchievementsSceneName, false,
                    "leave Achievements to MainMenu", Loaded, "enter MainMenu from Achievements"),
                new FlowCase(GameState.Playing, GameState.PackSelect, "L2", false, Loaded, "enter PackSelect from Playing"),
                new FlowCase(GameState.PackSelect, GameState.Playing, Menu, false, "leave PackSelect to Playing", "load L2 in black under the overlay"),
                new FlowCase(GameState.LevelSelect, GameState.Playing, Menu, false, "leave LevelSelect to Playing", "load L2 in black under the overlay"),
                new FlowCase(GameState.None, GameState.Playing, "L1", false),
            };
            LevelPack pack = TwoLevels();
            foreach (FlowCase c in cases)
            {
                string name = c.previous + " -> " + c.next + (c.force ? " (reload)" : "") + " in " + c.scene;
                trace.Clear();
                flow.currentPack = pack;
                pack.currentLevel = 1;
                StartIn(c.previous, c.scene);
                using (EventJournal events = new EventJournal())
                {
                    Change(c.next, c.force);
                    CollectionAssert.AreEqual(new[] { "21 false", "22 " + c.next }, events.lines, name + ": the events");
                }
                Assert.AreEqual(c.previous, flow.previousState, name);
                CollectionAssert.AreEqual(c.expected, trace, name);
                Assert.AreEqual(Color.clear, screens.Layer(ScreenController.SceneLayer).to, name + ": the scene is revealed");
                Assert.IsTrue(PopupQueue.Overlay == null || !PopupQueue.Overlay.gameObject.activeSelf, name + ": the overlay is hidden");
                Assert.IsFalse(flow.inputEnabled, name + ": the gate waits for the screen");
            }
        }

        [Test]
        public void AChangeWhilePausedResumesBeforeItIsAnnouncedAndBeforeTheFade()
        {
            StartIn(GameState.Playing, "L1");
            flow.currentPack = TwoLevels();
            flow.currentPack.currentLevel = 0;
            flow.Pause();
            using (EventJournal events = new EventJournal())
            {
                flow.SetState(GameState.Playing);
                Assert.AreEqual(1f, Time.timeScale);
                Assert.IsTrue(screens.Layer(ScreenController.SceneLayer).Fading, "the fade has started");
                CollectionAssert.AreEqual(new[] { "21 false", "22 Playing" }, events.lines);
            }
        }

        [Test]
        public void MusicKeepsThroughTheAchievementsAndARestartReloadsTheSceneWithoutAFade()
        {
            StartIn(GameState.MainMenu, Menu);
            sounds.currentMusicKey = GameFlow.MenuMusic;
            Change(GameState.Achievements);
            Assert.AreEqual(GameFlow.MenuMusic, sounds.currentMusicKey, "kept on the way in");
            Change(GameState.MainMenu);
            Assert.AreEqual(GameFlow.MenuMusic, sounds.currentMusicKey, "kept on the way back");

            trace.Clear();
            flow.currentPack = TwoLevels();
            flow.currentPack.currentLevel = 1;
            StartIn(GameState.Playing, "L2");
            sounds.currentMusicKey = "level";
            int breaks = 0;
            flow.sceneBreak = () => { ++breaks; return Empty(); };
            flow.RestartLevel();
            Assert.IsTrue(flow.restartRequested);
            Change(GameState.Playing);
            Assert.AreEqual("level", sounds.currentMusicKey, "no music fade");
            Assert.AreEqual(0, breaks, "no advert break for the same scene of a pack of two");
            CollectionAssert.Contains(trace, "load L2 in black under the overlay");
        }

        static IEnumerator Empty() { yield break; }

        // Started while the start scene shows (the root is built there), the flow enters the main
        // menu when the menu scene replaces it, once: a later load, or a load after a state entered
        // before or after the flow's start (a start scene that moves on by itself), enters nothing.
        [TestCase("nothing")]
        [TestCase("a state before the start")]
        [TestCase("a state after the start")]
        public void AFlowStartedInTheStartSceneEntersTheMenuWhenTheMenuSceneIsLoaded(string entered)
        {
            StartIn(GameState.None, GameFlow.StartSceneName);
            bool done = false;
            flow.onStateEntered = p => done = true;
            if (entered == "a state before the start")
            {
                Change(GameState.Settings);
                // Its scene still loading.
                scene = GameFlow.StartSceneName;
            }
            flow.SendMessage("Start");
            if (entered == "a state after the start")
                Change(GameState.Settings);
            Assert.AreEqual(entered == "nothing" ? GameState.None : GameState.Settings, flow.state, "the start scene enters nothing");
            done = false;
            flow.onStateEntered = p => done = true;
            scene = GameFlow.MenuSceneName;
            flow.SendMessage("OnLevelWasLoaded", 1);
            if (entered == "nothing")
            {
                Assert.AreEqual(GameState.MainMenu, flow.state);
                BagWorldFixture.FramesUntil(() => done, 200);
                Assert.IsTrue(done, string.Join(" | ", trace.ToArray()));
            }
            else
                Assert.AreEqual(GameState.Settings, flow.state);
            flow.state = GameState.LevelSelect;
            flow.SendMessage("OnLevelWasLoaded", 1);
            Assert.AreEqual(GameState.LevelSelect, flow.state, "a later load enters nothing");
        }

        [Test]
        public void AtTheFirstStartTheLoaderPlaysNoMusicOverTheIntro()
        {
            StartIn(GameState.None, GameFlow.StartSceneName);
            List<string> keys = new List<string>();
            bool done = false;
            flow.onStateEntered = p => done = true;
            flow.SetState(GameState.MainMenu);
            for (int i = 0; i < 200 && !done; ++i)
            {
                if (keys.Count == 0 || keys[keys.Count - 1] != sounds.currentMusicKey)
                    keys.Add(sounds.currentMusicKey);
                Frames(1);
            }
            if (keys[keys.Count - 1] != sounds.currentMusicKey)
                keys.Add(sounds.currentMusicKey);
            CollectionAssert.AreEqual(new[] { "", GameFlow.FirstStartMusic }, keys);
        }

        [Test]
        public void ADirectStartInALevelPlaysItAgainWhenTheBreakShowedItsOwnScene()
        {
            StartIn(GameState.None, "L1");
            flow.currentPack = null;
            flow.sceneBreak = () => AdvertBreak();
            Change(GameState.Playing);
            Assert.AreEqual(GameState.None, flow.previousState);
            CollectionAssert.AreEqual(new[] { "advert", "load L1 in black under the overlay" }, trace);
            Assert.AreEqual("L1", scene);
        }

        IEnumerator AdvertBreak()
        {
            trace.Add("advert");
            scene = "Advert";
            yield return null;
        }
    }
}
