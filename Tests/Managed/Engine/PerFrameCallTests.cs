using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Records "<label> Update <frame>" and can act from inside its Update.
    public class Labelled : MonoBehaviour
    {
        public string label = "";
        public Action<Labelled> onUpdate;
        void Update()
        {
            Trace.Add(label, "Update");
            if (onUpdate != null)
                onUpdate(this);
        }
    }

    // Appends its number to one list per Update; may throw from it.
    public class Numbered : MonoBehaviour
    {
        public static readonly List<int> Called = new List<int>();
        public int number;
        public bool throwing;
        public Action<Numbered> onUpdate;
        void Update()
        {
            Called.Add(number);
            if (onUpdate != null)
                onUpdate(this);
            if (throwing)
                throw new InvalidOperationException("numbered " + number + " failed");
        }
    }

    // Its Update returns a value, which keeps it out of the batches.
    public class ReturnsFromUpdate : MonoBehaviour
    {
        int updates;
        int Update()
        {
            Trace.Add("ReturnsFromUpdate", "Update");
            return ++updates;
        }
    }

    // Methods of every shape a per-frame method's name may have; only Plain is one that the
    // batches call.
    public class PerFrameShapes : MonoBehaviour
    {
        public int plainCalls;
        void Plain() { ++plainCalls; }
        int Returning() { return 1; }
        void Taking(int value) {}
        static void Static() {}
        static void StaticTakingItsOwner(PerFrameShapes owner) {}
    }

    // From the second frame on, a script's per-frame calls come from the managers' batches: these
    // scenarios run over several frames so that both ways of calling are seen doing the same.
    [TestFixture]
    public class PerFrameCallTests : FrameScenario
    {
        Labelled Add(GameObject holder, string label)
        {
            Labelled script = holder.AddComponent<Labelled>();
            script.label = label;
            return script;
        }

        [Test]
        public void AnExceptionInUpdateIsLoggedAlikeInEveryFrameAndThePassGoesOn()
        {
            using (LogRecorder log = new LogRecorder())
            {
                GameObject crate = Made("Crate");
                Add(crate, "before");
                crate.AddComponent<ThrowsInUpdate>();
                Add(crate, "after");
                Frames(3);
                AssertTrace("before Update 1", "after Update 1", "before Update 2", "after Update 2", "before Update 3",
                    "after Update 3");
                List<LogRecorder.Entry> thrown = log.Entries.FindAll(e => e.condition.Contains("update failed"));
                Assert.AreEqual(3, thrown.Count);
                foreach (LogRecorder.Entry entry in thrown)
                {
                    Assert.AreEqual(LogType.Exception, entry.type);
                    Assert.AreEqual(thrown[0].condition, entry.condition);
                    Assert.AreEqual(thrown[0].stackTrace, entry.stackTrace);
                }
                StringAssert.Contains("ThrowsInUpdate.Update", thrown[0].stackTrace);
                StringAssert.DoesNotContain("SetupCoroutine", thrown[2].stackTrace);
            }
        }

        [Test]
        public void ScriptsSwitchedOffOrDestroyedEarlierInThePassAreNotCalledInIt()
        {
            GameObject crate = Made("Crate");
            GameObject other = Made("Other");
            Labelled first = Add(crate, "first");
            Labelled toggled = Add(crate, "toggled");
            Add(crate, "destroyed");
            Labelled selfDestroying = Add(other, "selfDestroying");
            Add(crate, "last");
            Frames(1);
            first.onUpdate = self => {
                toggled.enabled = false;
                toggled.enabled = true;     // back, but only from the next pass on
                Object.DestroyImmediate(crate.GetComponents<Labelled>()[2]);
                self.onUpdate = null;
            };
            selfDestroying.onUpdate = self => Object.DestroyImmediate(self.gameObject);
            Trace.Lines.Clear();
            Frames(2);
            AssertTrace("first Update 2", "selfDestroying Update 2", "last Update 2",
                "first Update 3", "last Update 3", "toggled Update 3");
        }

        [Test]
        public void ManyScriptsKeepTheirOrderAcrossLeavesAndExceptions()
        {
            GameObject holder = Made("Holder");
            List<Numbered> scripts = new List<Numbered>();
            for (int i = 0; i < 300; ++i)
            {
                GameObject gameObject = i % 3 == 0 ? Keep(new GameObject("Numbered")) : holder;
                Numbered script = gameObject.AddComponent<Numbered>();
                script.number = i;
                scripts.Add(script);
            }
            Frames(1);
            scripts[10].onUpdate = self => {
                scripts[200].enabled = false;
                Object.DestroyImmediate(scripts[99].gameObject);
                Object.DestroyImmediate(scripts[130]);
                self.onUpdate = null;
            };
            scripts[150].throwing = true;
            scripts[299].throwing = true;
            using (LogRecorder log = new LogRecorder())
            {
                Numbered.Called.Clear();
                Frames(1);
                List<int> expected = new List<int>();
                for (int i = 0; i < 300; ++i)
                    if (i != 99 && i != 130 && i != 200)
                        expected.Add(i);
                Assert.AreEqual(expected, Numbered.Called);
                Assert.AreEqual(1, log.Entries.FindAll(e => e.condition.Contains("numbered 150 failed")).Count);
                Assert.AreEqual(1, log.Entries.FindAll(e => e.condition.Contains("numbered 299 failed")).Count);
            }
            scripts[200].enabled = true;
            Numbered.Called.Clear();
            Frames(1);
            Assert.AreEqual(298, Numbered.Called.Count);
            Assert.AreEqual(200, Numbered.Called[Numbered.Called.Count - 1]);
        }

        [Test]
        public void ANewInstanceBoundToAScriptInItsManagersIsTheOneCalled()
        {
            GameObject crate = Made("Crate");
            Labelled old = Add(crate, "old");
            Add(crate, "next");
            Frames(2);
            Labelled bound = (Labelled)EngineProbe.BindNewInstance(old);
            bound.label = "bound";
            Frames(2);
            AssertTrace("old Update 1", "next Update 1", "old Update 2", "next Update 2",
                "bound Update 3", "next Update 3", "bound Update 4", "next Update 4");
            Assert.IsTrue(old == null);
        }

        // The held call goes with the instance at once, also when an earlier script binds a later
        // one anew during the pass, which then calls the later one with its new instance.
        [Test]
        public void AScriptBoundAnewDuringThePassGivesBackItsCallAtOnceAndIsCalledAnew()
        {
            GameObject crate = Made("Crate");
            Labelled first = Add(crate, "first");
            Labelled second = Add(crate, "second");
            Frames(1);
            int held = EngineProbe.PerFrameCallCount();
            int heldAfterBinding = -1;
            Labelled bound = null;
            first.onUpdate = self => {
                bound = (Labelled)EngineProbe.BindNewInstance(second);
                bound.label = "bound";
                heldAfterBinding = EngineProbe.PerFrameCallCount();
                self.onUpdate = null;
            };
            Frames(2);
            AssertTrace("first Update 1", "second Update 1", "first Update 2", "bound Update 2", "first Update 3",
                "bound Update 3");
            Assert.AreEqual(held - 1, heldAfterBinding);
            Assert.AreEqual(held, EngineProbe.PerFrameCallCount());
            Assert.IsTrue(second == null);
        }

        // A class's per-frame method is judged once for the batches, at its first call: an Update
        // returning nothing is called in them, one returning a value the ordinary way, in its
        // place among the batched ones, holding no call.
        [Test]
        public void AnUpdateKeptOutOfTheBatchesIsJudgedOnceAndCalledInItsPlace()
        {
            int held = EngineProbe.PerFrameCallCount();
            GameObject crate = Made("Crate");
            Labelled before = Add(crate, "before");
            ReturnsFromUpdate returning = crate.AddComponent<ReturnsFromUpdate>();
            Add(crate, "after");
            Frames(3);
            AssertTrace("before Update 1", "ReturnsFromUpdate Update 1", "after Update 1", "before Update 2",
                "ReturnsFromUpdate Update 2", "after Update 2", "before Update 3", "ReturnsFromUpdate Update 3",
                "after Update 3");
            Assert.AreEqual(-1, EngineProbe.PerFrameBatchMethod(returning, 0));
            Assert.Greater(EngineProbe.PerFrameBatchMethod(before, 0), 0);
            Assert.AreEqual(held + 2, EngineProbe.PerFrameCallCount());
        }

        // A per-frame call is made only of a method that takes nothing but its instance and
        // returns nothing, and put only on an instance of that method's class.
        [Test]
        public void PerFrameCallsAreMadeOfPlainMethodsAndPutOnlyOnTheirOwnClass()
        {
            const BindingFlags any = BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public |
                BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            Type shapes = typeof(PerFrameShapes);
            foreach (string name in new[] { "Returning", "Taking", "Static", "StaticTakingItsOwner" })
                Assert.AreEqual(0, SetupCoroutine.MakePerFrameMethod(shapes.GetMethod(name, any)), name);
            int plain = SetupCoroutine.MakePerFrameMethod(shapes.GetMethod("Plain", any));
            Assert.Greater(plain, 0);

            GameObject holder = Made("Holder");
            PerFrameShapes own = holder.AddComponent<PerFrameShapes>();
            Labelled other = Add(holder, "other");
            PerFrameCall[] calls = SetupCoroutine.BindPerFrameCall(null, 300, other, plain);
            Assert.AreEqual(512, calls.Length);
            Assert.IsNull(calls[300].target);
            Assert.IsNull(calls[300].call);
            calls = SetupCoroutine.BindPerFrameCall(calls, 3, own, plain);
            Assert.AreEqual(512, calls.Length);
            Assert.AreSame(own, calls[3].target);
            calls[3].call(calls[3].target);
            Assert.AreEqual(1, own.plainCalls);
            foreach (int unknown in new[] { 0, plain + 1 })
            {
                calls = SetupCoroutine.BindPerFrameCall(calls, 4, own, unknown);
                Assert.IsNull(calls[4].call, "method " + unknown);
            }
        }

        // A pass run from inside a batched call sees the slots still to come in the running one
        // as not yet live: it calls those before and the one calling, which the running pass then
        // goes on after.
        [Test]
        public void APassRunFromInsideABatchedUpdateCallsOnlyTheScriptsAlreadyReached()
        {
            GameObject crate = Made("Crate");
            Add(crate, "a");
            Labelled b = Add(crate, "b");
            Add(crate, "c");
            Add(crate, "d");
            Frames(1);
            b.onUpdate = self => {
                self.onUpdate = null;
                EngineProbe.RunUpdatePass();
            };
            Trace.Lines.Clear();
            Frames(2);
            AssertTrace("a Update 2", "b Update 2", "a Update 2", "b Update 2", "c Update 2", "d Update 2",
                "a Update 3", "b Update 3", "c Update 3", "d Update 3");
        }

        [Test]
        public void TheExecutionOrderHoldsInEveryFrame()
        {
            ExecutionOrders.SetEarlyMiddleLate();
            GameObject crate = Made("Crate");
            crate.AddComponent<OrderLate>();
            crate.AddComponent<OrderMiddle>();
            Add(crate, "middle too");
            crate.AddComponent<OrderEarly>();
            Frames(3);
            Trace.Lines.RemoveAll(line => !line.Contains(" Update "));
            AssertTrace("OrderEarly Update 1", "OrderMiddle Update 1", "middle too Update 1", "OrderLate Update 1",
                "OrderEarly Update 2", "OrderMiddle Update 2", "middle too Update 2", "OrderLate Update 2",
                "OrderEarly Update 3", "OrderMiddle Update 3", "middle too Update 3", "OrderLate Update 3");
        }

        // One held call per per-frame method, made at its first call, kept while the script is
        // switched off and given back when it is destroyed.
        [Test]
        public void AScriptHoldsItsCallsUntilItIsDestroyed()
        {
            int before = EngineProbe.PerFrameCallCount();
            GameObject crate = Made("Crate");
            Marker marker = crate.AddComponent<Marker>();
            crate.AddComponent<FixedMarker>();
            Assert.AreEqual(before, EngineProbe.PerFrameCallCount());
            Frames(1);
            Assert.AreEqual(before + 3, EngineProbe.PerFrameCallCount());
            marker.enabled = false;
            Frames(1);
            marker.enabled = true;
            Trace.Lines.Clear();
            Frames(1);
            AssertTrace("Marker FixedUpdate 3", "Marker FixedUpdate 3", "Marker Update 3", "Marker LateUpdate 3");
            Assert.AreEqual(before + 3, EngineProbe.PerFrameCallCount());
            Object.DestroyImmediate(crate);
            Assert.AreEqual(before, EngineProbe.PerFrameCallCount());
        }
    }
}
