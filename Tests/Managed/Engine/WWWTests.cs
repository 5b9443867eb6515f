using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Waits for a request in a coroutine and notes what it found when it resumed.
    public class WebWaiter : MonoBehaviour
    {
        public bool resumed;
        public bool doneAtResume;
        public int bytesAtResume = -1;

        public IEnumerator Await(WWW www)
        {
            yield return www;
            resumed = true;
            doneAtResume = www.isDone;
            bytesAtResume = www.bytes.Length;
        }

        public IEnumerator AwaitDisposed(WWW www)
        {
            yield return www;
            resumed = true;
        }
    }

    // Web requests against the runner's loopback server: the bytes on the wire both ways, the
    // decoded answer, the failure texts and the life of the request object.
    [TestFixture]
    public class WWWTests : FrameScenario
    {
        const string DisposedMessage = "WWW class has already been disposed.";
        static readonly Encoding Latin1 = Encoding.GetEncoding("iso-8859-1");
        string m_Base;

        [SetUp]
        public void StartServer()
        {
            m_Base = "http://127.0.0.1:" + HttpProbe.StartHttpServer();
        }

        [TearDown]
        public void StopServer()
        {
            HttpProbe.StopHttpServer();
        }

        static WWW Finished(WWW www)
        {
            HttpProbe.PumpUntil(() => www.isDone);
            return www;
        }

        static string RequestHead(int index)
        {
            string raw = Latin1.GetString(HttpProbe.HttpRequestBytes(index));
            int end = raw.IndexOf("\r\n\r\n", StringComparison.Ordinal);
            Assert.That(end, Is.GreaterThan(0), raw);
            return raw.Substring(0, end + 2);
        }

        [Test]
        public void BytesStayEmptyUntilTheSlowAnswerIsDone()
        {
            byte[] body = new byte[4096];
            for (int i = 0; i < body.Length; ++i)
                body[i] = (byte)(i * 7);
            HttpProbe.SetHttpAnswer("/slow", 200, new[] { "Content-Type", "application/octet-stream" }, body, 300, false);
            using (WWW www = new WWW(m_Base + "/slow"))
            {
                Assert.IsFalse(www.isDone);
                Assert.IsNotNull(www.bytes);
                Assert.AreEqual(0, www.bytes.Length);
                OrvelException text = Assert.Throws<OrvelException>(() => { string unused = www.text; });
                OrvelException headers = Assert.Throws<OrvelException>(() => { var unused = www.responseHeaders; });
                Assert.AreNotEqual(text.Message, headers.Message);
                Assert.AreEqual(32, text.Message.Length);
                Assert.AreEqual(35, headers.Message.Length);

                Finished(www);
                Assert.IsNull(www.error);
                CollectionAssert.AreEqual(body, www.bytes);
                Assert.AreNotSame(www.bytes, www.bytes);
            }
        }

        [Test]
        public void AChunkedAnswerArrivesWhole()
        {
            byte[] body = Encoding.UTF8.GetBytes("chunk one, chunk two, été");
            HttpProbe.SetHttpAnswer("/chunked", 200, new[] { "Content-Type", "text/plain; charset=utf-8" }, body, 50, true);
            using (WWW www = Finished(new WWW(m_Base + "/chunked")))
            {
                Assert.IsNull(www.error);
                CollectionAssert.AreEqual(body, www.bytes);
                Assert.AreEqual("chunk one, chunk two, été", www.text);
                Assert.IsFalse(www.responseHeaders.ContainsKey("CONTENT-LENGTH"));
            }
        }

        // Content type, body bytes, the text expected.
        static readonly object[][] CharsetCases = {
            new object[] { "text/plain; charset=\"ISO-8859-1\"", new byte[] { 0x63, 0x61, 0x66, 0xE9 }, "caf\u00e9" },
            new object[] { "text/plain; charset='iso-8859-1'; format=flowed", new byte[] { 0x63, 0x61, 0x66, 0xE9 }, "caf\u00e9" },
            new object[] { "text/html; CHARSET = utf-16LE ", new byte[] { 0x41, 0x00, 0xE9, 0x00 }, "A\u00e9" },
            new object[] { "text/plain", new byte[] { 0x63, 0x61, 0x66, 0xC3, 0xA9 }, "caf\u00e9" },
            new object[] { "text/plain; format=flowed", new byte[] { 0xE2, 0x82, 0xAC }, "\u20ac" },
        };

        [Test]
        public void TextIsDecodedInTheResponsesCharset()
        {
            for (int i = 0; i < CharsetCases.Length; ++i)
                HttpProbe.SetHttpAnswer("/text" + i, 200, new[] { "Content-Type", (string)CharsetCases[i][0] },
                    (byte[])CharsetCases[i][1], 0, false);
            for (int i = 0; i < CharsetCases.Length; ++i)
                using (WWW www = Finished(new WWW(m_Base + "/text" + i)))
                    Assert.AreEqual((string)CharsetCases[i][2], www.text, (string)CharsetCases[i][0]);
        }

        [Test]
        public void AnUnknownCharsetIsLoggedAndReadAsUtf8()
        {
            HttpProbe.SetHttpAnswer("/odd", 200, new[] { "Content-Type", "text/plain; charset=no-such-set" },
                new byte[] { 0xC3, 0xA9 }, 0, false);
            using (LogRecorder log = new LogRecorder())
            using (WWW www = Finished(new WWW(m_Base + "/odd")))
            {
                Assert.AreEqual("\u00e9", www.text);
                Assert.AreEqual(1, log.Entries.FindAll(e => e.type == LogType.Log && e.condition.Contains("no-such-set")).Count);
            }
        }

        [Test]
        public void ResponseHeadersHaveUpperCaseKeysAndJoinRepeatedNames()
        {
            HttpProbe.SetHttpAnswer("/headers", 200,
                new[] { "Content-Type", "text/plain", "X-Twice", "first", "x-twice", "second" },
                Encoding.ASCII.GetBytes("ok"), 0, false);
            using (WWW www = Finished(new WWW(m_Base + "/headers")))
            {
                Dictionary<string, string> headers = www.responseHeaders;
                Assert.AreEqual("text/plain", headers["CONTENT-TYPE"]);
                Assert.AreEqual("first, second", headers["X-TWICE"]);
                Assert.AreEqual("2", headers["CONTENT-LENGTH"]);
                foreach (string key in headers.Keys)
                    Assert.AreEqual(key.ToUpperInvariant(), key);
                Assert.AreNotSame(headers, www.responseHeaders);
                StringAssert.Contains("Content-Type: text/plain\n", www.responseHeadersString);
                Assert.AreEqual("ok", www.text);
            }
        }

        // Header text, then the expected table as key, value, ... in any order.
        static readonly object[][] HeaderTextCases = {
            new object[] { "HTTP/1.1 200 OK\r\nContent-Type: a\rX-Empty: \nNoColon\nx-lower:  spaced \n",
                new[] { "STATUS", "HTTP/1.1 200 OK", "CONTENT-TYPE", "a", "X-EMPTY", "", "X-LOWER", " spaced " } },
            new object[] { "A: b\nHTTP/1.1 404 Not Found", new[] { "A", "b" } },
            new object[] { "HTTP/1.0 500 Oops", new[] { "STATUS", "HTTP/1.0 500 Oops" } },
            new object[] { "K:v\nK: one\r\nk: two\r\nTail: end", new[] { "K", "one, two", "TAIL", "end" } },
            new object[] { "", new string[0] },
        };

        [Test]
        public void HeaderTextParsing()
        {
            foreach (object[] row in HeaderTextCases)
            {
                Dictionary<string, string> parsed = WWW.ParseHeaderText((string)row[0]);
                string[] expected = (string[])row[1];
                Assert.AreEqual(expected.Length / 2, parsed.Count, (string)row[0]);
                for (int i = 0; i < expected.Length; i += 2)
                    Assert.AreEqual(expected[i + 1], parsed[expected[i]], (string)row[0]);
            }
            ArgumentException refused = Assert.Throws<ArgumentException>(() => WWW.ParseHeaderText(null));
            StringAssert.StartsWith("The header text to parse cannot be null", refused.Message);
        }

        [Test]
        public void FailedRequestsReportTheirError()
        {
            HttpProbe.SetHttpAnswer("/fine", 200, null, Encoding.ASCII.GetBytes("fine"), 0, false);
            HttpProbe.SetHttpAnswer("/gone", 410, null, Encoding.ASCII.GetBytes("gone"), 0, false);
            HttpProbe.SetHttpAnswer("/broken", 500, null, new byte[0], 0, false);
            using (WWW fine = Finished(new WWW(m_Base + "/fine")))
                Assert.IsNull(fine.error);
            using (WWW missing = Finished(new WWW(m_Base + "/not-scripted")))
                Assert.AreEqual("404 Not Found", missing.error);
            using (WWW gone = Finished(new WWW(m_Base + "/gone")))
                Assert.AreEqual("410 Gone", gone.error);
            using (WWW broken = Finished(new WWW(m_Base + "/broken")))
                Assert.AreEqual("500 Internal Server Error", broken.error);

            HttpProbe.StopHttpServer();
            using (WWW refused = Finished(new WWW(m_Base + "/fine")))
            {
                Assert.IsNotNull(refused.error);
                Assert.IsNotEmpty(refused.error);
                Assert.AreEqual(0, refused.bytes.Length);
            }
        }

        [Test]
        public void APlainDownloadCarriesNoAssetBundle()
        {
            HttpProbe.SetHttpAnswer("/plain", 200, null, Encoding.ASCII.GetBytes("OrvelRa: not a web file"), 300, false);
            using (WWW www = new WWW(m_Base + "/plain"))
            {
                Assert.IsFalse(www.isDone);
                Assert.IsNull(www.assetBundle, "not done yet");
                Finished(www);
                Assert.IsNull(www.assetBundle);
                Assert.AreEqual("OrvelRa: not a web file", www.text);
            }
        }

        [Test]
        public void EveryEngineMemberRefusesADisposedRequest()
        {
            HttpProbe.SetHttpAnswer("/slow", 200, null, new byte[2000], 2000, false);
            WWW www = new WWW(m_Base + "/slow");
            Assert.IsFalse(www.isDone);
            www.Dispose();
            www.Dispose();
            TestDelegate[] members = {
                () => { bool unused = www.isDone; },
                () => { string unused = www.error; },
                () => { byte[] unused = www.bytes; },
                () => { string unused = www.responseHeadersString; },
                () => { var unused = www.responseHeaders; },
                () => { string unused = www.text; },
                () => { AssetBundle unused = www.assetBundle; },
            };
            foreach (TestDelegate member in members)
                Assert.AreEqual(DisposedMessage, Assert.Throws<NullReferenceException>(member).Message);
        }

        [Test]
        public void ACoroutineYieldingTheRequestResumesWhenItIsDone()
        {
            int recordsBefore = EngineProbe.CoroutineRecordCount();
            HttpProbe.SetHttpAnswer("/slow", 200, null, new byte[3000], 200, false);
            WebWaiter waiter = Made("Waiter").AddComponent<WebWaiter>();
            using (WWW www = new WWW(m_Base + "/slow"))
            {
                waiter.StartCoroutine(waiter.Await(www));
                Frames(2);
                Assert.IsFalse(waiter.resumed);
                HttpProbe.PumpUntil(() => waiter.resumed, () => Frames(1));
                Assert.IsTrue(waiter.doneAtResume);
                Assert.AreEqual(3000, waiter.bytesAtResume);
            }
            Assert.AreEqual(recordsBefore, EngineProbe.CoroutineRecordCount());
        }

        [Test]
        public void ADisposedRequestNeverResumesItsCoroutine()
        {
            int recordsBefore = EngineProbe.CoroutineRecordCount();
            HttpProbe.SetHttpAnswer("/fast", 200, null, new byte[10], 0, false);
            WebWaiter waiter = Made("Waiter").AddComponent<WebWaiter>();
            WWW www = new WWW(m_Base + "/fast");
            www.Dispose();
            waiter.StartCoroutine(waiter.AwaitDisposed(www));
            for (int i = 0; i < 20; ++i)
            {
                Frames(1);
                HttpProbe.TurnRunLoop(0.005);
            }
            Assert.IsFalse(waiter.resumed);
            Assert.AreEqual(recordsBefore, EngineProbe.CoroutineRecordCount());
        }

        [Test]
        public void DisposingARequestEndsTheCoroutineWaitingForIt()
        {
            int recordsBefore = EngineProbe.CoroutineRecordCount();
            HttpProbe.SetHttpAnswer("/slow", 200, null, new byte[3000], 200, false);
            WebWaiter waiter = Made("Waiter").AddComponent<WebWaiter>();
            WWW www = new WWW(m_Base + "/slow");
            waiter.StartCoroutine(waiter.Await(www));
            Frames(1);
            Assert.AreEqual(recordsBefore + 1, EngineProbe.CoroutineRecordCount());
            www.Dispose();
            Frames(2);
            Assert.AreEqual(recordsBefore, EngineProbe.CoroutineRecordCount());
            Assert.IsFalse(waiter.resumed);
        }

        [Test]
        public void StoppingAllCoroutinesEndsTheWaitForARequest()
        {
            int recordsBefore = EngineProbe.CoroutineRecordCount();
            HttpProbe.SetHttpAnswer("/slow", 200, null, new byte[3000], 200, false);
            WebWaiter waiter = Made("Waiter").AddComponent<WebWaiter>();
            using (LogRecorder log = new LogRecorder())
            using (WWW www = new WWW(m_Base + "/slow"))
            {
                waiter.StartCoroutine(waiter.Await(www));
                Frames(1);
                Assert.AreEqual(recordsBefore + 1, EngineProbe.CoroutineRecordCount());
                waiter.StopAllCoroutines();
                Assert.AreEqual(recordsBefore, EngineProbe.CoroutineRecordCount());
                HttpProbe.PumpUntil(() => www.isDone, () => Frames(1));
                Frames(2);
                Assert.IsFalse(waiter.resumed);
                Assert.AreEqual(0, log.Entries.FindAll(e => e.type == LogType.Error).Count);
            }
        }

        [Test]
        public void FormsArePostedByteForByte()
        {
            HttpProbe.SetHttpAnswer("/post", 200, null, Encoding.ASCII.GetBytes("thanks"), 0, false);

            WWWForm text = new WWWForm();
            text.AddField("name", "Ada Lovelace");
            text.AddField("note", "caf\u00e9 & more");
            using (WWW www = Finished(new WWW(m_Base + "/post", text)))
                Assert.AreEqual("thanks", www.text);

            WWWForm files = new WWWForm();
            files.AddField("kind", "list");
            files.AddBinaryData("list", new byte[] { 0, 1, 2, 0xFF, 13, 10 }, "list.bin", "application/x-list");
            using (WWW www = Finished(new WWW(m_Base + "/post", files)))
                Assert.IsNull(www.error);

            Assert.AreEqual(2, HttpProbe.HttpRequestCount());
            CollectionAssert.AreEqual(text.data, HttpProbe.HttpRequestBody(0));
            StringAssert.StartsWith("POST /post HTTP/1.1\r\n", RequestHead(0));
            StringAssert.Contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n", RequestHead(0));
            StringAssert.Contains("\r\nContent-Length: " + text.data.Length + "\r\n", RequestHead(0));

            CollectionAssert.AreEqual(files.data, HttpProbe.HttpRequestBody(1));
            StringAssert.Contains("\r\nContent-Type: " + (string)files.headers["Content-Type"] + "\r\n", RequestHead(1));
        }

        // A post of no bytes is still a post: a form without fields and an empty array each go as a
        // POST of length 0 with their headers (an endpoint that takes only posts refuses a GET).
        [Test]
        public void AnEmptyFormAndAnEmptyArrayArePostsOfLengthZeroWithTheirHeaders()
        {
            HttpProbe.SetHttpAnswer("/post", 200, null, Encoding.ASCII.GetBytes("thanks"), 0, false);
            Hashtable headers = new Hashtable();
            headers["X-Token"] = "t1";
            using (WWW www = Finished(new WWW(m_Base + "/post", new WWWForm())))
                Assert.IsNull(www.error);
            using (WWW www = Finished(new WWW(m_Base + "/post", new byte[0], headers)))
                Assert.IsNull(www.error);

            Assert.AreEqual(2, HttpProbe.HttpRequestCount());
            for (int i = 0; i < 2; ++i)
            {
                StringAssert.StartsWith("POST /post HTTP/1.1\r\n", RequestHead(i));
                StringAssert.Contains("\r\nContent-Length: 0\r\n", RequestHead(i));
                Assert.AreEqual(0, HttpProbe.HttpRequestBody(i).Length);
            }
            StringAssert.Contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n", RequestHead(0));
            StringAssert.Contains("\r\nX-Token: t1\r\n", RequestHead(1));
        }

        [Test]
        public void HeadersThatWouldSplitTheRequestAreNotSent()
        {
            HttpProbe.SetHttpAnswer("/post", 200, null, new byte[0], 0, false);
            Hashtable headers = new Hashtable();
            headers["X-Plain"] = "plain value";
            headers["X-Injected"] = "a\r\nX-Evil: 1";
            headers["X-Bad\nName"] = "b";
            headers["X-Nul"] = "c\0d";
            using (LogRecorder log = new LogRecorder())
            using (WWW www = Finished(new WWW(m_Base + "/post", Encoding.ASCII.GetBytes("body"), headers)))
            {
                Assert.IsNull(www.error);
                Assert.AreEqual(3, log.Entries.FindAll(e => e.type == LogType.Error && e.condition.Contains("not sent")).Count);
            }
            string head = RequestHead(0);
            StringAssert.Contains("\r\nX-Plain: plain value\r\n", head);
            StringAssert.DoesNotContain("X-Evil", head);
            StringAssert.DoesNotContain("X-Injected", head);
            StringAssert.DoesNotContain("X-Nul", head);
            StringAssert.DoesNotContain("Name", head);
            Assert.AreEqual("body", Encoding.ASCII.GetString(HttpProbe.HttpRequestBody(0)));
        }

        [Test]
        public void FlattenedHeadersAlternateKeysAndValues()
        {
            Assert.IsNull(WWW.FlattenHeaders(null));
            Hashtable headers = new Hashtable();
            headers["A"] = 1;
            headers[2] = "b";
            string[] flat = WWW.FlattenHeaders(headers);
            Assert.AreEqual(4, flat.Length);
            List<string> pairs = new List<string> { flat[0] + "=" + flat[1], flat[2] + "=" + flat[3] };
            CollectionAssert.AreEquivalent(new[] { "A=1", "2=b" }, pairs);
        }

        [Test]
        public void EscapeURL()
        {
            Assert.IsNull(WWW.EscapeURL(null));
            Assert.AreEqual("", WWW.EscapeURL(""));
            Assert.IsNull(WWW.EscapeURL("a", null));
            Assert.AreEqual("a+b%3f%3dc~%c3%a9%7f", WWW.EscapeURL("a b?=c~\u00e9\u007f"));
            Assert.AreEqual("%e9", WWW.EscapeURL("\u00e9", Encoding.GetEncoding("iso-8859-1")));
            Assert.AreSame(Encoding.ASCII, WWW.DefaultTextEncoding);
        }
    }
}
