using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A screen controller over fader, interface-root, loading-overlay and world-text templates,
    // with the game root's libraries listed; tweens and fades on real frames of 1/15 s, on the
    // stepped clock that also drives the kit's wall clock.
    public abstract class ScreenServicesFixture : TweenFixture
    {
        protected ScreenController controller;
        protected GameObject faderTemplate, overlayTemplate, worldTextTemplate, rootTemplate;
        protected Camera view;
        GameObject[] savedSlots;
        GameObject savedWorldText;

        [SetUp]
        public void MakeController()
        {
            BagWorldFixture.PrepareRoot();
            // A root built before the libraries were listed has none of them; it is built again.
            if (GameRoot.Instance != null && GameResources.get_UIPrefabs() == null)
                Object.DestroyImmediate(GameRoot.Instance.gameObject);
            UIPrefabLibrary ui = GameResources.get_UIPrefabs();
            PrefabLibrary prefabs = GameResources.get_Prefabs();
            Assert.IsNotNull(ui);
            savedSlots = (GameObject[])ui.otherPrefabs.Clone();
            savedWorldText = prefabs.feedbackPrefab;

            faderTemplate = Make("FaderTemplate");
            faderTemplate.transform.position = new Vector3(0, 0, -5);
            QuadProbeSprite quad = faderTemplate.AddComponent<QuadProbeSprite>();
            quad.width = 2;
            quad.height = 2;
            faderTemplate.AddComponent<BoxCollider>();

            rootTemplate = Make("InterfaceRoot");
            GameObject anchored = Make("Anchored");
            anchored.transform.parent = rootTemplate.transform;
            anchored.AddComponent<ScreenAnchoring>();

            overlayTemplate = Make("LoadingOverlay");
            GameObject spin = Make("Spinner");
            spin.transform.parent = overlayTemplate.transform;
            spin.AddComponent<LoadingSpinner>();
            SpriteText message = BlockFont.NewText(made);
            message.fontDefinition = BlockDefinition();
            message.transform.parent = overlayTemplate.transform;

            SpriteText worldLabel = BlockFont.NewText(made);
            worldLabel.fontDefinition = BlockDefinition();
            worldTextTemplate = worldLabel.gameObject;
            worldTextTemplate.AddComponent<ScreenTransition>();

            ui.otherPrefabs[UIPrefabSlots.InterfaceRoot] = rootTemplate;
            ui.otherPrefabs[UIPrefabSlots.LoadingOverlay] = overlayTemplate;
            prefabs.feedbackPrefab = worldTextTemplate;

            GameObject cameraObject = Make("Main Camera");
            EngineProbe.DefineTag(5, "MainCamera");
            cameraObject.tag = "MainCamera";
            cameraObject.transform.position = new Vector3(0, 0, -10);
            view = cameraObject.AddComponent<Camera>();

            GameObject host = new GameObject("ScreenController");
            host.SetActive(false);
            made.Add(host);
            controller = host.AddComponent<ScreenController>();
            controller.faderPrefab = faderTemplate;
            TextTableFixture.ListResources();
            controller.faderMaterial = new Material(Resources.Load(TextTableFixture.FontMaterialPath) as Material);
            host.SetActive(true);
            Frames(1);
        }

        static TextAsset s_Block;

        // The block font as a definition asset, so that copies of a template find their font.
        static TextAsset BlockDefinition()
        {
            if (s_Block == null)
                s_Block = EngineProbe.MakeTextAsset(System.Text.Encoding.UTF8.GetBytes(BlockFont.Definition));
            return s_Block;
        }

        [TearDown]
        public void RestoreLibraries()
        {
            Time.timeScale = 1f;
            UIPrefabLibrary ui = GameResources.get_UIPrefabs();
            savedSlots.CopyTo(ui.otherPrefabs, 0);
            GameResources.get_Prefabs().feedbackPrefab = savedWorldText;
        }

        protected static bool Near(Color a, Color b) { return Mathf.Abs(a.r - b.r) + Mathf.Abs(a.g - b.g) + Mathf.Abs(a.b - b.b) + Mathf.Abs(a.a - b.a) < 2e-3f; }
    }

    public static class TweenAngles
    {
        // The signed difference of two angles in degrees, in (-180, 180].
        public static float Delta(float from, float to)
        {
            float d = (to - from) % 360f;
            if (d > 180f)
                d -= 360f;
            if (d <= -180f)
                d += 360f;
            return d;
        }
    }

    [TestFixture]
    public class ScreenControllerTests : ScreenServicesFixture
    {
        [Test]
        public void TheLayersSitAtTheirDepthsInFrontOfEachOther()
        {
            Assert.AreEqual(new Vector3(0, 0, -5), controller.sceneFader.transform.position, "the prefab's own place");
            Assert.AreEqual(ScreenController.MenuDimmerPosition, controller.menuDimmer.transform.position);
            Assert.AreEqual(ScreenController.PopupDimmerPosition, controller.popupDimmer.transform.position);
            Assert.AreEqual(ScreenController.SceneFaderName, controller.sceneFader.name);
            Assert.IsTrue(controller.transform == controller.popupDimmer.transform.parent);
            Renderer menu = controller.menuDimmer.GetComponent<Renderer>();
            Renderer popup = controller.popupDimmer.GetComponent<Renderer>();
            Assert.IsTrue(controller.faderMaterial == menu.sharedMaterial);
            Assert.IsTrue(popup.sharedMaterial != null && controller.faderMaterial != popup.sharedMaterial,
                "the popup dimmer has a material of its own");
            Assert.IsNotNull(controller.uiRoot);
            Assert.IsTrue(controller.transform == controller.uiRoot.transform.parent);
        }

        [Test]
        public void ASetAtOnceClearTurnsTheColliderOffAndTheRendererFollowsAtTheNextStep()
        {
            controller.SetMenuDimmer(Color.black);
            ScreenController.Fader collider = controller.Layer(ScreenController.MenuLayer);
            Renderer renderer = controller.menuDimmer.GetComponent<Renderer>();
            Assert.IsTrue(collider.blocking);
            Frames(1);
            Assert.IsTrue(renderer.enabled);
            controller.SetMenuDimmer(Color.clear);
            Assert.IsFalse(collider.blocking, "at once");
            Assert.IsTrue(renderer.enabled, "until the frame step");
            Frames(1);
            Assert.IsFalse(renderer.enabled);
        }

        [Test]
        public void AFadeOfNoDurationShowsItsTargetAtTheNextStep()
        {
            controller.SetSceneColour(Color.clear);
            Color red = new Color(1, 0, 0, 1);
            controller.StartCoroutine(controller.FadeSceneTo(0f, red));
            Assert.IsTrue(controller.Layer(ScreenController.SceneLayer).blocking, "a fade towards a colour catches taps");
            Frames(1);
            Assert.IsTrue(Near(red, controller.sceneFader.Color), controller.sceneFader.Color.ToString());
        }

        IEnumerator FadeAndMark(IEnumerator fade, bool[] done)
        {
            yield return controller.StartCoroutine(fade);
            done[0] = true;
        }

        [Test]
        public void AFadeWhilePausedEndsOnScreenInWallTimeAndItsCoroutineInGameTime()
        {
            controller.SetPopupDimmer(Color.clear);
            Time.timeScale = 0f;
            bool[] done = { false };
            controller.StartCoroutine(FadeAndMark(controller.FadePopupDimmerTo(0.5f, Color.black), done));
            Frames(4);
            Color halfway = controller.popupDimmer.Color;
            Assert.Greater(halfway.a, 0.3f);
            Assert.Less(halfway.a, 0.7f);
            Frames(5);
            Assert.IsTrue(Near(Color.black, controller.popupDimmer.Color), "done on screen at 0.5 s of wall time");
            Frames(15);
            Assert.IsFalse(done[0], "the coroutine waits in game time, which is stopped");
            Time.timeScale = 1f;
            Frames(9);
            Assert.IsTrue(done[0]);
        }

        [Test]
        public void AClockSetBackDoesNotTurnAFadeBackwards()
        {
            controller.SetSceneColour(Color.clear);
            controller.StartCoroutine(controller.FadeSceneTo(1f, Color.black));
            Frames(6);
            float before = controller.sceneFader.Color.a;
            KitClock.SetWallClockOrigin(KitClock.Now.AddHours(-1));
            Frames(1);
            float after = controller.sceneFader.Color.a;
            KitClock.SetWallClockOrigin(KitClock.Now.AddHours(1));
            Assert.GreaterOrEqual(after, before);
        }

        [Test]
        public void ShowingTheLoadingOverlayTwiceMakesOneThatSpinsClockwise()
        {
            int spinnersBefore = Object.FindObjectsOfType(typeof(LoadingSpinner)).Length;
            controller.ShowLoading();
            GameObject overlay = controller.loadingOverlay;
            controller.ShowLoading();
            Assert.AreSame(overlay, controller.loadingOverlay);
            Assert.AreEqual(spinnersBefore + 1, Object.FindObjectsOfType(typeof(LoadingSpinner)).Length);
            Assert.IsTrue(Near(ScreenController.LoadingShade, controller.sceneFader.Color));
            controller.SetLoadingText("BA");
            Assert.AreEqual("BA", controller.loadingTexts[0].Text);
            Frames(1);
            float z0 = controller.spinner.transform.localEulerAngles.z;
            Frames(3);
            float turned = TweenAngles.Delta(z0, controller.spinner.transform.localEulerAngles.z);
            Assert.AreEqual(-100f * 3 * Frame, turned, 0.05f);
            Assert.AreEqual(-100f * Frame, controller.spinnerStep.z, 0.05f, "the wall clock reads whole milliseconds");
            controller.HideLoading();
            Assert.IsFalse(controller.IsLoadingShown());
            controller.SetLoadingText("AB");
            Frames(1);
            Assert.IsTrue(overlay == null, "the overlay is destroyed");
            Assert.IsFalse(controller.sceneFader.GetComponent<Renderer>().enabled);
        }

        [Test]
        public void HideLoadingAfterCallsTheMethodItNames()
        {
            Assert.IsNotNull(typeof(ScreenController).GetMethod(ScreenController.HideLoadingMethod, Type.EmptyTypes));
            controller.ShowLoading();
            controller.HideLoadingAfter(0.2f);
            Frames(1);
            Assert.IsTrue(controller.IsLoadingShown());
            Frames(4);
            Assert.IsFalse(controller.IsLoadingShown());
        }

        [Test]
        public void AWorldTextLeftOfTheViewAnimatesAtTenPercentOfTheViewport()
        {
            float left = Camera.main.ViewportToWorldPoint(new Vector3(0.1f, 0.1f, 0.1f)).x;
            ScreenTransition shown = controller.ShowWorldText(new Vector3(-1000, 0, 0), "AB", Color.white, 0f);
            made.Add(shown.gameObject);
            Assert.AreEqual(left, shown.position.x, 1e-4f);
            Assert.AreEqual(0f, shown.position.y, 1e-4f, "inside the view: kept");
            Assert.AreEqual(left, shown.transform.position.x, 1e-4f);
            Assert.AreEqual(ScreenTransitionKind.Pop, shown.kind);
            Assert.AreEqual("AB", shown.label.Text);
        }

        [Test]
        public void FlashingTheSceneToBlackBlocksTapsAndCallsBackOnceAtTheEnd()
        {
            controller.SetSceneColour(Color.clear);
            Frames(1);
            int calls = 0;
            controller.FlashSceneToBlack(done => ++calls);
            Assert.IsTrue(controller.Layer(ScreenController.SceneLayer).blocking);
            Assert.IsTrue(controller.sceneFader.GetComponent<Renderer>().enabled);
            Frames(6);
            Assert.AreEqual(0, calls);
            Frames(3);
            Assert.AreEqual(1, calls, "after the 0.5 s tween");
            Frames(3);
            Assert.AreEqual(1, calls);
            Assert.IsTrue(Near(Color.black, controller.sceneFader.Color));
        }

        [Test]
        public void WithTheSettingsSwitchOffTheFrameRateIsHiddenAndNeverMeasured()
        {
            SettingsLibrary settings = GameResources.get_Settings();
            Assert.IsFalse(settings.showDebugInfo);
            SpriteText label = BlockFont.NewText(made);
            label.Text = "AB";
            FpsDisplay display = label.gameObject.AddComponent<FpsDisplay>();
            Frames(3);
            Assert.IsTrue(label.IsHidden);
            Assert.IsFalse(display.enabled);
            Assert.AreEqual(0f, display.frames);
            Assert.AreEqual("AB", label.Text);
        }

        [Test]
        public void TheInterfaceSoundsComeFromHandleZero()
        {
            SoundLibrary.Init();
            using (LogRecorder log = new LogRecorder())
            {
                controller.PlayClick();
                controller.PlayBackSound();
                Assert.IsTrue(log.Contains("not loaded") && log.Contains("'" + ScreenController.ClickSoundName + "'"),
                    string.Join("\n", log.lines.ToArray()));
                Assert.IsTrue(log.Contains("'" + ScreenController.BackSoundName + "'"));
            }
            SoundLibrary.Permanent.LoadAll();
            using (LogRecorder log = new LogRecorder())
            {
                controller.PlayClick();
                Assert.IsTrue(log.Contains("in the group") && log.Contains("'" + ScreenController.ClickSoundName + "'"));
            }
        }
    }
}
