using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    [TestFixture]
    public class LevelPackTests
    {
        GameConfig config;
        GameFlow flow;
        LevelPack[] savedPacks;
        LevelPack savedCurrent;

        [SetUp]
        public void ClearProgress()
        {
            BagWorldFixture.PrepareRoot();
            config = GameRoot.get_GameConfig();
            config.ClearSavedProgress();
            flow = GameRoot.get_GameFlow();
            savedPacks = flow.packs;
            savedCurrent = flow.currentPack;
        }

        [TearDown]
        public void Restore()
        {
            flow.packs = savedPacks;
            flow.currentPack = savedCurrent;
            config.ClearSavedProgress();
        }

        static LevelPack Parsed(string text)
        {
            LevelPack pack = new LevelPack();
            pack.Parse(text);
            return pack;
        }

        [Test]
        public void ADescriptionParsesIntoThePackAndItsLevels()
        {
            using (GameLogLines log = new GameLogLines())
            {
                LevelPack pack = Parsed("Corner Shop\r\npack=21\r\nstars=10\r\nstars=20\r\nthird=1\r\nthird=2\r\n[Level_A]\r\nlabel=\"L_A\"\r\n"
                    + "info=Fill it\r\n[Level_B] extra\r\nstars= 5 \r\nbonus=x\r\ncolour=red\r\nno assignment here\r\na=b=c\r\n");
                Assert.AreEqual("Corner Shop", pack.packName);
                Assert.AreEqual(21, pack.packNumber);
                Assert.AreEqual(10, pack.starsRequired, "the first value counts");
                Assert.AreEqual(2, pack.thirdRequirement, "the last value wins");
                Assert.AreEqual(-1, pack.bonusRequired);
                Assert.AreEqual(2, pack.levels.Count);
                Assert.AreEqual("Level_A", pack.levels[0].sceneName);
                Assert.AreEqual("L_A", pack.levels[0].labelText, "the quote is removed");
                Assert.AreEqual("Fill it", pack.levels[0].infoText);
                Assert.AreEqual("Level_B", pack.levels[1].sceneName);
                Assert.AreEqual(5, pack.levels[1].starsRequired);
                Assert.AreEqual(0, pack.levels[1].bonusRequired, "an unreadable number counts as 0");
                Assert.AreEqual(-1, pack.currentLevel);
                Assert.AreEqual("21-1", pack.levels[1].GetKey());
                Assert.IsTrue(pack.levels[0].IsUnlocked(), "a first level without requirement opens");
                Assert.IsFalse(pack.levels[1].IsUnlocked());
                Assert.IsFalse(pack.IsUnlocked(), "a pack that asks for stars stays locked");
                Assert.AreEqual(1, log.Count(LevelPack.UnknownKeyPrefix + "colour"), log.Joined);
            }
        }

        [Test]
        public void AMalformedPackNumberEndsThatPacksParse()
        {
            using (GameLogLines log = new GameLogLines())
            {
                LevelPack pack = Parsed("Bakery\nlabel=early\n[First]\npack=2x\n[Second]\n");
                Assert.AreEqual(1, pack.levels.Count, "nothing after the bad line is read");
                Assert.AreEqual(1, log.Count("Level pack \"Bakery\", line 4: the pack number \"2x\""), log.Joined);
                Assert.AreEqual(1, log.Count("Level pack \"Bakery\", line 2: \"label\" comes before the first level"), log.Joined);
                Assert.IsTrue(pack.IsUnlocked(), "the parse still finishes the pack");
            }
            Assert.AreEqual(0, Parsed(null).levels.Count, "a missing description leaves an empty pack");
        }

        [Test]
        public void LockedGroupsShowTheirCommonRequirement()
        {
            string text = "Deli\npack=22\n[L0]\n[L1]\n[L2]\n[L3]\n";
            for (int i = 4; i < 8; ++i)
                text += "[L" + i + "]\nstars=12\n";
            text += "[L8]\nbonus=3\n[L9]\nbonus=3\n[L10]\nstars=13\n[L11]\nstars=12\n";
            LevelPack pack = Parsed(text);
            CollectionAssert.AreEqual(new[] { 0, 12, 0, 0 }, pack.groupStarRequirement);
            CollectionAssert.AreEqual(new[] { 0, 0, 0, 0 }, pack.groupBonusRequirement, "a group with mixed requirements shows none");
            pack.levels[5].SetUnlocked(true);
            pack.ComputeGroupRequirements();
            Assert.AreEqual(0, pack.groupStarRequirement[1], "an unlocked level clears its group's requirement");
        }

        [TestCase(3, true, 100)]
        [TestCase(1, false, 20)]
        public void ProgressCountsStarsAndBonusMarks(int stars, bool bonus, int progress)
        {
            LevelPack pack = Parsed("Market\npack=23\n[A]\n[B]\n[C]\n[D]\n");
            foreach (LevelInfo level in pack.levels)
            {
                level.stars = stars;
                level.bonus1 = level.bonus2 = bonus;
            }
            Assert.AreEqual(progress, pack.GetProgress());
        }

        [Test]
        public void TotalsOpenPacksAndLevelsByTheirRules()
        {
            LevelPack first = Parsed("One\npack=24\n[A]\n[B]\nstars=0\n[C]\nstars=5\n[D]\nbonus=2\n");
            LevelPack byStars = Parsed("Two\npack=25\nstars=5\n[E]\n");
            LevelPack byBonus = Parsed("Three\npack=26\nbonus=2\nstars=50\n[F]\n");
            LevelPack zero = Parsed("Four\npack=27\nstars=0\nbonus=0\n[G]\n");
            zero.SetUnlocked(false);
            flow.packs = new[] { first, byStars, byBonus, zero };

            List<LevelPack> packs = flow.UnlockPacks(0, 0);
            List<LevelInfo> levels = flow.UnlockLevels(0, 0);
            Assert.AreEqual(0, packs.Count, "a pack threshold of 0 never opens a pack");
            CollectionAssert.AreEqual(new[] { first.levels[1] }, levels, "a level threshold of 0 opens at once");

            packs = flow.UnlockPacks(4, 2);
            CollectionAssert.AreEqual(new[] { byBonus }, packs);
            CollectionAssert.AreEqual(new[] { first.levels[3] }, flow.UnlockLevels(4, 2));
            CollectionAssert.AreEqual(new[] { byStars }, flow.UnlockPacks(5, 2));
            CollectionAssert.AreEqual(new[] { first.levels[2] }, flow.UnlockLevels(5, 2));
            Assert.IsTrue(config.IsLevelUnlocked("24-2"), "unlocking is stored at once");
            Assert.AreSame(byBonus, flow.FindPack(26));
            Assert.IsNull(flow.FindPack(99));
        }

        [Test]
        public void GoingOnAfterALevelFollowsTheUnlockedLevels()
        {
            LevelPack single = Parsed("Solo\npack=28\n[Only]\n");
            single.currentLevel = 0;
            single.OpenLevel();
            Assert.AreEqual(GameState.LevelSelect, flow.state, "the last level of a one-level pack");

            LevelPack pack = Parsed("Duo\npack=29\n[First]\n[Second]\nstars=3\n[Third]\n");
            pack.currentLevel = 0;
            Assert.IsFalse(pack.UnlockNextIfUnconditional(), "the next level asks for stars");
            pack.OpenLevel();
            Assert.AreEqual(GameState.PackSelect, flow.state, "a locked next level");
            Assert.AreEqual(0, pack.currentLevel);
            pack.currentLevel = 1;
            Assert.IsTrue(pack.UnlockNextIfUnconditional());
            Assert.IsTrue(pack.IsNextUnlocked());
            pack.OpenLevel();
            Assert.AreEqual(GameState.Playing, flow.state);
            Assert.AreEqual(2, pack.currentLevel);
            pack.OpenLevel();
            Assert.AreEqual(GameState.PackSelect, flow.state, "past the end of a pack of several levels");
        }

        [Test]
        public void TheDeveloperUnlockOpensEveryPackAndLevelAndClearsTheGroups()
        {
            string text = "Locked\npack=30\nstars=40\n";
            for (int i = 0; i < 8; ++i)
                text += "[L" + i + "]\nstars=9\n";
            LevelPack pack = Parsed(text);
            Assert.AreEqual(9, pack.groupStarRequirement[0]);
            flow.packs = new[] { pack };
            config.UnlockAll();
            Assert.IsTrue(pack.IsUnlocked());
            for (int i = 0; i < 8; ++i)
                Assert.IsTrue(pack.IsLevelUnlocked(i), "level " + i);
            CollectionAssert.AreEqual(new[] { 0, 0, 0, 0 }, pack.groupStarRequirement);
            Assert.IsFalse(pack.IsLevelUnlocked(8), "past the end");
        }
    }
}
