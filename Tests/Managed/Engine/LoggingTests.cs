using System;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Script logging through the engine's central log and back into the script log callback.
    [TestFixture]
    public class LoggingTests
    {
        [Test]
        public void EachLevelReachesTheCallbackWithItsLogType()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Debug.Log("plain entry");
                Debug.LogWarning("warning entry");
                Debug.LogError("error entry");
                Debug.LogError("error with context", null);
                Debug.Log(42);
                Assert.IsTrue(log.Has("plain entry", LogType.Log));
                Assert.IsTrue(log.Has("warning entry", LogType.Warning));
                Assert.IsTrue(log.Has("error entry", LogType.Error));
                Assert.IsTrue(log.Has("error with context", LogType.Error));
                Assert.IsTrue(log.Has("42", LogType.Log));
            }
        }

        [Test]
        public void NullMessages()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Debug.Log(null);
                Debug.LogError(null);
                Assert.Throws<NullReferenceException>(() => Debug.LogWarning(null));
                Assert.Throws<NullReferenceException>(() => Debug.LogError(null, null));
                Assert.AreEqual(2, log.Entries.Count, "the null-reference cases log nothing");
                Assert.AreEqual(LogType.Log, log.Entries[0].type);
                Assert.AreEqual(LogType.Error, log.Entries[1].type);
                Assert.AreEqual(log.Entries[0].condition, log.Entries[1].condition, "one placeholder text");
                Assert.IsNotEmpty(log.Entries[0].condition);
            }
        }

        [Test]
        public void RemovingTheCallbackStopsForwarding()
        {
            int calls = 0;
            Application.RegisterLogCallback((c, s, t) => ++calls);
            Debug.Log("forwarded");
            Application.RegisterLogCallback(null);
            Debug.Log("not forwarded");
            Assert.AreEqual(1, calls);
        }

        [Test]
        public void AnEntryLoggedInsideTheCallbackIsDropped()
        {
            using (LogRecorder log = new LogRecorder())
            {
                log.onEntry = condition => { if (condition == "outer") Debug.Log("inner"); };
                Debug.Log("outer");
                Assert.AreEqual(1, log.Count("outer"));
                Assert.AreEqual(0, log.Count("inner"));
            }
        }

        static void LogOnAnotherThread(string text)
        {
            Thread worker = new Thread(() => Debug.Log(text));
            worker.Start();
            worker.Join();
        }

        [Test]
        public void OtherThreadsReachOnlyAThreadedCallback()
        {
            using (LogRecorder log = new LogRecorder())
            {
                LogOnAnotherThread("from a worker, main-thread handler");
                Assert.AreEqual(0, log.Count("from a worker, main-thread handler"));
            }
            using (LogRecorder log = new LogRecorder(true))
            {
                LogOnAnotherThread("from a worker, threaded handler");
                Assert.AreEqual(1, log.Count("from a worker, threaded handler"));
                Assert.AreNotEqual(Thread.CurrentThread.ManagedThreadId, log.Entries[0].threadID);
            }
        }

        [Test]
        public void DrawLineAndBreakDoNothing()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Debug.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 1, 1), new Color(1, 0, 0, 1), 2.0f);
                Debug.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 1, 1), new Color(1, 0, 0, 1));
                Debug.Break();
                Assert.AreEqual(0, log.Entries.Count);
            }
        }

        [Test]
        public void EngineExceptionCarriesItsResultCode()
        {
            const int expected = unchecked((int)0x80004003);
            Assert.AreEqual(expected, new OrvelException().HResult);
            Assert.AreEqual(expected, new OrvelException("refused").HResult);
            Assert.AreEqual(expected, new OrvelException("refused", new InvalidOperationException()).HResult);
            Assert.IsInstanceOf<SystemException>(new OrvelException());
            Assert.IsNotEmpty(new OrvelException().Message);
        }
    }
}
