using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace VanturaTests
{
    // The sender's queue on real frames: passes, back-off by the client clock, the stored queue.
    [TestFixture]
    public class SenderTests : VanturaScenario
    {
        static VanturaSender Sender { get { return VanturaSender.Instance; } }

        static string Stored()
        {
            return PlayerPrefs.HasKey(VanturaTexts.QueueStorageKey) ? PlayerPrefs.GetString(VanturaTexts.QueueStorageKey) : null;
        }

        [Test]
        public void OnePassStartsEveryDueRequestAndTheyFlyTogether()
        {
            NewSession(false);
            for (int i = 0; i < 3; ++i)
                Sender.Enqueue(m_Server + "/ev/score?n=" + i, true);
            EngineProbe.RunFrames(1, FrameSeconds);
            Assert.AreEqual(0, Sender.QueuedCount);
            Assert.AreEqual(3, Sender.InFlightCount, "all three in flight before any answer arrived");
            Settle();
            Assert.AreEqual(new[] { "/ev/score?n=0", "/ev/score?n=1", "/ev/score?n=2" }, Sorted(Targets()));
        }

        static string[] Sorted(List<string> targets)
        {
            targets.Sort(StringComparer.Ordinal);
            return targets.ToArray();
        }

        [Test]
        public void AFailingRequestBacksOffByTheClientClockAndIsDroppedAfterSevenAttempts()
        {
            HttpProbe.SetHttpPathAnswer("/ev/broken", 500, "down");
            NewSession(false);
            Sender.Enqueue(m_Server + "/ev/broken", true);
            Settle();
            List<double> attemptTimes = new List<double> { 0 };
            double elapsed = 0;
            const double Step = 0.5;
            while (elapsed < 300)
            {
                VanturaClock.Advance(Step);
                elapsed += Step;
                int before = TargetsOf("/ev/broken").Count;
                Settle();
                if (TargetsOf("/ev/broken").Count > before)
                    attemptTimes.Add(elapsed);
            }
            Assert.AreEqual(7, attemptTimes.Count, "attempts at " + string.Join(", ", attemptTimes.ConvertAll(t => t.ToString(CultureInfo.InvariantCulture)).ToArray()));
            int[] delays = { 2, 4, 8, 16, 32, 64 };
            for (int i = 0; i < delays.Length; ++i)
            {
                double gap = attemptTimes[i + 1] - attemptTimes[i];
                Assert.That(gap, Is.GreaterThan(delays[i]).And.LessThanOrEqualTo(delays[i] + Step), "delay " + (i + 1));
            }
            Assert.AreEqual(0, Sender.QueuedCount + Sender.InFlightCount, "dropped after the seventh failure");
        }

        [Test]
        public void AWaitingHeadKeepsTheRestWaiting()
        {
            HttpProbe.SetHttpPathAnswer("/ev/broken", 500, "down");
            NewSession(false);
            Sender.Enqueue(m_Server + "/ev/broken", true);
            Settle();
            Sender.Enqueue(m_Server + "/ev/score?behind=1", true);
            Sender.Enqueue(m_Server + "/ev/score?behind=2", false);
            Frames(20);
            Assert.AreEqual(new[] { "/ev/broken" }, Targets().ToArray());
            Assert.AreEqual(3, Sender.QueuedCount);

            VanturaClock.Advance(2.5);
            Settle();
            Assert.AreEqual(new[] { "/ev/broken", "/ev/broken", "/ev/score?behind=1", "/ev/score?behind=2" }, Sorted(Targets()));
        }

        [Test]
        public void TheQueueIsKeptAtShutDownAndResentByTheNextStart()
        {
            VanturaSession session = NewSession(false);
            Sender.Enqueue(m_Server + "/ev/score?kept=1", true);
            Sender.Enqueue(m_Server + "/msg/frame?not=kept", false);
            Sender.Enqueue(m_Server + "/ev/score?kept=2", true);
            EndSession(session);
            Assert.AreEqual("[\"" + m_Server + "/ev/score?kept=1\",\"" + m_Server + "/ev/score?kept=2\"]", Stored());
            Assert.AreEqual(0, HttpProbe.HttpRequestCount());

            // The next start resends them with 0 attempts: the first one fails once and waits 2 s.
            HttpProbe.SetHttpAnswer("/ev/score?kept=1", 500, null, new byte[0], 0, false);
            NewSession(false);
            Assert.AreEqual(2, Sender.QueuedCount);
            Settle();
            Assert.AreEqual(new[] { "/ev/score?kept=1", "/ev/score?kept=2" }, Sorted(Targets()));
            HttpProbe.SetHttpAnswer("/ev/score?kept=1", 200, null, new byte[0], 0, false);
            VanturaClock.Advance(1.5);
            Settle();
            Assert.AreEqual(2, HttpProbe.HttpRequestCount());
            VanturaClock.Advance(1.0);
            Settle();
            Assert.AreEqual(3, HttpProbe.HttpRequestCount());
            EndSession(VanturaSession.Instance);
            Assert.IsNull(Stored(), "nothing unsent: the key is deleted");
        }

        [Test]
        public void APauseKeepsTheRequestsInFlightToo()
        {
            byte[] body = Encoding.ASCII.GetBytes("slow answer");
            HttpProbe.SetHttpAnswer("/ev/score?slow=1", 200, null, body, 400, false);
            VanturaSession session = NewSession(false);
            Sender.Enqueue(m_Server + "/ev/score?slow=1", true);
            Sender.Enqueue(m_Server + "/msg/frame?slow=2", false);
            EngineProbe.RunFrames(1, FrameSeconds);
            Assert.AreEqual(2, Sender.InFlightCount);
            session.gameObject.SendMessage("OnApplicationPause", true);
            Assert.AreEqual("[\"" + m_Server + "/ev/score?slow=1\"]", Stored(), "a phone may never tell the quit");
            Settle();
            EndSession(session);
            Assert.IsNull(Stored());
        }

        // Stored texts that are no list of addresses: read as absent, logged, never an end.
        [TestCase("[\"http://127.0.0.1/ev/a\"")]
        [TestCase("[\"http://127.0.0.1/ev/a\",")]
        [TestCase("{]")]
        [TestCase("[1,2]")]
        [TestCase("[\"http://127.0.0.1/ev/a\", true]")]
        [TestCase("[null]")]
        [TestCase("[\"\"]")]
        [TestCase("\"http://127.0.0.1/ev/a\"")]
        [TestCase("[[\"http://127.0.0.1/ev/a\"]]")]
        [TestCase("deep")]
        public void AnUnreadableStoredQueueIsIgnored(string stored)
        {
            if (stored == "deep")
                stored = new string('[', 100000);
            PlayerPrefs.SetString(VanturaTexts.QueueStorageKey, stored);
            using (LogRecorder log = new LogRecorder())
            {
                NewSession(false);
                Assert.AreEqual(0, Sender.QueuedCount);
                Assert.AreEqual(1, log.Count("could not be read"), log.Joined);
            }
        }

        [Test]
        public void AStoredListOfAddressesIsReadWhole()
        {
            PlayerPrefs.SetString(VanturaTexts.QueueStorageKey, "[\"" + m_Server + "/ev/score?a=1\", '" + m_Server + "/ev/score?a=2']");
            NewSession(false);
            Assert.AreEqual(2, Sender.QueuedCount);
        }

        [Test]
        public void NoAnswerEndsASendEarly()
        {
            NewSession(false);
            int calls = 0;
            Sender.Enqueue(m_Server + "/ev/score?throws=1", true, (address, www) => { ++calls; throw new InvalidOperationException("boom"); });
            // A port nothing listens on: the request fails and is queued again.
            Sender.Enqueue("http://127.0.0.1:1/ev/score", true);
            Settle();
            Assert.AreEqual(1, calls);
            Assert.AreEqual(0, Sender.InFlightCount);
            Assert.AreEqual(1, Sender.QueuedCount, "the refused request waits for its next attempt");
            Assert.AreEqual(UtcMilliseconds(Noon).ToString(CultureInfo.InvariantCulture), PlayerPrefs.GetString(VanturaTexts.LastReportKey),
                "the delivered one counts although its completion failed");
        }

        [Test]
        public void WithoutABaseAddressReportsAreDroppedWithOneLine()
        {
            VanturaSettings.Reload();
            VanturaSettings.EventsTestBase = m_Server + "/test-ev/";
            using (LogRecorder log = new LogRecorder())
            {
                NewSession(false, true);
                VanturaSession.Start(ApplicationId);
                Assert.IsTrue(VanturaSession.RecordScoreEvent(1, 2));
                Assert.AreEqual(0, Sender.QueuedCount);
                Assert.AreEqual(1, log.Count(VanturaTexts.NoBaseAddress), log.Joined);
            }
        }

        [Test]
        public void TheTestServerFlagChoosesTheTestAddresses()
        {
            VanturaSession session = NewSession(false);
            session.testServer = true;
            HttpProbe.SetHttpPathAnswer("/test-ev/sessionStart", 200, "ok");
            VanturaSession.Start(ApplicationId);
            Settle();
            Assert.AreEqual(1, TargetsOf("/test-ev/sessionStart").Count);
        }

        [Test]
        public void SettingsAreReadFromTheDataFolderOnce()
        {
            string path = System.IO.Path.Combine(m_Folder, VanturaTexts.SettingsFileName);
            StringAssert.EndsWith("/" + VanturaTexts.SettingsFileName, VanturaSettings.FilePath, "the data folder's file by default");
            VanturaSettings.FilePath = path;
            try
            {
                System.IO.File.WriteAllText(path, "{ \"vantura\": { \"eventsProduction\": \"http://a.example/e/\", " +
                    "\"messagingTest\": \"http://b.example/m/\", \"pushClickHosts\": [ \"c.example\" ] } }");
                VanturaSettings.Reload();
                Assert.AreEqual("http://a.example/e/", VanturaSettings.EventBase(false));
                Assert.AreEqual("", VanturaSettings.EventBase(true));
                Assert.AreEqual("http://b.example/m/", VanturaSettings.MessagingBase(true));
                Assert.IsTrue(VanturaSettings.IsAllowedPushHost("C.example"));
                Assert.IsFalse(VanturaSettings.IsAllowedPushHost("a.example"), "an explicit list replaces the default");

                System.IO.File.WriteAllText(path, "{ \"vantura\": { \"eventsProduction\": 5 } }");
                VanturaSettings.Reload();
                using (LogRecorder log = new LogRecorder())
                {
                    Assert.AreEqual("", VanturaSettings.EventBase(false));
                    Assert.IsTrue(log.Contains("services settings could not be read"), log.Joined);
                }
            }
            finally
            {
                VanturaSettings.FilePath = null;
                VanturaSettings.Reload();
            }
        }
    }
}
