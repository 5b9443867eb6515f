using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class TiltTests : BagWorldFixture
    {
        // Accelerations against a reference of straight down; the sideways push saturates at 45.
        [TestCase(0f, 0f)]
        [TestCase(20f, 13.333f)]
        [TestCase(45f, 30f)]
        [TestCase(70f, 30f)]
        [TestCase(-20f, -13.333f)]
        [TestCase(-60f, -30f)]
        public void ATiltRampSteersSidewaysUpToThirty(float degrees, float expectedX)
        {
            Vector3 reference = new Vector3(0, -1, 0);
            float r = degrees * (float)System.Math.PI / 180;
            Vector3 a = new Vector3(Mathf.Sin(r), -Mathf.Cos(r), 0);
            Vector3 g = TiltGravity.Steer(TiltGravity.SignedTiltAngle(reference, a));
            Assert.AreEqual(expectedX, g.x, 1e-2f);
            Assert.AreEqual(-9.81f, g.y, 1e-4f);
            Assert.AreEqual(0, g.z);
        }

        [Test]
        public void ATiltThatKeepsXPushesTowardMinusX()
        {
            float angle = TiltGravity.SignedTiltAngle(new Vector3(0, -1, 0), new Vector3(0, -0.9f, 0.4359f));
            Assert.Less(angle, 0);
        }

        [Test]
        public void GroceriesAreSteeredOnlyAfterTheBagHandsThemOver()
        {
            QOB_Grocery a = Place(1, 0, 0);
            QOB_Grocery b = Place(2, 1, 0);
            Frames(1);
            TiltGravity tilt = bag.GetComponent<TiltGravity>();
            a.acceleration = new Vector3(1, 2, 3);
            tilt.KeyStep();
            tilt.TiltStep();
            Assert.AreEqual(new Vector3(1, 2, 3), a.acceleration, "no list yet");
            List<GroceryRecord> twice = new List<GroceryRecord> { a.record, b.record, a.record };
            tilt.SetGroceries(twice);
            Assert.AreEqual(2, tilt.groceries.Count);
            Assert.AreEqual(Physics.gravity, a.acceleration);
            // No accelerometer here: the tilt step leaves every vector as it was.
            a.acceleration = new Vector3(5, 5, 5);
            tilt.TiltStep();
            Assert.AreEqual(new Vector3(5, 5, 5), a.acceleration);
        }

        [Test]
        public void TheArrowKeysSteerWhileNoAccelerationIsReported()
        {
            QOB_Grocery a = Place(1, 0, 0);
            Frames(1);
            TiltGravity tilt = bag.GetComponent<TiltGravity>();
            tilt.SetGroceries(bag.info.records);
            EngineProbe.SetKeyState(TiltGravity.RightArrow, true);
            Frames(2);
            Assert.AreEqual(30f, a.acceleration.x, 1e-3f, "two frames with the right arrow");
            Frames(2);
            Assert.AreEqual(-1f, tilt.keyDirection.x, 1e-3f);
            EngineProbe.SetKeyState(TiltGravity.RightArrow, false);
            Frames(2);
            Assert.AreEqual(30f, a.acceleration.x, 1e-3f, "releasing keeps the steering");
            Assert.AreEqual(-9.81f, a.acceleration.y, 1e-4f);
        }

        [Test]
        public void FloatRangesKeepTheirEndsInOrder()
        {
            FloatRange r = new FloatRange(2.7f, 0.8f);
            Assert.AreEqual(0.8f, r.lower);
            Assert.AreEqual(2.7f, r.upper);
            Assert.AreEqual(2.7f, r.Lerp(0));
            Assert.AreEqual(-1, r.Direction());
            for (int i = 0; i < 20; ++i)
                Assert.IsTrue(r.Contains(r.Random()));
            Assert.AreEqual(2.7f, r.Clamp(9));
            FloatRange parsed = FloatRange.Parse("1.5, 3");
            Assert.AreEqual(1.5f, parsed.min);
            Assert.AreEqual(3f, parsed.max);
            Assert.Throws<System.FormatException>(() => FloatRange.Parse("1.5"));
        }
    }

    [TestFixture]
    public class BuildConstantsTests
    {
        [TestCase("iPhone OS 6.1", 6, 1, 0)]
        [TestCase("iPhone OS 7.0.3", 7, 0, 3)]
        [TestCase("8", 8, 0, 0)]
        [TestCase("x.y", 0, 0, 0)]
        public void OperatingSystemVersionsParseUpToThreeParts(string text, int major, int minor, int patch)
        {
            DeviceHelper.VersionNumber v = DeviceHelper.ParseOSVersion(text);
            Assert.AreEqual(new[] { major, minor, patch }, new[] { v.major, v.minor, v.patch });
        }

        [TestCase(12, "iPad3,1", 100, 100, 3)]
        [TestCase(7, "iPad", 1024, 768, 2)]
        [TestCase(4, "iPhone3,1", 640, 960, 1)]
        [TestCase(3, "iPhone2,1", 320, 480, 0)]
        public void DevicesAreClassifiedByGenerationThenModel(int generation, string model, int w, int h, int expected)
        {
            Assert.AreEqual(expected, DeviceHelper.ClassifyDevice(generation, model, w, h));
        }

        [Test]
        public void AnUnknownDeviceHasNoClass()
        {
            Assert.IsNull(DeviceHelper.ClassifyDevice(0, "Pixel", 640, 960));
        }

        [Test]
        public void TheReleaseBuildLogsNothingThroughTheGameLog()
        {
            Assert.AreEqual(2, BuildInfo.buildKind);
            using (LogRecorder log = new LogRecorder())
            {
                GameUtil.Log("a debug line of the game");
                Debug.Log("an engine line");
                Assert.IsFalse(log.Contains("a debug line of the game"));
                Assert.IsTrue(log.Contains("an engine line"), "the recorder hears the log");
            }
        }

        [Test]
        public void AMissingLibraryPrefabIsLoggedByName()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Assert.IsNull(GameResources.LoadLibrary("GameLibraries/Nowhere"));
                Assert.IsTrue(log.Contains("Resource library \"GameLibraries/Nowhere\" is missing"));
            }
        }

        [TestCase(125f, "2:05")]
        [TestCase(59.5f, "0:59")]
        public void TimesFormatAsMinutesAndSeconds(float seconds, string expected)
        {
            Assert.AreEqual(expected, GameUtil.FormatTime(seconds));
        }
    }
}
