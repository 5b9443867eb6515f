using System.Collections.Generic;
using System.IO;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The language setting of the game configuration as the text table sees it: what it was
    // given to start with and every name it stored since.
    public sealed class StoredLanguage : ILanguageSetting
    {
        public string stored;
        public readonly List<string> written = new List<string>();

        public StoredLanguage(string stored) { this.stored = stored; }

        public string GetLanguageOrDefault() { return stored ?? "none"; }

        public void SetLanguage(string languageName)
        {
            stored = languageName;
            written.Add(languageName);
        }
    }

    // Counts how often the text table re-applies it.
    public sealed class ApplyCounter : ILocalizable
    {
        public int applied;
        public void Apply() { ++applied; }
    }

    // The sheets, the language list and the font material the data-folder builder wrote
    // (StoredSheets.json beside the tests), listed in the resources once per process under the
    // names below; the text configuration prefab with the block font; a fresh table per test.
    public abstract class TextTableFixture : MadeObjectsFixture
    {
        public static readonly string[] SheetNames =
            { "English", "French", "Filler", "Starry", "Broken", "NotASheet", "Repeated", "OddFont" };
        public const string ListsPath = "Text/Tests/Lists";
        public const string FontMaterialPath = "Text/Materials/Block";

        static bool s_Listed;
        protected static GameObject s_Config;
        protected static Material s_FontMaterial;
        protected static Texture2D s_Poster, s_OtherPoster;

        static string StoredFile(int index)
        {
            string tests = Path.GetDirectoryName(typeof(TextTableFixture).Assembly.Location);
            return Path.Combine(tests, Path.Combine("StoredSheets", Path.Combine("Data", "sharedassets" + index + ".assets")));
        }

        public static void ListResources()
        {
            if (s_Listed)
                return;
            s_Listed = true;
            for (int i = 0; i < SheetNames.Length; ++i)
            {
                TextAsset sheet = GraphicsProbe.LoadStoredAsset(StoredFile(i), "TextAsset") as TextAsset;
                Assert.IsTrue(sheet != null, StoredFile(i));
                EngineProbe.AddResource((TextTable.SheetFolder + SheetNames[i]).ToLowerInvariant(), sheet);
            }
            TextAsset lists = GraphicsProbe.LoadStoredAsset(StoredFile(SheetNames.Length), "TextAsset") as TextAsset;
            Assert.IsTrue(lists != null, "the stored language list");
            EngineProbe.AddResource(ListsPath.ToLowerInvariant(), lists);
            s_FontMaterial = GraphicsProbe.LoadStoredAsset(StoredFile(SheetNames.Length + 1), "Material") as Material;
            Assert.IsTrue(s_FontMaterial != null, "the stored font material");
            EngineProbe.AddResource(FontMaterialPath.ToLowerInvariant(), s_FontMaterial);

            s_Config = new GameObject("TextConfiguration");
            TextConfig config = s_Config.AddComponent<TextConfig>();
            TextResource block = new TextResource();
            block.name = "Block";
            block.materialPath = FontMaterialPath;
            block.fontDefinition = EngineProbe.MakeTextAsset(System.Text.Encoding.UTF8.GetBytes(BlockFont.Definition));
            config.fonts = new[] { block };
            MaterialRecord atlas = new MaterialRecord();
            atlas.name = "atlas";
            atlas.material = new Material(s_FontMaterial);
            config.materials = new[] { atlas };
            s_Poster = new Texture2D(2, 2, TextureFormat.RGBA32, false);
            s_OtherPoster = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            TextureRecord poster = new TextureRecord();
            poster.name = "posterTex";
            poster.texture = s_Poster;
            TextureRecord other = new TextureRecord();
            other.name = "otherTex";
            other.texture = s_OtherPoster;
            config.textures = new[] { poster, other };
            s_Config.SetActive(false);
            Object.DontDestroyOnLoad(s_Config);
            EngineProbe.AddResource(TextTable.ConfigPath.ToLowerInvariant(), s_Config);
        }

        [SetUp]
        public void FreshTable()
        {
            // A frame first: the engine's frame managers exist before components are started.
            Frames(1);
            ListResources();
            TextTable.Reset();
        }

        [TearDown]
        public void EmptyTable()
        {
            TextTable.Reset();
        }

        // Start-up as the game root runs it: configuration, the descriptors, the language choice.
        protected static StoredLanguage StartTable(string stored, params TextEntry[] descriptors)
        {
            TextTable.LoadConfig();
            TextTable.SetDescriptors(descriptors);
            StoredLanguage setting = new StoredLanguage(stored);
            TextTable.Init(setting);
            return setting;
        }

        protected static TextEntry Language(string name, bool isDefault = false)
        {
            return new TextEntry(name, name, isDefault);
        }

        protected SpriteText NewText(Vector3 localPosition)
        {
            SpriteText t = BlockFont.NewText(made);
            t.transform.localPosition = localPosition;
            return t;
        }

        protected static void Frames(int count) { EngineProbe.RunFrames(count, 1f / 60f); }
    }
}
