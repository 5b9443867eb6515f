using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelPluginTests
{
    // The REST kit's client against the loopback server: the addresses and forms it sends, how
    // it reads the answers, its debug lines and its holder object.
    [TestFixture]
    public class RestKitClientTests : LoopbackFixture
    {
        RestKitClient Client(string basePath)
        {
            RestKitClient client = new RestKitClient();
            client.baseUrl = m_Root + basePath;
            return client;
        }

        static object[] Request(string basePath, string path, HttpVerb verb, Dictionary<string, object> parameters, string line)
        {
            return new object[] { basePath, path, verb, parameters, line };
        }

        static Dictionary<string, object> P(params object[] pairs)
        {
            Dictionary<string, object> parameters = new Dictionary<string, object>();
            for (int i = 0; i + 1 < pairs.Length; i += 2)
                parameters[(string)pairs[i]] = pairs[i + 1];
            return parameters;
        }

        static readonly object[] Addresses =
        {
            Request("/api/", "/me", HttpVerb.GET, null, "GET /api/me"),
            Request("/api/", "me", HttpVerb.GET, null, "GET /api/me"),
            Request("/api", "/me", HttpVerb.GET, null, "GET /api/me"),
            Request("/api/", "me", HttpVerb.GET, P("a", "1", "b", 2), "GET /api/me?a=1"),
            Request("/api/", "me", HttpVerb.GET, P("b", 2, "a", "1", "c", "d e&", "k=", "v"), "GET /api/me?a=1&c=d+e%26&k%3d=v"),
            Request("/api/", "me?x=y", HttpVerb.GET, P("a", "1", "c", "2"), "GET /api/me?x=y&a=1&c=2"),
            Request("/api/", "me", HttpVerb.GET, P(), "GET /api/me"),
            Request("/api/", "me", HttpVerb.POST, P("a", "1"), "POST /api/me"),
        };

        [TestCaseSource("Addresses")]
        public void TheAddressJoinsTheBasePathAndTextQueryParameters(string basePath, string path, HttpVerb verb,
            Dictionary<string, object> parameters, string line)
        {
            Completion done = new Completion();
            RestKitClient client = Client(basePath);
            if (verb == HttpVerb.GET)
                client.get(path, parameters, done.Call);
            else
                client.post(path, parameters, done.Call);
            PumpUntil(() => done.Done);
            Assert.AreEqual(line, RequestLine(0));
        }

        [Test]
        public void APostSendsTextFieldsAndSkipsOtherValues()
        {
            Completion done = new Completion();
            Client("/api/").post("form", P("name", "a b", "n", 5, "last", "x&y"), done.Call);
            PumpUntil(() => done.Done);
            Assert.AreEqual("POST /api/form", RequestLine(0));
            StringAssert.Contains("Content-Type: application/x-www-form-urlencoded", RequestHead(0));
            Assert.AreEqual("name=a+b&last=x%26y", RequestBody(0));
        }

        [Test]
        public void ByteArraysGoAsBinaryDataOfAMultipartForm()
        {
            Completion done = new Completion();
            Client("/api/").post("photo", P("message", "m", "picture", new byte[] { 1, 2, 250 }), done.Call);
            PumpUntil(() => done.Done);
            StringAssert.Contains("multipart/form-data", RequestHead(0));
            byte[] body = OrvelEngineTests.HttpProbe.HttpRequestBody(0);
            string text = Encoding.GetEncoding("iso-8859-1").GetString(body);
            StringAssert.Contains("name=\"picture\"", text);
            StringAssert.Contains("\u0001\u0002\u00fa", text);
            StringAssert.Contains("name=\"message\"", text);
        }

        [Test]
        public void AnEmptyParameterDictionaryPostsAnEmptyForm()
        {
            Completion done = new Completion();
            Client("/api/").post("empty", P(), done.Call);
            PumpUntil(() => done.Done);
            // A form without data is still posted, with a length of 0.
            Assert.AreEqual("POST /api/empty", RequestLine(0));
            StringAssert.Contains("Content-Length: 0", RequestHead(0));
            Assert.AreEqual("", RequestBody(0));
        }

        static object[] Reading(string contentType, string body, bool force, string expected)
        {
            return new object[] { contentType, body, force, expected };
        }

        // What the completion's result is: a tree (written as JSON) or the answer's text.
        static readonly object[] Answers =
        {
            Reading("application/json; charset=utf-8", "{\"a\":1}", false, "tree {\"a\":1}"),
            Reading("Application/JSON", "[1,2]", false, "tree [1, 2]"),
            Reading("text/javascript", "[true]", false, "tree [true]"),
            Reading("text/plain", "{\"a\":1}", false, "text {\"a\":1}"),
            Reading("text/plain", "{\"a\":1}", true, "tree {\"a\":1}"),
            Reading("application/json", "ab", false, "text ab"),
            Reading("application/json", "ab", true, "text ab"),
            Reading("application/json", " {\"a\":1}", false, "text  {\"a\":1}"),
            Reading("application/json", "{broken", false, "text {broken"),
            Reading(null, "true", true, "text true"),
        };

        static string Describe(object result)
        {
            return result is string ? "text " + result : "tree " + RestKitJson.encode(result);
        }

        [TestCaseSource("Answers")]
        public void AnswersAreDecodedWhenTheyAreJson(string contentType, string body, bool force, string expected)
        {
            Answer("/api/r", 200, contentType, body);
            RestKitClient client = Client("/api/");
            client.forceJsonResponse = force;
            Completion done = new Completion();
            using (new LogLines())
            {
                client.get("r", null, done.Call);
                PumpUntil(() => done.Done);
            }
            Assert.IsNull(done.error);
            Assert.AreEqual(expected, Describe(done.result));
        }

        [Test]
        public void ADownloadErrorReachesTheCompletionWithoutAResult()
        {
            Answer("/api/bad", 400, "application/json", "{\"error\":{\"message\":\"Invalid token\"}}");
            Completion done = new Completion();
            Client("/api/").get("bad", null, done.Call);
            PumpUntil(() => done.Done);
            Settle();
            Assert.AreEqual(1, done.calls);
            StringAssert.Contains("400", done.error);
            Assert.IsNull(done.result);
        }

        [Test]
        public void AnUnreachableServiceIsAnErrorToo()
        {
            RestKitClient client = new RestKitClient();
            client.baseUrl = "http://127.0.0.1:9/";
            Completion done = new Completion();
            client.get("x", null, done.Call);
            PumpUntil(() => done.Done);
            Assert.IsNotNull(done.error);
            Assert.IsNull(done.result);
        }

        static string Nested(int depth)
        {
            return new string('[', depth) + new string(']', depth);
        }

        static readonly object[] Hostile =
        {
            new object[] { "ten megabytes", "application/json", Encoding.UTF8.GetBytes("[\"" + new string('x', 10 * 1024 * 1024) + "\"]") },
            new object[] { "endless nesting", "application/json", Encoding.UTF8.GetBytes(Nested(100000)) },
            new object[] { "binary under a JSON type", "application/json", new byte[] { (byte)'{', 0, 0xff, 0xfe, 7, 0x80 } },
        };

        [TestCaseSource("Hostile")]
        public void AHostileAnswerRunsTheCompletionOnceWithAValue(string what, string contentType, byte[] body)
        {
            Answer("/api/h", 200, contentType, body);
            RestKitClient client = Client("/api/");
            Completion done = new Completion();
            using (new LogLines())
            {
                client.get("h", null, done.Call);
                PumpUntil(() => done.Done);
                Settle();
            }
            Assert.AreEqual(1, done.calls, what);
            Assert.IsNull(done.error, what);
            Assert.IsNotNull(done.result, what);
        }

        [Test]
        public void DebugRequestsLogsTheAddressAndTheAnswerWithSecretsMasked()
        {
            Answer("/api/t?access_token=SECRET1&q=1", 200, "text/plain", "access_token=SECRET2&expires=5");
            RestKitClient client = Client("/api/");
            client.debugRequests = true;
            Completion done = new Completion();
            using (LogLines log = new LogLines())
            {
                client.get("t", P("access_token", "SECRET1", "q", "1"), done.Call);
                PumpUntil(() => done.Done);
                Assert.AreEqual(4, log.lines.Count, log.Joined);
                StringAssert.EndsWith("/api/t?access_token=***&q=1", log.lines[0]);
                StringAssert.EndsWith("answer error: ", log.lines[1]);
                StringAssert.EndsWith("access_token=***&expires=5", log.lines[2]);
                StringAssert.Contains("CONTENT-TYPE: text/plain\n", log.lines[3]);
                StringAssert.DoesNotContain("SECRET", log.Joined);
            }
            Assert.AreEqual("access_token=SECRET2&expires=5", done.result);
        }

        [Test]
        public void SecretsAreMaskedInAddressesBodiesAndJsonAnswers()
        {
            Assert.AreEqual("a?client_secret=***&fb_exchange_token=***&x=1",
                RestKitClient.maskSecrets("a?client_secret=s3&fb_exchange_token=t4&x=1"));
            Assert.AreEqual("{\"access_token\":\"***\",\"n\":1}", RestKitClient.maskSecrets("{\"access_token\":\"t5\",\"n\":1}"));
        }

        [Test]
        public void TheHolderObjectAndSurrogateAreMadeAgainAfterTheyAreDestroyed()
        {
            RestKitClient client = Client("/api/");
            GameObject holder = client.holderObject;
            Assert.AreEqual("RestKitClientServices", holder.name);
            Assert.AreEqual(21, holder.name.Length);
            Assert.IsTrue(KeptAcrossLevelLoads(client.surrogate));
            Assert.AreSame(holder, client.surrogate.gameObject);
            OrvelEngine.Object.DestroyImmediate(holder);
            Completion done = new Completion();
            client.get("again", null, done.Call);
            PumpUntil(() => done.Done);
            Assert.IsTrue(client.holderObject != null);
            Assert.AreEqual("RestKitClientServices", client.surrogate.gameObject.name);
        }

        [Test]
        public void TheRequestStepsFollowTheCoroutineRules()
        {
            IEnumerator steps = Client("/api/").send("x", HttpVerb.GET, null, null);
            Assert.Throws<NotSupportedException>(() => steps.Reset());
            ((IDisposable)steps).Dispose();
            Assert.IsFalse(steps.MoveNext(), "a disposed request never starts");
            Assert.AreEqual(0, RequestCount());
        }

        static readonly object[] Queries =
        {
            new object[] { "access_token=a%7Cb&expires=5", "access_token=a|b,expires=5" },
            new object[] { "http://h/p?x=1&y=two+words", "x=1,y=two words" },
            new object[] { "a=1&flag&=e&a=2", "a=2,=e" },
            new object[] { "k=v=w", "k=v=w" },
            new object[] { "", "" },
            new object[] { "a?b?c=1", "a?b?c=1" },
        };

        [TestCaseSource("Queries")]
        public void QueryStringsSplitIntoDecodedPairs(string text, string expected)
        {
            List<string> pairs = new List<string>();
            foreach (KeyValuePair<string, string> pair in RestKitUrl.parseQueryString(text))
                pairs.Add(pair.Key + "=" + pair.Value);
            Assert.AreEqual(expected, string.Join(",", pairs.ToArray()));
        }
    }
}
