using System;
using System.Reflection;
using NUnit.Framework;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Wrappers and their equality. The runner's engine holds live objects of its own (the
    // scripting manager among them); a destroyed object is a wrapper whose pointer field is
    // empty and whose instance ID no live object answers to, which is what the engine leaves.
    [TestFixture]
    public class ObjectTests
    {
        static readonly FieldInfo s_InstanceID = typeof(Object).GetField("m_InstanceID", BindingFlags.NonPublic | BindingFlags.Instance);
        static readonly FieldInfo s_CachedPtr = typeof(Object).GetField("m_CachedPtr", BindingFlags.NonPublic | BindingFlags.Instance);

        static Object DeadWrapper(int instanceID)
        {
            Object wrapper = new Object();
            s_InstanceID.SetValue(wrapper, instanceID);
            return wrapper;
        }

        static Object LiveManager()
        {
            foreach (Object candidate in Object.FindObjectsOfType(typeof(Object)))
                if (candidate.name == "MonoManager")
                    return candidate;
            Assert.Fail("the scripting manager is not among the live objects");
            return null;
        }

        [Test]
        public void DestroyedObjectEqualsNullButIsAReference()
        {
            Object dead = DeadWrapper(-999998);
            Assert.IsTrue(dead == null);
            Assert.IsFalse(dead != null);
            Assert.IsFalse((object)dead == null, "the runtime's own comparison still sees a reference");
            Assert.IsFalse(dead ? true : false);
            Assert.IsTrue(dead.Equals(null));
            Assert.AreEqual(-999998, dead.GetInstanceID(), "the ID outlives the object");
            Assert.AreEqual(-999998, dead.GetHashCode());
            Assert.AreEqual("null", dead.ToString());
        }

        [Test]
        public void DestroyedObjectsEqualEachOtherAndDifferFromLiveOnes()
        {
            Object first = DeadWrapper(-999998);
            Object second = DeadWrapper(-999996);
            Object live = LiveManager();
            Assert.IsTrue(first == second);
            Assert.IsTrue(first.Equals(second));
            Assert.IsFalse(first == live);
            Assert.IsFalse(live == first);
            Assert.IsTrue(live != first);
        }

        [Test]
        public void EqualsWithSomethingElseIsAComparisonWithNull()
        {
            Object dead = DeadWrapper(-999998);
            Object live = LiveManager();
            Assert.IsTrue(dead.Equals("a string"));
            Assert.IsTrue(dead.Equals(5));
            Assert.IsFalse(live.Equals("a string"));
            Assert.IsFalse(live.Equals(5));
        }

        [Test]
        public void MembersOfADestroyedObjectRaiseAnEmptyNullReference()
        {
            Object dead = DeadWrapper(-999998);
            NullReferenceException get = Assert.Throws<NullReferenceException>(() => { string n = dead.name; });
            Assert.AreEqual("", get.Message);
            Assert.Throws<NullReferenceException>(() => dead.name = "renamed");
            Object nothing = null;
            Assert.Throws<NullReferenceException>(() => { string n = nothing.name; });
        }

        [Test]
        public void NativeCodeFillsTheDeclaredIDAndPointerFields()
        {
            Object live = LiveManager();
            int id = (int)s_InstanceID.GetValue(live);
            IntPtr pointer = (IntPtr)s_CachedPtr.GetValue(live);
            Assert.AreNotEqual(0, id);
            Assert.AreEqual(id, live.GetInstanceID());
            Assert.AreNotEqual(IntPtr.Zero, pointer);
            Assert.IsTrue(live ? true : false);
            Assert.AreEqual("MonoManager (OrvelEngine.MonoManager)", live.ToString());
        }

        [Test]
        public void OneNativeObjectHasOneWrapper()
        {
            Assert.AreSame(LiveManager(), LiveManager());
        }

        [Test]
        public void AnUnboundWrapperWithALiveIDResolvesThroughTheID()
        {
            Object live = LiveManager();
            Object byID = DeadWrapper(live.GetInstanceID());
            Assert.AreEqual(IntPtr.Zero, (IntPtr)s_CachedPtr.GetValue(byID));
            Assert.IsTrue(byID == live);
            Assert.AreEqual("MonoManager", byID.name);
        }

        [Test]
        public void UnboundWrapperIsNull()
        {
            Object fresh = new Object();
            Assert.IsTrue(fresh == null);
            Assert.AreEqual(0, fresh.GetInstanceID());
        }

        [Test]
        public void InstantiateRefusesTheNullReferenceFirst()
        {
            Assert.Throws<ArgumentException>(() => Object.Instantiate(null));
            Assert.Throws<ArgumentException>(() => Object.Instantiate(null, new OrvelEngine.Vector3(1, 2, 3), new OrvelEngine.Quaternion(0, 0, 0, 1)));
        }

        [Test]
        public void FindObjectsOfTypeOfANonEngineTypeLogsAndGivesNull()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Assert.IsNull(Object.FindObjectsOfType(typeof(string)));
                Assert.Throws<NullReferenceException>(() => Object.FindObjectOfType(typeof(string)));
                Assert.IsTrue(log.Has("FindAllObjectsOfType: The type has to be derived from OrvelEngine.Object. Type is String.", OrvelEngine.LogType.Error));
            }
        }

        [Test]
        public void DontDestroyOnLoadListsLiveObjectsOnly()
        {
            OrvelEngine.GameObject kept = new OrvelEngine.GameObject("Kept");
            try
            {
                int before = EngineProbe.KeptAcrossLevelLoads().Length;
                Object.DontDestroyOnLoad(null);
                Object.DontDestroyOnLoad(DeadWrapper(-999998));
                Assert.AreEqual(before, EngineProbe.KeptAcrossLevelLoads().Length, "null and dead objects are ignored");

                Object.DontDestroyOnLoad(kept);
                Object.DontDestroyOnLoad(kept);
                int[] listed = EngineProbe.KeptAcrossLevelLoads();
                Assert.AreEqual(before + 2, listed.Length, "an object listed twice stays listed twice");
                Assert.AreEqual(kept.GetInstanceID(), listed[before]);
                Assert.AreEqual(kept.GetInstanceID(), listed[before + 1]);
            }
            finally
            {
                Object.DestroyImmediate(kept);
            }
        }

        [Test]
        public void FindObjectsOfTypeGivesAnArrayOfTheRequestedType()
        {
            Array found = OrvelEngine.GameObject.FindObjectsOfType(typeof(OrvelEngine.GameObject));
            Assert.AreEqual(typeof(OrvelEngine.GameObject[]), found.GetType());
            Assert.IsNull(Object.FindObjectOfType(typeof(OrvelEngine.GameObject)), "no game object lives in the runner");
        }
    }
}
