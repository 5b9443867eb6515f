using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Game objects made and destroyed by scripts, their components and their wrappers. The
    // runner loads no tag manager, so no tag is defined here.
    [TestFixture]
    public class GameObjectTests : MadeObjectsFixture
    {
        GameObject Make(string name)
        {
            return Keep(name == null ? new GameObject() : new GameObject(name));
        }

        [Test]
        public void ANewGameObjectHasItsNameAndATransform()
        {
            GameObject crate = Make("Crate");
            Assert.AreEqual("Crate", crate.name);
            Assert.AreEqual("Crate (OrvelEngine.GameObject)", crate.ToString());
            Assert.AreEqual("New Game Object", Make(null).name);
            Assert.IsTrue(crate.activeSelf);
            Assert.IsTrue(crate.activeInHierarchy);
            Assert.AreEqual(0, crate.layer);
            Assert.AreSame(crate, crate.gameObject);

            Transform transform = crate.transform;
            Assert.IsNotNull((object)transform);
            Assert.AreEqual("Crate", transform.name, "a component is named after its game object");
            Assert.AreSame(crate, transform.gameObject);
            Assert.AreSame(transform, crate.GetComponent(typeof(Transform)));
            Assert.AreSame(transform, crate.GetComponent<Transform>());
            Assert.AreSame(transform, transform.GetComponent<Transform>());
            Assert.AreSame(transform, crate.GetComponent("Transform"));
            Assert.IsNull(crate.GetComponent("NoSuchClass"));
            Assert.AreEqual("Crate (OrvelEngine.Transform)", transform.ToString());

            crate.name = "Box";
            Assert.AreEqual("Box", transform.name);
        }

        [Test]
        public void ComponentArraysAreOfTheSearchedType()
        {
            GameObject crate = Make("Crate");
            Component[] all = crate.GetComponents(typeof(Component));
            Assert.AreEqual(1, all.Length);
            Assert.AreEqual(typeof(Component[]), all.GetType());
            Transform[] transforms = crate.GetComponents<Transform>();
            Assert.AreEqual(1, transforms.Length);
            Assert.AreEqual(0, crate.GetComponents(typeof(Behaviour)).Length);
            Assert.AreEqual(0, crate.GetComponents(typeof(string)).Length, "a type that is no component finds nothing");
        }

        [Test]
        public void ChildrenOfATransformWithoutChildren()
        {
            Transform transform = Make("Leaf").transform;
            Assert.AreEqual(0, transform.childCount);
            Assert.AreEqual(0, transform.GetChildCount());
            int visited = 0;
            foreach (Transform child in transform)
                ++visited;
            Assert.AreEqual(0, visited);
            OrvelException below = Assert.Throws<OrvelException>(() => transform.GetChild(-1));
            Assert.AreEqual("Transform child out of bounds", below.Message);
            Assert.Throws<OrvelException>(() => transform.GetChild(0));
        }

        [Test]
        public void DestroyImmediateLeavesDeadWrappers()
        {
            GameObject crate = Make("Crate");
            Transform transform = crate.transform;
            int id = crate.GetInstanceID();
            Object.DestroyImmediate(crate);

            Assert.IsTrue(crate == null);
            Assert.IsFalse((object)crate == null);
            Assert.IsTrue(transform == null, "the components go with their game object");
            Assert.IsTrue(crate == transform, "two dead wrappers are equal");
            Assert.AreEqual(id, crate.GetInstanceID());
            Assert.AreEqual("null", crate.ToString());
            Assert.Throws<NullReferenceException>(() => { string n = crate.name; });
            Assert.Throws<NullReferenceException>(() => { bool a = crate.activeSelf; });
            Assert.Throws<NullReferenceException>(() => { GameObject g = transform.gameObject; });

            Object.DestroyImmediate(crate);
            Object.DestroyImmediate(null);
        }

        [Test]
        public void InstantiateClonesTheWholeGameObject()
        {
            GameObject crate = Make("Crate");
            GameObject copy = (GameObject)Object.Instantiate(crate);
            Keep(copy);
            Assert.IsTrue(copy != crate);
            Assert.AreEqual("Crate(Clone)", copy.name);
            Assert.IsTrue(copy.transform != crate.transform);

            Transform placed = (Transform)Object.Instantiate(crate.transform, new Vector3(1, 2, 3), new Quaternion(0, 0, 0, 1));
            Keep(placed.gameObject);
            Assert.AreEqual("Crate(Clone)", placed.gameObject.name, "a component's clone is its game object's clone's component");
            Assert.AreSame(placed, placed.gameObject.transform);

            Object.DestroyImmediate(crate);
            Assert.Throws<NullReferenceException>(() => Object.Instantiate(crate), "a dead source is no source");
        }

        [Test]
        public void DestroyWaitsForTheQueueAndIgnoresTheDead()
        {
            GameObject crate = Make("Crate");
            Object.Destroy(crate);
            Assert.IsTrue(crate != null, "the object lives until the delayed-call pass");
            GameObject gone = Make("Gone");
            Object.DestroyImmediate(gone);
            using (LogRecorder log = new LogRecorder())
            {
                Object.Destroy(gone);
                Object.Destroy(null);
                Object.DestroyObject(gone, 2.0f);
                Assert.AreEqual(0, log.Entries.Count);
            }
        }

        [Test]
        public void LiveGameObjectsCompareByIdentity()
        {
            GameObject first = Make("Same name");
            GameObject second = Make("Same name");
            Assert.IsTrue(first != second);
            GameObject alias = first;
            Assert.IsTrue(first == alias);
            Assert.IsTrue(first.Equals(first));
            Assert.IsFalse(first.Equals(second));
            Assert.AreNotEqual(first.GetInstanceID(), second.GetInstanceID());
            Assert.Less(first.GetInstanceID(), 0, "objects made at run time have negative IDs");
        }

        [Test]
        public void InactiveObjectsAreLeftOutOfSearches()
        {
            GameObject shown = Make("Shown");
            GameObject hidden = Make("Hidden");
            hidden.SetActive(false);
            Assert.IsFalse(hidden.activeSelf);
            Assert.IsFalse(hidden.activeInHierarchy);
            Assert.IsFalse(hidden.active);

            List<Object> found = new List<Object>(Object.FindObjectsOfType(typeof(GameObject)));
            Assert.IsTrue(found.Contains(shown));
            Assert.IsFalse(found.Contains(hidden));
            Assert.AreSame(shown, GameObject.Find("Shown"));
            Assert.AreSame(shown, GameObject.Find("/Shown"));
            Assert.IsNull(GameObject.Find("Hidden"));
            Assert.IsNull(GameObject.Find("Nowhere"));

            Assert.IsNull(hidden.GetComponentInChildren(typeof(Transform)));
            Assert.AreEqual(0, hidden.GetComponentsInChildren(typeof(Transform)).Length);
            Assert.AreEqual(1, hidden.GetComponentsInChildren(typeof(Transform), true).Length);
            Assert.AreSame(shown.transform, shown.GetComponentInChildren<Transform>());

            hidden.active = true;
            Assert.IsTrue(hidden.activeInHierarchy);
        }

        [Test]
        public void LayersOutsideTheRangeAreRefused()
        {
            GameObject crate = Make("Crate");
            crate.layer = 31;
            using (LogRecorder log = new LogRecorder())
            {
                crate.layer = 32;
                Assert.IsTrue(log.Has("A game object can only be in one layer. The layer needs to be in the range [0...31]", LogType.Error));
            }
            Assert.AreEqual(31, crate.layer);
        }

        [Test]
        public void UndefinedTagsRaiseTheEngineException()
        {
            GameObject crate = Make("Crate");
            OrvelException set = Assert.Throws<OrvelException>(() => crate.tag = "Player");
            Assert.AreEqual("Tag: Player is not defined!", set.Message);
            OrvelException get = Assert.Throws<OrvelException>(() => { string t = crate.tag; });
            Assert.AreEqual("GameObject has undefined tag!", get.Message);
            Assert.Throws<OrvelException>(() => crate.transform.tag = "Player");
            Assert.Throws<OrvelException>(() => GameObject.FindGameObjectsWithTag("Player"));
            Assert.Throws<OrvelException>(() => GameObject.FindWithTag("Player"));

            Object.DestroyImmediate(crate);
            OrvelException dead = Assert.Throws<OrvelException>(() => crate.CompareTag("Enemy"));
            Assert.AreEqual("Tag: Enemy is not defined!", dead.Message, "the tag is checked before the object");
        }

        [Test]
        public void RefusedComponentsGiveNullAndALogEntry()
        {
            GameObject crate = Make("Crate");
            using (LogRecorder log = new LogRecorder())
            {
                Assert.IsNull(crate.AddComponent("NoSuchComponent"));
                Assert.IsNull(crate.AddComponent(typeof(Transform)), "a second transform is refused");
                Assert.IsNull(crate.AddComponent<Transform>());
                Assert.AreEqual(3, log.Entries.Count);
            }
            Assert.AreEqual(1, crate.GetComponents(typeof(Component)).Length);
        }

        [Test]
        public void StaticFlagsAndRetiredAnimationMembers()
        {
            GameObject crate = Make("Crate");
            crate.isStatic = true;
            Assert.IsFalse(crate.isStatic);
            Assert.IsFalse(crate.isStaticBatchable);
            using (LogRecorder log = new LogRecorder())
            {
                crate.StopAnimation();
                Assert.IsTrue(log.Has("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", LogType.Error));
            }
        }
    }
}
