using System;
using System.Diagnostics;
using System.Runtime.CompilerServices;
using System.Text;
using NUnit.Framework;

// The test runner's probes this assembly uses, declared under the names the runner binds them by.
namespace OrvelEngineTests
{
    static class EngineProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFrames(int count, float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetFixedDeltaTime(float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKeyState(int code, bool down);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPreferencesStorePath(string path);
    }

    static class HttpProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StartHttpServer();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopHttpServer();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetHttpAnswer(string target, int status, string[] headers, byte[] body,
            int delayMilliseconds, bool chunked);

        // The answer to every request of this path, whatever its query (exact answers come first).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetHttpPathAnswer(string path, int status, string body);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int HttpRequestCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] HttpRequestBytes(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TurnRunLoop(double seconds);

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
