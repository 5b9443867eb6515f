using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    public class Settings : ScriptableObject
    {
        public string calls = "";
        void Awake() { calls += "Awake;"; }
        void OnEnable() { calls += "OnEnable;"; }
    }

    public class Unregistered : ScriptableObject
    {
    }

    public class TunedSettings : Settings
    {
    }

    [TestFixture]
    public class ScriptableObjectTests
    {
        [Test]
        public void NewWarnsAndBindsAScriptObjectThatGetsAwakeAndOnEnable()
        {
            EngineProbe.RegisterScriptForType(typeof(Settings));
            using (LogRecorder log = new LogRecorder())
            {
                Settings settings = new Settings();
                Assert.IsTrue(log.Has("OrvelEngineTests.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new Settings.",
                    LogType.Warning));
                Assert.AreNotEqual(0, settings.GetInstanceID());
                Assert.IsTrue(settings != null);
                Assert.AreEqual("Awake;OnEnable;", settings.calls);
                Object.DestroyImmediate(settings);
                Assert.IsTrue(settings == null);
            }
        }

        // Script objects have no game object: they are found while they live, by their class and
        // its base classes.
        [Test]
        public void FindObjectsOfTypeFindsLiveScriptObjects()
        {
            EngineProbe.RegisterScriptForType(typeof(Settings));
            EngineProbe.RegisterScriptForType(typeof(TunedSettings));
            Settings plain = null, tuned = null;
            using (new LogRecorder())
            {
                plain = new Settings();
                tuned = new TunedSettings();
            }
            try
            {
                CollectionAssert.AreEquivalent(new Object[] { plain, tuned }, Object.FindObjectsOfType(typeof(Settings)));
                Assert.AreEqual(new Object[] { tuned }, Object.FindObjectsOfType(typeof(TunedSettings)));
                Assert.IsNotNull(Object.FindObjectOfType(typeof(Settings)));
                Assert.AreEqual(typeof(Settings[]), Object.FindObjectsOfType(typeof(Settings)).GetType());
                Object.DestroyImmediate(plain);
                Assert.AreEqual(new Object[] { tuned }, Object.FindObjectsOfType(typeof(Settings)));
            }
            finally
            {
                if (plain != null)
                    Object.DestroyImmediate(plain);
                Object.DestroyImmediate(tuned);
            }
            Assert.AreEqual(0, Object.FindObjectsOfType(typeof(Settings)).Length);
        }

        [Test]
        public void NewOfAClassWithoutAScriptIsRefused()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Unregistered made = new Unregistered();
                Assert.AreEqual(0, made.GetInstanceID());
                Assert.IsTrue(made == null);
                Assert.IsTrue(log.Has("Instance of Unregistered couldn't be created because there is no script with that name.", LogType.Error));
            }
        }
    }
}
