using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The bagging level's cards over the root's popups and screen controller: fresh player data in
    // a folder of the test's own with a content layer of prices and rewards, a world-text template
    // for floating texts and a main camera, on frames of 1/15 s.
    public abstract class CardsFixture : PopupFixture
    {
        protected TemporaryFolder folder;
        protected JsonNetFile content;
        protected Camera view;
        protected BaggingMode mode;
        GameObject savedWorldText;

        [SetUp]
        public void MakeCards()
        {
            AudioProbe.Start();
            SoundManager sounds = GameRoot.get_SoundManager();
            sounds.StopAllSounds();
            GameResources.get_Sounds().soundOn = true;
            folder = new TemporaryFolder();
            GameFiles.SetDataFolder(folder.path);
            using (new GameLogLines())
                PlayerData.Load();
            content = PlayerData.GetContentDocument();
            SetContent("{}");
            PrefabLibrary prefabs = GameResources.get_Prefabs();
            savedWorldText = prefabs.feedbackPrefab;
            SpriteText worldLabel = Label("world text", null, Vector3.zero);
            worldLabel.gameObject.AddComponent<ScreenTransition>();
            worldLabel.transform.position = new Vector3(0f, -1000f, 0f);
            prefabs.feedbackPrefab = worldLabel.gameObject;

            GameObject cameraObject = Make("Main Camera");
            EngineProbe.DefineTag(5, "MainCamera");
            cameraObject.tag = "MainCamera";
            cameraObject.transform.position = new Vector3(0, 0, -10);
            view = cameraObject.AddComponent<Camera>();
        }

        [TearDown]
        public void DropCards()
        {
            GameFlow gameFlow = GameRoot.get_GameFlow();
            if (gameFlow != null)
                gameFlow.gameMode = null;
            Time.timeScale = 1f;
            GameRoot.get_SoundManager().StopAllSounds();
            AudioProbe.Stop();
            GameResources.get_Prefabs().feedbackPrefab = savedWorldText;
            GameFiles.SetDataFolder(null);
            folder.Dispose();
        }

        // The running mode: its level record with the win count, its intro flag and powerups.
        protected void StartMode(int wins, bool intro, Powerup[] modePrefabs)
        {
            GameObject go = Make("BaggingMode");
            go.SetActive(false);
            BaggingAssets assets = go.AddComponent<BaggingAssets>();
            assets.powerupPrefabs = modePrefabs;
            mode = go.AddComponent<BaggingMode>();
            mode.assets = assets;
            mode.tutorialEnabled = intro;
            go.SetActive(true);
            mode.levelInfo = new LevelInfo();
            mode.levelInfo.wins = wins;
            Assert.AreSame(mode, BaggingMode.Instance);
        }

        // A coin shop for the running mode: its message line and a close button, closed.
        protected ShopScreen MakeModeShop()
        {
            GameObject card = Make("ModeShop");
            card.SetActive(false);
            ShopScreen shop = card.AddComponent<ShopScreen>();
            shop.messageObject = Label("message", card, Vector3.zero).gameObject;
            shop.messageObject.AddComponent<LocalizedText>();
            shop.closeButton = Button(card, "close", Vector3.zero);
            card.SetActive(true);
            shop.Close();
            if (mode != null)
                mode.shopScreen = shop;
            return shop;
        }

        // The document's resource layer, as the game's own content would give it.
        protected void SetContent(string json)
        {
            Dictionary<string, object> layer;
            Assert.IsTrue(JsonNetFile.TryParse(json, out layer), json);
            content.resourceLayer = layer;
        }

        // A state change of the document as its download would make it.
        protected void SetDocumentState(JsonNetFile.RequestState state)
        {
            MethodInfo set = typeof(JsonNetFile).GetMethod("SetState", BindingFlags.NonPublic | BindingFlags.Instance);
            set.Invoke(content, new object[] { state });
        }

        static Material s_FontMaterial;

        // A text in the block font with its texture, so that it has real bounds.
        protected SpriteText Label(string name, GameObject parent, Vector3 at)
        {
            if (s_FontMaterial == null)
            {
                TextTableFixture.ListResources();
                s_FontMaterial = new Material(Resources.Load(TextTableFixture.FontMaterialPath) as Material);
            }
            SpriteText text = BlockFont.NewText(made, s_FontMaterial);
            text.fontDefinition = BlockDefinition;
            text.gameObject.name = name;
            if (parent != null)
                text.transform.parent = parent.transform;
            text.transform.localPosition = at;
            return text;
        }

        protected GameObject Child(GameObject parent, string name, Vector3 at)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            go.transform.localPosition = at;
            return go;
        }

        protected UIPushButton Button(GameObject parent, string name, Vector3 at)
        {
            UIPushButton button = Child(parent, name, at).AddComponent<UIPushButton>();
            button.width = 1f;
            button.height = 1f;
            return button;
        }

        protected QuadProbeSprite Quad(GameObject parent, string name, Vector3 at)
        {
            QuadProbeSprite quad = Child(parent, name, at).AddComponent<QuadProbeSprite>();
            quad.width = 1f;
            quad.height = 1f;
            return quad;
        }

        public static POINTER_INFO TapRecord()
        {
            POINTER_INFO pointer = new POINTER_INFO();
            pointer.kind = (int)PointerEventKind.Tap;
            return pointer;
        }

        // The handler a kit control holds.
        public static ControlInputDelegate HandlerOf(UISpriteControl control)
        {
            FieldInfo field = typeof(UISpriteControl).GetField("inputHandler", BindingFlags.NonPublic | BindingFlags.Instance);
            return (ControlInputDelegate)field.GetValue(control);
        }

        protected static int QueuedCount()
        {
            return PopupQueue.Count;
        }
    }
}
