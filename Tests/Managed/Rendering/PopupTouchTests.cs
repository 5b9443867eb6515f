using System.Collections.Generic;
using GameTests;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Queued popups answered by fingers through the shell's view and the kit's router; the main
    // camera looks at the popups' depth from z -40.
    [TestFixture]
    public class PopupTouchTests : ShellTouchFixture
    {
        readonly List<string> trace = new List<string>();

        [SetUp]
        public void MakeRouter()
        {
            StartScene(6f);
            cam.transform.position = new Vector3(0f, 0f, -40f);
            BagWorldFixture.PrepareRoot();
            PopupFixture.ListTemplates();
            PopupQueue.Reset();
            GameRoot.get_GameFlow().inputEnabled = true;
            Keep(new GameObject("router")).AddComponent<UIManager>();
            trace.Clear();
            Step(1);
        }

        [TearDown]
        public void DropPopups()
        {
            EndScene();
            PopupQueue.Reset();
        }

        PopupData Record(string tag)
        {
            PopupData d = new PopupData();
            d.kind = PopupKind.Message;
            d.title = tag;
            d.firstButtonText = "OK";
            d.secondButtonText = "NO";
            d.onOpen = p => trace.Add(tag + " open");
            d.firstButtonCallback = p => trace.Add(tag + " first gate=" + GameFlow.ButtonsEnabled + " withdrawing=" + p.panel.IsTransitioning());
            d.onDismissed = p => trace.Add(tag + " dismissed gate=" + GameFlow.ButtonsEnabled + " active=" + p.gameObject.activeSelf);
            return d;
        }

        void TapAt(Vector3 world)
        {
            Vector2 at = Pixel(world);
            Finger(0, Began, at);
            Step(1);
            Finger(0, Ended, at);
            Step(1);
        }

        [Test]
        public void AFingerOnTheFirstButtonAnswersThePopupAndTheQueueMovesOn()
        {
            PopupQueue.Enqueue(Record("a"));
            PopupQueue.Enqueue(Record("b"));
            Popup popup = PopupFixture.Shown(PopupKind.Message);
            // Where the button stands once the popup has come in (it grows from zero).
            Vector3 button = popup.transform.position + popup.firstButton.transform.localPosition;
            TapAt(button);
            CollectionAssert.AreEqual(new[] { "a open" }, trace, "a tap while the popup comes in is not taken");
            Step(30);
            Assert.IsTrue(GameFlow.ButtonsEnabled, "the present has ended");
            TapAt(button);
            Assert.IsFalse(GameFlow.ButtonsEnabled, "closed by the answer");
            TapAt(button);
            Step(30);
            CollectionAssert.AreEqual(new[] { "a open", "a first gate=True withdrawing=False", "a dismissed gate=False active=True", "b open" },
                trace, "one answer, then the withdraw, the dismissal and the next record");
            Assert.AreEqual(1, PopupQueue.Count);
        }
    }
}
