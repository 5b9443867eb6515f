using System;
using System.Collections.Generic;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace RestKitTests
{
    public class SampleManager : RestKitManagerBase
    {
        public static int made;
        public SampleManager() { ++made; }
    }

    public class Listener : MonoBehaviour
    {
        public readonly List<string> heard = new List<string>();
        public void Hear(string text) { heard.Add(text); }
    }

    [TestFixture]
    public class RestKitManagerBaseTests : InvariantCultureFixture
    {
        [Test]
        public void InitializeMakesOneNamedObjectUnderThePersistentHolder()
        {
            RestKitManagerBase.initialize(typeof(SampleManager));
            RestKitManagerBase.initialize(typeof(SampleManager));
            Object[] found = Object.FindObjectsOfType(typeof(SampleManager));
            Assert.AreEqual(1, found.Length);
            GameObject managerObject = ((SampleManager)found[0]).gameObject;
            Assert.AreEqual("RestKitTests.SampleManager", managerObject.name);
            Assert.AreSame(RestKitManagerBase.holderObject.transform, managerObject.transform.parent);
            Assert.AreEqual(RestKitTexts.HolderName, RestKitManagerBase.holderObject.name);
            Assert.AreSame(RestKitManagerBase.holderObject, GameObject.Find(RestKitTexts.HolderName));
        }

        [Test]
        public void AClassThatIsNoComponentGivesTheFivePartWarning()
        {
            using (LogLines log = new LogLines())
            {
                Assert.DoesNotThrow(() => RestKitManagerBase.initialize(typeof(string)));
                string expected = RestKitTexts.ManagerFailedStart + "System.String" + RestKitTexts.ManagerFailedMiddle + "System.String"
                    + RestKitTexts.ManagerFailedEnd;
                Assert.IsTrue(log.lines.Contains(expected), log.Joined);
                Assert.AreEqual(LogType.Warning, log.types[log.lines.IndexOf(expected)]);
            }
            Assert.IsTrue(GameObject.Find("System.String") == null, "no half-made object is left");
        }

        [Test]
        public void ServicesAreMadeOnceOnTheHolder()
        {
            CoroutineSurrogate host = RestKitManagerBase.coroutineSurrogate;
            Assert.AreSame(host, RestKitManagerBase.coroutineSurrogate);
            Assert.AreSame(RestKitManagerBase.holderObject, host.gameObject);
            MainThreadActionQueue queue = RestKitManagerBase.actionQueue;
            Assert.AreSame(queue, RestKitManagerBase.actionQueue);
            Assert.AreSame(queue, RestKitManagerBase.actionQueueIfExists);
            Assert.AreSame(RestKitManagerBase.holderObject, queue.gameObject);
        }

        [Test]
        public void ActionsAWorkerQueuesAfterIdleFramesStillRunOnTheMainThread()
        {
            MainThreadActionQueue queue = RestKitManagerBase.actionQueue;
            EngineProbe.RunFrames(3, 0.02f);
            Assert.IsTrue(queue.enabled, "an empty queue stays on");
            int mainThread = Thread.CurrentThread.ManagedThreadId;
            List<int> ranOn = new List<int>();
            List<int> order = new List<int>();
            Thread worker = new Thread(() =>
            {
                for (int i = 0; i < 3; ++i)
                {
                    int index = i;
                    queue.enqueue(() => { ranOn.Add(Thread.CurrentThread.ManagedThreadId); order.Add(index); });
                }
            });
            worker.Start();
            worker.Join();
            Assert.AreEqual(0, order.Count, "nothing runs on the worker");
            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(new[] { 0, 1, 2 }, order.ToArray());
            Assert.IsTrue(ranOn.TrueForAll(id => id == mainThread));
            Assert.AreEqual(0, queue.pendingCount);
        }

        [Test]
        public void AFailingActionIsLoggedAndTheRestRun()
        {
            MainThreadActionQueue queue = RestKitManagerBase.actionQueue;
            bool later = false;
            bool requeued = false;
            queue.enqueue(() => { throw new InvalidOperationException("action failed"); });
            queue.enqueue(() => { later = true; queue.enqueue(() => requeued = true); });
            using (LogLines log = new LogLines())
            {
                queue.runPending();
                Assert.AreEqual(1, log.Count("action failed"), log.Joined);
            }
            Assert.IsTrue(later);
            Assert.IsFalse(requeued, "what an action queues runs in the next run");
            queue.runPending();
            Assert.IsTrue(requeued);
        }

        [Test]
        public void FireSkipsADestroyedTargetWithItsLineAndCallsTheRest()
        {
            GameObject first = new GameObject("Listener one");
            GameObject second = new GameObject("Listener two");
            Listener gone = first.AddComponent<Listener>();
            Listener kept = second.AddComponent<Listener>();
            List<string> statics = new List<string>();
            Action<string> handler = gone.Hear;
            handler += kept.Hear;
            handler += text => statics.Add(text);
            Object.DestroyImmediate(first);
            using (LogLines log = new LogLines())
            {
                RestKitEvents.fire(handler, "x");
                Assert.AreEqual(1, log.Count(RestKitTexts.DestroyedTargetStart + "Hear" + RestKitTexts.DestroyedTargetEnd), log.Joined);
            }
            Assert.AreEqual(new[] { "x" }, kept.heard.ToArray());
            Assert.AreEqual(new[] { "x" }, statics.ToArray());
            Assert.AreEqual(0, gone.heard.Count);
            Object.DestroyImmediate(second);
            Assert.DoesNotThrow(() => RestKitEvents.fire((Action<string>)null, "y"));
            int twice = 0;
            Action plain = () => ++twice;
            plain += () => ++twice;
            RestKitEvents.fire(plain);
            Assert.AreEqual(2, twice);
        }
    }
}
