using System;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    public class AddsTracedInUpdate : MonoBehaviour
    {
        bool m_Added;
        void Update()
        {
            if (m_Added)
                return;
            m_Added = true;
            gameObject.AddComponent<TracedA>();
        }
    }

    // Adds TracedB from its Start, which runs in the pass before the fixed steps: TracedB's own
    // delayed start was queued during that pass, so its first FixedUpdate finds it unstarted.
    public class AddsTracedInStart : MonoBehaviour
    {
        void Start() { gameObject.AddComponent<TracedB>(); }
    }

    public class ThrowsInAwake : Traced
    {
        protected override void Awake() { Note("Awake"); throw new InvalidOperationException("awake failed"); }
    }

    public class ThrowsInUpdate : MonoBehaviour
    {
        void Update() { throw new InvalidOperationException("update failed"); }
    }

    public class DestroysItselfInAwake : Traced
    {
        protected override void Awake() { Note("Awake"); Object.DestroyImmediate(gameObject); }
    }

    public class DisablesItselfAfterStart : Traced
    {
        protected override void Start() { Note("Start"); enabled = false; }
    }

    [RequiredComponents(typeof(TracedB))]
    public class NeedsTracedB : MonoBehaviour { }

    [RequiredComponents(typeof(Marker), typeof(FixedMarker))]
    public class NeedsMarkersBase : MonoBehaviour { }

    [RequiredComponents(typeof(TracedA))]
    public class NeedsMoreThanItsBase : NeedsMarkersBase { }

    public class OrderEarly : Traced { }
    public class OrderMiddle : Traced { }
    public class OrderLate : Traced { }

    // The three scripts' places in the update pass: OrderEarly first (-100), OrderMiddle at the
    // scripts' default (0), OrderLate last (100).
    public static class ExecutionOrders
    {
        public static void SetEarlyMiddleLate()
        {
            EngineProbe.SetExecutionOrder(typeof(OrderLate), 100);
            EngineProbe.SetExecutionOrder(typeof(OrderMiddle), 0);
            EngineProbe.SetExecutionOrder(typeof(OrderEarly), -100);
        }
    }

    [TestFixture]
    public class ScriptLifecycleTests : FrameScenario
    {
        [Test]
        public void AddedBetweenFramesStartsBeforeTheNextFixedStep()
        {
            Made("Crate").AddComponent<TracedA>();
            Frames(2);
            AssertTrace("TracedA Awake 0", "TracedA OnEnable 0",
                "TracedA Start 1", "TracedA FixedUpdate 1", "TracedA FixedUpdate 1", "TracedA Update 1", "TracedA LateUpdate 1",
                "TracedA FixedUpdate 2", "TracedA FixedUpdate 2", "TracedA Update 2", "TracedA LateUpdate 2");
        }

        [Test]
        public void AddedInUpdateStartsBeforeThatFramesLateUpdate()
        {
            Made("Spawner").AddComponent<AddsTracedInUpdate>();
            Frames(2);
            AssertTrace("TracedA Awake 1", "TracedA OnEnable 1", "TracedA Start 1", "TracedA LateUpdate 1",
                "TracedA FixedUpdate 2", "TracedA FixedUpdate 2", "TracedA Update 2", "TracedA LateUpdate 2");
        }

        [Test]
        public void APerFrameCallBeforeTheDelayedStartRunsStartFirstAndOnce()
        {
            Made("Spawner").AddComponent<AddsTracedInStart>();
            Frames(1);
            AssertTrace("TracedB Awake 1", "TracedB OnEnable 1", "TracedB Start 1", "TracedB FixedUpdate 1",
                "TracedB FixedUpdate 1", "TracedB Update 1", "TracedB LateUpdate 1");
        }

        [Test]
        public void ADisabledScriptWakesButStartsOnlyWhenEnabledAndOnlyOnce()
        {
            GameObject crate = Made("Crate");
            crate.SetActive(false);
            TracedA script = crate.AddComponent<TracedA>();
            script.enabled = false;
            crate.SetActive(true);
            Frames(1);
            AssertTrace("TracedA Awake 0");

            Trace.Lines.Clear();
            script.enabled = true;
            Frames(1);
            script.enabled = false;
            script.enabled = true;
            Frames(1);
            AssertTrace("TracedA OnEnable 1",
                "TracedA Start 2", "TracedA FixedUpdate 2", "TracedA FixedUpdate 2", "TracedA Update 2", "TracedA LateUpdate 2",
                "TracedA OnDisable 2", "TracedA OnEnable 2",
                "TracedA FixedUpdate 3", "TracedA FixedUpdate 3", "TracedA Update 3", "TracedA LateUpdate 3");
        }

        [Test]
        public void AwakeThatThrowsDisablesTheScript()
        {
            using (LogRecorder log = new LogRecorder())
            {
                ThrowsInAwake script = Made("Crate").AddComponent<ThrowsInAwake>();
                Frames(1);
                Assert.IsFalse(script.enabled);
                Assert.AreEqual("ThrowsInAwake Awake 0, ThrowsInAwake OnDisable 0", Trace.Joined());
                Assert.AreEqual(1, log.Entries.FindAll(e => e.type == LogType.Exception && e.condition.Contains("awake failed")).Count);
            }
        }

        [Test]
        public void AnExceptionInUpdateIsLoggedWithItsTraceAndTheNextScriptRuns()
        {
            using (LogRecorder log = new LogRecorder())
            {
                GameObject crate = Made("Crate");
                crate.AddComponent<ThrowsInUpdate>();
                crate.AddComponent<Marker>();
                Frames(1);
                Assert.AreEqual("Marker Update 1, Marker LateUpdate 1", Trace.Joined());
                LogRecorder.Entry entry = log.Entries.Find(e => e.condition.Contains("update failed"));
                Assert.AreEqual(LogType.Exception, entry.type);
                StringAssert.Contains("ThrowsInUpdate.Update", entry.stackTrace);
            }
        }

        [Test]
        public void AScriptDestroyingItsOwnObjectEndsItsSequenceAtOnce()
        {
            GameObject crate = new GameObject("Crate");
            Assert.IsNull((object)crate.AddComponent<DestroysItselfInAwake>());
            Frames(1);
            Assert.IsTrue(crate == null);
            AssertTrace("DestroysItselfInAwake Awake 0", "DestroysItselfInAwake OnDisable 0", "DestroysItselfInAwake OnDestroy 0");
        }

        [Test]
        public void DestructionCallsOnDisableThenOnDestroy()
        {
            GameObject crate = new GameObject("Crate");
            crate.AddComponent<DisablesItselfAfterStart>();
            Frames(1);
            Trace.Lines.Clear();
            Object.DestroyImmediate(crate);
            // Disabled already: no second OnDisable, but OnDestroy still comes.
            AssertTrace("DisablesItselfAfterStart OnDestroy 1");

            GameObject box = new GameObject("Box");
            box.AddComponent<TracedB>();
            Trace.Lines.Clear();
            Object.DestroyImmediate(box);
            AssertTrace("TracedB OnDisable 1", "TracedB OnDestroy 1");
        }

        [Test]
        public void ExecutionOrderSortsTheUpdatePass()
        {
            ExecutionOrders.SetEarlyMiddleLate();
            GameObject crate = Made("Crate");
            crate.AddComponent<OrderLate>();
            crate.AddComponent<OrderMiddle>();
            crate.AddComponent<OrderEarly>();
            Frames(1);
            Trace.Lines.RemoveAll(line => !line.Contains(" Update "));
            AssertTrace("OrderEarly Update 1", "OrderMiddle Update 1", "OrderLate Update 1");
        }

        [Test]
        public void RequiredComponentsComeWithTheScript()
        {
            EngineProbe.RegisterScriptForType(typeof(TracedB));
            GameObject crate = Made("Crate");
            crate.AddComponent<NeedsTracedB>();
            Assert.IsNotNull((object)crate.GetComponent<TracedB>());
            // Trace: the required script wakes before the one that needs it finishes being added.
            StringAssert.StartsWith("TracedB Awake 0", Trace.Joined());
        }

        [Test]
        public void RequiredComponentTypesListTheDerivedClassFirst()
        {
            Assert.AreEqual(new Type[] { typeof(TracedB), null, null }, AttributeHelperEngine.GetRequiredComponents(typeof(NeedsTracedB)));
            Assert.AreEqual(new Type[] { typeof(TracedA), typeof(Marker), typeof(FixedMarker) },
                AttributeHelperEngine.GetRequiredComponents(typeof(NeedsMoreThanItsBase)));
            Assert.IsNull(AttributeHelperEngine.GetRequiredComponents(typeof(TracedA)));
        }
    }
}
