using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelPluginTests
{
    // The graph client against the loopback server standing in for the graph service, with the
    // social session of the native stand-in.
    [TestFixture]
    public class GraphClientTests : LoopbackFixture
    {
        FacebookGraphClient m_Client;

        protected override void Started()
        {
            base.Started();
            RestKitManagerBase.initialize(typeof(FacebookManager));
            FacebookBinding.isLoggedIn();
            m_Client = FacebookGraphClient.instance;
            m_Client.baseUrl = m_Root + "/gph/";
            m_Client.accessToken = "T";
            m_Client.appAccessToken = null;
            m_Client.debugRequests = false;
            ServicePluginProbe.ScriptSocialSession("T", "[\"publish_stream\"]");
        }

        [TearDown]
        public void RestoreTheClient()
        {
            m_Client.baseUrl = FacebookGraphSettings.graphBase;
            m_Client.holderObject = null;
            m_Client.surrogate = null;
            FacebookGraphSettings.Reload();
        }

        [Test]
        public void TheServicesAddressesAreSettingsWithTheSecureDefaults()
        {
            FacebookGraphSettings.Reload();
            Assert.AreEqual(27, FacebookGraphSettings.graphBase.Length);
            StringAssert.StartsWith("https://", FacebookGraphSettings.graphBase);
            StringAssert.EndsWith("/", FacebookGraphSettings.graphBase);
            StringAssert.StartsWith("https://", FacebookGraphSettings.pictureAddress);
            StringAssert.Contains("{0}", FacebookGraphSettings.pictureAddress);
            Assert.AreEqual(48, FacebookGraphSettings.DefaultPictureAddress.Length);
            Assert.IsTrue(new FacebookGraphClient().forceJsonResponse);
        }

        [Test]
        public void FriendsAreReadWithTheSessionsToken()
        {
            Answer("/gph/me/friends?access_token=T", 200, "text/javascript; charset=UTF-8",
                "{\"data\":[{\"name\":\"Ann\",\"id\":\"1\"},{\"name\":\"Bo\",\"id\":\"2\"}]}");
            Completion done = new Completion();
            m_Client.getFriends(done.Call);
            PumpUntil(() => done.Done);
            Assert.AreEqual("GET /gph/me/friends?access_token=T", RequestLine(0));
            IDictionary<string, object> result = (IDictionary<string, object>)done.result;
            List<object> friends = (List<object>)result["data"];
            Assert.AreEqual(2, friends.Count);
            Assert.AreEqual("Bo", ((IDictionary<string, object>)friends[1])["name"]);
        }

        [Test]
        public void ACallersOwnTokenIsKept()
        {
            Completion done = new Completion();
            m_Client.graphRequest("me", HttpVerb.GET, new Dictionary<string, object> { { "access_token", "MINE" } }, done.Call);
            PumpUntil(() => done.Done);
            Assert.AreEqual("GET /gph/me?access_token=MINE", RequestLine(0));
        }

        [Test]
        public void ABatchIsOnePostOfAJsonArrayOfRequests()
        {
            OrvelEngineTests.HttpProbe.SetHttpPathAnswer("/gph/", 200, "[{\"code\":200,\"body\":\"{}\"},{\"code\":200}]");
            FacebookGraphBatchItem post = new FacebookGraphBatchItem("me/feed", HttpVerb.POST);
            post.addParameter("message", "hi &access_token=evil");
            post.addParameter("n", 2);
            FacebookGraphBatchItem read = new FacebookGraphBatchItem("me/friends", HttpVerb.GET);
            Completion done = new Completion();
            m_Client.batchRequest(new List<FacebookGraphBatchItem> { post, read }, done.Call);
            PumpUntil(() => done.Done);
            Assert.AreEqual(1, RequestCount());
            Assert.AreEqual("POST /gph/", RequestLine(0));
            Dictionary<string, string> form = RestKitUrl.parseQueryString(RequestBody(0));
            Assert.AreEqual(new[] { "batch", "access_token" }, new List<string>(form.Keys).ToArray());
            Assert.AreEqual("T", form["access_token"]);
            List<object> requests = RestKitJson.decodeToList(form["batch"]);
            Assert.AreEqual(2, requests.Count);
            IDictionary<string, object> first = (IDictionary<string, object>)requests[0];
            IDictionary<string, object> second = (IDictionary<string, object>)requests[1];
            Assert.AreEqual("POST", first["method"]);
            Assert.AreEqual("me/feed", first["relative_url"]);
            // The message stays one parameter of the batched request.
            Assert.AreEqual("message=hi+%26access_token%3devil&n=2", first["body"]);
            Assert.AreEqual(new[] { "method", "relative_url" }, new List<string>(second.Keys).ToArray());
            Assert.AreEqual("GET", second["method"]);
            Assert.AreEqual(2, ((IList)done.result).Count);
        }

        static readonly object[] ScoreAnswers =
        {
            new object[] { 200, "true", true },
            new object[] { 200, "false", false },
            new object[] { 200, "{\"success\":true}", false },
            new object[] { 400, "true", false },
        };

        [TestCaseSource("ScoreAnswers")]
        public void AScorePostSucceedsOnlyWhenTheAnswerIsTrue(int status, string body, bool expected)
        {
            OrvelEngineTests.HttpProbe.SetHttpPathAnswer("/gph/me/scores", status, body);
            bool? posted = null;
            m_Client.postScore(42, ok => posted = ok);
            PumpUntil(() => posted.HasValue);
            Assert.AreEqual(expected, posted.Value);
            Assert.AreEqual("POST /gph/me/scores", RequestLine(0));
            Assert.AreEqual("score=42&access_token=T", RequestBody(0));
        }

        [Test]
        public void TheApplicationTokenIsAskedForInAPostBodyAndStored()
        {
            OrvelEngineTests.HttpProbe.SetHttpPathAnswer("/gph/oauth/access_token", 200, "access_token=123|abc");
            string token = "unset";
            m_Client.getAppAccessToken("ID", "SEC", t => token = t);
            PumpUntil(() => token != "unset");
            Assert.AreEqual("123|abc", token);
            Assert.AreEqual("123|abc", m_Client.appAccessToken);
            Assert.AreEqual("POST /gph/oauth/access_token", RequestLine(0));
            Assert.AreEqual("client_id=ID&client_secret=SEC&grant_type=client_credentials&access_token=T", RequestBody(0));
        }

        [Test]
        public void AJsonAnswerToTheApplicationTokenGivesNull()
        {
            OrvelEngineTests.HttpProbe.SetHttpPathAnswer("/gph/oauth/access_token", 200, "{\"error\":{\"message\":\"bad secret\"}}");
            string token = "unset";
            m_Client.getAppAccessToken("ID", "SEC", t => token = t);
            PumpUntil(() => token != "unset");
            Assert.IsNull(token);
            Assert.IsNull(m_Client.appAccessToken);
        }

        [Test]
        public void AnExtendedTokenIsStoredDecodedWithItsExpiry()
        {
            OrvelEngineTests.HttpProbe.SetHttpPathAnswer("/gph/oauth/access_token", 200, "access_token=NEW%7C1&expires=5183999");
            DateTime? expiry = null;
            DateTime before = DateTime.Now;
            m_Client.extendAccessToken("ID", "SEC", at => expiry = at);
            PumpUntil(() => expiry.HasValue);
            Assert.AreEqual("NEW|1", m_Client.accessToken);
            Assert.That(expiry.Value, Is.InRange(before.AddSeconds(5183999), DateTime.Now.AddSeconds(5183999)));
            Assert.AreEqual("POST /gph/oauth/access_token", RequestLine(0));
            Assert.AreEqual("client_id=ID&client_secret=SEC&grant_type=fb_exchange_token&fb_exchange_token=T&access_token=T",
                RequestBody(0));
        }

        static readonly object[] UnreadableExtensions =
        {
            new object[] { "access_token=NEW2", "NEW2" },
            new object[] { "access_token=NEW3&expires=soon", "NEW3" },
            new object[] { "{\"error\":\"no\"}", "T" },
        };

        [TestCaseSource("UnreadableExtensions")]
        public void AnAnswerWithoutAReadableExpiryGivesTheZeroTimeAndALogLine(string answer, string tokenAfter)
        {
            OrvelEngineTests.HttpProbe.SetHttpPathAnswer("/gph/oauth/access_token", 200, answer);
            DateTime? expiry = null;
            using (LogLines log = new LogLines())
            {
                m_Client.extendAccessToken("ID", "SEC", at => expiry = at);
                PumpUntil(() => expiry.HasValue);
                Assert.AreEqual(1, log.types.FindAll(type => type == LogType.Error).Count, log.Joined);
                StringAssert.DoesNotContain("NEW", log.Joined, "tokens stay out of the log");
            }
            Assert.AreEqual(default(DateTime), expiry.Value);
            Assert.AreEqual(tokenAfter, m_Client.accessToken);
        }

        [Test]
        public void WithoutAUserTokenNothingIsSent()
        {
            m_Client.accessToken = null;
            bool called = false;
            using (LogLines log = new LogLines())
            {
                m_Client.extendAccessToken("ID", "SEC", at => called = true);
                Settle();
                Assert.AreEqual(1, log.types.FindAll(type => type == LogType.Error).Count);
            }
            Assert.IsFalse(called);
            Assert.AreEqual(0, RequestCount());
        }

        [Test]
        public void TheUserTokenGoesOnlyToTheBasesHost()
        {
            // A base without its final slash: the path's first characters land in the port.
            string root = m_Root;
            m_Client.baseUrl = root.Substring(0, root.Length - 1);
            Completion done = new Completion();
            m_Client.graphRequest(root.Substring(root.Length - 1) + "/gph/me", HttpVerb.GET, done.Call);
            PumpUntil(() => done.Done);
            Assert.AreEqual("GET /gph/me", RequestLine(0));
        }

        [Test]
        public void IdentifiersFromAnswersStayOnePathSegment()
        {
            Completion done = new Completion();
            m_Client.getScores("../x?y#z", done.Call);
            PumpUntil(() => done.Done);
            Assert.AreEqual("GET /gph/%2E%2E%2Fx%3Fy%23z/scores?access_token=T", RequestLine(0));
        }

        [Test]
        public void DebugLinesNeverShowTheTokens()
        {
            OrvelEngineTests.HttpProbe.SetHttpPathAnswer("/gph/oauth/access_token", 200, "access_token=NEWTOKEN&expires=60");
            m_Client.debugRequests = true;
            m_Client.accessToken = "USERTOKEN";
            DateTime? expiry = null;
            using (LogLines log = new LogLines())
            {
                m_Client.getFriends(null);
                m_Client.extendAccessToken("ID", "APPSECRET", at => expiry = at);
                PumpUntil(() => expiry.HasValue && RequestCount() == 2);
                Settle();
                StringAssert.Contains("access_token=***", log.Joined);
                StringAssert.DoesNotContain("USERTOKEN", log.Joined);
                StringAssert.DoesNotContain("NEWTOKEN", log.Joined);
                StringAssert.DoesNotContain("APPSECRET", log.Joined);
            }
        }

        [Test]
        public void WithoutASessionAPostWaitsForTheLoginAndThePublishPermission()
        {
            ServicePluginProbe.Reset();
            ServicePluginProbe.SetJournalEnabled(true);
            ServicePluginProbe.ScriptSocialLogin("T7", "[]");
            ServicePluginProbe.ScriptSocialReauthorization(true);
            m_Client.accessToken = null;
            Completion done = new Completion();
            m_Client.postMessage("hello", done.Call);
            Assert.AreEqual(0, RequestCount());
            Assert.Contains("_facebookLoginWithRequestedPermissions(\"\", null)", Journal());
            PumpUntil(() => done.Done);
            Assert.Contains("_facebookReauthorizeWithPublishPermissions(\"publish_actions,publish_stream\", i30)", Journal());
            Assert.AreEqual("POST /gph/me/feed", RequestLine(0));
            Assert.AreEqual("message=hello&access_token=T7", RequestBody(0));
        }

        [Test]
        public void WithoutASessionAReadOnlyLogsIn()
        {
            ServicePluginProbe.Reset();
            ServicePluginProbe.SetJournalEnabled(true);
            ServicePluginProbe.ScriptSocialLogin("T8", "[]");
            Completion done = new Completion();
            m_Client.getFriends(done.Call);
            PumpUntil(() => done.Done);
            Assert.AreEqual(0, Array.FindAll(Journal(), line => line.StartsWith("_facebookReauthorize")).Length);
            Assert.AreEqual("GET /gph/me/friends?access_token=T8", RequestLine(0));
        }

        [Test]
        public void AFailedLoginDropsTheRequest()
        {
            ServicePluginProbe.Reset();
            Completion done = new Completion();
            m_Client.getFriends(done.Call);
            Settle();
            Assert.AreEqual(0, done.calls);
            Assert.AreEqual(0, RequestCount());
        }

        // A PNG of `width` x `height` opaque pixels, stored without compression; the pixel in
        // column x of row y (rows from the top) is (x * 80, y * 120, 200).
        internal static byte[] Png(int width, int height)
        {
            System.IO.MemoryStream file = new System.IO.MemoryStream();
            file.Write(new byte[] { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A }, 0, 8);
            byte[] header = new byte[13];
            BigEndian(header, 0, (uint)width);
            BigEndian(header, 4, (uint)height);
            header[8] = 8;   // bits per sample
            header[9] = 2;   // RGB
            Chunk(file, "IHDR", header);
            // Rows of a filter byte and RGB triples, in one stored deflate block.
            int rowLength = 1 + width * 3;
            byte[] raw = new byte[rowLength * height];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    raw[y * rowLength + 1 + x * 3] = (byte)(x * 80);
                    raw[y * rowLength + 2 + x * 3] = (byte)(y * 120);
                    raw[y * rowLength + 3 + x * 3] = 200;
                }
            System.IO.MemoryStream z = new System.IO.MemoryStream();
            z.WriteByte(0x78); z.WriteByte(0x01);
            z.WriteByte(1);
            z.WriteByte((byte)raw.Length); z.WriteByte((byte)(raw.Length >> 8));
            z.WriteByte((byte)~raw.Length); z.WriteByte((byte)(~raw.Length >> 8));
            z.Write(raw, 0, raw.Length);
            uint a = 1, b = 0;
            foreach (byte value in raw) { a = (a + value) % 65521; b = (b + a) % 65521; }
            byte[] adler = new byte[4];
            BigEndian(adler, 0, (b << 16) | a);
            z.Write(adler, 0, 4);
            Chunk(file, "IDAT", z.ToArray());
            Chunk(file, "IEND", new byte[0]);
            return file.ToArray();
        }

        // Checks that the texture holds exactly the pixels of Png(width, height). The texture's
        // rows run from the bottom.
        internal static void AssertHoldsPng(Texture2D texture, int width, int height)
        {
            Assert.AreEqual(width, texture.width);
            Assert.AreEqual(height, texture.height);
            Color[] pixels = texture.GetPixels();
            Assert.AreEqual(width * height, pixels.Length);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    Color pixel = pixels[(height - 1 - y) * width + x];
                    string at = string.Format("pixel ({0}, {1}) from the top: {2}", x, y, pixel);
                    Assert.AreEqual(x * 80 / 255f, pixel.r, 0.5f / 255f, at);
                    Assert.AreEqual(y * 120 / 255f, pixel.g, 0.5f / 255f, at);
                    Assert.AreEqual(200 / 255f, pixel.b, 0.5f / 255f, at);
                    Assert.AreEqual(1f, pixel.a, 0.5f / 255f, at);
                }
        }

        static void BigEndian(byte[] target, int offset, uint value)
        {
            target[offset] = (byte)(value >> 24); target[offset + 1] = (byte)(value >> 16);
            target[offset + 2] = (byte)(value >> 8); target[offset + 3] = (byte)value;
        }

        static void Chunk(System.IO.Stream file, string type, byte[] data)
        {
            byte[] length = new byte[4];
            BigEndian(length, 0, (uint)data.Length);
            file.Write(length, 0, 4);
            byte[] typed = new byte[4 + data.Length];
            System.Text.Encoding.ASCII.GetBytes(type).CopyTo(typed, 0);
            data.CopyTo(typed, 4);
            file.Write(typed, 0, typed.Length);
            uint crc = 0xFFFFFFFF;
            foreach (byte value in typed)
            {
                crc ^= value;
                for (int k = 0; k < 8; ++k)
                    crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
            }
            byte[] check = new byte[4];
            BigEndian(check, 0, ~crc);
            file.Write(check, 0, 4);
        }

        [Test]
        public void AProfileImageIsFetchedFromThePictureAddressAsATexture()
        {
            FacebookGraphSettings.pictureAddress = m_Root + "/pic/{0}/picture";
            Answer("/pic/a%2Fb/picture", 200, "image/png", Png(3, 2));
            Texture2D image = null;
            bool called = false;
            m_Client.fetchProfileImage("a/b", texture => { called = true; image = texture; });
            PumpUntil(() => called);
            Assert.AreEqual("GET /pic/a%2Fb/picture", RequestLine(0));
            // The texture is the download's, decoded.
            Assert.IsNotNull(image);
            AssertHoldsPng(image, 3, 2);
        }

        [Test]
        public void AProfileImageThatCannotBeLoadedGivesNullAndALogLine()
        {
            FacebookGraphSettings.pictureAddress = m_Root + "/pic/{0}/picture";
            bool called = false;
            Texture2D image = null;
            using (LogLines log = new LogLines())
            {
                m_Client.fetchProfileImage("missing", texture => { called = true; image = texture; });
                PumpUntil(() => called);
                Assert.AreEqual(1, log.Count("The profile image could not be loaded: "), log.Joined);
            }
            Assert.IsNull(image);
        }

        [Test]
        public void AHolderObjectOfTheGamesOwnRunsTheRequests()
        {
            GameObject own = GameObject.Find(RestKitClient.HolderObjectName);
            if (own != null)
                OrvelEngine.Object.DestroyImmediate(own);
            CoroutineSurrogate host = Make<CoroutineSurrogate>("Game's holder");
            m_Client.useHolderObject(host.gameObject, host);
            Assert.AreSame(host, m_Client.surrogate);
            Assert.AreSame(host.gameObject, m_Client.holderObject);
            Assert.IsTrue(KeptAcrossLevelLoads(host));
            Completion done = new Completion();
            m_Client.getFriends(done.Call);
            PumpUntil(() => done.Done);
            Assert.IsTrue(GameObject.Find(RestKitClient.HolderObjectName) == null, "the client made no holder of its own");
        }
    }
}
