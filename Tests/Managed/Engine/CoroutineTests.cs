using System;
using System.Collections;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Coroutines under test; each records its steps in the trace under "co".
    public class Runner : MonoBehaviour
    {
        public static IEnumerator Yields(object value, int times)
        {
            Trace.Add("co", "step0");
            for (int i = 1; i <= times; ++i)
            {
                yield return value;
                Trace.Add("co", "step" + i);
            }
        }

        public IEnumerator Named(int times)
        {
            for (int i = 1; i <= times; ++i)
            {
                yield return null;
                Trace.Add("named", "step" + i);
            }
        }

        public IEnumerator Awaits(Coroutine other, string who)
        {
            yield return other;
            Trace.Add(who, "resumed");
        }

        public IEnumerator AwaitsByName(Coroutine other)
        {
            yield return other;
            Trace.Add("byname", "resumed");
        }

        public void NotACoroutine(int value)
        {
            Trace.Add("plain", "called" + value);
        }
    }

    // Starts a coroutine from its first Update that waits for the end of the frame.
    public class EndOfFrameStarter : MonoBehaviour
    {
        bool m_Started;
        void Update()
        {
            Trace.Add("Marker", "Update");
            if (m_Started)
                return;
            m_Started = true;
            StartCoroutine(Runner.Yields(new WaitForEndOfFrame(), 1));
        }
        void LateUpdate() { Trace.Add("Marker", "LateUpdate"); }
    }

    [TestFixture]
    public class CoroutineTests : FrameScenario
    {
        Runner m_Runner;
        int m_RecordsBefore;

        [SetUp]
        public void MakeRunner()
        {
            m_RecordsBefore = EngineProbe.CoroutineRecordCount();
            GameObject holder = Made("Holder");
            holder.AddComponent<Marker>();
            holder.AddComponent<FixedMarker>();
            m_Runner = holder.AddComponent<Runner>();
        }

        void AssertRecordsFreed()
        {
            m_Runner.StopAllCoroutines();
            Assert.AreEqual(m_RecordsBefore, EngineProbe.CoroutineRecordCount());
        }

        static readonly string[] NextFrameAfterUpdate = {
            "co step0 0", "Marker FixedUpdate 1", "Marker FixedUpdate 1", "Marker Update 1", "co step1 1", "Marker LateUpdate 1" };

        [Test]
        public void NullResumesAfterTheNextFramesUpdate()
        {
            m_Runner.StartCoroutine(Runner.Yields(null, 1));
            Frames(1);
            AssertTrace(NextFrameAfterUpdate);
            AssertRecordsFreed();
        }

        [Test]
        public void WaitForSecondsOfZeroIsLikeNull()
        {
            m_Runner.StartCoroutine(Runner.Yields(new WaitForSeconds(0.0f), 1));
            Frames(1);
            AssertTrace(NextFrameAfterUpdate);
            AssertRecordsFreed();
        }

        [Test]
        public void AnUnknownValueIsLikeNull()
        {
            m_Runner.StartCoroutine(Runner.Yields("not an instruction", 1));
            Frames(1);
            AssertTrace(NextFrameAfterUpdate);
            AssertRecordsFreed();
        }

        [Test]
        public void WaitForSecondsResumesOnlyOnceTheTimeHasPassed()
        {
            // 0.1 s: not after one frame (0.0625 s), after the second (0.125 s).
            m_Runner.StartCoroutine(Runner.Yields(new WaitForSeconds(0.1f), 1));
            Frames(2);
            Trace.Lines.RemoveAll(line => line.Contains("Fixed"));
            AssertTrace("co step0 0", "Marker Update 1", "Marker LateUpdate 1", "Marker Update 2", "co step1 2", "Marker LateUpdate 2");
            AssertRecordsFreed();
        }

        [Test]
        public void WaitForFixedUpdateResumesAfterEachFixedStep()
        {
            m_Runner.StartCoroutine(Runner.Yields(new WaitForFixedUpdate(), 2));
            Frames(1);
            AssertTrace("co step0 0", "Marker FixedUpdate 1", "co step1 1", "Marker FixedUpdate 1", "co step2 1",
                "Marker Update 1", "Marker LateUpdate 1");
            AssertRecordsFreed();
        }

        [Test]
        public void WaitForEndOfFrameResumesInTheSameFrameAfterRendering()
        {
            GameObject starter = Made("Starter");
            starter.AddComponent<EndOfFrameStarter>();
            Trace.Lines.Clear();
            Frames(1);
            Trace.Lines.RemoveAll(line => line.Contains("Fixed"));
            Assert.AreEqual(new[] { "Marker Update 1", "Marker Update 1", "co step0 1", "Marker LateUpdate 1", "Marker LateUpdate 1",
                "co step1 1" }, Trace.Lines.ToArray());
        }

        [Test]
        public void AFinishedCoroutineIsPassedWithinTheSameStep()
        {
            Coroutine inner = m_Runner.StartCoroutine(Runner.Yields(null, 1));
            Frames(2);
            Trace.Lines.Clear();
            m_Runner.StartCoroutine(m_Runner.Awaits(inner, "outer"));
            AssertTrace("outer resumed 2");
            AssertRecordsFreed();
        }

        [Test]
        public void ARunningCoroutineResumesItsWaiterWhenItEnds()
        {
            Coroutine inner = m_Runner.StartCoroutine(Runner.Yields(null, 2));
            m_Runner.StartCoroutine(m_Runner.Awaits(inner, "outer"));
            Frames(3);
            Trace.Lines.RemoveAll(line => line.StartsWith("Marker"));
            AssertTrace("co step0 0", "co step1 1", "co step2 2", "outer resumed 2");
            AssertRecordsFreed();
        }

        [Test]
        public void ASecondWaiterForTheSameCoroutineLogsAndNeverResumes()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Coroutine inner = m_Runner.StartCoroutine(Runner.Yields(null, 2));
                m_Runner.StartCoroutine(m_Runner.Awaits(inner, "first"));
                m_Runner.StartCoroutine(m_Runner.Awaits(inner, "second"));
                Frames(4);
                Assert.AreEqual(1, log.Count("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!"));
                Assert.IsTrue(Trace.Lines.Contains("first resumed 2"));
                Assert.IsFalse(Trace.Joined().Contains("second"));
                // The second's record is gone with nothing to resume it.
                Assert.AreEqual(m_RecordsBefore, EngineProbe.CoroutineRecordCount());
            }
        }

        [Test]
        public void AnAsyncOperationResumesWhenItCompletes()
        {
            AsyncOperation operation = EngineProbe.UnloadUnusedAssets();
            bool doneAtResume = false;
            m_Runner.StartCoroutine(WaitFor(operation, () => doneAtResume = operation.isDone));
            // The operation's thread part runs on the loading thread: give it real time.
            for (int i = 0; i < 400 && !doneAtResume; ++i)
            {
                Frames(1);
                System.Threading.Thread.Sleep(5);
            }
            Assert.IsTrue(doneAtResume);
            AssertRecordsFreed();
        }

        static IEnumerator WaitFor(AsyncOperation operation, Action resumed)
        {
            yield return operation;
            resumed();
        }

        [Test]
        public void ACoroutineFinishingInItsFirstStepReturnsNull()
        {
            Assert.IsNull(m_Runner.StartCoroutine(Runner.Yields(null, 0)));
            AssertTrace("co step0 0");
            Assert.AreEqual(m_RecordsBefore, EngineProbe.CoroutineRecordCount());
        }

        [Test]
        public void StartingOnAnInactiveObjectLogsAndDoesNotAdvance()
        {
            using (LogRecorder log = new LogRecorder())
            {
                m_Runner.gameObject.SetActive(false);
                Assert.IsNull(m_Runner.StartCoroutine(Runner.Yields(null, 1)));
                Assert.IsNull(m_Runner.StartCoroutine("Named", 1));
                Assert.AreEqual(0, Trace.Lines.Count);
                Assert.IsTrue(log.Has("Coroutine couldn't be started because the the game object 'Holder' is inactive!", LogType.Error));
                Assert.IsTrue(log.Has("Coroutine 'Named' couldn't be started because the the game object 'Holder' is inactive!", LogType.Error));
            }
        }

        [Test]
        public void StartingByNameConvertsTheArgumentAndCallsPlainMethodsOnce()
        {
            Assert.IsNotNull(m_Runner.StartCoroutine("Named", 2.0f));
            Assert.IsNull(m_Runner.StartCoroutine("NotACoroutine", 7));
            Frames(2);
            Trace.Lines.RemoveAll(line => line.StartsWith("Marker"));
            AssertTrace("plain called7 0", "named step1 1", "named step2 2");
            Assert.Throws<NullReferenceException>(() => m_Runner.StartCoroutine((string)null, null));
            Assert.Throws<NullReferenceException>(() => m_Runner.StartCoroutine((IEnumerator)null));
        }

        [Test]
        public void StopCoroutineByNameSparesEnumeratorStartsAndWaiters()
        {
            m_Runner.StartCoroutine("Named", 3);
            m_Runner.StartCoroutine(m_Runner.Named(3));
            Frames(1);
            m_Runner.StopCoroutine("Named");
            Frames(2);
            Trace.Lines.RemoveAll(line => line.StartsWith("Marker"));
            AssertTrace("named step1 1", "named step1 1", "named step2 2", "named step3 3");
            AssertRecordsFreed();
        }

        [Test]
        public void StopCoroutineByNameSparesACoroutineWaitingForAnother()
        {
            Coroutine inner = m_Runner.StartCoroutine(Runner.Yields(null, 2));
            m_Runner.StartCoroutine("AwaitsByName", inner);
            m_Runner.StopCoroutine("AwaitsByName");
            Frames(3);
            Trace.Lines.RemoveAll(line => line.StartsWith("Marker"));
            AssertTrace("co step0 0", "co step1 1", "co step2 2", "byname resumed 2");
            AssertRecordsFreed();
        }

        [Test]
        public void StopAllCoroutinesAndDeactivationStopEverything()
        {
            Coroutine inner = m_Runner.StartCoroutine(Runner.Yields(null, 5));
            m_Runner.StartCoroutine(m_Runner.Awaits(inner, "outer"));
            m_Runner.StartCoroutine(Runner.Yields(new WaitForSeconds(0.05f), 3));
            m_Runner.StopAllCoroutines();
            Assert.AreEqual(m_RecordsBefore, EngineProbe.CoroutineRecordCount());

            m_Runner.StartCoroutine(Runner.Yields(new WaitForFixedUpdate(), 5));
            m_Runner.StartCoroutine(m_Runner.Named(5));
            m_Runner.gameObject.SetActive(false);
            Assert.AreEqual(m_RecordsBefore, EngineProbe.CoroutineRecordCount());
            Trace.Lines.Clear();
            m_Runner.gameObject.SetActive(true);
            Frames(2);
            Trace.Lines.RemoveAll(line => line.StartsWith("Marker"));
            AssertTrace();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        void StartAndForget(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                m_Runner.StartCoroutine(Runner.Yields(null, 1));
                m_Runner.StartCoroutine(Runner.Yields(null, 3));
            }
        }

        [Test]
        public void FinalisedCoroutinesAreReleasedOnTheMainThread()
        {
            using (LogRecorder log = new LogRecorder(true))
            {
                int allocatedBefore = EngineProbe.AllocatedCoroutineRecordCount();
                StartAndForget(50);
                Assert.AreEqual(allocatedBefore + 100, EngineProbe.AllocatedCoroutineRecordCount());
                Frames(1);
                // The finaliser thread posts its releases; none runs off the main thread. The
                // collector is conservative, so one collection may find none of the finished
                // coroutines: collect a few times until it has found some. A collection that the
                // frame's own allocations started may already have posted releases that the frame
                // then ran, so records already deleted count as found too.
                System.Func<bool> found = () => EngineProbe.PendingMainThreadReleases() > 0
                    || EngineProbe.AllocatedCoroutineRecordCount() < allocatedBefore + 100;
                for (int round = 0; round < 10 && !found(); ++round)
                {
                    GC.Collect();
                    GC.WaitForPendingFinalizers();
                }
                Assert.IsTrue(found(), "no finished coroutine was finalised");
                Frames(3);
                // A collection that the frames' own allocations started may post more releases
                // after the frame's release run; those run in the next frame.
                for (int round = 0; round < 5 && EngineProbe.PendingMainThreadReleases() != 0; ++round)
                {
                    GC.WaitForPendingFinalizers();
                    Frames(1);
                }
                Assert.AreEqual(0, EngineProbe.PendingMainThreadReleases());
                GC.Collect();
                GC.WaitForPendingFinalizers();
                Frames(1);
                // Every record finished; the ones the collector found are deleted (a conservative
                // collector may still see a few).
                Assert.Less(EngineProbe.AllocatedCoroutineRecordCount(), allocatedBefore + 100);
                Assert.AreEqual(0, log.Count("Coroutine record released off the main thread"));
                Assert.AreEqual(0, log.Entries.FindAll(e => e.type == LogType.Error || e.type == LogType.Assert).Count);
            }
        }
    }
}
