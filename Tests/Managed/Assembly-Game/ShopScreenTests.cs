using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The coin shop card: its message, the loading overlay over the content document, the offers
    // paying once, and the handler slots it saves and gives back.
    [TestFixture]
    public class ShopScreenTests : CardsFixture
    {
        ShopScreen shop;
        readonly List<string> opened = new List<string>();
        System.Action<string> savedOpener;
        System.Func<bool> savedOnline;

        [SetUp]
        public void MakeShop()
        {
            opened.Clear();
            savedOpener = ExternalLinks.opener;
            ExternalLinks.opener = url => opened.Add(url);
            savedOnline = ShopScreen.online;
            GameObject card = Make("Shop");
            card.SetActive(false);
            shop = card.AddComponent<ShopScreen>();
            shop.messageObject = Label("message", card, new Vector3(0, 3, 0)).gameObject;
            shop.messageObject.AddComponent<LocalizedText>();
            shop.messageShadowObject = Label("message shadow", card, new Vector3(0, 3, 0.1f)).gameObject;
            shop.messageShadowObject.AddComponent<LocalizedText>();
            shop.spinner = Child(card, "spinner", Vector3.zero);
            shop.rateTile = Tile(card, "rate", 0f);
            shop.scoreTile = Tile(card, "score", -1.5f);
            shop.achievementTile = Tile(card, "achievement", -3f);
            shop.closeButton = Button(card, "close", new Vector3(3, 3, 0));
            SetContent("{\"" + ShopScreen.RateKey + "\":25,\"" + ShopScreen.ScoreKey + "\":40,\"" + ShopScreen.AchievementKey + "\":-60}");
            card.SetActive(true);
            shop.Close();
            Frames(1);
        }

        [TearDown]
        public void RestoreLinks()
        {
            ExternalLinks.opener = savedOpener;
            ShopScreen.online = savedOnline;
            GameRoot.SetResumeAction(null);
            if (screens != null)
                screens.HideLoading();
        }

        ShopItemTile Tile(GameObject card, string name, float y)
        {
            GameObject go = Child(card, name, new Vector3(0, y, 0));
            ShopItemTile tile = go.AddComponent<ShopItemTile>();
            tile.button = Button(go, "button", Vector3.zero);
            tile.amountText = Label("amount", go, new Vector3(1, 0, 0));
            tile.amountShadow = Label("amount shadow", go, new Vector3(1, 0, 0.1f));
            tile.priceText = Label("price", go, new Vector3(2, 0, 0));
            tile.priceIcon = Child(go, "icon", new Vector3(2.5f, 0, 0));
            tile.doneMark = Quad(go, "done", Vector3.zero);
            return tile;
        }

        static void Pause(bool paused)
        {
            GameRoot.Instance.SendMessage("OnApplicationPause", paused);
        }

        [Test]
        public void OpeningWhileTheDocumentLoadsShowsTheOverlayUntilTheTilesFill()
        {
            SetDocumentState(JsonNetFile.RequestState.Loading);
            shop.Open(ShopScreen.GeneralMessageKey);
            Assert.IsTrue(shop.gameObject.activeSelf);
            AssertNear(ShopScreen.ShownPosition, shop.transform.position, 1e-5f, "shown");
            Assert.AreEqual(ShopScreen.GeneralMessageKey, shop.messageText.textKey, "the message line");
            Assert.AreEqual(ShopScreen.GeneralMessageKey, shop.messageShadowText.textKey);
            Assert.IsNotEmpty(shop.messageText.textSprite.Text, "applied");
            Assert.AreEqual(shop.messageText.textSprite.Text, shop.messageShadowText.textSprite.Text);
            Assert.IsTrue(screens.IsLoadingShown(), "the overlay covers the loading document");
            Assert.AreEqual("", shop.rateTile.amountText.Text, "no amounts before the document");
            Assert.IsTrue(GameFlow.ButtonsEnabled);

            SetDocumentState(JsonNetFile.RequestState.Ready);
            Assert.IsFalse(screens.IsLoadingShown(), "the overlay goes when the document arrives");
            Assert.AreEqual("+25", shop.rateTile.amountText.Text);
            Assert.AreEqual("+25", shop.rateTile.amountShadow.Text);
            Assert.AreEqual("+40", shop.scoreTile.amountText.Text);

            shop.CloseFromCallback();
            SetDocumentState(JsonNetFile.RequestState.Loading);
            Assert.IsFalse(screens.IsLoadingShown(), "a closed shop no longer follows the document");
            Assert.IsFalse(shop.gameObject.activeSelf);
            AssertNear(ShopScreen.HiddenPosition, shop.transform.position, 1e-5f, "off to the left");
        }

        // The overlay went up for the shop; a shop closed before its document arrives (by an
        // orientation callback while loading, or by its close button once a failure filled it)
        // takes the overlay with it instead of leaving the play field covered.
        [Test]
        public void ClosingTheShopTakesDownTheOverlayItPutUp()
        {
            foreach (JsonNetFile.RequestState state in new[] { JsonNetFile.RequestState.Loading, JsonNetFile.RequestState.Failed })
            {
                SetDocumentState(state);
                shop.Open(ShopScreen.GeneralMessageKey);
                Assert.IsTrue(screens.IsLoadingShown(), state + ": the overlay is up");
                shop.CloseFromCallback();
                Assert.IsFalse(screens.IsLoadingShown(), state + ": the closed shop took its overlay down");
                SetDocumentState(JsonNetFile.RequestState.Ready);
            }
            screens.ShowLoading();
            shop.Open(ShopScreen.GeneralMessageKey);
            shop.CloseFromCallback();
            Assert.IsTrue(screens.IsLoadingShown(), "an overlay the shop did not put up stays");
        }

        [Test]
        public void AFailedDocumentShowsItsTextForFiveSecondsAndFillsTheTiles()
        {
            SetDocumentState(JsonNetFile.RequestState.Failed);
            shop.Open(ShopScreen.GeneralMessageKey);
            Assert.IsTrue(screens.IsLoadingShown());
            Assert.AreEqual("+25", shop.rateTile.amountText.Text, "filled with what the layers give");
            Frames(74);
            Assert.IsTrue(screens.IsLoadingShown(), "still there before five seconds");
            Frames(2);
            Assert.IsFalse(screens.IsLoadingShown(), "gone after five seconds");
            SetDocumentState(JsonNetFile.RequestState.Ready);
        }

        [Test]
        public void TheRateOfferPaysOnlyOnlineAndOnlyOnceAfterReturningToTheForeground()
        {
            SetDocumentState(JsonNetFile.RequestState.Ready);
            PlayerData.SetCoins(10);
            shop.Open(ShopScreen.GeneralMessageKey);
            ShopScreen.online = () => false;
            shop.OnRateOffer();
            Assert.AreEqual(1, PopupQueue.Count, "the no-connection popup");
            Assert.IsEmpty(opened, "no link without a connection");
            Pause(true);
            Pause(false);
            Assert.AreEqual(10, PlayerData.GetBalance(), "nothing paid offline");
            PopupQueue.Reset();

            ShopScreen.online = () => true;
            shop.OnRateOffer();
            Assert.AreEqual(1, opened.Count, "the rating link opens");
            Assert.AreEqual(10, PlayerData.GetBalance(), "nothing paid before the return");
            Pause(true);
            Pause(false);
            Assert.AreEqual(35, PlayerData.GetBalance(), "paid on the return to the foreground");
            Assert.IsTrue(PlayerData.GetRewardFlagA());
            Assert.IsFalse(shop.rateTile.button.controlEnabled, "the tile is done");
            Assert.IsFalse(shop.rateTile.doneMark.IsHidden);

            // A second return, or a rate action stored twice, pays nothing more.
            GameRoot.SetResumeAction(shop.PayRateReward);
            Pause(true);
            Pause(false);
            shop.OnRateOffer();
            Assert.AreEqual(35, PlayerData.GetBalance(), "paid once");
            Assert.AreEqual(1, opened.Count, "a paid offer only reports its tap");
            Assert.AreEqual(35, new KeyValueFile(PlayerData.SavePath()).GetInt(PlayerData.BalanceKey),
                "the reward is on disk with its flag");
        }

        [Test]
        public void SocialRewardsPayOnSuccessOnlyAndNeverTakeCoins()
        {
            PlayerData.SetCoins(10);
            shop.Open(ShopScreen.GeneralMessageKey);
            shop.PayScoreReward(false);
            Assert.AreEqual(10, PlayerData.GetBalance(), "a failed publish pays nothing");
            Assert.IsTrue(shop.scoreTile.button.controlEnabled, "and the tile stays available");
            shop.PayScoreReward(true);
            shop.PayScoreReward(true);
            Assert.AreEqual(50, PlayerData.GetBalance(), "paid once");
            shop.PayAchievementReward(true);
            Assert.AreEqual(50, PlayerData.GetBalance(), "a negative remote amount counts as 0");
            Assert.IsTrue(PlayerData.GetRewardFlagC());

            shop.CloseFromCallback();
            shop.Open(ShopScreen.NotEnoughCoinsKey);
            Assert.IsFalse(shop.scoreTile.button.controlEnabled, "a paid offer shows done at the next opening");
            Assert.IsTrue(shop.rateTile.button.controlEnabled);
            Assert.IsTrue(shop.rateTile.doneMark.IsHidden);
        }

        [Test]
        public void ClosingThroughAnOrientationCallbackRestoresTheSlotsBeforeIt()
        {
            int earlier = 0;
            System.Action first = () => ++earlier;
            ScreenOrientationHelper.SetHandlers(first, null, first);
            shop.Open(ShopScreen.GeneralMessageKey);
            Assert.AreNotSame(first, ScreenOrientationHelper.firstHandler, "the shop's own slots while open");
            shop.Open(ShopScreen.NotEnoughCoinsKey);
            Assert.AreEqual(ShopScreen.NotEnoughCoinsKey, shop.messageShadowText.textKey, "a second opening changes the message");
            Assert.AreEqual(1, ScreenOrientationHelper.SavedDepth, "and saves the slots once");

            ScreenOrientationHelper.FireThird();
            Assert.IsFalse(shop.gameObject.activeSelf, "closed");
            Assert.AreSame(first, ScreenOrientationHelper.firstHandler);
            Assert.AreSame(first, ScreenOrientationHelper.thirdHandler);
            Assert.AreEqual(0, ScreenOrientationHelper.SavedDepth);
            ScreenOrientationHelper.FireFirst();
            Assert.AreEqual(1, earlier, "the earlier handler is back");
        }

        [Test]
        public void TheCloseTapOnlyActsOnATap()
        {
            shop.Open(ShopScreen.GeneralMessageKey);
            POINTER_INFO press = new POINTER_INFO();
            press.kind = (int)PointerEventKind.Press;
            shop.OnCloseTap(ref press);
            Assert.IsTrue(shop.gameObject.activeSelf);
            POINTER_INFO tap = TapRecord();
            shop.OnCloseTap(ref tap);
            Assert.IsFalse(shop.gameObject.activeSelf);
        }
    }
}
