using System.Collections.Generic;
using System.Globalization;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The coin counter: its slide on the wall clock, its rolling balance and floating changes.
    [TestFixture]
    public class CoinCounterTests : CardsFixture
    {
        static GameObject s_CounterTemplate;
        static UIPushButton s_TemplateButton;

        // The counter prefab in the resources once per process: a launcher with its kit button and
        // a rolling number, far from every view.
        static void ListCounter(CardsFixture fixture)
        {
            if (s_CounterTemplate != null)
                return;
            s_CounterTemplate = new GameObject("CoinCounterTemplate");
            s_CounterTemplate.transform.position = new Vector3(0f, -1000f, 0f);
            Object.DontDestroyOnLoad(s_CounterTemplate);
            GameObject buttonObject = new GameObject("button");
            buttonObject.transform.parent = s_CounterTemplate.transform;
            s_TemplateButton = buttonObject.AddComponent<UIPushButton>();
            ShopLauncher launcher = s_CounterTemplate.AddComponent<ShopLauncher>();
            launcher.button = s_TemplateButton;
            launcher.counter = s_CounterTemplate.AddComponent<RollingCounter>();
            EngineProbe.AddResource(CoinShop.CounterPrefabName.ToLowerInvariant(), s_CounterTemplate);
        }

        [SetUp]
        public void ListTheCounter()
        {
            ListCounter(this);
            CoinShop.Reset();
        }

        [TearDown]
        public void DropTheCounter()
        {
            CoinShop.Reset();
        }

        static void Advance(int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                Frames(1);
                CoinShop.Update();
            }
        }

        [Test]
        public void TheCounterSlidesOnTheWallClockWhileTheGameIsPaused()
        {
            Time.timeScale = 0f;
            int taps = 0;
            ControlInputDelegate handler = (ref POINTER_INFO p) => ++taps;
            CoinShop.ShowCounter(false, handler);
            GameObject counter = CoinShop.Counter;
            Assert.IsNotNull(counter, "the counter is made on first use");
            Vector3 hidden = CoinShop.HiddenPosition, shown = CoinShop.ShownPosition;
            Assert.AreEqual(CoinShop.CounterDepth, shown.z, 1e-5f);
            AssertNear(shown + Vector3.down * CoinShop.HiddenDrop, hidden, 1e-4f, "four units below");
            AssertNear(hidden, counter.transform.position, 1e-4f, "it starts hidden");
            Assert.AreEqual(view.ViewportToWorldPoint(new Vector3(0.5f, 0f, 0f)).y, shown.y, 1e-4f, "at the bottom centre");

            Advance(3);
            float t = 3 * Frame / CoinShop.NormalSlide;
            AssertNear(Vector3.Lerp(hidden, shown, t), counter.transform.position, 1e-3f, "three frames into the slide");
            Advance(5);
            AssertNear(shown, counter.transform.position, 1e-4f, "the slide ends after half a second");
            UIPushButton button = counter.GetComponentInChildren<UIPushButton>();
            Assert.IsNotNull(HandlerOf(button), "the tap handler is set on show");
            POINTER_INFO tap = TapRecord();
            HandlerOf(button)(ref tap);
            Assert.AreEqual(1, taps, "it is the caller's");

            CoinShop.HideCounter(true);
            Advance(1);
            AssertNear(hidden, counter.transform.position, 1e-4f, "a fast slide ends on the next frame");
            Assert.IsNull(HandlerOf(button), "hiding removes the tap handler");
            Assert.AreSame(counter, CoinShop.Counter, "one counter for the whole run");
        }

        [Test]
        public void ATapOnTheCounterOpensTheModesShop()
        {
            StartMode(1, false, new Powerup[0]);
            ShopScreen shop = MakeModeShop();
            CoinShop.ShowCounter(true, null);
            Advance(2);
            POINTER_INFO tap = TapRecord();
            HandlerOf(CoinShop.Counter.GetComponentInChildren<UIPushButton>())(ref tap);
            Assert.IsTrue(shop.IsOpen);
            Assert.AreEqual(ShopScreen.GeneralMessageKey, shop.messageText.textKey, "with the general message");
        }

        [Test]
        public void HidingBeforeAnyShowMakesTheCounterWhereItHides()
        {
            CoinShop.HideCounter(false);
            Assert.IsNotNull(CoinShop.Counter);
            Advance(10);
            AssertNear(CoinShop.HiddenPosition, CoinShop.Counter.transform.position, 1e-4f, "it stays hidden");
        }

        [Test]
        public void ChangesFloatAsSignedColouredTexts()
        {
            PlayerData.SetCoins(100);
            CoinShop.ShowCounter(true, null);
            ShopLauncher launcher = CoinShop.Counter.GetComponent<ShopLauncher>();
            launcher.showDeltas = true;
            Frames(1);
            Assert.AreEqual(100, launcher.lastCoins);
            var cases = new[]
            {
                new { change = -5, text = "-5", colour = ShopLauncher.LossColour },
                new { change = 12, text = "+12", colour = ShopLauncher.GainColour },
                new { change = 0, text = (string)null, colour = Color.clear },
            };
            foreach (var c in cases)
            {
                ScreenTransition before = launcher.deltaText;
                int balance = PlayerData.GetBalance();
                PlayerData.AddCoins(c.change, false);
                Assert.AreEqual(balance + c.change, launcher.lastCoins, "the launcher follows the balance");
                Assert.AreEqual(balance + c.change, launcher.counter.target, 1e-5f, "the number rolls to the balance");
                if (c.text == null)
                {
                    Assert.AreSame(before, launcher.deltaText, "a change of 0 floats nothing");
                    continue;
                }
                Assert.AreNotSame(before, launcher.deltaText, c.change + " floats a new text");
                SpriteText label = launcher.deltaText.GetComponent<SpriteText>();
                Assert.AreEqual(c.text, label.Text, c.change.ToString(CultureInfo.InvariantCulture));
                Assert.AreEqual(c.colour, label.Color, c.change + " colour");
                Assert.AreEqual(LayerMask.NameToLayer(ShopLauncher.DeltaLayer), launcher.deltaText.gameObject.layer);
                if (before != null)
                    Assert.IsTrue(before.GetComponent<SpriteText>().IsHidden, "the previous text is hidden");
            }
        }

        [Test]
        public void ABalanceChangedWhileDisabledIsShownAtOnceNotFloated()
        {
            PlayerData.SetCoins(40);
            CoinShop.ShowCounter(true, null);
            ShopLauncher launcher = CoinShop.Counter.GetComponent<ShopLauncher>();
            launcher.showDeltas = true;
            Frames(1);
            launcher.enabled = false;
            PlayerData.AddCoins(30, false);
            Assert.AreEqual(40, launcher.lastCoins, "unsubscribed while disabled");
            launcher.enabled = true;
            Assert.AreEqual(70f, launcher.counter.shown, 1e-5f, "set at once on enable");
            PlayerData.AddCoins(-2, false);
            Assert.AreEqual("-2", launcher.deltaText.GetComponent<SpriteText>().Text, "the next change is its own");
        }
    }
}
