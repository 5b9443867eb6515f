using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The level grid over packs of 5 and 17 levels, with sixteen slot markers in the scene, on
    // frames of 1/15 s.
    [TestFixture]
    public class LevelGridTests : MenuFixture
    {
        PackSelectScreen grid;
        GameObject model;

        GameObject Tile(string tileName)
        {
            // Active, so that copies wake with their stars; far from every view.
            GameObject go = Make(tileName);
            go.transform.position = new Vector3(0f, -1000f, 0f);
            go.AddComponent<BoxCollider>();
            go.AddComponent<UIObjectButton>();
            PackTile tile = go.AddComponent<PackTile>();
            tile.stars = new StateSprite[3];
            for (int i = 0; i < 3; ++i)
            {
                // Tiles are filled as they are made: their stars play no animation of their own at start.
                tile.stars[i] = Flags(Child(go, "star " + i, Vector3.zero));
                tile.stars[i].playAnimOnStart = false;
            }
            return go;
        }

        LevelPack Pack(int number, int levels, int openLevels)
        {
            LevelPack pack = new LevelPack();
            pack.packNumber = number;
            pack.packName = "grid pack " + number;
            pack.groupIcons = new[] { model, model, null, model };
            for (int i = 0; i < levels; ++i)
            {
                LevelInfo level = new LevelInfo();
                level.pack = pack;
                pack.levels.Add(level);
                level.SetUnlocked(i < openLevels);
            }
            return pack;
        }

        [SetUp]
        public void MakeGrid()
        {
            for (int i = 1; i <= 16; ++i)
                Make(MenuNames.SlotPrefix + i).transform.position = new Vector3(i % 4 * 3f, -(i / 4) * 3f, 0f);
            model = Make("model");
            model.SetActive(false);
            model.AddComponent<Rigidbody>();
            model.AddComponent<QOB_Grocery>().record.groceryType = GroceryType.Type3;
            Child(model, MenuNames.ModelShadowChild, Vector3.zero);
            GameObject go = Make("grid");
            go.SetActive(false);
            grid = go.AddComponent<PackSelectScreen>();
            grid.newTilePrefab = Tile("new tile");
            grid.playedTilePrefab = Tile("played tile");
            grid.lockedTilePrefab = Tile("locked tile");
            grid.requirementTilePrefab = Tile("requirement tile");
            grid.rowBannerPrefab = Make("banner");
            grid.rowBannerPrefab.SetActive(false);
            grid.rowBannerPrefab.AddComponent<RowBanner>();
            grid.backButton = PushButton("back", go);
            grid.progressText = BlockFont.NewText(made);
            flow.previousState = GameState.LevelSelect;
            go.SetActive(true);
            Frames(2);
        }

        [TearDown]
        public void StopFlow()
        {
            flow.StopAllCoroutines();
            flow.currentPack = null;
        }

        void Enter(LevelPack pack)
        {
            flow.currentPack = pack;
            flow.state = GameState.PackSelect;
            IEnumerator routine = grid.Enter(GameState.LevelSelect);
            while (routine.MoveNext())
                Frames(1);
        }

        static int Count<T>(T[] array) where T : Object
        {
            int n = 0;
            foreach (T t in array)
                if (t != null)
                    ++n;
            return n;
        }

        [Test]
        public void AFivePackGivesFiveTilesOpensTheEmptyRowsAndBannersItsLockedRow()
        {
            LevelPack pack = Pack(81, 5, 4);
            pack.groupStarRequirement[1] = 10;
            pack.levels[0].stars = 3;
            pack.levels[0].bonus1 = pack.levels[0].bonus2 = true;
            pack.levels[0].wins = 1;
            Enter(pack);
            Assert.AreEqual(5, Count(grid.tiles));
            Assert.AreEqual(5, Count(grid.models));
            for (int i = 0; i < 5; ++i)
            {
                AssertNear(grid.slots[i].position, grid.tiles[i].transform.position, 1e-4f, "tile " + i);
                Assert.AreSame(grid.transform, grid.tiles[i].transform.parent);
            }
            Assert.AreEqual(0, grid.tiles[0].Data, "an open tile carries its index");
            Assert.AreEqual("played tile(Clone)", grid.tiles[0].name, "won once");
            Assert.AreEqual("new tile(Clone)", grid.tiles[1].name);
            Assert.AreEqual("requirement tile(Clone)", grid.tiles[4].name, "locked in a row with a requirement");
            Assert.IsNull(grid.tiles[4].Data, "locked tiles take no taps");
            Assert.AreEqual(1, grid.banners.Count, "row 1 is marked from level 4");
            Assert.AreEqual(10 - GameRoot.get_GameConfig().GetTotalStars(), grid.banners[0].GetComponent<RowBanner>().missing);
            Assert.AreEqual("20" + MenuNames.PercentSuffix, grid.progressText.Text, "(3 + 2) / 25");
            Frames(1);
            Assert.IsNull(grid.models[0].GetComponent<Rigidbody>() ?? (Object)grid.models[0].transform.Find(MenuNames.ModelShadowChild),
                "the model is inert");
            Assert.AreEqual(0, grid.tiles[0].GetComponent<PackTile>().stars[2].CurAnimIndex, "three stars earned");
            Assert.AreEqual(1, grid.tiles[1].GetComponent<PackTile>().stars[0].CurAnimIndex, "none earned");
        }

        [Test]
        public void SeventeenLevelsAreLoggedAndGetSixteenTilesButAllCountInThePercentage()
        {
            LevelPack pack = Pack(82, 17, 17);
            pack.levels[16].stars = 3;
            pack.levels[16].bonus1 = pack.levels[16].bonus2 = true;
            using (GameLogLines log = new GameLogLines())
            {
                Enter(pack);
                Assert.AreEqual(1, log.CountOfType(LogType.Warning), log.Joined);
            }
            Assert.AreEqual(16, Count(grid.tiles));
            Assert.AreEqual("5" + MenuNames.PercentSuffix, grid.progressText.Text, "5 / 85 of the seventeen");
        }

        [Test]
        public void ALockedLevelInARowWithoutAModelGetsItsTile()
        {
            LevelPack pack = Pack(83, 12, 8);
            Assert.DoesNotThrow(() => Enter(pack));
            Assert.AreEqual(12, Count(grid.tiles));
            Assert.AreEqual(8, Count(grid.models), "row 2 has no model prefab");
            Assert.AreEqual("locked tile(Clone)", grid.tiles[9].name, "no requirement");
            Assert.AreEqual(0, grid.banners.Count);
        }

        [Test]
        public void ATileTapPlaysItsLevelOnceAndBackFadesToBlackInHalfASecond()
        {
            LevelPack pack = Pack(84, 5, 5);
            Enter(pack);
            Assert.IsTrue(GameFlow.ButtonsEnabled);
            Tap(grid.OnTileTap, grid.tiles[1]);
            Tap(grid.OnTileTap, grid.tiles[2]);
            Assert.AreEqual("4", States, "the second tap finds the gate shut");
            Assert.AreEqual(1, pack.currentLevel);
            flow.StopAllCoroutines();

            Enter(pack);
            Tap(grid.OnBackTap);
            Tap(grid.OnBackTap);
            Assert.AreEqual("4,2", States);
            Frames(3);
            ScreenController.Fader fader = screens.Layer(ScreenController.SceneLayer);
            Assert.AreEqual(Color.black, fader.to);
            Assert.AreEqual(0.5f, fader.duration);
            Assert.AreEqual(5, Count(grid.tiles), "the tiles stay while it fades");
            Frames(8);
            Assert.AreEqual(0, Count(grid.tiles), "then the grid is taken down");
            Assert.AreEqual(0, Count(grid.models));
        }

        // The percentage comes in with its frame, the backdrop's slider: it keeps its place on the
        // slider all the way in, ends where it stands on its own, and is back there, under its own
        // parent, once the grid is taken down with its backdrop.
        [Test]
        public void ThePercentageComesInOnTheBackdropsSliderAndGoesBackWhenTheGridLeaves()
        {
            GameObject backdrop = Make("backdrop");
            ProgressBar strips = backdrop.AddComponent<ProgressBar>();
            strips.slider = Child(backdrop, "slider", new Vector3(-20f, 5f, 0f));
            GameObject home = Make("percentage home");
            home.transform.position = new Vector3(1f, 2f, 0f);
            Transform text = grid.progressText.transform;
            text.parent = home.transform;
            text.localPosition = new Vector3(0f, 3f, -0.1f);
            Vector3 standing = text.position;
            LevelPack pack = Pack(86, 5, 5);
            pack.backdropPrefab = backdrop;
            Enter(pack);
            Transform slider = grid.backdropStrips.slider.transform;
            Vector3 onSlider = text.position - slider.position;
            Assert.Less(text.position.x, standing.x - 19f, "it starts out with the slider");
            for (int frame = 0; frame < 20; ++frame)
            {
                Frames(1);
                AssertNear(slider.position + onSlider, text.position, 1e-4f, "frame " + frame);
            }
            AssertNear(standing, text.position, 1e-3f, "arrived where it stands");
            flow.StopAllCoroutines();
            IEnumerator leaving = grid.Leave(GameState.MainMenu);
            while (leaving.MoveNext())
                Frames(1);
            Frames(1);
            Assert.AreSame(home.transform, text.parent);
            AssertNear(standing, text.position, 1e-4f, "back in its place without a backdrop");
        }

        [Test]
        public void ComingBackFromPlayTheStartRoutineOpensTheGateAndEnterDoesNot()
        {
            GameObject go = Make("second grid");
            go.SetActive(false);
            PackSelectScreen second = go.AddComponent<PackSelectScreen>();
            flow.previousState = GameState.Playing;
            GameFlow.ButtonsEnabled = false;
            go.SetActive(true);
            Frames(1);
            Assert.IsFalse(GameFlow.ButtonsEnabled, "the start routine waits a frame");
            Frames(1);
            Assert.IsTrue(GameFlow.ButtonsEnabled);
            GameFlow.ButtonsEnabled = false;
            flow.currentPack = Pack(85, 2, 2);
            IEnumerator routine = second.Enter(GameState.Playing);
            while (routine.MoveNext())
                Frames(1);
            Assert.IsFalse(GameFlow.ButtonsEnabled);
        }

        [TestCase(GroceryType.Type1, -1.22f, 1f)]
        [TestCase(GroceryType.Type5, -0.54f, 1f)]
        [TestCase(GroceryType.Type10, -0.8f, 0.95f)]
        [TestCase(GroceryType.Type2, -0.8f, 0.8f)]
        [TestCase(GroceryType.Type9, 0f, 0.75f)]
        [TestCase(GroceryType.Type4, 0f, 1f)]
        public void ModelsAreFittedByKind(GroceryType kind, float down, float scale)
        {
            GameObject go = Make("fitted");
            go.SetActive(false);
            QOB_Grocery grocery = go.AddComponent<QOB_Grocery>();
            grocery.record.groceryType = kind;
            go.transform.position = new Vector3(1f, 2f, 3f);
            PackSelectScreen.FitModel(grocery);
            AssertNear(new Vector3(1f, 2f + down, 3f), go.transform.position, 1e-5f, kind.ToString());
            Assert.AreEqual(Vector3.one * scale, go.transform.localScale);
        }
    }
}
