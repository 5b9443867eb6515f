using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // A fresh folder under the system's temporary folder, removed with everything in it.
    public sealed class TemporaryFolder : IDisposable
    {
        public readonly string path;

        public TemporaryFolder()
        {
            path = Path.Combine(Path.GetTempPath(), "orvel-game-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(path);
        }

        public string File(string name) { return Path.Combine(path, name); }

        public void Dispose()
        {
            try { Directory.Delete(path, true); }
            catch (IOException) { }
        }
    }

    // The engine's log lines while alive.
    public sealed class GameLogLines : IDisposable
    {
        public readonly List<string> lines = new List<string>();
        public readonly List<LogType> types = new List<LogType>();

        public GameLogLines()
        {
            Application.RegisterLogCallback((condition, stackTrace, type) => { lines.Add(condition); types.Add(type); });
        }

        public int Count(string text) { return lines.FindAll(line => line.Contains(text)).Count; }
        public int CountOfType(LogType type) { return types.FindAll(t => t == type).Count; }
        public string Joined { get { return string.Join("\n", lines.ToArray()); } }

        public void Dispose() { Application.RegisterLogCallback(null); }
    }

    [TestFixture]
    public class KeyValueFileTests
    {
        TemporaryFolder folder;
        string file;

        [SetUp]
        public void MakeFolder()
        {
            folder = new TemporaryFolder();
            file = folder.File("save.dat");
        }

        [TearDown]
        public void RemoveFolder()
        {
            folder.Dispose();
        }

        KeyValueFile Reopen()
        {
            return new KeyValueFile(file);
        }

        static readonly object[][] RoundTrips =
        {
            new object[] { "text", "plain", "plain" },
            new object[] { "empty", "", "" },
            new object[] { "int", 42, "42" },
            new object[] { "negative", int.MinValue, "-2147483648" },
            new object[] { "max", int.MaxValue, "2147483647" },
            new object[] { "yes", true, "True" },
            new object[] { "no", false, "False" },
            new object[] { "float", 0.1f, "0.100000001" },
            new object[] { "big", 3.4028235e38f, "3.40282347E+38" },
            new object[] { "tiny", 1.401298e-45f, "1.40129846E-45" },
        };

        [Test]
        public void EveryTypeRoundTripsWithItsTextForm()
        {
            KeyValueFile doc = Reopen();
            foreach (object[] row in RoundTrips)
                Assert.IsTrue(doc.Set((string)row[0], row[1]), (string)row[0]);
            Assert.IsTrue(doc.Save(false));

            KeyValueFile back = Reopen();
            foreach (object[] row in RoundTrips)
            {
                string key = (string)row[0];
                Assert.AreEqual(row[2], back.GetString(key), key + " as text");
                if (row[1] is int)
                    Assert.AreEqual(row[1], back.GetInt(key), key);
                else if (row[1] is bool)
                    Assert.AreEqual(row[1], back.GetBool(key), key);
                else if (row[1] is float)
                    Assert.AreEqual(BitConverter.ToInt32(BitConverter.GetBytes((float)row[1]), 0),
                        BitConverter.ToInt32(BitConverter.GetBytes(back.GetFloat(key)), 0), key + " keeps its bits");
                else
                    Assert.AreEqual(row[1], back.GetString(key, "unused"), key);
            }
            Assert.IsFalse(back.dirty, "reading changes nothing");
        }

        [Test]
        public void FloatsKeepTheirBitsUnderACommaDecimalCulture()
        {
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            try
            {
                float[] values = { 1.5f, -2.75e-7f, float.NaN, float.PositiveInfinity, float.NegativeInfinity, 16777217f, 0.3f };
                KeyValueFile doc = Reopen();
                for (int i = 0; i < values.Length; ++i)
                    doc.SetFloat("f" + i, values[i]);
                var random = new System.Random(7);
                for (int i = 0; i < 200; ++i)
                    doc.SetFloat("r" + i, (float)((random.NextDouble() - 0.5) * Math.Pow(10, random.Next(-30, 30))));
                Assert.IsTrue(doc.Save(false));
                StringAssert.DoesNotContain("1,5", File.ReadAllText(file));

                KeyValueFile back = Reopen();
                foreach (KeyValuePair<string, object> entry in doc.entries)
                    Assert.AreEqual(BitConverter.GetBytes((float)entry.Value), BitConverter.GetBytes(back.GetFloat(entry.Key)), entry.Key);
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }

        [Test]
        public void TypedGettersWithoutADefaultAnswerZeroAndStoreNothing()
        {
            KeyValueFile doc = Reopen();
            Assert.IsTrue(doc.IsEmpty());
            Assert.AreEqual(0, doc.GetInt("a"));
            Assert.AreEqual(0.0f, doc.GetFloat("a"));
            Assert.IsFalse(doc.GetBool("a"));
            Assert.IsNull(doc.GetString("a"));
            Assert.IsTrue(doc.IsEmpty());
            Assert.IsFalse(doc.dirty);
        }

        [Test]
        public void DefaultingGettersStoreTheirDefaultAndANonForcedSaveWritesIt()
        {
            KeyValueFile doc = Reopen();
            Assert.AreEqual(5, doc.GetInt("level", 5));
            Assert.IsTrue(doc.dirty);
            Assert.AreEqual(2.5f, doc.GetFloat("speed", 2.5f));
            Assert.IsTrue(doc.GetBool("sound", true));
            Assert.AreEqual("Ann", doc.GetString("name", "Ann"));
            Assert.AreEqual(5, doc.GetInt("level", 9), "a present value wins over the default");
            Assert.IsTrue(doc.Save(false));

            KeyValueFile back = Reopen();
            Assert.AreEqual(5, back.GetInt("level"));
            Assert.AreEqual(2.5f, back.GetFloat("speed"));
            Assert.IsTrue(back.GetBool("sound"));
            Assert.AreEqual("Ann", back.GetString("name"));
        }

        [Test]
        public void ATypedGetterOfAnotherTypeRaisesAnInvalidCast()
        {
            KeyValueFile doc = Reopen();
            doc.Set("count", 3);
            doc.Set("name", "x");
            Assert.Throws<InvalidCastException>(() => doc.GetFloat("count"));
            Assert.Throws<InvalidCastException>(() => doc.GetBool("count"));
            Assert.Throws<InvalidCastException>(() => doc.GetInt("name"));
            Assert.Throws<InvalidCastException>(() => doc.GetInt("name", 1));
            Assert.AreEqual("3", doc.GetString("count"), "text reads accept every type");
        }

        [Test]
        public void ValuesTheFileCannotHoldAreRefused()
        {
            using (GameLogLines log = new GameLogLines())
            {
                KeyValueFile doc = Reopen();
                Assert.IsFalse(doc.Set("d", 1.5));
                Assert.IsFalse(doc.Set("l", 5L));
                Assert.IsFalse(doc.Set("n", null));
                Assert.IsFalse(doc.Set(null, 1));
                Assert.IsTrue(doc.IsEmpty());
                Assert.IsFalse(doc.dirty);
                Assert.AreEqual(4, log.CountOfType(LogType.Error), log.Joined);
                StringAssert.Contains("System.Double", log.Joined);
            }
        }

        [Test]
        public void OnlyChangesOrAForceWrite()
        {
            KeyValueFile doc = Reopen();
            doc.SetInt("a", 1);
            doc.SetInt("b", 2);
            Assert.IsTrue(doc.Save(false));

            KeyValueFile back = Reopen();
            Assert.IsTrue(back.Save(false));
            back.Remove("a");
            Assert.IsFalse(back.dirty, "a removal is no change");
            Assert.IsTrue(back.Save(false));
            Assert.IsTrue(Reopen().HasKey("a"), "a non-forced save of a clean document writes nothing");
            Assert.IsTrue(back.Save(true));
            Assert.IsFalse(Reopen().HasKey("a"), "a forced save always writes");
            Assert.IsTrue(Reopen().HasKey("b"));

            back.Clear();
            Assert.IsFalse(back.dirty);
            back.SetInt("c", 3);
            Assert.IsTrue(back.Save(false));
            KeyValueFile last = Reopen();
            Assert.IsFalse(last.HasKey("b"));
            Assert.AreEqual(3, last.GetInt("c"));
            Assert.IsTrue(back.dirty, "a save does not clear the flag");
        }

        [Test]
        public void AnEmptyDocumentSavesAnEmptyFileThatReopensWithoutWarnings()
        {
            KeyValueFile doc = Reopen();
            Assert.IsTrue(doc.Save(true));
            Assert.AreEqual(0, new FileInfo(file).Length);
            using (GameLogLines log = new GameLogLines())
            {
                KeyValueFile back = Reopen();
                Assert.IsTrue(back.IsEmpty());
                Assert.AreEqual(0, log.CountOfType(LogType.Warning) + log.CountOfType(LogType.Error), log.Joined);
            }
        }

        [Test]
        public void TheLineHasNoOuterSeparatorsAndOnlyTheFirstLineIsRead()
        {
            File.WriteAllText(file, "a" + KeyValueFile.FieldSeparator + "1" + KeyValueFile.FieldSeparator + "System.Int32"
                + KeyValueFile.EntrySeparator + "b" + KeyValueFile.FieldSeparator + "x" + KeyValueFile.FieldSeparator + " System.String \n"
                + "c" + KeyValueFile.FieldSeparator + "2" + KeyValueFile.FieldSeparator + "System.Int32");
            KeyValueFile doc = Reopen();
            Assert.AreEqual(1, doc.GetInt("a"));
            Assert.AreEqual("x", doc.GetString("b"), "the last entry parses without a trailing separator; tags are trimmed");
            Assert.IsFalse(doc.HasKey("c"));

            doc.SetInt("z", 0);
            doc.Save(false);
            string written = File.ReadAllText(file);
            Assert.IsFalse(written.StartsWith(KeyValueFile.EntrySeparator) || written.EndsWith(KeyValueFile.EntrySeparator), written);
            Assert.AreEqual(2, written.Split(new string[] { KeyValueFile.EntrySeparator }, StringSplitOptions.None).Length - 1);
        }

        [Test]
        public void RandomTextsOfTheSeparatorsAndLineBreaksRoundTrip()
        {
            const string alphabet = "<>;:\\lnr\n\r a|";
            var random = new System.Random(1234);
            KeyValueFile doc = Reopen();
            var expected = new Dictionary<string, string>();
            for (int i = 0; i < 300; ++i)
            {
                var key = new StringBuilder(i.ToString());
                var value = new StringBuilder();
                int length = random.Next(0, 12);
                for (int j = 0; j < length; ++j)
                {
                    key.Append(alphabet[random.Next(alphabet.Length)]);
                    value.Append(alphabet[random.Next(alphabet.Length)]);
                }
                expected[key.ToString()] = value.ToString();
                doc.Set(key.ToString(), value.ToString());
            }
            doc.Set(KeyValueFile.EntrySeparator + KeyValueFile.FieldSeparator, "\\l" + KeyValueFile.FieldSeparator);
            expected[KeyValueFile.EntrySeparator + KeyValueFile.FieldSeparator] = "\\l" + KeyValueFile.FieldSeparator;
            Assert.IsTrue(doc.Save(false));
            Assert.AreEqual(1, File.ReadAllLines(file).Length, "the document stays one line");

            using (GameLogLines log = new GameLogLines())
            {
                KeyValueFile back = Reopen();
                Assert.AreEqual(0, log.CountOfType(LogType.Warning), log.Joined);
                Assert.AreEqual(expected.Count, back.entries.Count);
                foreach (KeyValuePair<string, string> pair in expected)
                    Assert.AreEqual(pair.Value, back.GetString(pair.Key), "key " + pair.Key);
            }
        }

        [Test]
        public void APieceWithoutThreeFieldsIsSkippedWithAWarningPerField()
        {
            string f = KeyValueFile.FieldSeparator, e = KeyValueFile.EntrySeparator;
            File.WriteAllText(file, "a" + f + "1" + f + "System.Int32" + e + "lonely" + f + "two" + e + "b" + f + "2" + f + "System.Int32");
            using (GameLogLines log = new GameLogLines())
            {
                KeyValueFile doc = Reopen();
                Assert.AreEqual(1, doc.GetInt("a"));
                Assert.AreEqual(2, doc.GetInt("b"));
                Assert.AreEqual(2, doc.entries.Count);
                Assert.AreEqual(1, log.Count("2 fields"), log.Joined);
                Assert.AreEqual(1, log.Count("field 0: lonely"), log.Joined);
                Assert.AreEqual(1, log.Count("field 1: two"), log.Joined);
            }
        }

        [Test]
        public void MalformedAndDuplicateEntriesAreRecoveredAndTheFileAsReadKeptOnce()
        {
            string f = KeyValueFile.FieldSeparator, e = KeyValueFile.EntrySeparator;
            string original = "n" + f + "12x" + f + "System.Int32" + e + "k" + f + "1" + f + "System.Int32" + e
                + "b" + f + "yes" + f + "System.Boolean" + e + "k" + f + "2" + f + "System.Int32" + e
                + "g" + f + "1,5" + f + "System.Single" + e + "t" + f + "TRUE" + f + "System.Boolean";
            File.WriteAllText(file, original);
            KeyValueFile doc;
            using (GameLogLines log = new GameLogLines())
            {
                doc = Reopen();
                Assert.AreEqual(4, log.CountOfType(LogType.Warning), log.Joined);
                StringAssert.Contains("\"k\"", log.Joined);
            }
            Assert.AreEqual(2, doc.GetInt("k"), "the later duplicate wins");
            Assert.IsTrue(doc.GetBool("t"), "booleans ignore case");
            Assert.IsFalse(doc.HasKey("n") || doc.HasKey("b") || doc.HasKey("g"));

            string unread = file + KeyValueFile.UnreadCopySuffix;
            Assert.IsFalse(File.Exists(unread), "nothing is written before a save");
            doc.SetInt("k", 3);
            Assert.IsTrue(doc.Save(false));
            Assert.AreEqual(original, File.ReadAllText(unread));
            File.WriteAllText(unread, "kept");
            doc.SetInt("k", 4);
            Assert.IsTrue(doc.Save(false));
            Assert.AreEqual("kept", File.ReadAllText(unread), "the copy is made once");
            Assert.AreEqual(4, Reopen().GetInt("k"));
        }

        [Test]
        public void AnUnknownTypeIsKeptAsReadAndWrittenBackUnchanged()
        {
            string f = KeyValueFile.FieldSeparator, e = KeyValueFile.EntrySeparator;
            string strange = "odd" + f + "1.25" + f + "System.Double";
            File.WriteAllText(file, strange + e + "a" + f + "1" + f + "System.Int32");
            KeyValueFile doc;
            using (GameLogLines log = new GameLogLines())
            {
                doc = Reopen();
                Assert.AreEqual(1, log.Count("System.Double"), log.Joined);
            }
            Assert.IsTrue(doc.HasKey("odd"));
            Assert.IsNull(doc.GetString("odd"));
            Assert.Throws<InvalidCastException>(() => doc.GetInt("odd"));
            doc.SetInt("a", 2);
            Assert.IsTrue(doc.Save(false), "the save succeeds");
            StringAssert.Contains(strange, File.ReadAllText(file));
            Assert.AreEqual(2, Reopen().GetInt("a"));
        }

        [Test]
        public void ASaveThatCannotWriteReportsFalseAndKeepsTheDocumentDirty()
        {
            string blocker = folder.File("blocker");
            File.WriteAllText(blocker, "a file, not a folder");
            KeyValueFile doc = new KeyValueFile(Path.Combine(blocker, "save.dat"));
            doc.SetInt("coins", 7);
            using (GameLogLines log = new GameLogLines())
            {
                Assert.IsFalse(doc.Save(false));
                Assert.AreEqual(1, log.CountOfType(LogType.Error), log.Joined);
            }
            Assert.IsTrue(doc.dirty);
            Assert.AreEqual(7, doc.GetInt("coins"));
            Assert.AreEqual("a file, not a folder", File.ReadAllText(blocker));

            // The next flush over a writable path still works.
            doc.path = file;
            Assert.IsTrue(doc.Save(false));
            Assert.AreEqual(7, Reopen().GetInt("coins"));
        }

        [Test]
        public void AWriteThatFailsHalfwayLeavesTheOldFileWhole()
        {
            KeyValueFile doc = Reopen();
            doc.SetInt("coins", 10);
            Assert.IsTrue(doc.Save(false));
            string before = File.ReadAllText(file);

            // The temporary sibling cannot be made: the target must stay as it was.
            Directory.CreateDirectory(file + AtomicFile.TemporarySuffix);
            doc.SetInt("coins", 20);
            using (GameLogLines log = new GameLogLines())
                Assert.IsFalse(doc.Save(false));
            Assert.AreEqual(before, File.ReadAllText(file));
            Assert.AreEqual(10, Reopen().GetInt("coins"));

            Directory.Delete(file + AtomicFile.TemporarySuffix);
            Assert.IsTrue(doc.Save(false));
            Assert.AreEqual(20, Reopen().GetInt("coins"));
        }

        // Each file's run of failed writes is logged once, and its end once; another file's run is
        // its own.
        [Test]
        public void ARunOfFailedWritesIsLoggedOnceAndItsEndOnce()
        {
            string other = folder.File("other.dat");
            using (GameLogLines log = new GameLogLines())
            {
                Directory.CreateDirectory(file + AtomicFile.TemporarySuffix);
                Directory.CreateDirectory(other + AtomicFile.TemporarySuffix);
                for (int i = 0; i < 3; ++i)
                {
                    Assert.IsFalse(AtomicFile.WriteAllText(file, "a" + i));
                    Assert.IsFalse(AtomicFile.WriteAllText(other, "b" + i));
                }
                Assert.AreEqual(1, log.Count("Could not write " + file + ":"), log.Joined);
                Assert.AreEqual(1, log.Count("Could not write " + other + ":"), log.Joined);
                Assert.AreEqual(2, log.lines.Count, log.Joined);

                Directory.Delete(file + AtomicFile.TemporarySuffix);
                Assert.IsTrue(AtomicFile.WriteAllText(file, "a"));
                Assert.IsTrue(AtomicFile.WriteAllText(file, "aa"));
                Assert.IsFalse(AtomicFile.WriteAllText(other, "b"));
                Assert.AreEqual(1, log.Count("Writing " + file + " works again"), log.Joined);
                Assert.AreEqual(3, log.lines.Count, log.Joined);
                Assert.AreEqual(LogType.Log, log.types[2]);

                // A new run of failures is said again.
                Directory.CreateDirectory(file + AtomicFile.TemporarySuffix);
                Assert.IsFalse(AtomicFile.WriteAllText(file, "aaa"));
                Assert.AreEqual(2, log.Count("Could not write " + file + ":"), log.Joined);
                Directory.Delete(file + AtomicFile.TemporarySuffix);
                Directory.Delete(other + AtomicFile.TemporarySuffix);
            }
            Assert.AreEqual("aa", File.ReadAllText(file));
        }

        // A save of what the file already holds leaves it alone (no replacement, no flush); any
        // difference on the disk, a removed file included, is still written.
        [Test]
        public void ASaveOfWhatTheFileHoldsLeavesItUntouched()
        {
            KeyValueFile doc = Reopen();
            doc.SetInt("coins", 10);
            Assert.IsTrue(doc.Save(false));
            DateTime old = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc);
            File.SetLastWriteTimeUtc(file, old);
            Assert.IsTrue(doc.Save(false));
            Assert.AreEqual(old, File.GetLastWriteTimeUtc(file), "the same content is not written again");
            Assert.IsTrue(doc.Save(true));
            Assert.AreEqual(old, File.GetLastWriteTimeUtc(file), "nor when forced");

            doc.SetInt("coins", 20);
            Assert.IsTrue(doc.Save(false));
            Assert.AreNotEqual(old, File.GetLastWriteTimeUtc(file));
            Assert.AreEqual(20, Reopen().GetInt("coins"));

            // Same length, other bytes on the disk: replaced.
            string held = File.ReadAllText(file);
            File.WriteAllText(file, held.Replace("20", "31"));
            Assert.IsTrue(doc.Save(false));
            Assert.AreEqual(20, Reopen().GetInt("coins"));

            File.Delete(file);
            Assert.IsTrue(doc.Save(false));
            Assert.AreEqual(20, Reopen().GetInt("coins"));
            Assert.IsFalse(File.Exists(file + AtomicFile.TemporarySuffix));
        }

        // A content of the file's length that differs from it in one byte, wherever that byte is,
        // is written: only the very same bytes are taken as already written.
        [Test]
        public void AContentDifferingInOneByteAnywhereIsWritten()
        {
            byte[] held = Encoding.ASCII.GetBytes("0123456789");
            foreach (int at in new[] { 0, 5, held.Length - 1 })
            {
                Assert.IsTrue(AtomicFile.WriteAllBytes(file, held));
                byte[] changed = (byte[])held.Clone();
                changed[at] = (byte)'x';
                Assert.IsTrue(AtomicFile.WriteAllBytes(file, changed));
                CollectionAssert.AreEqual(changed, File.ReadAllBytes(file), "byte " + at);
            }
        }

        [Test]
        public void ASaveReplacesTheFileWholeAndLeavesNoTemporaryFile()
        {
            KeyValueFile doc = Reopen();
            for (int i = 0; i < 50; ++i)
                doc.SetInt("k" + i, i);
            doc.Save(false);
            doc.Clear();
            doc.SetInt("only", 1);
            doc.Save(false);
            Assert.AreEqual(1, Reopen().entries.Count, "no tail of the longer file is left");
            Assert.AreEqual(new[] { file }, Directory.GetFiles(folder.path));
        }

        static readonly string[][] CopyPaths =
        {
            new[] { "/data/save.dat", "/data/save" + KeyValueFile.CopySuffix },
            new[] { "/data/a.b.c", "/data/a.b" + KeyValueFile.CopySuffix },
            new[] { "/data.d/config", "/data.d/config" + KeyValueFile.CopySuffix },
        };

        [Test]
        public void ACopyGoesToTheSiblingAndThePathIsRestored()
        {
            Assert.AreEqual(11, KeyValueFile.CopySuffix.Length);
            foreach (string[] row in CopyPaths)
                Assert.AreEqual(row[1], KeyValueFile.CopyPath(row[0]));

            KeyValueFile doc = Reopen();
            doc.Set("name", "copy me");
            Assert.IsTrue(doc.SaveCopy());
            Assert.AreEqual(file, doc.path);
            Assert.IsFalse(File.Exists(file), "the document's own file is not written");
            KeyValueFile copy = new KeyValueFile(folder.File("save" + KeyValueFile.CopySuffix));
            Assert.AreEqual("copy me", copy.GetString("name"));
        }

        // A file whose only damage is one of these: the first save keeps the file as read beside
        // it; a whole file leaves no copy.
        static readonly string[][] SingleDamages =
        {
            new[] { "a number of the wrong form", "coins<:>12x<:>System.Int32" },
            new[] { "a boolean of the wrong form", "music<:>yes<:>System.Boolean" },
            new[] { "a piece without three fields", "coins<:>12" },
            new[] { "a key stored twice", "coins<:>1<:>System.Int32<;>coins<:>2<:>System.Int32" },
            new[] { "no damage", "coins<:>12<:>System.Int32" },
        };

        [Test]
        public void ADamageAloneKeepsTheFileAsReadAtTheFirstSave()
        {
            string unread = file + KeyValueFile.UnreadCopySuffix;
            foreach (string[] row in SingleDamages)
            {
                File.WriteAllText(file, row[1]);
                if (File.Exists(unread))
                    File.Delete(unread);
                KeyValueFile doc;
                using (new GameLogLines())
                    doc = Reopen();
                doc.SetInt("gems", 5);
                Assert.IsTrue(doc.Save(false), row[0]);
                if (row[0] == "no damage")
                    Assert.IsFalse(File.Exists(unread), row[0]);
                else
                {
                    Assert.IsTrue(File.Exists(unread), row[0] + ": the file as read is not kept");
                    Assert.AreEqual(row[1], File.ReadAllText(unread), row[0]);
                }
                Assert.AreEqual(5, Reopen().GetInt("gems"), row[0]);
            }
        }
    }
}
