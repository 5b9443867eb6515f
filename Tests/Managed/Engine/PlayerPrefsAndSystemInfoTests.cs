using System;
using System.IO;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Text preferences in a store file of the test's own folder, and the device's texts.
    [TestFixture]
    public class PlayerPrefsTests
    {
        string m_Folder;

        [SetUp]
        public void UseAScratchStore()
        {
            m_Folder = Path.Combine(Path.GetTempPath(), "orvel-prefs-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(m_Folder);
            EngineProbe.SetPreferencesStorePath(Path.Combine(m_Folder, "prefs.json"));
        }

        [TearDown]
        public void RemoveTheStore()
        {
            EngineProbe.SetPreferencesStorePath(Path.Combine(m_Folder, "unused.json"));
            Directory.Delete(m_Folder, true);
        }

        [Test]
        public void StoredTextsReadBackAndReachTheFile()
        {
            PlayerPrefs.SetString("name", "Ann \u00e9");
            Assert.AreEqual("Ann \u00e9", PlayerPrefs.GetString("name"));
            Assert.AreEqual("Ann \u00e9", PlayerPrefs.GetString("name", "other"));
            Assert.IsTrue(PlayerPrefs.HasKey("name"));
            Assert.IsTrue(File.ReadAllText(Path.Combine(m_Folder, "prefs.json")).Contains("\"name\""));

            // A new store over the same file (the next run of the player) finds the text.
            EngineProbe.SetPreferencesStorePath(Path.Combine(m_Folder, "prefs.json"));
            Assert.AreEqual("Ann \u00e9", PlayerPrefs.GetString("name"));

            PlayerPrefs.DeleteKey("name");
            Assert.IsFalse(PlayerPrefs.HasKey("name"));
            Assert.AreEqual("gone", PlayerPrefs.GetString("name", "gone"));
            Assert.AreEqual("", PlayerPrefs.GetString("name"));
        }

        [Test]
        public void AtSignAndUnderscoreNameOneEntry()
        {
            PlayerPrefs.SetString("player@home", "1");
            Assert.AreEqual("1", PlayerPrefs.GetString("player_home"));
            PlayerPrefs.SetString("player_home", "2");
            Assert.AreEqual("2", PlayerPrefs.GetString("player@home"));
            PlayerPrefs.DeleteKey("player@home");
            Assert.IsFalse(PlayerPrefs.HasKey("player_home"));
        }

        [Test]
        public void AKeyHoldingANumberAnswersTheDefault()
        {
            EngineProbe.SetPreferenceInt("level", 7);
            Assert.IsTrue(PlayerPrefs.HasKey("level"));
            Assert.AreEqual("none", PlayerPrefs.GetString("level", "none"));
        }

        // A null key or value reaches the store as the empty string, which names an entry like
        // any other; nothing is raised, and the entry survives the next run.
        [Test]
        public void ANullKeyIsTheEmptyKey()
        {
            Assert.IsFalse(PlayerPrefs.HasKey(null));
            Assert.AreEqual("none", PlayerPrefs.GetString(null, "none"));
            PlayerPrefs.SetString(null, "nameless");
            Assert.IsTrue(PlayerPrefs.HasKey(""));
            Assert.AreEqual("nameless", PlayerPrefs.GetString(null));
            Assert.AreEqual("nameless", PlayerPrefs.GetString("", null));
            EngineProbe.SetPreferencesStorePath(Path.Combine(m_Folder, "prefs.json"));
            Assert.AreEqual("nameless", PlayerPrefs.GetString(null, "none"), "read back from the file");

            PlayerPrefs.SetString("", null);
            Assert.AreEqual("", PlayerPrefs.GetString(null, "none"));
            Assert.AreEqual("", PlayerPrefs.GetString("missing", null), "a null default is the empty string");
            PlayerPrefs.DeleteKey(null);
            Assert.IsFalse(PlayerPrefs.HasKey(""));
            Assert.AreEqual("none", PlayerPrefs.GetString("", "none"));
        }

        [Test]
        public void RefusedValuesThrow()
        {
            // A store whose folder cannot be made: the value is not kept for good.
            string blocker = Path.Combine(m_Folder, "file");
            File.WriteAllText(blocker, "not a folder");
            EngineProbe.SetPreferencesStorePath(Path.Combine(blocker, "prefs.json"));
            using (LogRecorder log = new LogRecorder())
            {
                PlayerPrefsException error = Assert.Throws<PlayerPrefsException>(() => PlayerPrefs.SetString("k", "v"));
                Assert.AreEqual("Could not store preference value", error.Message);
                Assert.IsTrue(log.Entries.Exists(e => e.condition.Contains("cannot be written")));
                // Every later store is refused too, and the failure is not said again.
                Assert.Throws<PlayerPrefsException>(() => PlayerPrefs.SetString("k", "w"));
                Assert.Throws<PlayerPrefsException>(() => PlayerPrefs.SetString("other", "x"));
                Assert.AreEqual("x", PlayerPrefs.GetString("other"));
                Assert.AreEqual(1, log.Entries.Count, "said once, by the store alone");
                Assert.AreEqual(LogType.Error, log.Entries[0].type);

                // Once the folder can be made, the next store is written and says so, once, as
                // news rather than as an error.
                File.Delete(blocker);
                PlayerPrefs.SetString("k", "x");
                PlayerPrefs.SetString("k", "y");
                Assert.AreEqual(2, log.Entries.Count);
                StringAssert.Contains("works again", log.Entries[1].condition);
                Assert.AreEqual(LogType.Log, log.Entries[1].type);
            }
            Assert.AreEqual("y", PlayerPrefs.GetString("k"));
        }
    }

    [TestFixture]
    public class SystemInfoTests
    {
        [Test]
        public void TextsOfTheBuiltInDevice()
        {
            Assert.AreEqual("iPhone3,1", SystemInfo.deviceModel);
            Assert.AreEqual("iPhone OS 6.1", SystemInfo.operatingSystem);
        }
    }
}
