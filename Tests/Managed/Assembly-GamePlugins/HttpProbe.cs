using System;
using System.Diagnostics;
using System.Runtime.CompilerServices;
using System.Text;
using NUnit.Framework;

namespace OrvelPluginTests
{
    // A loopback server for the test, with the request lines and bodies it read, and frames run
    // until the requests' completions have run.
    public abstract class LoopbackFixture : PluginFixture
    {
        protected string m_Root;

        protected override void Started()
        {
            m_Root = "http://127.0.0.1:" + OrvelEngineTests.HttpProbe.StartHttpServer();
        }

        [TearDown]
        public void StopServer()
        {
            OrvelEngineTests.HttpProbe.StopHttpServer();
        }

        protected static void Answer(string target, int status, string contentType, string body)
        {
            OrvelEngineTests.HttpProbe.SetHttpAnswer(target, status, contentType == null ? new string[0] : new[] { "Content-Type", contentType },
                Encoding.UTF8.GetBytes(body), 0, false);
        }

        protected static void Answer(string target, int status, string contentType, byte[] body)
        {
            OrvelEngineTests.HttpProbe.SetHttpAnswer(target, status, new[] { "Content-Type", contentType }, body, 0, false);
        }

        // "GET /path?query" of request `index`.
        protected static string RequestLine(int index)
        {
            string raw = Encoding.UTF8.GetString(OrvelEngineTests.HttpProbe.HttpRequestBytes(index));
            string line = raw.Substring(0, raw.IndexOf("\r\n", StringComparison.Ordinal));
            return line.Substring(0, line.LastIndexOf(' '));
        }

        protected static string RequestHead(int index)
        {
            string raw = Encoding.UTF8.GetString(OrvelEngineTests.HttpProbe.HttpRequestBytes(index));
            return raw.Substring(0, raw.IndexOf("\r\n\r\n", StringComparison.Ordinal));
        }

        protected static string RequestBody(int index)
        {
            return Encoding.UTF8.GetString(OrvelEngineTests.HttpProbe.HttpRequestBody(index));
        }

        protected static int RequestCount()
        {
            return OrvelEngineTests.HttpProbe.HttpRequestCount();
        }

        // Runs frames and the transfers until the condition holds; fails after ten seconds.
        protected static void PumpUntil(Func<bool> condition)
        {
            Stopwatch clock = Stopwatch.StartNew();
            while (!condition())
            {
                if (clock.Elapsed.TotalSeconds > 10)
                    Assert.Fail("timed out waiting for the request");
                Frames(1);
                OrvelEngineTests.HttpProbe.TurnRunLoop(0.002);
            }
        }

        // Runs a few frames and transfers, for checks that nothing (more) happens.
        protected static void Settle()
        {
            for (int i = 0; i < 10; ++i)
            {
                Frames(1);
                OrvelEngineTests.HttpProbe.TurnRunLoop(0.005);
            }
        }
    }

    // One completion's calls.
    public sealed class Completion
    {
        public int calls;
        public string error;
        public object result;

        public void Call(string error, object result)
        {
            ++calls;
            this.error = error;
            this.result = result;
        }

        public bool Done { get { return calls > 0; } }
    }
}
