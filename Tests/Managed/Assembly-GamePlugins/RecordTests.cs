using System;
using System.Collections.Generic;
using System.IO;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelPluginTests
{
    [TestFixture]
    public class RecordTests : PluginFixture
    {
        static readonly object[] PhotoNames =
        {
            new object[] { "G:123", "G123.png" },
            new object[] { "../../x", "....x.png" },
            new object[] { "a/b\\c", "abc.png" },
            new object[] { "G:1\u00e9-_.", "G1-_..png" },
            new object[] { null, ".png" },
        };

        // The photo stays inside the persistent folder whatever the identifier holds.
        [TestCaseSource("PhotoNames")]
        public void ThePhotoPathKeepsOnlySafeCharactersOfTheIdentifier(string playerId, string fileName)
        {
            GameCenterPlayer player = new GameCenterPlayer();
            player.playerId = playerId;
            Assert.AreEqual(Path.Combine(Application.persistentDataPath, fileName), player.profilePhotoPath);
            Assert.AreEqual(Application.persistentDataPath, Path.GetDirectoryName(player.profilePhotoPath));
        }

        // The photo the plug-in stored is decoded into a new texture; a cut file, which no decoder
        // takes, and no file give null.
        [Test]
        public void TheStoredProfilePhotoLoadsAsATexture()
        {
            GameCenterPlayer player = new GameCenterPlayer();
            player.playerId = "G:photo-test";
            string path = player.profilePhotoPath;
            try
            {
                File.WriteAllBytes(path, GraphClientTests.Png(3, 2));
                Assert.IsTrue(player.hasProfilePhoto);
                Texture2D photo = player.profilePhoto;
                Assert.IsNotNull(photo);
                GraphClientTests.AssertHoldsPng(photo, 3, 2);
                Assert.AreNotSame(photo, player.profilePhoto, "each read makes a new texture");

                byte[] cut = GraphClientTests.Png(3, 2);
                Array.Resize(ref cut, 20);
                File.WriteAllBytes(path, cut);
                Assert.IsTrue(player.hasProfilePhoto);
                int textures = Resources.FindObjectsOfTypeAll(typeof(Texture2D)).Length;
                Assert.IsNull(player.profilePhoto);
                OrvelEngineTests.EngineProbe.RunFrames(1, 1f / 60f);
                Assert.AreEqual(textures, Resources.FindObjectsOfTypeAll(typeof(Texture2D)).Length,
                    "no placeholder texture is left over");
            }
            finally
            {
                File.Delete(path);
            }
            Assert.IsFalse(player.hasProfilePhoto);
            Assert.IsNull(player.profilePhoto);
        }

        [Test]
        public void NumbersAndDatesReadTheSameInEveryCulture()
        {
            System.Threading.Thread.CurrentThread.CurrentCulture = new System.Globalization.CultureInfo("de-DE");
            List<GameCenterAchievement> achievements = GameCenterAchievement.fromJSON(
                "[{\"percentComplete\":12.5, \"lastReportedDate\":1.25}, {\"percentComplete\":50, \"lastReportedDate\":\"86400\"}]");
            Assert.AreEqual(2, achievements.Count);
            Assert.AreEqual(12.5f, achievements[0].percentComplete);
            Assert.AreEqual(50f, achievements[1].percentComplete);
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 0, 1, DateTimeKind.Utc).AddTicks(2500000), achievements[0].lastReportedDate);
            Assert.AreEqual(DateTimeKind.Utc, achievements[1].lastReportedDate.Kind);
            Assert.AreEqual(new DateTime(1970, 1, 2, 0, 0, 0, DateTimeKind.Utc), achievements[1].lastReportedDate);
        }

        [Test]
        public void MissingKeysKeepTheInitialValuesAndAPresentEmptyAliasIsKept()
        {
            GameCenterScore bare = new GameCenterScore(new JsonObject());
            Assert.AreEqual(GameCenterScore.PlaceholderAlias, bare.alias);
            Assert.AreEqual(9, GameCenterScore.PlaceholderAlias.Length);
            Assert.IsNull(bare.category);
            Assert.AreEqual(0L, bare.value);
            Assert.AreEqual(new DateTime(), bare.date);
            GameCenterScore named = new GameCenterScore(new JsonObject { { "alias", "" }, { "playerId", 7L } });
            Assert.AreEqual("", named.alias);
            Assert.IsNull(named.playerId, "a text field takes only texts");
            GameCenterChallenge odd = new GameCenterChallenge(new JsonObject { { "score", "not an object" } });
            Assert.IsNotNull(odd.score, "a non-object counts as an empty object");
            Assert.AreEqual(GameCenterScore.PlaceholderAlias, odd.score.alias);
            Assert.IsNull(odd.achievement);
        }

        [Test]
        public void LeaderboardsComeFromAnObjectOfTitlesInItsOrder()
        {
            List<GameCenterLeaderboard> boards = GameCenterLeaderboard.fromJSON("{\"Zeta\":\"z\", \"Alpha\":\"a\"}");
            Assert.AreEqual(new[] { "Zeta", "Alpha" }, boards.ConvertAll(board => board.title).ToArray());
            Assert.AreEqual(new[] { "z", "a" }, boards.ConvertAll(board => board.leaderboardId).ToArray());
            using (new LogLines())
                Assert.AreEqual(0, GameCenterLeaderboard.fromJSON("[\"z\"]").Count);
        }

        [Test]
        public void TheTreePrinterWritesOneLinePerCall()
        {
            using (LogLines log = new LogLines())
            {
                JsonTreePrinter.logObject(RestKitJson.decode("{\"a\":1, \"b\":{\"c\":[true, \"x\"]}}"));
                JsonTreePrinter.logObject(RestKitJson.decode("[{\"k\":\"v\"}, {\"k\":\"w\"}]"));
                JsonTreePrinter.logObject(42);
                JsonTreePrinter.logObject(RestKitJson.decode("[1, 2]"));
                Assert.AreEqual(new[]
                {
                    "a: 1\nb\nc\n0: True\n1: x\n",
                    "k: v\n" + JsonTreePrinter.Separator + "k: w\n" + JsonTreePrinter.Separator,
                    JsonTreePrinter.NotPrintable,
                    JsonTreePrinter.NotPrintable,
                }, log.lines.ToArray());
            }
            Assert.AreEqual(22, JsonTreePrinter.Separator.Length);
            Assert.AreEqual(38, JsonTreePrinter.NotPrintable.Length);
        }

        [Test]
        public void PlatformQueriesFollowThePlatform()
        {
            Assert.IsTrue(PlatformQuery.IsIPhonePlayer());
            Assert.IsTrue(PlatformQuery.IsStoreAvailable());
            PluginPlatform.platformOverride = 5;
            Assert.IsFalse(PlatformQuery.IsIPhonePlayer());
            Assert.IsFalse(PlatformQuery.HasNativePlugins());
            Assert.IsTrue(PlatformQuery.IsSharingAvailable(), "availability does not depend on the platform");
            Assert.DoesNotThrow(() => PlatformQuery.SetInterfaceOrientation(ScreenOrientation.Portrait));
            Assert.AreEqual(0, Journal().Length);
        }
    }
}
