using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A catalogue prefab listed in the resources once; each test gives it its packs, from
    // descriptions, and starts from a configuration without progress.
    [TestFixture]
    public class LevelCatalogueTests : PopupFixture
    {
        static LevelCatalogue s_Catalogue;
        string scene;

        [SetUp]
        public void MakeCatalogue()
        {
            if (s_Catalogue == null)
            {
                GameObject go = new GameObject("CatalogueTemplate");
                go.SetActive(false);
                Object.DontDestroyOnLoad(go);
                s_Catalogue = go.AddComponent<LevelCatalogue>();
                EngineProbe.AddResource(GameFlow.CataloguePath.ToLowerInvariant(), go);
            }
            GameRoot.get_GameConfig().ClearSavedProgress();
            flow.packs = null;
            flow.bonusPack = null;
            flow.currentPack = null;
            scene = "Nowhere";
            flow.sceneName = () => scene;
        }

        [TearDown]
        public void ForgetCatalogue()
        {
            flow.sceneName = null;
            // Catalogues read after these tests are empty.
            s_Catalogue.definitions = new PackDefinition[0];
            s_Catalogue.bonus = null;
            flow.packs = null;
            flow.bonusPack = null;
            GameRoot.get_GameConfig().ClearSavedProgress();
        }

        static PackDefinition Definition(string description, int buildLevel = BuildInfo.ContentLevel)
        {
            PackDefinition d = new PackDefinition();
            d.description = EngineProbe.MakeTextAsset(Encoding.UTF8.GetBytes(description));
            d.buildLevel = buildLevel;
            d.textKey = "PACK_TEXT";
            return d;
        }

        void Define(params PackDefinition[] definitions)
        {
            s_Catalogue.definitions = definitions;
            s_Catalogue.bonus = Definition("Bonus\npack=99\n[B1]\n");
        }

        // Stores results for the levels of a pack as the player would have earned them.
        static void Earn(string description, int stars, bool bonus)
        {
            LevelPack pack = new LevelPack();
            pack.Parse(description);
            foreach (LevelInfo level in pack.levels)
            {
                level.stars = stars;
                level.bonus1 = level.bonus2 = bonus;
                level.Save();
            }
        }

        PopupData ShownRecord()
        {
            Assert.AreEqual(1, PopupQueue.Count, "one popup");
            return Shown(PopupKind.Reward).GetData();
        }

        [Test]
        public void StarsForTwoLockedPacksOpenBothAndAnnounceTheFirst()
        {
            const string first = "First\npack=1\n[C1]\n";
            Define(Definition(first), Definition("Old\npack=5\nstars=1\n[C5]\n", BuildInfo.ContentLevel - 1),
                Definition("Second\npack=2\nstars=3\n[C2]\n"), Definition("Third\npack=3\nstars=2\nbonus=50\n[C3]\n"));
            Earn(first, 3, false);
            flow.LoadProgress();
            Assert.AreEqual(3, flow.packs.Length, "the pack below the build's content level is left out");
            CollectionAssert.AreEqual(new[] { "First", "Second", "Third" }, System.Array.ConvertAll(flow.packs, p => p.packName));
            Assert.IsTrue(flow.packs[1].IsUnlocked() && flow.packs[2].IsUnlocked(), "both open");
            Assert.AreEqual("PACK_TEXT", flow.packs[1].textKey, "presentation copied");
            Assert.AreEqual(99, flow.bonusPack.packNumber);
            PopupData shown = ShownRecord();
            Assert.AreEqual(1, shown.rewardKind, "opened by stars");
            Assert.AreEqual("3", shown.rewardAmountText, "the first opened pack's star threshold");
            Assert.AreEqual(Vector3.one * Popups.PackIconScale, shown.iconScale);
        }

        [Test]
        public void AScoreThresholdOpensAtItsScoreWithKindTwo()
        {
            const string first = "First\npack=1\n[D1]\n[D2]\n[D3]\n[D4]\n[D5]\n";
            Define(Definition(first), Definition("Scored\npack=2\nstars=0\nbonus=10\n[D6]\n"));
            Earn(first, 0, true);
            flow.LoadProgress();
            Assert.IsTrue(flow.packs[1].IsUnlocked());
            PopupData shown = ShownRecord();
            Assert.AreEqual(2, shown.rewardKind);
            Assert.AreEqual("10", shown.rewardAmountText);
        }

        [Test]
        public void ASceneNoPackNamesPlaysInAFreshPackOfOne()
        {
            Define(Definition("First\npack=1\n[E1]\n"));
            LevelInfo level = flow.GetCurrentLevel();
            Assert.IsNotNull(level);
            Assert.AreSame(flow.currentPack, level.pack);
            Assert.AreEqual(1, flow.currentPack.levels.Count);
            Assert.IsFalse(System.Array.IndexOf(flow.packs, flow.currentPack) >= 0, "a pack of its own");
            Assert.AreSame(level, flow.GetCurrentLevel(), "found again");

            flow.currentPack = null;
            scene = "E1";
            Assert.AreSame(flow.packs[0].levels[0], flow.GetCurrentLevel(), "a catalogued scene finds its level");
            Assert.AreSame(flow.packs[0], flow.currentPack);
            Assert.IsNull(flow.FindPack(42), "no pack of that number");
        }

        [Test]
        public void ARebuiltCatalogueTakesTheCurrentPackAlong()
        {
            Define(Definition("First\npack=1\n[F1]\n"), Definition("Second\npack=2\n[F2]\n[F3]\n"));
            flow.LoadProgress();
            LevelPack before = flow.packs[1];
            flow.currentPack = before;
            before.currentLevel = 1;
            flow.LoadProgress();
            Assert.AreNotSame(before, flow.packs[1]);
            Assert.AreSame(flow.packs[1], flow.currentPack, "the new pack of the same number");
            Assert.AreEqual(1, flow.currentPack.currentLevel);
            Assert.AreEqual("F3", flow.GetCurrentLevel().sceneName);
        }

        [Test]
        public void AMissingCatalogueIsLoggedOnceAndGivesNoPacks()
        {
            string saved = GameFlow.CataloguePath;
            try
            {
                GameFlow.CataloguePath = "NoSuchCatalogue";
                using (LogRecorder log = new LogRecorder())
                {
                    Assert.IsNotNull(flow.GetCurrentLevel(), "a fresh level");
                    flow.currentPack = null;
                    flow.GetCurrentLevel();
                    Assert.AreEqual(1, log.Count(LogType.Error), "read once: " + string.Join(" | ", log.lines.ToArray()));
                }
                Assert.IsNotNull(flow.packs);
                Assert.AreEqual(0, flow.packs.Length);
                Assert.AreEqual(0, PopupQueue.Count);
            }
            finally
            {
                GameFlow.CataloguePath = saved;
            }
        }
    }
}
