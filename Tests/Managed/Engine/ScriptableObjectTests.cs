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
