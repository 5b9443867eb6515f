using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Records every "OnParticleCollision" its game object receives, with the object named.
    public class ParticleCollisionRecorder : MonoBehaviour
    {
        public static readonly List<KeyValuePair<GameObject, GameObject>> received = new List<KeyValuePair<GameObject, GameObject>>();
        void OnParticleCollision(GameObject other) { received.Add(new KeyValuePair<GameObject, GameObject>(gameObject, other)); }
    }

    // Particle collision messages on the real player loop, against colliders of the physics kit.
    [TestFixture]
    public class ParticleCollisionTests : MadeObjectsFixture
    {
        const float Frame = 1.0f / 60.0f;

        GameObject Box(string name, Vector3 position, Vector3 size, Transform parent)
        {
            GameObject made = parent == null ? Keep(new GameObject(name)) : new GameObject(name);
            if (parent != null)
                made.transform.parent = parent;
            made.transform.position = position;
            made.AddComponent<BoxCollider>().size = size;
            return made;
        }

        // A system whose 15 particles fall onto the ground at y = 0 within one frame.
        ParticleSystem FallingSystem(bool world, Transform plane)
        {
            GameObject made = Keep(new GameObject("Particles"));
            made.AddComponent<ParticleCollisionRecorder>();
            ParticleSystem system = made.AddComponent<ParticleSystem>();
            system.emissionRate = 0;
            system.gravityModifier = 0;
            EngineProbe.SetParticleCollisions(system, world, plane);
            ParticleSystem.Particle[] records = new ParticleSystem.Particle[15];
            for (int i = 0; i < records.Length; ++i)
            {
                records[i].position = new Vector3(i * 0.1f - 0.7f, 0.1f, 0);
                records[i].velocity = new Vector3(0, -10, 0);
                records[i].size = 0.1f;
                records[i].lifetime = records[i].startLifetime = 10;
            }
            system.SetParticles(records, records.Length);
            return system;
        }

        [SetUp]
        public void Start()
        {
            EngineProbe.RunFrames(1, Frame);
            ParticleCollisionRecorder.received.Clear();
        }

        [Test]
        public void FifteenParticlesOnOneColliderGiveOneMessageToEachSide()
        {
            GameObject ground = Box("Ground", new Vector3(0, -0.5f, 0), new Vector3(10, 1, 10), null);
            ground.AddComponent<ParticleCollisionRecorder>();
            ParticleSystem system = FallingSystem(true, null);
            EngineProbe.RunFrames(1, Frame);
            var received = ParticleCollisionRecorder.received;
            Assert.AreEqual(2, received.Count);
            Assert.AreSame(system.gameObject, received[0].Key);
            Assert.AreSame(ground, received[0].Value);
            Assert.AreSame(ground, received[1].Key);
            Assert.AreSame(system.gameObject, received[1].Value);
        }

        [Test]
        public void TwoCollidersUnderOneBodyGiveOnePair()
        {
            GameObject body = Keep(new GameObject("Body"));
            body.AddComponent<ParticleCollisionRecorder>();
            Rigidbody rigidbody = body.AddComponent<Rigidbody>();
            rigidbody.isKinematic = true;
            Box("Left", new Vector3(-2.5f, -0.5f, 0), new Vector3(5, 1, 5), body.transform);
            Box("Right", new Vector3(2.5f, -0.5f, 0), new Vector3(5, 1, 5), body.transform);
            ParticleSystem system = FallingSystem(true, null);
            EngineProbe.RunFrames(1, Frame);
            var received = ParticleCollisionRecorder.received;
            Assert.AreEqual(2, received.Count);
            Assert.AreSame(body, received[0].Value);
            Assert.AreSame(system.gameObject, received[1].Value);
        }

        [Test]
        public void PlanesModeBouncesWithoutMessages()
        {
            GameObject plane = Keep(new GameObject("Plane"));
            plane.AddComponent<ParticleCollisionRecorder>();
            ParticleSystem system = FallingSystem(false, plane.transform);
            EngineProbe.RunFrames(1, Frame);
            Assert.AreEqual(0, ParticleCollisionRecorder.received.Count);
            ParticleSystem.Particle[] particles = new ParticleSystem.Particle[system.particleCount];
            Assert.AreEqual(15, system.GetParticles(particles));
            Assert.Greater(particles[0].velocity.y, 0.0f, "the plane bounced them all the same");
        }
    }
}
