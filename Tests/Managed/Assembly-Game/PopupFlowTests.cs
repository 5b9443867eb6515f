using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    [TestFixture]
    public class PopupFlowTests : GameFlowFixture
    {
        static readonly Action A = () => { }, B = () => { }, C = () => { };

        [SetUp]
        public void InstallScreenSlots()
        {
            ScreenOrientationHelper.SetHandlers(A, B, C);
        }

        static void AssertSlotsAsBefore(string what)
        {
            Assert.AreSame(A, ScreenOrientationHelper.firstHandler, what + ": first slot");
            Assert.AreSame(B, ScreenOrientationHelper.secondHandler, what + ": second slot");
            Assert.AreSame(C, ScreenOrientationHelper.thirdHandler, what + ": third slot");
            Assert.AreEqual(0, ScreenOrientationHelper.SavedDepth, what + ": nothing left saved");
        }

        static LevelPack Pack(int levels)
        {
            LevelPack pack = new LevelPack();
            string description = "Pack\npack=4\n";
            for (int i = 0; i < levels; ++i)
                description += "[P" + i + "]\n";
            pack.Parse(description);
            return pack;
        }

        struct AnswerCase
        {
            public GameState from;
            public int levels;
            public bool ratingShown;
            public GameState to;
            public bool duringDismissal;
            public AnswerCase(GameState from, int levels, bool ratingShown, GameState to, bool duringDismissal)
            {
                this.from = from; this.levels = levels; this.ratingShown = ratingShown; this.to = to; this.duringDismissal = duringDismissal;
            }
        }

        [Test]
        public void ThePackPopupsPlayAnswerNavigatesByTheScreenItWasGivenOn()
        {
            AnswerCase[] cases =
            {
                new AnswerCase(GameState.LevelSelect, 1, false, GameState.Playing, true),
                new AnswerCase(GameState.LevelSelect, 3, false, GameState.PackSelect, true),
                new AnswerCase(GameState.MainMenu, 3, false, GameState.LevelSelect, false),
                new AnswerCase(GameState.MainMenu, 1, true, GameState.LevelSelect, false),
            };
            foreach (AnswerCase c in cases)
            {
                string name = c.from + " with " + c.levels + " level(s)" + (c.ratingShown ? " and a rating prompt" : "");
                StartIn(c.from, GameFlow.MenuSceneName);
                flow.currentPack = null;
                Action afterRating = null;
                Popups.ratingPrompt = (a, b, d, then) => { if (c.ratingShown) afterRating = then; return c.ratingShown; };
                LevelPack pack = Pack(c.levels);
                Popups.ShowPackUnlocked(pack, 0);
                Popup box = Shown(PopupKind.Reward);
                Settle();
                Assert.AreEqual(c.levels == 1 ? Popups.PlayKey : Popups.ChooseKey, box.data.secondButtonText, name + ": the play label");
                screens.SetMenuDimmer(new Color(0f, 0f, 0f, 0.5f));
                Assert.IsTrue(screens.Layer(ScreenController.MenuLayer).blocking);
                Tap(box, false);
                Assert.AreEqual(c.duringDismissal ? c.to : c.from, flow.state, name + ": right after the answer");
                Assert.IsTrue(box.gameObject.activeSelf, name + ": still being dismissed");
                Settle();
                if (c.ratingShown)
                {
                    Assert.AreEqual(c.from, flow.state, name + ": waits for the rating prompt");
                    Assert.IsNotNull(afterRating);
                    afterRating();
                }
                Assert.AreEqual(c.to, flow.state, name);
                Assert.AreSame(pack, flow.currentPack, name);
                AssertSlotsAsBefore(name);
                Assert.IsFalse(screens.Layer(ScreenController.MenuLayer).blocking, name + ": the menu dimmer takes no taps");
                flow.StopAllCoroutines();
            }
        }

        [Test]
        public void TheRatingPromptIsAPictureChoiceWhoseRateButtonRecordsTheRating()
        {
            GameConfig config = GameRoot.get_GameConfig();
            config.ClearSavedProgress();
            for (int i = 0; i < 8; ++i)
                config.AddSession(1000.0f);
            try
            {
                int closed = 0;
                Popups.ratingPrompt = Popups.DefaultRatingPrompt;
                Assert.IsFalse(RatingManager.MaybePrompt(false, false, false, p => ++closed), "no good result: nothing shown");
                Assert.AreEqual(0, PopupQueue.Count);
                Assert.IsTrue(RatingManager.MaybePrompt(true, false, false, p => ++closed));
                Assert.AreEqual(1, PopupQueue.Count);
                Popup prompt = Shown(PopupKind.Picture);
                Assert.AreEqual("", prompt.data.title);
                Assert.AreEqual(1, config.GetRatingValueB(), "the prompt is recorded");
                Settle();
                Tap(prompt, true);
                Settle();
                Assert.AreEqual((int)RatingChoice.Rated, config.GetRatingCount(), "the first button rates");
                Assert.AreEqual(1, closed, "the caller's close callback ran once");
                Assert.AreEqual(0, PopupQueue.Count);
            }
            finally
            {
                config.ClearSavedProgress();
            }
        }

        [Test]
        public void TheLevelPopupGoesToItsPackAfterTheDismissalAndLaterKeepsTheState()
        {
            StartIn(GameState.MainMenu, GameFlow.MenuSceneName);
            LevelPack pack = Pack(6);
            int prompts = 0;
            var sheet = new LanguageSheet { sheetName = "EnglishGB", languageName = "English" };
            sheet.texts.Add(new TextEntry { key = Popups.LevelTextKey, text = "Level {0} is open!" });
            TextTable.AddSheet(sheet, true);
            try
            {
                Popups.ratingPrompt = (a, b, d, then) => { ++prompts; return false; };
                Popups.ShowLevelUnlocked(pack.levels[5]);
                Popups.ShowLevelUnlocked(pack.levels[4]);
                Popup box = Shown(PopupKind.Reward);
                Assert.AreEqual("6", box.data.rewardAmountText, "the level's number");
                Assert.AreEqual("Level 6 is open!", box.data.body, "the number fills the text's placeholder");
                Assert.AreEqual(Vector3.one * Popups.LevelIconScale, box.data.iconScale);
                Settle();
                Tap(box, true);
                Assert.AreEqual(0, prompts, "asked only once the popup has gone");
                Settle();
                Assert.AreEqual(1, prompts);
                Assert.AreEqual(GameState.MainMenu, flow.state, "later keeps the state");
                Assert.AreEqual(1, ScreenOrientationHelper.SavedDepth, "the second popup saved the slots the first gave back");
                Assert.AreEqual("5", box.data.rewardAmountText, "the second popup");
                Settle();
                Tap(box, false);
                Assert.AreEqual(GameState.MainMenu, flow.state, "no navigation during the dismissal");
                Settle();
                Assert.AreEqual(GameState.PackSelect, flow.state);
                Assert.AreSame(pack, flow.currentPack);
                AssertSlotsAsBefore("play");
            }
            finally
            {
                TextTable.Reset();
            }
        }

        [Test]
        public void DialogsOneAfterAnotherEachInstallTheirKeysAndLeaveTheSlotsAsBefore()
        {
            Popups.ShowCoinsReceived(0);
            Popups.ShowFreeCoins(1500);
            Popups.ShowFacebookMessage(7);
            Popups.ShowGameCenterPrompt();
            foreach (PopupKind kind in new[] { PopupKind.Notice, PopupKind.Notice, PopupKind.Slide, PopupKind.Picture })
            {
                Popup popup = Shown(kind);
                Settle();
                if (kind == PopupKind.Picture)
                    Assert.AreSame(A, ScreenOrientationHelper.firstHandler, "the service prompt installs nothing");
                else
                {
                    Assert.AreEqual(1, ScreenOrientationHelper.SavedDepth, kind + " saved the slots");
                    ScreenOrientationHelper.FireThird();
                }
                if (kind == PopupKind.Picture)
                    popup.Close();
                Settle();
            }
            Assert.AreEqual(0, PopupQueue.Count, "each key closed its dialog");
            AssertSlotsAsBefore("after four dialogs");
        }

        [Test]
        public void TheInvitationFillsItsFourPlaceholders()
        {
            UIPrefabLibrary ui = GameResources.get_UIPrefabs();
            GameObject saved = ui.otherPrefabs[Popups.InvitePictureSlot];
            GameObject picture = Make("InvitePicture");
            picture.transform.position = new Vector3(0f, -1000f, 0f);
            SpriteText label = BlockFont.NewText(made);
            label.fontDefinition = BlockDefinition;
            label.transform.parent = picture.transform;
            label.Text = Popups.FirstCountToken + " " + Popups.SecondCountToken + " " + Popups.ThirdCountToken + " "
                + Popups.CoinsToken + " " + Popups.FirstCountToken;
            try
            {
                ui.otherPrefabs[Popups.InvitePictureSlot] = picture;
                Popups.ShowFacebookInvite(3, 2, 5, 1500);
                Popup slide = Shown(PopupKind.Slide);
                SpriteText shown = slide.icon.GetComponentInChildren<SpriteText>();
                string three = Popups.Highlight("3");
                Assert.AreEqual(three + " 2 5 1,500 " + three, shown.Text);
                Assert.AreEqual(1, ScreenOrientationHelper.SavedDepth);
            }
            finally
            {
                ui.otherPrefabs[Popups.InvitePictureSlot] = saved;
            }
        }

        // Runs the body with a sheet of one text current.
        static void WithText(string key, string text, Action body)
        {
            LanguageSheet previous = TextTable.CurrentSheet;
            LanguageSheet hostile = new LanguageSheet();
            hostile.sheetName = hostile.languageName = "Hostile";
            hostile.texts.Add(new TextEntry(key, text, false));
            TextTable.AddSheet(hostile, true);
            try
            {
                body();
            }
            finally
            {
                if (previous != null)
                    TextTable.AddSheet(previous, true);
                else
                    TextTable.Reset();
            }
        }

        [Test]
        public void SheetTextsThatAreNoFormatShowUnformattedWithTheValue()
        {
            string[] hostile = { "{1} coins", "a lone { brace", "{0,x} bad item", "}" };
            foreach (string text in hostile)
            {
                WithText(Popups.FreeCoinsKey, text, () =>
                {
                    using (LogRecorder log = new LogRecorder())
                    {
                        string shown = Popups.FormatSheetText(Popups.FreeCoinsKey, Popups.Highlight("9"));
                        Assert.AreEqual(text + " " + Popups.Highlight("9"), shown, text);
                        Assert.IsTrue(log.Contains(Popups.FreeCoinsKey), text + ": the key is logged");
                    }
                });
            }
            WithText(Popups.FreeCoinsKey, "You got {0}!", () =>
                Assert.AreEqual("You got " + Popups.Highlight("0") + "!", Popups.FormatSheetText(Popups.FreeCoinsKey, Popups.Highlight("0"))));
        }

        [Test]
        public void QuitIsRequestedOnlyAfterTheDismissalAndTheFlashAndStayRestoresTheSlots()
        {
            GameRoot root = GameRoot.Instance;
            root.enabled = false;
            try
            {
                foreach (bool byKey in new[] { false, true })
                {
                    GameRoot.quitRequested = false;
                    Popups.ShowMenuPrompt();
                    Popup prompt = Shown(PopupKind.Picture);
                    Settle();
                    if (byKey)
                        ScreenOrientationHelper.FireFirst();
                    else
                        Tap(prompt, false);
                    Assert.IsTrue(prompt.gameObject.activeSelf);
                    Frames(TransitionFrames - 1);
                    Assert.IsFalse(GameRoot.quitRequested, "not during the dismissal");
                    Frames(3);
                    Assert.IsFalse(prompt.gameObject.activeSelf, "dismissed");
                    Assert.IsFalse(GameRoot.quitRequested, "not during the flash");
                    Frames(8);
                    Assert.IsTrue(GameRoot.quitRequested, byKey ? "by the first key" : "by the quit button");
                    GameRoot.quitRequested = false;
                    ScreenOrientationHelper.SetHandlers(A, B, C);
                    ScreenOrientationHelper.ClearHandlers();
                    ScreenOrientationHelper.SetHandlers(A, B, C);
                    screens.SetSceneColour(Color.clear);
                }
                foreach (bool byKey in new[] { false, true })
                {
                    Popups.ShowMenuPrompt();
                    Popup prompt = Shown(PopupKind.Picture);
                    Settle();
                    if (byKey)
                        ScreenOrientationHelper.FireThird();
                    else
                        Tap(prompt, true);
                    Settle();
                    Frames(10);
                    Assert.IsFalse(GameRoot.quitRequested);
                    AssertSlotsAsBefore(byKey ? "stay by the third key" : "stay by the button");
                }
            }
            finally
            {
                GameRoot.quitRequested = false;
                root.enabled = true;
            }
        }
    }
}
