using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    [TestFixture]
    public class PopupBaseTests : PopupFixture
    {
        [Test]
        public void TheGateIsClosedWhileThePopupComesInAndATapThenRunsItsStepsInOrder()
        {
            PopupQueue.Enqueue(Record(PopupKind.Message, "a"));
            PopupQueue.Enqueue(Record(PopupKind.Notice, "b"));
            Popup popup = Shown(PopupKind.Message);
            Assert.IsFalse(GameFlow.ButtonsEnabled, "closed from the open");
            Tap(popup, true);
            Frames(TransitionFrames - 2);
            Assert.IsFalse(GameFlow.ButtonsEnabled, "still closed while the present runs");
            Tap(popup, true);
            CollectionAssert.AreEqual(new[] { "a open" }, trace, "taps during the present are not taken");
            Settle();
            Assert.IsTrue(GameFlow.ButtonsEnabled, "open once the present has ended");
            Assert.AreEqual(Vector3.one, popup.transform.localScale);

            Tap(popup, true);
            Assert.IsFalse(GameFlow.ButtonsEnabled, "closed again by the close");
            Assert.IsTrue(popup.panel.IsTransitioning(), "the withdraw runs");
            Settle();
            Assert.IsFalse(popup.gameObject.activeSelf, "deactivated at the end of the withdraw");
            CollectionAssert.AreEqual(new[] { "a open", "a first withdrawing=False", "a dismissed gate=False active=True", "b open" }, trace);
            Assert.AreEqual(1, PopupQueue.Count, "the queue moved on by one");
        }

        [Test]
        public void ASecondTapOrCloseDuringTheWithdrawEndsTheDismissalOnce()
        {
            int coins = 0;
            PopupData paid = Record(PopupKind.Message, "a");
            paid.firstButtonCallback = p => ++coins;
            PopupQueue.Enqueue(paid);
            PopupQueue.Enqueue(Record(PopupKind.Notice, "b"));
            PopupQueue.Enqueue(Record(PopupKind.Notice, "c"));
            Popup popup = Shown(PopupKind.Message);
            Settle();
            Tap(popup, true);
            // Even with the gate forced open, a closing popup takes no second press.
            GameFlow.ButtonsEnabled = true;
            Tap(popup, true);
            popup.PressFirstButton();
            GameFlow.ButtonsEnabled = false;
            popup.Close();
            Settle();
            Assert.AreEqual(1, coins, "the button's callback ran once");
            CollectionAssert.AreEqual(new[] { "a open", "a dismissed gate=False active=True", "b open" }, trace);
            Assert.AreEqual(2, PopupQueue.Count, "one record left the queue");
        }

        [Test]
        public void CloseOnAnInactivePopupLeavesTheGateAsItWas()
        {
            PopupQueue.Enqueue(Record(PopupKind.Message, "a"));
            Popup popup = Shown(PopupKind.Message);
            Settle();
            popup.PressFirstButton();
            Settle();
            Assert.IsFalse(popup.gameObject.activeSelf);
            Assert.IsTrue(GameFlow.ButtonsEnabled);
            popup.Close();
            Assert.IsTrue(GameFlow.ButtonsEnabled, "no transition will open it again, so it is not closed");
        }

        [Test]
        public void APopupWithoutItsPanelStillOpensAndClosesAndGivesTheGateBack()
        {
            PopupQueue.Enqueue(Record(PopupKind.Message, "a"));
            PopupQueue.Enqueue(Record(PopupKind.Message, "b"));
            Popup popup = Shown(PopupKind.Message);
            UIPanelBase panel = popup.panel;
            Settle();
            popup.panel = null;
            try
            {
                using (LogRecorder log = new LogRecorder())
                {
                    popup.PressSecondButton();
                    Settle();
                    Assert.AreEqual(1, log.Count(LogType.Error), "the second record opened without a panel");
                    Assert.IsTrue(log.Contains("Popup '" + popup.name + "' has no panel; it opens and closes without its transitions"));
                }
                Assert.IsTrue(popup.gameObject.activeSelf, "the second record shows on the same popup");
                Assert.AreEqual(Vector3.one, popup.transform.localScale);
                Assert.IsTrue(GameFlow.ButtonsEnabled, "the gate is open again without a transition");
                popup.PressSecondButton();
                Settle();
                Assert.IsFalse(popup.gameObject.activeSelf);
                Assert.IsTrue(GameFlow.ButtonsEnabled);
                Assert.AreEqual(0, PopupQueue.Count);
            }
            finally
            {
                popup.panel = panel;
            }
        }

        struct ButtonCase
        {
            public string first, second;
            public bool firstShown, secondShown;
            public float firstX, secondX;
            public ButtonCase(string first, string second, bool firstShown, bool secondShown, float firstX, float secondX)
            {
                this.first = first; this.second = second; this.firstShown = firstShown; this.secondShown = secondShown;
                this.firstX = firstX; this.secondX = secondX;
            }
        }

        [Test]
        public void ButtonsShowByTheirLabelsAndALoneButtonIsCentred()
        {
            // One after another on the same instance: each record puts the buttons back home first.
            ButtonCase[] cases =
            {
                new ButtonCase("OK", "", true, false, 0f, SecondHomeX),
                new ButtonCase("OK", "NO", true, true, FirstHomeX, SecondHomeX),
                new ButtonCase("", "NO", false, true, FirstHomeX, 0f),
                new ButtonCase(null, "NO", true, true, FirstHomeX, SecondHomeX),
                new ButtonCase("", "", false, false, FirstHomeX, SecondHomeX),
            };
            foreach (ButtonCase c in cases)
            {
                string name = "(" + (c.first ?? "null") + ", " + c.second + ")";
                PopupQueue.Enqueue(Record(PopupKind.Message, name, c.first, c.second));
                Popup popup = Shown(PopupKind.Message);
                Settle();
                Assert.AreEqual(c.firstShown, popup.firstButton.gameObject.activeSelf, name + " first shown");
                Assert.AreEqual(c.secondShown, popup.secondButton.gameObject.activeSelf, name + " second shown");
                Assert.AreEqual(c.firstX, popup.firstButton.transform.localPosition.x, 1e-5f, name + " first x");
                Assert.AreEqual(c.secondX, popup.secondButton.transform.localPosition.x, 1e-5f, name + " second x");
                popup.Close();
                Settle();
            }
            Assert.AreEqual(0, PopupQueue.Count);
        }

        [Test]
        public void ARecordRunsNoneOfTheCallbacksOfTheRecordBeforeIt()
        {
            PopupData first = Record(PopupKind.Message, "a");
            PopupData second = Record(PopupKind.Message, "b");
            second.secondButtonCallback = null;
            second.onDismissed = null;
            PopupQueue.Enqueue(first);
            PopupQueue.Enqueue(second);
            Popup popup = Shown(PopupKind.Message);
            Settle();
            popup.Close();
            Settle();
            Assert.AreEqual(new[] { "a open", "a dismissed gate=False active=True", "b open" }, trace.ToArray());
            popup.PressSecondButton();
            Settle();
            Assert.AreEqual(3, trace.Count, "neither a's second button nor its dismissal ran for b: " + string.Join(", ", trace.ToArray()));
        }

        [Test]
        public void AReplacedDismissalRunsAtTheEndOfThatSameDismissal()
        {
            PopupData d = Record(PopupKind.Message, "a");
            d.firstButtonCallback = p => p.onDismissed = q => trace.Add("replacement active=" + q.gameObject.activeSelf);
            PopupQueue.Enqueue(d);
            Popup popup = Shown(PopupKind.Message);
            Settle();
            Tap(popup, true);
            Assert.AreEqual(1, trace.Count, "nothing before the withdraw ends");
            Settle();
            CollectionAssert.AreEqual(new[] { "a open", "replacement active=True" }, trace);
        }
    }

    [TestFixture]
    public class PopupQueueTests : PopupFixture
    {
        // The popup dimmer's fades, read each frame: a new fade restarts its clock.
        List<string> WatchDimmer(int frames)
        {
            ScreenController.Fader dimmer = screens.Layer(ScreenController.PopupLayer);
            List<string> fades = new List<string>();
            float last = float.MaxValue;
            Color lastTo = dimmer.to;
            for (int i = 0; i < frames; ++i)
            {
                if (dimmer.elapsed < last || dimmer.to != lastTo)
                    fades.Add(dimmer.to == PopupQueue.dimColour ? "in" : dimmer.to == Color.clear ? "out" : "other");
                last = dimmer.elapsed;
                lastTo = dimmer.to;
                Popup open = null;
                foreach (PopupKind kind in new[] { PopupKind.Message, PopupKind.Notice })
                    if (Shown(kind).gameObject.activeSelf && !Shown(kind).IsClosing)
                        open = Shown(kind);
                if (open != null && GameFlow.ButtonsEnabled)
                    open.PressFirstButton();
                Frames(1);
            }
            return fades;
        }

        [Test]
        public void EntriesOfOneFrameShowInOrderUnderOneDimmerFade()
        {
            PopupQueue.Enqueue(Record(PopupKind.Message, "a"));
            PopupQueue.Enqueue(Record(PopupKind.Notice, "b"));
            PopupQueue.Enqueue(Record(PopupKind.Message, "c"));
            Assert.AreEqual(3, PopupQueue.Count);
            List<string> fades = WatchDimmer(60);
            CollectionAssert.AreEqual(new[] { "in", "out" }, fades);
            CollectionAssert.AreEqual(new[] { "a open", "a first withdrawing=False", "b open", "b first withdrawing=False",
                "c open", "c first withdrawing=False" },
                trace.FindAll(s => !s.Contains("dismissed")));
            Assert.AreEqual(0, PopupQueue.Count);
            Assert.AreEqual(-20f, Shown(PopupKind.Message).transform.position.z, 1e-5f, "made at the popups' depth");
        }

        [Test]
        public void WhenDrainedRunsAtOnceOnAnEmptyQueueAndAnEmptyCallbackKeepsTheEarlierOne()
        {
            int ran = 0;
            PopupQueue.WhenDrained(() => ++ran);
            Assert.AreEqual(1, ran, "at once");
            PopupQueue.Enqueue(Record(PopupKind.Message, "a"));
            PopupQueue.WhenDrained(() => ++ran);
            PopupQueue.WhenDrained(null);
            Shown(PopupKind.Message).Close();
            Settle();
            Assert.AreEqual(2, ran, "once, when the queue ran empty");
            PopupQueue.Enqueue(Record(PopupKind.Message, "b"));
            Shown(PopupKind.Message).Close();
            Settle();
            Assert.AreEqual(2, ran, "nothing kept registered");
        }

        [Test]
        public void ADrainedCallbackThatQueuesShowsItsPopupBeforeTheFadeOut()
        {
            ScreenController.Fader dimmer = screens.Layer(ScreenController.PopupLayer);
            PopupQueue.Enqueue(Record(PopupKind.Message, "a"));
            PopupQueue.WhenDrained(() =>
            {
                PopupQueue.Enqueue(Record(PopupKind.Notice, "late"));
                trace.Add("dimmer " + (dimmer.to == PopupQueue.dimColour ? "dim" : "clear"));
            });
            Shown(PopupKind.Message).Close();
            Settle();
            CollectionAssert.AreEqual(new[] { "a open", "a dismissed gate=False active=True", "late open", "dimmer dim" }, trace);
            Assert.AreEqual(1, PopupQueue.Count);
            Assert.IsTrue(Shown(PopupKind.Notice).gameObject.activeSelf);
            // The closing step's fade-out does not follow: the late dialog stays dimmed and the
            // dimmer keeps taking the taps behind it until that dialog closes.
            Assert.AreEqual(PopupQueue.dimColour, dimmer.to, "the late dialog's dimmer");
            Assert.IsTrue(dimmer.blocking, "the dimmer still blocks");
            Shown(PopupKind.Notice).Close();
            Settle();
            Assert.AreEqual(0, PopupQueue.Count);
            Assert.AreEqual(Color.clear, dimmer.to, "faded out once the late dialog closed");
        }

        [Test]
        public void ARecordWithoutAPopupIsLoggedDismissedAndSkipped()
        {
            string saved = PopupQueue.PrefabPaths[(int)PopupKind.Slide];
            try
            {
                PopupQueue.PrefabPaths[(int)PopupKind.Slide] = "Popups/NoSuchPopup";
                foreach (int kind in new[] { 7, (int)PopupKind.Slide })
                {
                    trace.Clear();
                    PopupData broken = Record((PopupKind)kind, "broken");
                    broken.onDismissed = p => trace.Add("broken dismissed " + (p == null ? "without a popup" : "?"));
                    broken.onClosed = p => trace.Add("broken closed");
                    using (LogRecorder log = new LogRecorder())
                    {
                        PopupQueue.Enqueue(broken);
                        PopupQueue.Enqueue(Record(PopupKind.Message, "next"));
                        Assert.IsTrue(log.Contains("broken"), "kind " + kind + " is logged");
                    }
                    PopupQueue.Enqueue(Record(PopupKind.Message, "after"));
                    Assert.AreEqual(2, PopupQueue.Count, "kind " + kind);
                    Shown(PopupKind.Message).Close();
                    Settle();
                    Shown(PopupKind.Message).Close();
                    Settle();
                    Assert.AreEqual(0, PopupQueue.Count);
                    Assert.AreEqual("broken dismissed without a popup", trace[0], "kind " + kind + ": its dismissal ran");
                    Assert.AreEqual("broken closed", trace[1]);
                    Assert.Contains("next open", trace);
                    Assert.Contains("after open", trace);
                }
            }
            finally
            {
                PopupQueue.PrefabPaths[(int)PopupKind.Slide] = saved;
            }
        }

        [Test]
        public void ACloseAfterClearOnlyFadesTheDimmerOut()
        {
            ScreenController.Fader dimmer = screens.Layer(ScreenController.PopupLayer);
            PopupQueue.Enqueue(Record(PopupKind.Message, "a"));
            Settle();
            PopupQueue.Clear();
            Assert.AreEqual(0, PopupQueue.Count);
            PopupQueue.Enqueue(Record(PopupKind.Notice, "b"));
            PopupQueue.Clear();
            Shown(PopupKind.Message).Close();
            Settle();
            Assert.AreEqual(0, PopupQueue.Count);
            Assert.AreEqual(Color.clear, dimmer.to, "faded out");
            Assert.IsFalse(trace.Contains("a open") && trace.Count > 3, string.Join(", ", trace.ToArray()));
        }
    }

    [TestFixture]
    public class PopupLayoutTests : PopupFixture
    {
        [Test]
        public void ANoticeBodyIsCentredBelowTheTitleOrThePicture()
        {
            foreach (bool pictured in new[] { false, true })
            {
                PopupData d = Record(PopupKind.Notice, "n");
                if (pictured)
                {
                    d.iconPrefab = Picture;
                    d.iconScale = Vector3.one;
                    d.iconOffset = new Vector3(0f, -0.5f, 0f);
                }
                PopupQueue.Enqueue(d);
                PopupA notice = (PopupA)Shown(PopupKind.Notice);
                Settle();
                float top = notice.firstButton.GetComponent<Renderer>().bounds.max.y;
                float bottom = notice.titleText.GetComponent<Renderer>().bounds.min.y;
                if (pictured)
                {
                    Assert.IsNotNull(notice.icon, "the picture is placed");
                    Assert.AreEqual(new Vector3(0f, 1.5f, 0f), notice.icon.transform.localPosition, "the anchor plus the offset");
                    bottom = notice.icon.GetComponent<Renderer>().bounds.min.y;
                }
                Assert.Less(top, bottom, "a body space between the button and the " + (pictured ? "picture" : "title"));
                Assert.AreEqual(top + (bottom - top) * 0.5f, notice.bodyText.transform.localPosition.y, 1e-4f, "pictured " + pictured);
                Assert.AreEqual(-1f, notice.bodyText.transform.localPosition.z, 1e-5f);
                notice.Close();
                Settle();
            }
        }

        [Test]
        public void TheNextOpenDestroysThePictureOfTheOneBefore()
        {
            PopupData d = Record(PopupKind.Slide, "s");
            d.iconPrefab = Picture;
            d.iconScale = Vector3.one * 2f;
            PopupQueue.Enqueue(d);
            PopupQueue.Enqueue(d);
            Popup slide = Shown(PopupKind.Slide);
            GameObject first = slide.icon;
            Assert.AreEqual(Vector3.one * 2f, first.transform.localScale);
            Settle();
            slide.Close();
            Settle();
            Frames(1);
            Assert.IsTrue(first == null, "destroyed by the second open");
            Assert.IsTrue(slide.icon != null && slide.icon != first);
        }
    }

    // The rating prompt: its first button rates the game, its second asks again later, and each
    // answer is logged with what it was and why the prompt came.
    [TestFixture]
    public class RatingPromptTests : PopupFixture
    {
        GameConfig config;

        [SetUp]
        public void DueAfterLongPlay()
        {
            config = GameRoot.get_GameConfig();
            config.ClearSavedProgress();
            Tracking.ResetForTests();
            Tracking.sessionStart = Tracking.Now();
            for (int i = 0; i < 10; ++i)
                config.AddSession(3600.0f);
        }

        [TearDown]
        public void ForgetAnswers()
        {
            config.ClearSavedProgress();
            Tracking.ResetForTests();
        }

        // The prompt shown, answered by its first or second button: the answer logged, among the
        // events not sent yet.
        TrackedEvent Answer(bool first)
        {
            Assert.IsTrue(RatingManager.MaybePrompt(true, false, false, null));
            Popup prompt = Shown(PopupKind.Picture);
            Settle();
            Assert.AreEqual(TextTable.Lookup(RatingManager.RateButtonKey), prompt.firstButton.Text);
            Assert.AreEqual(TextTable.Lookup(RatingManager.LaterButtonKey), prompt.secondButton.Text);
            Tracking.ResetForTests();
            if (first)
                prompt.PressFirstButton();
            else
                prompt.PressSecondButton();
            TrackedEvent answer = null;
            foreach (TrackedEvent e in Tracking.Queued())
                if (answer == null && e.eventName.StartsWith(Tracking.RatingPrefix))
                    answer = e;
            Settle();
            Assert.IsNotNull(answer, "the answer is logged");
            return answer;
        }

        [Test]
        public void TheFirstButtonRatesAndTheSecondAsksLater()
        {
            TrackedEvent rated = Answer(true);
            Assert.AreEqual((int)RatingChoice.Rated, config.GetRatingCount());
            Assert.AreEqual(Tracking.RatingPrefix + Tracking.ratingSourceNames[0], rated.eventName, "logged as a rating");
            Assert.AreEqual(Tracking.ratingChoiceNames[0], rated.eventParameters[Tracking.KeyRatingChoice], "asked for the sessions played");

            config.SetRatingCount((int)RatingChoice.NoAnswer);
            config.ResetRatingState(0.0f, 0, 1);
            TrackedEvent later = Answer(false);
            Assert.AreEqual((int)RatingChoice.Later, config.GetRatingCount());
            Assert.AreEqual(Tracking.RatingPrefix + Tracking.ratingSourceNames[1], later.eventName, "logged as a later answer");
        }
    }
}
