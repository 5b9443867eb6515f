using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The theme screen over a running bagging mode with three powerups (one of each of the two
    // fresh-bag kinds and another): the coin reservations, the tips and the first-play
    // demonstration, with the engine's random seeded.
    [TestFixture]
    public class ThemeScreenTests : CardsFixture
    {
        ThemeScreen screen;
        Powerup[] prefabs;
        int plays, backs;

        [SetUp]
        public void MakeModeAndCard()
        {
            OrvelEngine.Random.seed = 175;
            plays = backs = 0;
            SetContent("{\"POWERUP_PRICE_1\":10,\"POWERUP_PRICE_2\":20,\"POWERUP_PRICE_3\":30,\"THEME_PRICE\":50}");
            Make(GameNames.LeftEdgeMarker).transform.position = new Vector3(-3f, 0f, 0f);
            Make(GameNames.RightEdgeMarker).transform.position = new Vector3(3f, 0f, 0f);
            prefabs = new Powerup[]
            {
                PowerupTemplate<PowerupA>("A"), PowerupTemplate<PowerupB>("B"), PowerupTemplate<PowerupD>("D"),
            };
        }

        [TearDown]
        public void DropPowerups()
        {
            foreach (Object o in Object.FindObjectsOfType(typeof(Powerup)))
                Object.DestroyImmediate(((Component)o).gameObject);
        }

        Powerup PowerupTemplate<T>(string name) where T : Powerup
        {
            GameObject go = Make("Powerup" + name);
            go.transform.position = new Vector3(0f, -1000f, 0f);
            T powerup = go.AddComponent<T>();
            powerup.labelKey = "POWERUP_" + name;
            return powerup;
        }

        void MakeScreen(int slots, int rows)
        {
            GameObject card = Make("ThemeScreen");
            card.SetActive(false);
            screen = card.AddComponent<ThemeScreen>();
            screen.slotButtons = new UIObjectButton[slots];
            screen.slotPriceTexts = new SpriteText[slots];
            for (int i = 0; i < slots; ++i)
            {
                GameObject slot = Child(card, "slot" + i, new Vector3(-2f + 2f * i, 2f, 0f));
                slot.AddComponent<BoxCollider>();
                screen.slotButtons[i] = slot.AddComponent<UIObjectButton>();
                screen.slotPriceTexts[i] = Label("price" + i, slot, new Vector3(0f, -1f, 0f));
            }
            screen.rowPositions = new Transform[rows];
            screen.rowButtons = new UIObjectButton[rows];
            screen.rowMarkers = new SpriteRoot[rows];
            for (int j = 0; j < rows; ++j)
            {
                GameObject row = Child(card, "row" + j, new Vector3(-2f + 2f * j, -2f, 0f));
                screen.rowPositions[j] = row.transform;
                screen.rowButtons[j] = row.AddComponent<UIObjectButton>();
                screen.rowMarkers[j] = Quad(card, "marker" + j, new Vector3(-2f + 2f * j, -3f, 0f));
            }
            screen.tipHolder = Child(card, "tips", new Vector3(0f, 0f, 0f));
            screen.tipText = Label("tip", screen.tipHolder, Vector3.zero);
            screen.tipObjectParent = screen.tipHolder.transform;
            card.SetActive(true);
        }

        void Open()
        {
            screen.Open(() => ++plays, () => ++backs);
        }

        static POINTER_INFO TapOn(UIObjectButton button)
        {
            POINTER_INFO tap = TapRecord();
            tap.target = button;
            return tap;
        }

        void TapSlot(int i)
        {
            POINTER_INFO tap = TapOn(screen.slotButtons[i]);
            screen.OnSlotTap(ref tap);
        }

        [Test]
        public void ACopyInTheRowIsAPictureWithoutButtonOrBadge()
        {
            GameObject template = Make("PowerupWithButton");
            template.transform.position = new Vector3(0f, -1000f, 0f);
            template.AddComponent<UIPushButton>();
            template.AddComponent<QuadProbeSprite>();
            PowerupA withButton = template.AddComponent<PowerupA>();
            withButton.labelKey = "POWERUP_A";
            Assert.IsNotNull(withButton.button);
            Assert.IsNotNull(withButton.badge);
            prefabs[0] = withButton;
            StartMode(3, false, prefabs);
            MakeScreen(3, 3);
            PlayerData.SetCoins(100);
            Open();
            TapSlot(0);
            Assert.AreEqual(1, screen.rowCopies.Count);
            Powerup copy = screen.rowCopies[0];
            Assert.IsNotNull(copy.button, "the copy has its own button");
            Assert.IsFalse(copy.button.ControlEnabled, "the copy takes no taps");
            Assert.IsTrue(copy.badge.IsHidden, "and shows no badge");
            Assert.IsTrue(screen.slotPowerups[0].button.ControlEnabled, "the slot's own stays a button");
            Assert.AreEqual("PowerupWithButton", screen.slotPowerups[0].name, "named as its prefab, as the level's column counts it");
        }

        [Test]
        public void ChoosingReservesTheFirstPricesAndGivingBackReleasesTheLast()
        {
            StartMode(3, false, prefabs);
            mode.assets.markerPrefab = Make("MarkerTemplate");
            MakeScreen(3, 3);
            PlayerData.SetCoins(100);
            PlayerData.Save();
            Open();
            Assert.IsNotNull(screen.marker, "the mode's marker is placed under the card");
            Assert.AreSame(screen.transform, screen.marker.transform.parent);
            GameObject placed = screen.marker;
            screen.Back();
            Open();
            Assert.AreSame(placed, screen.marker, "once");
            backs = 0;
            Assert.IsFalse(screen.powerupsFree);
            for (int i = 0; i < 3; ++i)
                TapSlot(i);
            TapSlot(0);
            Assert.AreEqual(3, screen.chosen.Count, "a full row takes no more");
            Assert.AreEqual(40, PlayerData.GetBalance(), "10 + 20 + 30 reserved");
            Assert.AreEqual(-60, PlayerData.GetPending());
            Assert.AreEqual(3, screen.rowCopies.Count);
            Assert.IsTrue(screen.chosen.TrueForAll(p => p.armed), "the chosen are armed");
            Powerup first = screen.chosen[0];

            POINTER_INFO tap = TapOn(screen.rowButtons[0]);
            screen.OnRowTap(ref tap);
            Assert.AreEqual(70, PlayerData.GetBalance(), "giving back the first releases the third price");
            Assert.IsFalse(first.armed);
            Assert.AreEqual(2, screen.rowCopies.Count);
            for (int i = 0; i < 2; ++i)
            {
                Vector3 copy = screen.rowCopies[i].transform.position, place = screen.rowPositions[i].position;
                Assert.AreEqual(place.x, copy.x, 1e-4f, "copy " + i + " closes up");
                Assert.AreEqual(place.y, copy.y, 1e-4f);
            }
            Assert.IsFalse(screen.rowMarkers[1].IsHidden);
            Assert.IsTrue(screen.rowMarkers[2].IsHidden, "the marker of the freed place goes");

            screen.Back();
            Assert.AreEqual(100, PlayerData.GetBalance(), "back restores the balance exactly");
            Assert.AreEqual(0, PlayerData.GetPending());
            Assert.AreEqual(1, backs);
            Assert.IsFalse(screen.gameObject.activeSelf);
            Assert.IsEmpty(screen.chosen);
        }

        // What a tag shows is what taking its powerup costs: the price of the row's next place,
        // on every powerup still to be had, whichever slot it sits in.
        [Test]
        public void EachTagShowsWhatTakingItsPowerupCostsAndTheCoinsFallByIt()
        {
            StartMode(3, false, prefabs);
            MakeScreen(3, 3);
            PlayerData.SetCoins(100);
            Open();
            foreach (int slot in new[] { 2, 0, 1 })
            {
                SpriteText tag = screen.slotPriceTexts[slot];
                Assert.IsFalse(tag.IsHidden, "slot " + slot + " is offered with its price");
                for (int i = 0; i < 3; ++i)
                    if (!screen.chosen.Contains(screen.slotPowerups[i]))
                        Assert.AreEqual(tag.Text, screen.slotPriceTexts[i].Text, "every powerup still offered costs the same now");
                int before = PlayerData.GetBalance();
                int shown = int.Parse(tag.Text);
                TapSlot(slot);
                Assert.AreEqual(before - shown, PlayerData.GetBalance(), "taking slot " + slot + " costs its tag");
                Assert.IsTrue(tag.IsHidden, "a powerup taken shows no price");
            }
            Assert.AreEqual(40, PlayerData.GetBalance());
            POINTER_INFO tap = TapOn(screen.rowButtons[2]);
            screen.OnRowTap(ref tap);
            Assert.AreEqual(70, PlayerData.GetBalance());
            Assert.AreEqual("30", screen.slotPriceTexts[1].Text, "given back, the powerup is offered at the freed place's price");
            Assert.IsFalse(screen.slotPriceTexts[1].IsHidden);
            Assert.IsTrue(screen.slotPriceTexts[0].IsHidden);
        }

        [Test]
        public void PlayRefusesANegativeBalanceAndOtherwiseCommitsTheReservation()
        {
            StartMode(3, false, prefabs);
            MakeScreen(3, 3);
            PlayerData.SetCoins(20);
            PlayerData.Save();
            Open();
            TapSlot(1);
            TapSlot(2);
            Assert.AreEqual(-10, PlayerData.GetBalance());
            ShopScreen shop = MakeModeShop();
            screen.Play();
            Assert.IsTrue(shop.IsOpen, "the coin shop opens");
            Assert.AreEqual(ShopScreen.NotEnoughCoinsKey, shop.messageText.textKey, "with the not-enough-coins message");
            shop.CloseFromCallback();
            Assert.IsTrue(screen.gameObject.activeSelf, "the card stays");
            Assert.AreEqual(0, plays);
            Assert.AreEqual(-30, PlayerData.GetPending(), "nothing committed");
            POINTER_INFO tap = TapOn(screen.rowButtons[1]);
            screen.OnRowTap(ref tap);
            screen.Play();
            Assert.AreEqual(1, plays);
            screen.Play();
            Assert.AreEqual(1, plays, "once per opening");
            Assert.AreEqual(0, PlayerData.GetPending());
            Assert.AreEqual(10, PlayerData.GetSaveDocument().GetInt(PlayerData.BalanceKey), "the balance less the first price is stored");
        }

        [Test]
        public void FreePowerupsNeverChangeTheBalanceAndTheDemoPicksTheFreshBagOnesOnce()
        {
            StartMode(0, true, prefabs);
            MakeScreen(3, 1);
            PlayerData.SetCoins(5);
            Open();
            Assert.IsTrue(screen.powerupsFree);
            Assert.AreEqual(TextTable.GetText(ThemeScreen.FreePriceKey), screen.slotPriceTexts[0].Text);
            Frames(2 * 15);
            Assert.AreEqual(1, screen.chosen.Count, "never more than the row holds");
            Assert.IsInstanceOf<PowerupB>(screen.chosen[0], "the first fresh-bag kind in slot order");
            Frames(3 * 15);
            Assert.AreEqual(1, screen.chosen.Count);
            screen.GiveBack(screen.chosen[0], 0);
            TapSlot(2);
            TapSlot(2);
            Assert.AreEqual(1, screen.chosen.Count, "a powerup is chosen once");
            Assert.AreEqual(5, PlayerData.GetBalance(), "free choices cost nothing");
            Assert.AreEqual(0, PlayerData.GetPending());
        }

        [Test]
        public void ABoughtThemeIsPaidOnlyWhenTheBalanceCoversIt()
        {
            StartMode(3, false, prefabs);
            GameObject holder = Make("Selector");
            holder.SetActive(false);
            ThemeSelector selector = holder.AddComponent<ThemeSelector>();
            GroceryTheme first = new GroceryTheme("first") { nameKey = "THEME_FIRST" };
            GroceryTheme second = new GroceryTheme("second") { nameKey = "THEME_SECOND" };
            selector.candidates = new List<GroceryTheme> { first, second };
            mode.themeSelector = selector;
            ThemeSelector.ThemesActive = true;
            ThemeSelector.SetCurrent(first);
            MakeScreen(3, 3);
            Open();
            Assert.AreEqual(50, screen.themePrice);
            ShopScreen shop = MakeModeShop();
            PlayerData.SetCoins(49);
            screen.BuyTheme();
            Assert.AreEqual(49, PlayerData.GetBalance(), "a balance below the price buys nothing");
            Assert.IsTrue(shop.IsOpen, "and opens the shop instead");
            Assert.IsTrue(screen.Spinning, "the opening spin goes on");
            shop.CloseFromCallback();
            GroceryTheme shown = ThemeSelector.GetCurrent();
            Assert.IsNotNull(shown);
            PlayerData.SetCoins(120);
            screen.BuyTheme();
            Assert.AreEqual(70, PlayerData.GetBalance(), "the price is spent");
            Assert.IsFalse(screen.Spinning, "a bought theme ends the spin");
            GroceryTheme bought = ThemeSelector.GetCurrent();
            Assert.AreSame(ReferenceEquals(shown, first) ? second : first, bought, "another theme is drawn");
            Frames(30);
            Assert.AreSame(bought, ThemeSelector.GetCurrent(), "and holds");
            ThemeSelector.SetCurrent(null);
            ThemeSelector.ThemesActive = false;
        }

        [Test]
        public void OpeningSpinsTheThemeUnlessThemesAreOutOfUseFixedOrSingle()
        {
            StartMode(3, false, prefabs);
            GameObject holder = Make("Selector");
            holder.SetActive(false);
            ThemeSelector selector = holder.AddComponent<ThemeSelector>();
            mode.themeSelector = selector;
            MakeScreen(3, 3);
            LocalizedText name = Child(screen.gameObject, "name", Vector3.zero).AddComponent<LocalizedText>();
            name.textSprite = Label("name text", name.gameObject, Vector3.zero);
            screen.themeNameText = name;
            List<GroceryTheme> three = new List<GroceryTheme>
            {
                new GroceryTheme("a") { nameKey = "THEME_A" }, new GroceryTheme("b") { nameKey = "THEME_B" },
                new GroceryTheme("c") { nameKey = "THEME_C" },
            };
            var cases = new[]
            {
                new { themes = three, active = true, queued = false, spins = true },
                new { themes = three, active = false, queued = false, spins = false },
                new { themes = three, active = true, queued = true, spins = false },
                new { themes = three.GetRange(0, 1), active = true, queued = false, spins = false },
            };
            try
            {
                foreach (var c in cases)
                {
                    string what = c.themes.Count + " themes, active " + c.active + ", queued " + c.queued;
                    selector.candidates = new List<GroceryTheme>(c.themes);
                    selector.queue = c.queued ? new List<GroceryTheme> { three[1] } : null;
                    ThemeSelector.ThemesActive = c.active;
                    ThemeSelector.SetCurrent(three[0]);
                    ThemeSelector.chosenTheme = null;
                    Open();
                    Assert.AreEqual(c.spins, screen.Spinning, what);
                    int changes = 0, frames = 0;
                    GroceryTheme last = ThemeSelector.StoredTheme;
                    while (screen.Spinning && frames < 200)
                    {
                        Frames(1);
                        ++frames;
                        if (!ReferenceEquals(last, ThemeSelector.StoredTheme))
                            ++changes;
                        last = ThemeSelector.StoredTheme;
                    }
                    if (!c.spins)
                    {
                        Assert.AreSame(three[0], ThemeSelector.StoredTheme, what + ": the theme stays");
                        continue;
                    }
                    Assert.IsFalse(screen.Spinning, what + ": the spin ends");
                    Assert.GreaterOrEqual(changes, 10, what + ": the name runs through the themes");
                    Assert.IsNotNull(ThemeSelector.chosenTheme, what);
                    Assert.AreSame(ThemeSelector.chosenTheme, ThemeSelector.GetCurrent(), what + ": the chosen theme is current");
                    Assert.AreEqual(ThemeSelector.chosenTheme.nameKey, name.textKey, what + ": and named");
                    screen.HideNow();
                }
            }
            finally
            {
                ThemeSelector.SetCurrent(null);
                ThemeSelector.ThemesActive = false;
            }
        }

        [Test]
        public void ASlotCountOtherThanTheModesPowerupsLeavesTheSlotsEmpty()
        {
            StartMode(3, false, prefabs);
            MakeScreen(2, 3);
            Assert.IsNull(screen.slotPowerups, "made at wake-up without slots");
            using (LogRecorder log = new LogRecorder())
            {
                screen.MakeSlots(prefabs);
                Assert.Contains(ThemeScreen.SlotMismatchText, log.lines);
            }
            Assert.IsNull(screen.slotPowerups);
            Open();
            TapSlot(0);
            Assert.IsEmpty(screen.chosen, "nothing to choose");
        }

        [Test]
        public void TipsComeFiveSecondsAfterTheLastAndAPoolIsUsedUpBeforeRepeating()
        {
            StartMode(3, false, prefabs);
            MakeScreen(3, 3);
            screen.tipKeysA = new[] { "TIP_A1", "TIP_A2" };
            screen.tipKeysB = new[] { "TIP_B1" };
            Open();
            Assert.IsTrue(screen.tipBusy, "the first tip starts with the opening");
            int frames = 0;
            while (screen.tipBusy && frames < 200) { Frames(1); ++frames; }
            Assert.AreEqual(60, frames, 1, "shown for 0.5 + 3 + 0.5 s");
            frames = 0;
            while (!screen.tipBusy && frames < 200) { Frames(1); ++frames; }
            Assert.AreEqual(76, frames, 1, "the next tip after five idle seconds");
            Assert.AreEqual(Vector3.zero, screen.tipHolder.transform.localScale, "it waits its 0.2 s delay");
            Frames(4);
            Assert.Greater(screen.tipHolder.transform.localScale.x, 0f, "then grows");

            List<string> firstPool = new List<string>();
            screen.nextPool = 0;
            screen.poolA.Clear();
            screen.NextTip(0.2f);
            firstPool.Add(screen.tipText.Text);
            screen.nextPool = 0;
            screen.NextTip(0.2f);
            firstPool.Add(screen.tipText.Text);
            CollectionAssert.AreEquivalent(new[] { "TIP_A1", "TIP_A2" }, firstPool, "both keys before any repeat");
        }

        [Test]
        public void MissingFirstTipKeysAndEmptyPoolsShowNoTip()
        {
            StartMode(2, true, prefabs);
            MakeScreen(3, 3);
            screen.tipKeysB = new[] { "TIP_B1" };
            Open();
            Assert.AreEqual(1, screen.nextPool, "the fourth key of pool B is missing: the regular draw runs instead");
            screen.tipKeysA = new string[0];
            screen.tipKeysB = new string[0];
            screen.poolA.Clear();
            screen.poolB.Clear();
            for (int i = 0; i < 3; ++i)
                screen.NextTip(0.2f);
            Assert.AreEqual(1, screen.nextPool, "the pools still turn");
        }
    }
}
