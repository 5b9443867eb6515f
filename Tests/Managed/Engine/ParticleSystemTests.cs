using System;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Reads its system's particle count in the late update, while the frame's particle jobs may
    // still run.
    public class LateParticleReader : MonoBehaviour
    {
        public ParticleSystem system;
        public int seen = -1;
        void LateUpdate() { seen = system.particleCount; }
    }

    [TestFixture]
    public class ParticleSystemTests : MadeObjectsFixture
    {
        const float Frame = 1.0f / 60.0f;

        static void Frames(int count) { EngineProbe.RunFrames(count, Frame); }

        ParticleSystem MakeSystem(string name, float rate)
        {
            GameObject made = Keep(new GameObject(name));
            ParticleSystem system = made.AddComponent<ParticleSystem>();
            system.emissionRate = rate;
            return system;
        }

        static ParticleSystem.Particle[] Records(int count, float lifetime, float startLifetime)
        {
            ParticleSystem.Particle[] records = new ParticleSystem.Particle[count];
            for (int i = 0; i < count; ++i)
            {
                records[i].position = new Vector3(i, 0, 0);
                records[i].lifetime = lifetime;
                records[i].startLifetime = startLifetime;
                records[i].size = 1;
            }
            return records;
        }

        [SetUp]
        public void Start() { Frames(1); }

        [Test]
        public void ACritterClampsItsParticlesSpeeds()
        {
            ParticleSystem system = MakeSystem("Critter", 60);
            system.startSpeed = 8;
            system.startLifetime = 2;
            Frames(30);
            ParticleSystem.Particle[] particles = new ParticleSystem.Particle[system.particleCount];
            int count = system.GetParticles(particles);
            Assert.Greater(count, 10);
            for (int i = 0; i < count; ++i)
            {
                Vector3 v = particles[i].velocity;
                if (v.magnitude > 2)
                    particles[i].velocity = v.normalized * 2;
            }
            system.SetParticles(particles, count);
            ParticleSystem.Particle[] back = new ParticleSystem.Particle[count];
            Assert.AreEqual(count, system.GetParticles(back));
            for (int i = 0; i < count; ++i)
                Assert.LessOrEqual(back[i].velocity.magnitude, 2.0001f);
            Assert.AreEqual(8.0f, system.startSpeed);
        }

        [Test]
        public void SetParticlesTakesTheWholeArrayForAnOutOfRangeSize()
        {
            ParticleSystem system = MakeSystem("Setter", 0);
            foreach (int size in new[] { -1, 1000, 10 })
            {
                system.SetParticles(Records(10, 1, 1), size);
                Assert.AreEqual(10, system.particleCount, "size " + size);
            }
            system.SetParticles(Records(10, 1, 1), 4);
            Assert.AreEqual(4, system.particleCount);
        }

        [Test]
        public void SetParticlesClampsLifetimesAndDropsTheDead()
        {
            ParticleSystem system = MakeSystem("Lifetimes", 0);
            ParticleSystem.Particle[] records = Records(3, 5, 2);
            records[1].lifetime = -1;
            system.SetParticles(records, -1);
            Assert.AreEqual(2, system.particleCount);
            ParticleSystem.Particle[] back = new ParticleSystem.Particle[5];
            Assert.AreEqual(2, system.GetParticles(back), "a longer array gets the live count");
            Assert.AreEqual(2.0f, back[0].lifetime, "limited to the start lifetime");
            ParticleSystem.Particle[] shorter = new ParticleSystem.Particle[1];
            Assert.AreEqual(1, system.GetParticles(shorter));
        }

        [Test]
        public void EmitMakesParticlesOnAStoppedSystem()
        {
            ParticleSystem system = MakeSystem("Emitter", 0);
            system.Stop();
            system.Emit(5);
            Assert.AreEqual(5, system.particleCount);
            system.Emit(-4);
            Assert.AreEqual(5, system.particleCount);
        }

        [Test]
        public void ADestroyedSystemRaises()
        {
            ParticleSystem system = MakeSystem("Gone", 10);
            Object.DestroyImmediate(system.gameObject);
            Assert.Throws<NullReferenceException>(() => { int n = system.particleCount; });
            Assert.Throws<NullReferenceException>(() => system.Emit(1));
            Assert.Throws<NullReferenceException>(() => system.Play());
        }

        [Test]
        public void PlayWithChildrenFollowsOnlyUnbrokenChains()
        {
            ParticleSystem root = MakeSystem("Root", 30);
            ParticleSystem child = MakeSystem("Child", 30);
            GameObject gap = Keep(new GameObject("Gap"));
            ParticleSystem grandchild = MakeSystem("Grandchild", 30);
            child.transform.parent = root.transform;
            gap.transform.parent = root.transform;
            grandchild.transform.parent = gap.transform;
            root.Stop();
            grandchild.Stop(false);
            Frames(80);
            Assert.AreEqual(0, child.particleCount, "Stop reached the child");
            Assert.AreEqual(0, grandchild.particleCount);
            root.Play();
            Frames(10);
            Assert.Greater(root.particleCount, 0);
            Assert.Greater(child.particleCount, 0, "the child has a system: it plays too");
            Assert.AreEqual(0, grandchild.particleCount, "below a game object without a system nothing is searched");
        }

        [Test]
        public void ACallDuringTheJobPhaseSeesTheFinishedFrame()
        {
            ParticleSystem system = MakeSystem("Watched", 120);
            LateParticleReader reader = system.gameObject.AddComponent<LateParticleReader>();
            reader.system = system;
            Frames(1);
            Assert.Greater(reader.seen, 0, "the frame's emission is done when the late update reads it");
            Assert.AreEqual(system.particleCount, reader.seen);
        }
    }
}
