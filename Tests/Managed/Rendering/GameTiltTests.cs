using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The bag's tilt steering fed by the phone's accelerometer through the shell, frame by frame.
    [TestFixture]
    public class GameTiltTests
    {
        const float FrameSeconds = 1.0f / 60.0f;
        readonly List<GameObject> m_Made = new List<GameObject>();
        TiltGravity m_Tilt;
        List<QOB_Grocery> m_Groceries;

        [SetUp]
        public void SetUp()
        {
            ShellInputProbe.Start();
            ShellInputProbe.Tilt(0f, -1f, 0f);
            ShellInputProbe.RunFrames(2, FrameSeconds);
            GameObject bag = new GameObject("Bag");
            m_Made.Add(bag);
            m_Tilt = bag.AddComponent<TiltGravity>();
            List<GroceryRecord> records = new List<GroceryRecord>();
            m_Groceries = new List<QOB_Grocery>();
            for (int i = 0; i < 2; ++i)
            {
                GameObject g = new GameObject("Grocery");
                m_Made.Add(g);
                QOB_Grocery grocery = g.AddComponent<QOB_Grocery>();
                m_Groceries.Add(grocery);
                records.Add(grocery.record);
            }
            ShellInputProbe.RunFrames(1, FrameSeconds);
            m_Tilt.SetGroceries(records);
        }

        [TearDown]
        public void TearDown()
        {
            foreach (GameObject o in m_Made)
                Object.DestroyImmediate(o);
            m_Made.Clear();
            ShellInputProbe.Start();
            ShellInputProbe.Tilt(0f, 0f, 0f);
            // What the game's objects leave for the finaliser is released now, on a frame of
            // this fixture, rather than in a later fixture's count of pending releases.
            System.GC.Collect();
            System.GC.WaitForPendingFinalizers();
            ShellInputProbe.RunFrames(1, FrameSeconds);
        }

        void Sample(float degrees)
        {
            float r = degrees * (float)System.Math.PI / 180;
            ShellInputProbe.Tilt((float)System.Math.Sin(r), -(float)System.Math.Cos(r), 0f);
            ShellInputProbe.RunFrames(1, FrameSeconds);
        }

        [Test]
        public void AHeldPhoneSteersStraightDown()
        {
            Assert.AreNotEqual(Vector3.zero, Input.acceleration, "the accelerometer reports");
            ShellInputProbe.RunFrames(3, FrameSeconds);
            foreach (QOB_Grocery g in m_Groceries)
            {
                Assert.AreEqual(0f, g.acceleration.x, 1e-4f);
                Assert.AreEqual(-System.Math.Abs(Physics.gravity.y), g.acceleration.y, 1e-4f);
                Assert.AreEqual(0f, g.acceleration.z);
            }
        }

        [TestCase(1)]
        [TestCase(-1)]
        public void ARampToFortyFiveDegreesReachesThirtyTowardTheTilt(int side)
        {
            float previous = 0;
            for (int step = 1; step <= 6; ++step)
            {
                Sample(side * step * 10f);
                float x = m_Groceries[0].acceleration.x;
                Assert.AreEqual(x, m_Groceries[1].acceleration.x, "one vector for all");
                Assert.GreaterOrEqual(System.Math.Abs(x), System.Math.Abs(previous) - 1e-4f, "the push grows with the tilt");
                previous = x;
            }
            Assert.AreEqual(30f, System.Math.Abs(previous), 1e-3f, "saturated beyond 45 degrees");
            // The side follows the reported x: growing x pushes toward +x.
            Assert.AreEqual(System.Math.Sign(Input.acceleration.x) * 30f, previous, 1e-3f);
        }

        [Test]
        public void WithoutAccelerationTheTiltStepLeavesTheVectors()
        {
            Sample(50f);
            Vector3 steered = m_Groceries[0].acceleration;
            ShellInputProbe.Tilt(0f, 0f, 0f);
            ShellInputProbe.RunFrames(1, FrameSeconds);
            Assert.AreEqual(Vector3.zero, Input.acceleration);
            m_Groceries[0].acceleration = steered;
            m_Tilt.TiltStep();
            Assert.AreEqual(steered, m_Groceries[0].acceleration);
        }
    }
}
