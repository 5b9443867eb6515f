using System;
using System.Diagnostics;
using System.Runtime.CompilerServices;
using System.Text;
using NUnit.Framework;

namespace OrvelEngineTests
{
    // The test runner's loopback HTTP server, scripted by request target or by path, and turns of
    // the main run loop, where transfers deliver their data.
    public static class HttpProbe
    {
        // A new server (the previous one stops) with no answers; its port.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StartHttpServer();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopHttpServer();

        // The answer to `target`: status with its standard phrase, headers as name, value, ...,
        // then "Content-Length" (unless chunked) and "Connection: close", then the body (in two
        // halves `delayMilliseconds` apart when that is above 0).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetHttpAnswer(string target, int status, string[] headers, byte[] body,
            int delayMilliseconds, bool chunked);

        // The answer to every request of this path, whatever its query (exact answers come first).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetHttpPathAnswer(string path, int status, string body);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int HttpRequestCount();

        // Every byte read for request `index`; null when there is no such request.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] HttpRequestBytes(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] HttpRequestBody(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TurnRunLoop(double seconds);

        // Turns the run loop (after `step`, when given) until the condition holds; fails the test
        // after ten seconds.
        public static void PumpUntil(Func<bool> condition, Action step = null)
        {
            Stopwatch clock = Stopwatch.StartNew();
            while (!condition())
            {
                if (clock.Elapsed.TotalSeconds > 10)
                    Assert.Fail("timed out waiting for the transfer");
                if (step != null)
                    step();
                TurnRunLoop(0.005);
                System.Threading.Thread.Sleep(1);
            }
        }

        // The request line's target of request `index` ("/ev/score?a=1").
        public static string Target(int index)
        {
            byte[] raw = HttpRequestBytes(index);
            Assert.IsNotNull(raw, "no request " + index);
            string text = Encoding.ASCII.GetString(raw);
            string line = text.Substring(0, text.IndexOf("\r\n", StringComparison.Ordinal));
            string[] parts = line.Split(' ');
            Assert.AreEqual("GET", parts[0], line);
            return parts[1];
        }
    }
}
