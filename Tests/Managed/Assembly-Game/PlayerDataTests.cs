using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    using OrvelEngineTests;

    [TestFixture]
    public class PlayerDataTests
    {
        TemporaryFolder folder;
        List<int> announced;
        System.Action<int> record;

        [SetUp]
        public void OpenFreshData()
        {
            folder = new TemporaryFolder();
            GameFiles.SetDataFolder(folder.path);
            announced = new List<int>();
            record = value => announced.Add(value);
            PlayerData.coinsChanged += record;
            using (new GameLogLines())
                PlayerData.Load();
        }

        [TearDown]
        public void Close()
        {
            PlayerData.coinsChanged -= record;
            GameFiles.SetDataFolder(null);
            folder.Dispose();
        }

        static KeyValueFile Reopened()
        {
            return new KeyValueFile(PlayerData.SavePath());
        }

        [Test]
        public void AFreshLoadAnnouncesZeroAndStoresTheDefaults()
        {
            CollectionAssert.AreEqual(new[] { 0 }, announced, "the balance is announced at load");
            Assert.IsFalse(PlayerData.GetThemeFlag());
            Assert.IsFalse(PlayerData.GetRewardFlagA());
            Assert.IsFalse(PlayerData.GetRewardFlagB());
            Assert.IsFalse(PlayerData.GetRewardFlagC());
            Assert.IsTrue(PlayerData.Flush());
            KeyValueFile saved = Reopened();
            foreach (string key in new[] { PlayerData.ThemeFlagKey, PlayerData.RewardFlagAKey, PlayerData.RewardFlagBKey, PlayerData.RewardFlagCKey })
                Assert.IsTrue(saved.HasKey(key), key + " is stored with its default");
            Assert.AreEqual(0, saved.GetInt(PlayerData.BalanceKey));
        }

        [Test]
        public void PendingCoinsAreShownButNeverStored()
        {
            PlayerData.SetCoins(120);
            PlayerData.Save();
            PlayerData.AddPendingCoins(-50);
            Assert.AreEqual(70, PlayerData.GetBalance());
            PlayerData.Save();
            Assert.AreEqual(120, PlayerData.GetSaveDocument().GetInt(PlayerData.BalanceKey), "Save stores the committed part");
            PlayerData.ClearPending();
            Assert.AreEqual(70, PlayerData.GetSaveDocument().GetInt(PlayerData.BalanceKey));

            PlayerData.AddPendingCoins(-30);
            PlayerData.RefreshBalance();
            Assert.AreEqual(0, PlayerData.GetPending(), "a refresh ends the pending part");
            Assert.AreEqual(70, PlayerData.GetBalance());
            PlayerData.AddCoins(5, false);
            Assert.AreEqual(75, PlayerData.GetSaveDocument().GetInt(PlayerData.BalanceKey), "the next commit stores the right balance");
            CollectionAssert.AreEqual(new[] { 0, 120, 70, 40, 70, 75 }, announced, "every change of the shown balance is announced");
        }

        [Test]
        public void AddingSpendingAndSaturation()
        {
            var cases = new[] {
                new { start = 0, amount = 10, doubled = true, added = 20, balance = 20 },
                new { start = 5, amount = 10, doubled = false, added = 10, balance = 15 },
                new { start = 0, amount = int.MaxValue, doubled = true, added = int.MaxValue, balance = int.MaxValue },
                new { start = 2000000000, amount = 1000000000, doubled = false, added = 1000000000, balance = int.MaxValue },
                new { start = -5, amount = -10, doubled = true, added = -20, balance = -25 },
            };
            foreach (var c in cases)
            {
                PlayerData.SetCoins(c.start);
                Assert.AreEqual(c.added, PlayerData.AddCoins(c.amount, c.doubled), c.amount + " " + c.doubled);
                Assert.AreEqual(c.balance, PlayerData.GetBalance(), c.amount + " " + c.doubled);
                Assert.AreEqual(c.balance, PlayerData.GetSaveDocument().GetInt(PlayerData.BalanceKey));
            }
            PlayerData.SetCoins(3);
            PlayerData.SpendCoins(10);
            Assert.AreEqual(-7, PlayerData.GetBalance(), "spending has no lower bound");
            Assert.IsTrue(PlayerData.IsOverdrawn());
            PlayerData.SetCoins(int.MinValue + 1);
            PlayerData.SpendCoins(10);
            Assert.AreEqual(int.MinValue, PlayerData.GetBalance());
        }

        [Test]
        public void TheBalanceReachesTheFileOnlyAtAFlushAndAReloadReadsIt()
        {
            PlayerData.AddCoins(40, false);
            PlayerData.SetThemeFlag(true);
            Assert.IsFalse(File.Exists(PlayerData.SavePath()), "nothing is written before a flush");
            Assert.IsTrue(PlayerData.Flush());
            announced.Clear();
            using (new GameLogLines())
                PlayerData.Load();
            CollectionAssert.AreEqual(new[] { 40 }, announced);
            Assert.IsTrue(PlayerData.GetThemeFlag());
        }

        [Test]
        public void TheRootFlushesAtPauseAndLevelLoad()
        {
            GameRoot root = GameRoot.get_GameFlow() != null ? GameRoot.Instance : null;
            Assert.IsNotNull(root);
            PlayerData.AddCoins(7, false);
            root.SendMessage("OnApplicationPause", true);
            Assert.AreEqual(7, Reopened().GetInt(PlayerData.BalanceKey));
            PlayerData.AddCoins(1, false);
            root.SendMessage("OnLevelWasLoaded", (object)0);
            Assert.AreEqual(8, Reopened().GetInt(PlayerData.BalanceKey));
            root.SendMessage("OnApplicationPause", false);
        }

        [Test]
        public void AResumeRefreshesAStaleContentDocument()
        {
            // A back end that is configured but cannot be reached.
            PlayerIOSettings.gameId = "orvel-bagging-test";
            PlayerIOClient.PlayerIO.ServiceTable = null;
            try
            {
                using (new GameLogLines())
                {
                    PlayerData.Load();
                    JsonNetFile doc = PlayerData.GetContentDocument();
                    Assert.IsTrue(doc.IsDownloading(), "the load starts the first download");
                    GameRoot.Instance.SendMessage("OnApplicationPause", false);
                    EngineProbe.RunFrames(48, 0.25f);
                    for (int turns = 0; turns < 2000 && doc.IsDownloading(); ++turns)
                    {
                        EngineProbe.RunFrames(1, 0.001f);
                        HttpProbe.TurnRunLoop(0.005);
                    }
                    Assert.IsFalse(doc.IsDownloading(), "no answer from the back end: the download gave up");
                    Assert.AreEqual(JsonNetFile.RequestState.Failed, doc.GetState());
                    GameRoot.Instance.SendMessage("OnApplicationPause", false);
                    Assert.IsTrue(doc.IsDownloading(), "a failed download leaves the document stale: the resume loads it again");
                    EngineProbe.RunFrames(48, 0.25f);
                }
            }
            finally
            {
                PlayerIOSettings.Reload();
            }
        }

        [Test]
        public void WithTheBackEndOffTheContentDocumentServesItsOwnLayersAndAResumeAsksNothing()
        {
            JsonNetFile doc = PlayerData.GetContentDocument();
            Assert.AreEqual("", PlayerIOSettings.gameId, "no back end is configured");
            Assert.IsFalse(doc.IsDownloading());
            GameRoot.Instance.SendMessage("OnApplicationPause", false);
            Assert.IsFalse(doc.IsDownloading(), "nothing to refresh");
            Assert.AreEqual(JsonNetFile.RequestState.Ready, doc.GetState());
        }

        [Test]
        public void AFlushThatCannotWriteKeepsTheDocumentDirty()
        {
            File.WriteAllText(folder.File("blocker"), "a file where a folder should be");
            GameFiles.SetDataFolder(folder.File("blocker"));
            using (new GameLogLines())
            {
                PlayerData.Load();
                PlayerData.AddCoins(3, false);
                Assert.IsFalse(PlayerData.Flush());
            }
            Assert.IsTrue(PlayerData.GetSaveDocument().dirty);
        }

        [Test]
        public void ContentGettersReadTheDocumentsLayers()
        {
            JsonNetFile doc = PlayerData.GetContentDocument();
            Assert.IsNotNull(doc);
            Assert.AreEqual("game-content-" + BuildInfo.GetEditionName() + ".txt", doc.name);
            doc.remoteLayer = (Dictionary<string, object>)PlainJson.Decode("{\"price\":12,\"rate\":0.5}");
            Assert.AreEqual(12, PlayerData.GetInt("price"));
            Assert.AreEqual(0.5, PlayerData.GetDouble("rate"));
            Assert.AreEqual(1, PlayerData.GetLayeredValues("price").Count);
        }
    }

    [TestFixture]
    public class FileCacheTests : LoopbackFixture
    {
        [TearDown]
        public void Forget()
        {
            PluginPlatform.platformOverride = null;
            FileCache.baseAddress = null;
            BundleProbe.UnloadBundles();
        }

        [Test]
        public void TheSecondDownloadReadsTheCachedCopyThroughALocalFileAddress()
        {
            FileCache.baseAddress = server + "/bundles/";
            FileCache cache = FileCache.GetInstance();
            string name = FileCache.GetBundleFileName("aisle");
            byte[] bytes = BundleProbe.MakeBundleBytes("aisle");
            Assert.IsNotNull(bytes);
            HttpProbe.SetHttpAnswer("/bundles/" + name, 200, null, bytes, 0, false);
            string copy = FileCache.cacheFolder + name;

            Run(cache.Download("aisle"));
            AssetBundle first = cache.bundle;
            Assert.IsNotNull(first, "the fetched bundle loads");
            Assert.AreEqual("aisle", first.name);
            CollectionAssert.AreEqual(bytes, File.ReadAllBytes(copy), "the response is kept whole");
            Assert.AreEqual(1, HttpProbe.HttpRequestCount());

            // Still loaded: the same bundle again, and the copy stays.
            Run(cache.Download("aisle.other"));
            Assert.AreSame(first, cache.bundle);
            Assert.IsTrue(File.Exists(copy));

            Assert.AreEqual(1, BundleProbe.UnloadBundles());
            Assert.IsTrue(first == null, "unloaded");
            File.SetLastWriteTimeUtc(copy, new System.DateTime(2020, 1, 2, 0, 0, 0, System.DateTimeKind.Utc));
            Run(cache.Download("aisle"));
            Assert.IsNotNull(cache.bundle, "the cached copy loads");
            Assert.AreEqual("aisle", cache.bundle.name);
            Assert.AreEqual(1, HttpProbe.HttpRequestCount(), "read from the file, not the server");
            Assert.AreEqual(new System.DateTime(2020, 1, 2, 0, 0, 0, System.DateTimeKind.Utc), File.GetLastWriteTimeUtc(copy),
                "a copy that loaded is not rewritten");
        }

        [Test]
        public void BundleFileNamesFollowThePlatform()
        {
            var cases = new[] {
                new { platform = 8, content = "aisle.one", name = "aisle" + FileCache.ApplePlatformSuffix + FileCache.BundleExtension },
                new { platform = 0, content = "aisle", name = "aisle" + FileCache.ApplePlatformSuffix + FileCache.BundleExtension },
                new { platform = 7, content = "aisle.a.b", name = "aisle" + FileCache.ApplePlatformSuffix + FileCache.BundleExtension },
                new { platform = 2, content = "aisle", name = "aisle" + FileCache.ApplePlatformSuffix + FileCache.BundleExtension },
                new { platform = 11, content = "aisle.x", name = "aisle" + FileCache.AndroidSuffix + FileCache.BundleExtension },
                new { platform = 13, content = "aisle.x", name = "aisle" + FileCache.BundleExtension },
            };
            foreach (var c in cases)
            {
                PluginPlatform.platformOverride = c.platform;
                Assert.AreEqual(c.name, FileCache.GetBundleFileName(c.content), c.platform + " " + c.content);
            }
            Assert.AreEqual(6, FileCache.ApplePlatformSuffix.Length);
            Assert.AreEqual(8, FileCache.AndroidSuffix.Length);
            Assert.AreEqual(8, FileCache.BundleExtension.Length);
            Assert.AreSame(FileCache.GetInstance(), FileCache.GetInstance());
        }

        static void Run(IEnumerator routine)
        {
            bool done = false;
            GameRoot.get_GameFlow().StartCoroutine(Wrap(routine, () => done = true));
            FramesUntil(() => done);
        }

        static IEnumerator Wrap(IEnumerator routine, System.Action finished)
        {
            yield return GameRoot.get_GameFlow().StartCoroutine(routine);
            finished();
        }

        [Test]
        public void WithoutABaseAddressNothingIsRequested()
        {
            FileCache.baseAddress = null;
            Assert.AreEqual("", FileCache.baseAddress, "empty unless the services-settings file gives one");
            FileCache cache = FileCache.GetInstance();
            using (GameLogLines log = new GameLogLines())
            {
                Run(cache.Download("aisle"));
                Assert.AreEqual(1, log.Count(FileCache.NoAddressText), log.Joined);
            }
            Assert.IsNull(cache.bundle);
            Assert.AreEqual(0, HttpProbe.HttpRequestCount());
        }

        [Test]
        public void AnErrorOrANonBundleGivesNullAndWritesNothing()
        {
            FileCache.baseAddress = server + "/bundles/";
            FileCache cache = FileCache.GetInstance();
            string plain = FileCache.GetBundleFileName("plain");
            HttpProbe.SetHttpAnswer("/bundles/" + plain, 200, null, Encoding.ASCII.GetBytes("not a bundle"), 0, false);
            using (new GameLogLines())
            {
                Run(cache.Download("plain"));
                Assert.IsNull(cache.bundle);
                Run(cache.Download("missing"));
                Assert.IsNull(cache.bundle);
                Run(cache.Download("../escape"));
                Assert.IsNull(cache.bundle);
            }
            Assert.AreEqual(2, HttpProbe.HttpRequestCount(), "the refused name is never requested");
            Assert.IsFalse(Directory.Exists(FileCache.cacheFolder) && Directory.GetFiles(FileCache.cacheFolder).Length > 0);
        }

        [Test]
        public void ACachedCopyThatDoesNotLoadIsDeletedAndFetchedAgain()
        {
            FileCache.baseAddress = server + "/bundles/";
            FileCache cache = FileCache.GetInstance();
            string name = FileCache.GetBundleFileName("broken");
            Directory.CreateDirectory(FileCache.cacheFolder);
            File.WriteAllText(FileCache.cacheFolder + name, "truncated");
            using (new GameLogLines())
                Run(cache.Download("broken"));
            Assert.IsFalse(File.Exists(FileCache.cacheFolder + name), "the unusable copy is gone");
            Assert.AreEqual(1, HttpProbe.HttpRequestCount(), "and the content was fetched again in the same call");
        }
    }
}
