using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The level start card and the pause menu.
    [TestFixture]
    public class StartCardTests : CardsFixture
    {
        GameHud hud;
        PauseMenu pause;

        [SetUp]
        public void MakeStartCardAndMenu()
        {
            Make(GameNames.LeftEdgeMarker).transform.position = new Vector3(-3f, 0f, 0f);
            Make(GameNames.RightEdgeMarker).transform.position = new Vector3(3f, 0f, 0f);
            GameObject card = Make("StartCard");
            hud = card.AddComponent<GameHud>();
            hud.startButton = Button(card, "start", new Vector3(0, -3, 0));
            hud.otherButton = Button(card, "other", new Vector3(0, -3, 0));
            hud.helpButton = Button(card, "help", new Vector3(0, 3, 0));
            hud.edgePiece = Child(card, "edge", new Vector3(1, 1, 1)).transform;
            hud.HideNow();
            GameObject menu = Make("PauseMenu");
            pause = menu.AddComponent<PauseMenu>();
            pause.recordText = Label("record", menu, Vector3.zero);
            pause.recordShadowText = Label("record shadow", menu, Vector3.zero);
            pause.resumeButton = Button(menu, "resume", Vector3.zero);
            pause.restartButton = Button(menu, "restart", Vector3.zero);
            pause.helpButton = Button(menu, "help", Vector3.zero);
            Frames(1);
            pause.Close();
        }

        [Test]
        public void StartRunsItsCallbackOnceAndASecondTapOnlyHidesAgain()
        {
            int starts = 0, others = 0;
            hud.AttachToMode(() => ++starts, () => ++others);
            Assert.IsTrue(hud.gameObject.activeSelf);
            AssertNear(GameHud.ShownPosition, hud.transform.position, 1e-5f, "in front");
            Assert.AreEqual(-3.2f, hud.otherButton.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(3.2f, hud.startButton.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(3.5f, hud.helpButton.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(GameHud.EdgePieceX, hud.edgePiece.localPosition.x, 1e-5f);
            Assert.AreEqual(1f, hud.edgePiece.localPosition.y, 1e-5f, "only x moves");
            Assert.IsTrue(GameFlow.ButtonsEnabled);
            POINTER_INFO tap = TapRecord();
            hud.OnStartTap(ref tap);
            Assert.AreEqual(1, starts);
            Assert.IsFalse(hud.gameObject.activeSelf, "hidden");
            float x = hud.transform.position.x;
            hud.OnStartTap(ref tap);
            Assert.AreEqual(1, starts, "the second tap finds no callback");
            Assert.AreEqual(x - 30f, hud.transform.position.x, 1e-4f, "and only repeats the hide");

            hud.AttachToMode(() => ++starts, () => ++others);
            ScreenOrientationHelper.FireFirst();
            ScreenOrientationHelper.FireFirst();
            Assert.AreEqual(1, others, "the alternative runs once, also from the orientation callback");
        }

        [Test]
        public void HelpQueuesTheFourHowToPlayPages()
        {
            StartMode(0, true, new Powerup[0]);
            hud.AttachToMode(null, null);
            POINTER_INFO tap = TapRecord();
            hud.OnHelpTap(ref tap);
            Assert.AreEqual(4, PopupQueue.Count, "the mode's four pages");
            PopupQueue.Reset();
            pause.OnHelpTap(ref tap);
            Assert.AreEqual(4, PopupQueue.Count, "the same from the pause menu");
        }

        [Test]
        public void TheRecordLineNeedsABestOfTwo()
        {
            var cases = new[]
            {
                new { best = 0, line = PauseMenu.NoRecordText },
                new { best = 1, line = PauseMenu.NoRecordText },
                new { best = 2, line = "RECORD: 2" },
            };
            foreach (var c in cases)
            {
                pause.SetRecordText(c.best);
                Assert.AreEqual(c.line, pause.recordText.Text, "best " + c.best);
                Assert.AreEqual(c.line, pause.recordShadowText.Text);
            }
        }

        [Test]
        public void ThePauseMenuQuietensTheMusicAndResumesThroughTheFlow()
        {
            SoundManager sounds = GameRoot.get_SoundManager();
            sounds.SetMusicVolume(0.5f);
            flow.Pause();
            pause.Open();
            AssertNear(PauseMenu.ShownPosition, pause.transform.position, 1e-5f, "in front");
            Assert.AreEqual(0.2f, sounds.musicVolume, 1e-6f);
            Frames(6);
            Assert.AreEqual(PauseMenu.Backdrop, screens.Layer(ScreenController.MenuLayer).Colour, "the backdrop darkens while paused");
            ScreenOrientationHelper.FireThird();
            Assert.IsFalse(flow.paused, "resumed through the flow");
            Assert.AreEqual(1f, Time.timeScale);
            Assert.AreEqual(1.0f, sounds.musicVolume, "exactly full volume again");
            AssertNear(PauseMenu.HiddenPosition, pause.transform.position, 1e-5f, "off screen");
        }
    }
}
