using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // The object-model services that need no script component: cached component accessors,
    // primitives, objects kept across level loads and the older animation members.
    [TestFixture]
    public class GameObjectServiceTests : MadeObjectsFixture
    {
        [Test]
        public void CachedAccessorsFindOnlyTheirKind()
        {
            GameObject crate = Keep(new GameObject("Crate"));
            Assert.AreSame(crate.transform, crate.transform.transform);
            // This engine registers none of these component classes yet (and never light,
            // constant force, GUI text, network view, hinge joint or particle emitter).
            Component[] kinds = {
                crate.rigidbody, crate.camera, crate.light, crate.animation, crate.constantForce, crate.renderer,
                crate.audio, crate.guiText, crate.networkView, crate.guiElement, crate.guiTexture, crate.collider,
                crate.hingeJoint, crate.particleEmitter, crate.particleSystem,
                crate.transform.rigidbody, crate.transform.renderer, crate.transform.guiTexture, crate.transform.collider };
            foreach (Component kind in kinds)
                Assert.IsNull((object)kind);
        }

        [Test]
        public void AccessorsOfADeadObjectRaise()
        {
            GameObject crate = new GameObject("Crate");
            Transform transform = crate.transform;
            Object.DestroyImmediate(crate);
            Assert.Throws<NullReferenceException>(() => { Component c = crate.rigidbody; });
            Assert.Throws<NullReferenceException>(() => { Component c = crate.light; });
            Assert.Throws<NullReferenceException>(() => { Component c = transform.collider; });
        }

        [TestCase(PrimitiveType.Sphere, "Sphere")]
        [TestCase(PrimitiveType.Capsule, "Capsule")]
        [TestCase(PrimitiveType.Cylinder, "Cylinder")]
        [TestCase(PrimitiveType.Cube, "Cube")]
        [TestCase(PrimitiveType.Plane, "Plane")]
        [TestCase(PrimitiveType.Quad, "Quad")]
        public void PrimitivesAreNamedAfterTheirShape(PrimitiveType type, string name)
        {
            using (LogRecorder log = new LogRecorder())
            {
                GameObject primitive = Keep(GameObject.CreatePrimitive(type));
                Assert.IsNotNull((object)primitive);
                Assert.AreEqual(name, primitive.name);
                Assert.IsTrue(primitive.activeInHierarchy);
                Assert.IsNotNull((object)primitive.transform);
                // A mesh filter, the collider and a renderer with the default material (the shape's
                // built-in mesh comes from the built-in resources, which the runner does not load).
                Component[] components = primitive.GetComponents(typeof(Component));
                Assert.AreEqual(4, components.Length);
                MeshFilter filter = primitive.GetComponent<MeshFilter>();
                Assert.IsNotNull((object)filter);
                Assert.IsNotNull((object)primitive.GetComponent<Collider>());
                Renderer renderer = primitive.renderer;
                Assert.IsNotNull((object)renderer);
                Assert.AreSame(renderer, primitive.GetComponent<Renderer>());
                Assert.IsNotNull((object)renderer.sharedMaterial);
                // Every step now has its class: nothing is reported.
                Assert.AreEqual(0, log.Entries.Count, log.Entries.Count > 0 ? log.Entries[0].condition : "");
            }
        }

        [TestCase(6)]
        [TestCase(-1)]
        [TestCase(int.MaxValue)]
        public void OtherPrimitiveValuesCreateNothing(int type)
        {
            int before = Object.FindObjectsOfType(typeof(GameObject)).Length;
            Assert.IsNull((object)GameObject.CreatePrimitive((PrimitiveType)type));
            Assert.AreEqual(before, Object.FindObjectsOfType(typeof(GameObject)).Length);
        }

        [Test]
        public void DontDestroyOnLoadIgnoresNullAndTheDead()
        {
            GameObject kept = Keep(new GameObject("Kept"));
            GameObject gone = new GameObject("Gone");
            Object.DestroyImmediate(gone);
            using (LogRecorder log = new LogRecorder())
            {
                Object.DontDestroyOnLoad(null);
                Object.DontDestroyOnLoad(gone);
                Object.DontDestroyOnLoad(kept);
                Object.DontDestroyOnLoad(kept.transform);
                Assert.AreEqual(0, log.Entries.Count);
            }
            Assert.IsTrue(kept != null);
        }

        [Test]
        public void SamplingChecksItsObjectsAndTheOlderMembersOnlyReport()
        {
            GameObject crate = Keep(new GameObject("Crate"));
            GameObject notAClip = Keep(new GameObject("Not a clip"));
            Assert.Throws<NullReferenceException>(() => crate.SampleAnimation(null, 0f));
            GameObject dead = new GameObject("Dead");
            Object.DestroyImmediate(dead);
            Assert.Throws<NullReferenceException>(() => dead.SampleAnimation(notAClip, 0f));
            using (LogRecorder log = new LogRecorder())
            {
                crate.SampleAnimation(notAClip, 1f);
                Assert.AreEqual(0, log.Entries.Count, "without animation playback sampling does nothing");
                crate.PlayAnimation(null);
                Assert.IsTrue(log.Has("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();", LogType.Error));
                dead.StopAnimation();
                Assert.IsTrue(log.Has("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", LogType.Error));
            }
        }
    }
}
