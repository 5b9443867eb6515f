using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The router's settings and singleton as sprites read them: found lazily, set up once, cleared
    // when destroyed. Runs as the phone player (no development host).
    [TestFixture]
    public class UIManagerTests : HeadlessCameraFixture
    {
        readonly List<string> errors = new List<string>();

        [SetUp]
        public void CaptureErrors()
        {
            errors.Clear();
            Application.RegisterLogCallback((condition, stackTrace, type) =>
            {
                if (type == LogType.Error)
                    errors.Add(condition);
            });
        }

        [TearDown]
        public void StopCapture() { Application.RegisterLogCallback(null); }

        UIManager Router(string name)
        {
            var go = new GameObject(name);
            made.Add(go);
            return go.AddComponent<UIManager>();
        }

        [Test]
        public void WithoutARouterNothingExistsAndNothingIsLogged()
        {
            Assert.IsFalse(UIManager.Exists);
            Assert.IsNull(UIManager.instance);
            CollectionAssert.IsEmpty(errors);
        }

        [Test]
        public void TheFirstRouterIsTheInstanceSetUpOnceAndClearedWhenDestroyed()
        {
            UIManager first = Router("first");
            Assert.IsTrue(UIManager.Exists);
            Assert.AreSame(first, UIManager.instance);
            // The phone has no host mouse: the mixed mode becomes touch with five fingers.
            Assert.AreEqual(UIManager.PointerMode.Touch, first.pointerMode);
            Assert.AreEqual(5, first.PointerCount);

            UIManager second = Router("second");
            Assert.AreSame(first, UIManager.instance, "a second router replaces nothing");
            Assert.AreEqual(1, errors.Count);
            Assert.AreEqual(SpriteKitNames.SecondRouterError, errors[0]);
            Assert.AreEqual(5, second.PointerCount, "the second one still sets itself up");

            Object.DestroyImmediate(first.gameObject);
            Assert.IsTrue(UIManager.Exists, "the remaining router is found");
            Assert.AreSame(second, UIManager.instance);
        }

        [Test]
        public void DefaultsAndCameraEntriesFollowTheSettingsTable()
        {
            var entry = new InputCameraEntry();
            Assert.IsNull(entry.camera);
            Assert.AreEqual(-1, (int)entry.layerMask);
            Assert.IsTrue(float.IsPositiveInfinity(entry.rayReach));

            UIManager router = Router("router");
            Assert.AreEqual(8f, router.dragStart);
            Assert.AreEqual(2f, router.rayDragStart);
            Assert.AreEqual(1f, router.defaultDragDepth);
            Assert.AreEqual(22, router.defaultReturnEasing);
            Assert.AreEqual(1f, router.defaultReturnDuration);
            Assert.AreEqual(SpriteKitNames.RayButton, router.rayButtonName);
            Assert.IsTrue(router.logNonControlHits);
            // The scene's one empty slot got the main camera, and so did the ray pointer.
            Assert.AreEqual(1, router.cameras.Length);
            Assert.IsTrue(router.cameras[0].camera == Camera.main);
            Assert.IsTrue(router.rayCamera == Camera.main);
            Object.DestroyImmediate(router.gameObject);

            // Entries set in the scene keep their cameras; the ray pointer takes the first one's.
            var go = new GameObject("configured");
            made.Add(go);
            go.SetActive(false);
            UIManager configured = go.AddComponent<UIManager>();
            configured.cameras = new InputCameraEntry[] { new InputCameraEntry(), null };
            configured.cameras[0].camera = cam;
            go.SetActive(true);
            Assert.AreSame(configured, UIManager.instance);
            Assert.AreSame(cam, configured.rayCamera);
            Assert.AreSame(cam, configured.FirstInputCamera);
            Assert.IsNotNull(configured.cameras[1], "a missing entry is made");
            Assert.IsTrue(configured.cameras[1].camera == Camera.main);
            CollectionAssert.IsEmpty(errors);
        }

        [Test]
        public void TheSetUpRunsOnce()
        {
            UIManager router = Router("router");
            router.pointerMode = UIManager.PointerMode.Mouse;
            router.Awake();
            Assert.AreEqual(UIManager.PointerMode.Mouse, router.pointerMode);
            Assert.AreEqual(5, router.PointerCount, "the capacity stays what the first set-up chose");
            CollectionAssert.IsEmpty(errors, "a second wake-up is no second router");
        }

        [Test]
        public void AStaticSpriteWithoutACameraTakesTheRoutersFirstInputCamera()
        {
            var uiGo = new GameObject("ui camera");
            made.Add(uiGo);
            Camera ui = uiGo.AddComponent<Camera>();
            UIManager router = Router("router");
            router.cameras = new InputCameraEntry[] { new InputCameraEntry() };
            router.cameras[0].camera = ui;

            StaticSprite loose = StaticSprite.Create("loose", Vector3.zero);
            made.Add(loose.gameObject);
            loose.Start();
            Assert.AreSame(ui, loose.renderCamera);

            // One given a camera before its set-up keeps it.
            var go = new GameObject("placed");
            made.Add(go);
            go.SetActive(false);
            StaticSprite placed = go.AddComponent<StaticSprite>();
            placed.renderCamera = cam;
            go.SetActive(true);
            placed.Start();
            Assert.AreSame(cam, placed.renderCamera);
        }

        // The names of the router's input cameras in priority order.
        static string Order(UIManager router)
        {
            List<string> names = new List<string>();
            foreach (InputCameraEntry entry in router.cameras)
                names.Add(entry.camera != null ? entry.camera.name : "none");
            return string.Join(" ", names.ToArray());
        }

        [Test]
        public void CamerasAreAddedRemovedAndReplacedAtTheirPlaceInThePriorityOrder()
        {
            UIManager router = Router("router");
            router.cameras[0].camera = cam;
            router.rayCamera = cam;
            Camera[] more = new Camera[3];
            for (int i = 0; i < more.Length; ++i)
            {
                var go = new GameObject("c" + i);
                made.Add(go);
                more[i] = go.AddComponent<Camera>();
            }
            string first = cam.name;
            // Each step and the order after it; positions outside the list are clamped to its ends.
            var steps = new[] {
                new { what = "appended past the end", act = (System.Action)(() => router.AddCamera(more[0], 5, 10f, 99)), order = first + " c0" },
                new { what = "inserted first", act = (System.Action)(() => router.AddCamera(more[1], -1, 20f, 0)), order = "c1 " + first + " c0" },
                new { what = "a negative position is the front", act = (System.Action)(() => router.AddCamera(more[2], -1, 30f, -4)), order = "c2 c1 " + first + " c0" },
                new { what = "removed in the middle", act = (System.Action)(() => router.RemoveCamera(2)), order = "c2 c1 c0" },
                new { what = "removed past the end: the last", act = (System.Action)(() => router.RemoveCamera(7)), order = "c2 c1" },
                new { what = "replaced in place", act = (System.Action)(() => router.ReplaceCamera(1, cam)), order = "c2 " + first },
                new { what = "removed at the front", act = (System.Action)(() => router.RemoveCamera(0)), order = first },
                new { what = "the last one stays", act = (System.Action)(() => router.RemoveCamera(0)), order = first },
            };
            foreach (var step in steps)
            {
                step.act();
                Assert.AreEqual(step.order, Order(router), step.what);
                Assert.AreSame(router.cameras[0].camera, router.FirstInputCamera, step.what + ": the first input camera");
            }
            Assert.AreEqual(new[] { SpriteKitNames.LastCameraError }, errors.ToArray());
            // A replaced entry keeps the mask and reach of its place (c1's, added with -1 and 20).
            Assert.AreEqual(-1, (int)router.cameras[0].layerMask);
            Assert.AreEqual(20f, router.cameras[0].rayReach);
        }
    }
}
