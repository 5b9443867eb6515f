using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;
using PlayerIOClient;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Asset bundles made in code by the runner.
    static class BundleProbe
    {
        // A stored streamed file of one serialized file holding an asset bundle of that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] MakeBundleBytes(string name);

        // Unloads every loaded bundle with its objects; how many there were.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int UnloadBundles();
    }
}

namespace GameTests
{
    using OrvelEngineTests;

    // The game's services against the runner's loopback server and the back-end client fake: a
    // fresh data folder, a fresh client component on the root and a new server per test.
    public abstract class LoopbackFixture
    {
        protected TemporaryFolder folder;
        protected string server;

        [SetUp]
        public void StartLoopback()
        {
            folder = new TemporaryFolder();
            GameFiles.SetDataFolder(folder.path);
            server = "http://127.0.0.1:" + HttpProbe.StartHttpServer();
            PlayerIOSettings.gameId = "orvel-bagging-test";
            PlayerIOSettings.connectionId = "public";
            PlayerIOSettings.userId = "player-one";
            PlayerIO.ServiceTable = new Dictionary<string, string>();
        }

        [TearDown]
        public void StopLoopback()
        {
            HttpProbe.StopHttpServer();
            PlayerIO.ServiceTable = null;
            PlayerIOSettings.Reload();
            GameFiles.SetDataFolder(null);
            folder.Dispose();
        }

        // The back end answers the document's key with this address; a new client component
        // connects with the table as it stands.
        protected void Publish(string documentName, string address)
        {
            PlayerIO.ServiceTable[JsonNetFile.BackEndPrefix + documentName] = address;
        }

        protected static void NewOnlineClient()
        {
            PlayerIOSession old = GameRoot.get_OnlineClient();
            GameObject holder = old.gameObject;
            Object.DestroyImmediate(old);
            PlayerIOSession fresh = holder.AddComponent<PlayerIOSession>();
            typeof(GameRoot).GetField("onlineClient", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, fresh);
        }

        protected static void Answer(string target, int status, string body, int delayMilliseconds = 0)
        {
            HttpProbe.SetHttpAnswer(target, status, new[] { "Content-Type", "application/json; charset=utf-8" },
                Encoding.UTF8.GetBytes(body), delayMilliseconds, false);
        }

        // Frames of 1/50 s (and turns of the run loop) until the condition holds; fails after ten
        // seconds of wall time.
        protected static void FramesUntil(Func<bool> condition)
        {
            DateTime start = DateTime.UtcNow;
            while (!condition())
            {
                if ((DateTime.UtcNow - start).TotalSeconds > 10)
                    Assert.Fail("timed out waiting on frames");
                EngineProbe.RunFrames(1, 0.001f);
                HttpProbe.TurnRunLoop(0.005);
            }
        }

        protected static void Settle(JsonNetFile doc)
        {
            FramesUntil(() => !doc.IsDownloading());
        }
    }

    [TestFixture]
    public class PlainJsonTests : InvariantCultureGuard
    {
        [Test]
        public void DecodesEachKindOfValue()
        {
            var doc = (Dictionary<string, object>)PlainJson.Decode(
                "{\"a\":1.5,\"n\":-42,\"big\":9007199254740993,\"t\":true,\"f\":false,\"z\":null,\"s\":\"x\\u00e9\\n\",\"l\":[1,\"two\",[]],\"o\":{}}");
            Assert.AreEqual(1.5, doc["a"]);
            Assert.AreEqual(-42L, doc["n"]);
            Assert.AreEqual(9007199254740993L, doc["big"]);
            Assert.AreEqual(true, doc["t"]);
            Assert.AreEqual(false, doc["f"]);
            Assert.IsNull(doc["z"]);
            Assert.AreEqual("x\u00e9\n", doc["s"]);
            var list = (List<object>)doc["l"];
            Assert.AreEqual(3, list.Count);
            Assert.AreEqual("two", list[1]);
            Assert.IsInstanceOf<Dictionary<string, object>>(doc["o"]);
        }

        [Test]
        public void LenientAndMalformedTexts()
        {
            Assert.IsNull(PlainJson.Decode(null));
            Assert.AreEqual(100000.0, PlainJson.Decode("1e5"), "an exponent without a point reads as a double");
            Assert.AreEqual("unclosed", PlainJson.Decode("\"unclosed"));
            Assert.IsNull(PlainJson.Decode("truex"));
            Assert.IsNull(PlainJson.Decode("{\"a\":1"), "an object cut short");
            Assert.IsNull(PlainJson.Decode("{\"a\" 1}"), "no colon");
            Assert.IsNull(PlainJson.Decode("[1,2"));
            using (new GameLogLines())
                Assert.IsNull(PlainJson.Decode("{\"a\":\"\\u12g4\"}"), "a bad escape gives null, not an exception");
        }

        [Test]
        public void NumbersIgnoreTheCurrentCulture()
        {
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            var doc = (Dictionary<string, object>)PlainJson.Decode("{\"a\":1.5}");
            Assert.AreEqual(1.5, doc["a"]);
            var table = new Dictionary<string, object> { { "a", 1 }, { "b", "x" }, { "c", 0.25f }, { "d", 'q' } };
            Assert.AreEqual("{\"a\":1,\"b\":\"x\",\"c\":0.25,\"d\":\"q\"}", PlainJson.Encode(table));
            Assert.AreEqual("[\"\\u0001\\t\\\"\"]", PlainJson.Encode(new List<object> { "\u0001\t\"" }));
        }
    }

    // Restores the thread's culture after each test.
    public abstract class InvariantCultureGuard
    {
        CultureInfo saved;

        [SetUp]
        public void SaveCulture() { saved = Thread.CurrentThread.CurrentCulture; }

        [TearDown]
        public void RestoreCulture() { Thread.CurrentThread.CurrentCulture = saved; }
    }

    [TestFixture]
    public class JsonLayerTests
    {
        static Dictionary<string, object> Layer(string json)
        {
            return (Dictionary<string, object>)PlainJson.Decode(json);
        }

        [Test]
        public void TheFreshestLayerHoldingTheKeyWins()
        {
            JsonNetFile doc = new JsonNetFile(null);
            doc.resourceLayer = Layer("{\"price\":1,\"gift\":10,\"tip\":\"r\"}");
            doc.cacheLayer = Layer("{\"price\":2,\"gift\":20}");
            doc.remoteLayer = Layer("{\"price\":3}");
            Assert.AreEqual(3, doc.GetInt("price"));
            Assert.AreEqual(20, doc.GetInt("gift"), "the cached value when the download lacks the key");
            Assert.AreEqual("r", doc.GetString("tip"));
            Assert.IsNull(doc.Find("absent"));
            var layered = doc.GetLayeredValues("price");
            CollectionAssert.AreEqual(new[] { JsonNetFile.JsonDataSource.Resource, JsonNetFile.JsonDataSource.Cache, JsonNetFile.JsonDataSource.Remote },
                new List<JsonNetFile.JsonDataSource>(layered.Keys));
            CollectionAssert.AreEqual(new object[] { 1L, 2L, 3L }, new List<object>(layered.Values));
            Assert.AreEqual(1, doc.GetLayeredValues("tip").Count);
        }

        [Test]
        public void TypedGettersConvertAsTheTableSays()
        {
            JsonNetFile doc = new JsonNetFile(null);
            doc.remoteLayer = Layer("{\"up\":3.9,\"down\":-3.9,\"whole\":7,\"wide\":4294967301,\"text\":\"5\",\"yes\":true,\"huge\":1e300}");
            doc.remoteLayer["boxed"] = 12;
            var cases = new[] {
                new { key = "up", i = 3, d = 3.9, s = "" },
                new { key = "down", i = -3, d = -3.9, s = "" },
                new { key = "whole", i = 7, d = 7.0, s = "" },
                new { key = "wide", i = 5, d = 4294967301.0, s = "" },
                new { key = "text", i = 0, d = 0.0, s = "5" },
                new { key = "yes", i = 0, d = 0.0, s = "" },
                new { key = "boxed", i = 12, d = 12.0, s = "" },
                new { key = "missing", i = 0, d = 0.0, s = "" },
            };
            foreach (var c in cases)
            {
                Assert.AreEqual(c.i, doc.GetInt(c.key), c.key);
                Assert.AreEqual(c.d, doc.GetDouble(c.key), c.key);
                Assert.AreEqual(c.s, doc.GetString(c.key), c.key);
            }
        }

        [Test]
        public void TheResourceLayerComesFromATextResource()
        {
            TextAsset text = EngineProbe.MakeTextAsset(Encoding.UTF8.GetBytes("{\"price\":4}"));
            EngineProbe.AddResource("remotebuiltin", text);
            TextAsset notAnObject = EngineProbe.MakeTextAsset(Encoding.UTF8.GetBytes("[1,2]"));
            EngineProbe.AddResource("remotelist", notAnObject);
            Assert.AreEqual(4, new JsonNetFile("RemoteBuiltIn").GetInt("price"));
            Assert.IsNull(new JsonNetFile("RemoteList").resourceLayer, "only a top-level object is a layer");
            Assert.IsNull(new JsonNetFile("NoSuchResource").resourceLayer);
        }

        [Test]
        public void AddressesOtherThanHttpsOrLoopbackAreRefused()
        {
            var cases = new[] {
                new { address = "https://content.example/doc.json", allowed = true },
                new { address = "http://127.0.0.1:8080/doc.json", allowed = true },
                new { address = "http://localhost/doc.json", allowed = true },
                new { address = "http://content.example/doc.json", allowed = false },
                new { address = "ftp://content.example/doc.json", allowed = false },
                new { address = "file:///etc/passwd", allowed = false },
                new { address = "not an address", allowed = false },
                new { address = "", allowed = true },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.allowed, JsonNetFile.IsAllowedAddress(c.address), c.address);
        }

        [Test]
        public void NamesThatAreNotPlainFileNamesAreRefused()
        {
            string[] refused = { "../x", "a/b", ".hidden", "", "a b", "c:\\x", "na\u00efve" };
            foreach (string name in refused)
                Assert.IsFalse(GameFiles.IsPlainFileName(name), name);
            Assert.IsTrue(GameFiles.IsPlainFileName("game-content-Full.txt"));
            using (GameLogLines log = new GameLogLines())
            {
                JsonNetFile doc = new JsonNetFile(null, "../escape.json");
                Assert.AreEqual("", doc.name);
                Assert.IsFalse(doc.IsDownloading(), "a refused name never downloads");
                Assert.AreEqual(1, log.Count("Refused remote content name"), log.Joined);
            }
        }
    }

    [TestFixture]
    public class RemoteContentTests : LoopbackFixture
    {
        JsonNetFile Make(string name, List<string> states = null)
        {
            NewOnlineClient();
            JsonNetFile doc = new JsonNetFile(null, name);
            if (states != null)
                doc.stateChanged += s => states.Add(s + (s == doc.GetState() ? "" : " (not yet stored)"));
            return doc;
        }

        [Test]
        public void ADownloadWritesTheCacheAndTheNextConstructionReadsIt()
        {
            Publish("doc-a.json", server + "/doc-a");
            Answer("/doc-a", 200, "{\"price\":30,\"name\":\"fresh\"}");
            var states = new List<string>();
            JsonNetFile doc = Make("doc-a.json", states);
            Assert.IsTrue(doc.IsDownloading());
            Settle(doc);
            CollectionAssert.AreEqual(new[] { "Loading", "Ready" }, states, "each state is stored before it is announced");
            Assert.AreEqual(30, doc.GetInt("price"));
            Assert.AreEqual("{\"price\":30,\"name\":\"fresh\"}", File.ReadAllText(folder.File("doc-a.json")));
            Assert.AreEqual(1, HttpProbe.HttpRequestCount());

            Answer("/doc-a", 500, "down");
            JsonNetFile next = Make("doc-a.json");
            Assert.AreEqual("fresh", next.GetString("name"), "the cached layer is usable at once");
            Settle(next);
            Assert.AreEqual(JsonNetFile.RequestState.Failed, next.GetState());
            Assert.AreEqual(30, next.GetInt("price"), "a failed download keeps the older layers");
            Assert.IsTrue(File.Exists(folder.File("doc-a.json")), "a server error keeps the cache");
        }

        [Test]
        public void OnlyAnAbsenceAnswerDeletesTheCache()
        {
            var cases = new[] {
                new { body = "  NoNe \n", status = 200, deleted = true, state = JsonNetFile.RequestState.Ready },
                new { body = "{\"note\":\"none\"}", status = 200, deleted = false, state = JsonNetFile.RequestState.Ready },
                new { body = "gone", status = 404, deleted = true, state = JsonNetFile.RequestState.Ready },
                new { body = "gone", status = 410, deleted = true, state = JsonNetFile.RequestState.Ready },
                new { body = "try later 404", status = 503, deleted = false, state = JsonNetFile.RequestState.Failed },
                new { body = "[1,2,3]", status = 200, deleted = false, state = JsonNetFile.RequestState.Failed },
                new { body = "{broken", status = 200, deleted = false, state = JsonNetFile.RequestState.Failed },
            };
            int n = 0;
            foreach (var c in cases)
            {
                string name = "doc-" + (n++) + ".json";
                File.WriteAllText(folder.File(name), "{\"old\":1}");
                Publish(name, server + "/" + name);
                Answer("/" + name, c.status, c.body);
                using (new GameLogLines())
                {
                    JsonNetFile doc = Make(name);
                    Assert.AreEqual(1, doc.GetInt("old"), c.body);
                    Settle(doc);
                    Assert.AreEqual(c.state, doc.GetState(), c.body);
                    Assert.AreEqual(!c.deleted, File.Exists(folder.File(name)), c.body);
                    Assert.AreEqual(c.deleted ? 0 : 1, doc.GetInt("old"), c.body + ": the cached layer");
                    if (c.state == JsonNetFile.RequestState.Failed)
                        Assert.AreEqual("{\"old\":1}", File.ReadAllText(folder.File(name)), "a failure leaves the cache as it was");
                }
            }
        }

        [Test]
        public void ARequestSlowerThanTenSecondsOfFramesFailsAndALateAnswerChangesNothing()
        {
            File.WriteAllText(folder.File("slow.json"), "{\"old\":1}");
            Publish("slow.json", server + "/slow");
            Answer("/slow", 200, "{\"old\":2,\"padding\":\"" + new string('x', 64) + "\"}", 1500);
            JsonNetFile doc = Make("slow.json");
            FramesUntil(() => doc.GetState() == JsonNetFile.RequestState.Loading);
            using (GameLogLines log = new GameLogLines())
            {
                EngineProbe.RunFrames(45, 0.25f);
                Assert.AreEqual(JsonNetFile.RequestState.Failed, doc.GetState());
                Assert.IsFalse(doc.IsDownloading());
                Assert.AreEqual(1, log.Count(JsonNetFile.TimeoutText + "slow.json"), log.Joined);
            }
            Thread.Sleep(1600);
            FramesUntil(() => true);
            EngineProbe.RunFrames(5, 0.02f);
            HttpProbe.TurnRunLoop(0.05);
            Assert.AreEqual(1, doc.GetInt("old"), "the late answer is dropped with its request");
            Assert.AreEqual("{\"old\":1}", File.ReadAllText(folder.File("slow.json")));
        }

        [Test]
        public void AClientThatNeverConnectsIsFollowedByARequestWithAnEmptyAddress()
        {
            PlayerIO.ServiceTable = null;
            using (GameLogLines log = new GameLogLines())
            {
                JsonNetFile doc = Make("never.json");
                EngineProbe.RunFrames(36, 0.25f);
                Assert.IsTrue(doc.IsDownloading(), "still waiting for the connection after 9 s");
                Assert.AreEqual(JsonNetFile.RequestState.Ready, doc.GetState());
                doc.RefreshIfStale();
                Assert.AreEqual(JsonNetFile.RequestState.Ready, doc.GetState(), "no second download during the wait");
                EngineProbe.RunFrames(6, 0.25f);
                FramesUntil(() => !doc.IsDownloading());
                Assert.AreEqual(JsonNetFile.RequestState.Failed, doc.GetState());
                Assert.AreEqual(0, HttpProbe.HttpRequestCount());
                Assert.AreEqual(1, log.Count(JsonNetFile.ErrorText + "never.json"), log.Joined);
            }
        }

        [Test]
        public void AnAddressThatIsNotHttpsIsRefusedAndKeepsTheOlderLayers()
        {
            File.WriteAllText(folder.File("plain.json"), "{\"old\":1}");
            Publish("plain.json", "http://content.example/plain.json");
            using (GameLogLines log = new GameLogLines())
            {
                JsonNetFile doc = Make("plain.json");
                Settle(doc);
                Assert.AreEqual(JsonNetFile.RequestState.Failed, doc.GetState());
                Assert.AreEqual(1, doc.GetInt("old"));
                Assert.AreEqual(1, log.Count(JsonNetFile.RefusedText), log.Joined);
            }
        }

        [Test]
        public void RefreshIfStaleCountsWholeSecondsOnTheGameClock()
        {
            Publish("stale.json", server + "/stale");
            Answer("/stale", 200, "{\"v\":1}");
            KitClock.SetWallClockOrigin(new DateTime(2026, 6, 1, 12, 0, 0));
            JsonNetFile doc = Make("stale.json");
            Settle(doc);
            Assert.AreEqual(1, HttpProbe.HttpRequestCount());
            DateTime loaded = doc.GetLastLoaded();
            Assert.AreEqual(KitClock.Now.Date, loaded.Date);

            KitClock.SetWallClockOrigin(loaded.AddSeconds(600.9));
            doc.RefreshIfStale();
            doc.RefreshIfStale();
            Assert.IsFalse(doc.IsDownloading(), "600.9 s is 600 whole seconds: not stale");
            KitClock.SetWallClockOrigin(loaded.AddSeconds(601));
            doc.RefreshIfStale();
            Assert.IsTrue(doc.IsDownloading());
            Assert.AreEqual(JsonNetFile.RequestState.Loading, doc.GetState());
            doc.RefreshIfStale();
            Settle(doc);
            Assert.AreEqual(2, HttpProbe.HttpRequestCount(), "one refresh while a download runs");

            KitClock.SetWallClockOrigin(doc.GetLastLoaded().AddHours(-1));
            doc.RefreshIfStale();
            Assert.IsTrue(doc.IsDownloading(), "a last load in the future counts as stale");
            Settle(doc);
        }

        // The notices are said once a run; each test starts a run of its own.
        static void ForgetOffNotices()
        {
            foreach (Type type in new[] { typeof(JsonNetFile), typeof(PlayerIOSession) })
                type.GetField("s_OffSaid", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, false);
        }

        [Test]
        public void WithoutAGameIdentifierTheBackEndAndTheRemoteContentSayOnceThatTheyAreOffAndAskNothing()
        {
            PlayerIOSettings.gameId = "";
            Publish("off.json", server + "/off");
            Answer("/off", 200, "{\"v\":2}");
            File.WriteAllText(folder.File("off.json"), "{\"v\":1}");
            ForgetOffNotices();
            using (GameLogLines log = new GameLogLines())
            {
                JsonNetFile doc = Make("off.json");
                Assert.IsFalse(doc.IsDownloading());
                EngineProbe.RunFrames(3, 0.02f);
                // A return from the background: the client is asked to connect again and the
                // document to refresh; a second document comes later.
                GameRoot.get_OnlineClient().Connect(null);
                doc.RefreshIfStale();
                JsonNetFile later = new JsonNetFile(null, "off.json");
                EngineProbe.RunFrames(3, 0.02f);
                HttpProbe.TurnRunLoop(0.05);
                Assert.AreEqual(0, HttpProbe.HttpRequestCount());
                foreach (JsonNetFile d in new[] { doc, later })
                {
                    Assert.IsFalse(d.IsDownloading());
                    Assert.AreEqual(JsonNetFile.RequestState.Ready, d.GetState());
                    Assert.AreEqual(1, d.GetInt("v"), "the cached layer serves");
                }
                Assert.IsFalse(GameRoot.get_OnlineClient().connected);
                Assert.AreEqual(1, log.Count(PlayerIOSession.OffText), log.Joined);
                Assert.AreEqual(1, log.Count(JsonNetFile.OffText + "off.json"), log.Joined);
                Assert.AreEqual(0, log.Count(PlayerIOSession.ConnectFailedText.Trim()), log.Joined);
                Assert.AreEqual(0, log.Count(JsonNetFile.ErrorText), log.Joined);
                Assert.AreEqual(0, log.CountOfType(LogType.Error) + log.CountOfType(LogType.Warning), log.Joined);
            }
        }

        [Test]
        public void ABackEndWithoutAnAddressForTheDocumentLeavesItOffAndAsksNothing()
        {
            ForgetOffNotices();
            using (GameLogLines log = new GameLogLines())
            {
                JsonNetFile doc = Make("unlisted.json");
                Settle(doc);
                Assert.IsTrue(GameRoot.get_OnlineClient().connected);
                Assert.AreEqual(JsonNetFile.RequestState.Ready, doc.GetState());
                // Asked again with the client connected, the answer comes at once.
                doc.RefreshIfStale();
                Assert.IsFalse(doc.IsDownloading());
                Assert.AreEqual(JsonNetFile.RequestState.Ready, doc.GetState(), "no loading state is left behind");
                Assert.AreEqual(0, HttpProbe.HttpRequestCount());
                Assert.AreEqual(1, log.Count(JsonNetFile.OffText + "unlisted.json"), log.Joined);
                Assert.AreEqual(0, log.Count(JsonNetFile.ErrorText), log.Joined);
            }
        }

        [Test]
        public void AnEmptyNameNeverContactsTheBackEnd()
        {
            Publish("", server + "/empty");
            JsonNetFile doc = Make("");
            doc.RefreshIfStale();
            EngineProbe.RunFrames(3, 0.02f);
            Assert.IsFalse(doc.IsDownloading());
            Assert.AreEqual(JsonNetFile.RequestState.Ready, doc.GetState());
            Assert.AreEqual(0, HttpProbe.HttpRequestCount());
        }
    }
}
