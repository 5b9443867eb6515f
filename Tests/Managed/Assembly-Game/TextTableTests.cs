using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    [TestFixture]
    public class TextTableTests : TextTableFixture
    {
        // The device's language in these runs is English (the device profile's first language).
        // stored setting, descriptors (a star flags the default), the language chosen.
        static readonly object[] Choices =
        {
            new object[] { "french", "English French*", "French" },
            new object[] { "FRENCH", "French English*", "French" },
            new object[] { "Klingon", "French* English", "English" },
            new object[] { null, "English French*", "English" },
            new object[] { null, "French Filler*", "Filler" },
            new object[] { null, "French Filler", "French" },
        };

        [TestCaseSource("Choices")]
        public void TheLanguageIsTheStoredThenTheDevicesThenTheFlaggedThenTheFirst(string stored, string described, string chosen)
        {
            List<TextEntry> descriptors = new List<TextEntry>();
            foreach (string d in described.Split(' '))
                descriptors.Add(Language(d.TrimEnd('*'), d.EndsWith("*")));
            StoredLanguage setting = StartTable(stored, descriptors.ToArray());
            Assert.AreEqual(chosen, TextTable.CurrentLanguage);
            Assert.AreEqual(chosen, setting.stored, "the choice is stored through the configuration");
            Assert.AreEqual(1, TextTable.LoadedSheetCount, "only the chosen sheet is read");
        }

        // The game configuration as the setting: stored language (none on a fresh install),
        // descriptors, the language chosen, which the configuration then keeps for the next run.
        static readonly object[] ConfigChoices =
        {
            new object[] { null, "French* English", "English" },
            new object[] { null, "French* Filler", "French" },
            new object[] { "filler", "French* Filler", "Filler" },
        };

        [TestCaseSource("ConfigChoices")]
        public void AFreshConfigurationLeavesTheChoiceToTheDevice(string stored, string described, string chosen)
        {
            // The fresh install's word names no language, or the device's would never be tried.
            foreach (string language in System.Enum.GetNames(typeof(SystemLanguage)))
                Assert.AreNotEqual(language.ToLowerInvariant(), GameConfig.DefaultLanguage.ToLowerInvariant());
            BagWorldFixture.PrepareRoot();
            using (TemporaryFolder folder = new TemporaryFolder())
            {
                GameFiles.SetDataFolder(folder.path);
                try
                {
                    GameConfig config = new GameConfig("Languages");
                    if (stored != null)
                        config.SetLanguage(stored);
                    List<TextEntry> descriptors = new List<TextEntry>();
                    foreach (string d in described.Split(' '))
                        descriptors.Add(Language(d.TrimEnd('*'), d.EndsWith("*")));
                    TextTable.LoadConfig();
                    TextTable.SetDescriptors(descriptors.ToArray());
                    TextTable.Init(config);
                    Assert.AreEqual(chosen, TextTable.CurrentLanguage);
                    config.Save();
                    Assert.AreEqual(chosen, new GameConfig("Languages").GetLanguageOrDefault(), "kept for the next run");
                }
                finally
                {
                    GameFiles.SetDataFolder(null);
                }
            }
        }

        [Test]
        public void WithoutDescriptorsOneErrorAndEveryTextIsItsKey()
        {
            using (LogRecorder log = new LogRecorder())
            {
                StoredLanguage setting = StartTable("English");
                Assert.AreEqual(1, log.lines.Count, string.Join("\n", log.lines.ToArray()));
                Assert.AreEqual(TextTable.NoLanguagesError, log.lines[0]);
                Assert.AreEqual(LogType.Error, log.types[0]);
                Assert.AreEqual(0, setting.written.Count);
            }
            Assert.IsNull(TextTable.CurrentSheet);
            Assert.AreEqual("TITLE", TextTable.GetText("TITLE"));
            Assert.IsNull(TextTable.Lookup("TITLE"));
            SpriteText t = NewText(new Vector3(1, 2, 0));
            t.Text = "AB";
            TextTable.ApplyTo("TITLE", ref t, Vector3.zero);
            Assert.AreEqual("AB", t.Text, "nothing is applied before a sheet is current");
            Assert.AreEqual(new Vector3(1, 2, 0), t.transform.localPosition);
        }

        [Test]
        public void LookupIgnoresCaseWhileFindEntryAndApplyToDoNot()
        {
            StartTable("English", Language("English"));
            Assert.AreEqual("Title", TextTable.Lookup("Title"));
            Assert.AreEqual("Good day", TextTable.GetText("GREETING"), "GetText keeps the sheet's case");
            Assert.AreEqual("no such key", TextTable.GetText("no such key"));
            Assert.IsNull(TextTable.FindEntry("Title"));
            Assert.IsNotNull(TextTable.FindEntry("TITLE"));
            SpriteText t = NewText(Vector3.zero);
            t.Text = "CAB";
            TextTable.ApplyTo("Title", ref t, Vector3.zero);
            Assert.AreEqual("CAB", t.Text);
            TextTable.ApplyTo("greeting", ref t, Vector3.zero);
            Assert.AreEqual("GOOD DAY", t.Text, "ApplyTo upper-cases");
            Assert.AreEqual("", TextTable.GetTextInLanguage("greeting", "french"), "French is not loaded");
            Assert.AreEqual("Good day", TextTable.GetTextInLanguage("Greeting", "ENGLISH"));
        }

        [Test]
        public void AStyleLandsAtTheBasePositionPlusOneOffsetHoweverOftenItIsApplied()
        {
            StartTable(null, Language("English"));
            SpriteText t = NewText(new Vector3(3, 4, 5));
            t.transform.localScale = new Vector3(2, 3, 1);
            Vector3 basePosition = t.transform.localPosition;
            for (int i = 0; i < 3; ++i)
            {
                TextTable.ApplyTo("styled", ref t, basePosition);
                Assert.AreEqual(new Vector3(3 + 1 * 2, 4 + 2 * 3, 5), t.transform.localPosition, "application " + i);
            }
            Assert.AreEqual("AB C", t.Text);
            Assert.AreEqual(2f, t.characterSize);
            Assert.AreEqual(1.5f, t.characterSpacing);
            Assert.AreEqual(1.2f, t.lineSpacing, 1e-6f);
            Assert.AreEqual(40f, t.maxWidth);
            Assert.IsTrue(t.multiline, "the style's word wrap");
            Assert.AreSame(TextTable.FindFont("block").bitmapFont, t.Font);
        }

        // sheet, key, text shown.
        static readonly object[] Fillers =
        {
            new object[] { "Filler", "shape", "aba a" },
            new object[] { "Filler", "lines", "a\na" },
            new object[] { "Starry", "shape", "*** *" },
            new object[] { "Starry", "lines", "*\n*" },
        };

        [TestCaseSource("Fillers")]
        public void FillerCharactersArePickedByPosition(string sheet, string key, string shown)
        {
            StartTable(sheet, Language(sheet));
            Assert.IsTrue(TextTable.FillerMode);
            Assert.AreEqual(shown, TextTable.GetText(key));
        }

        static readonly object[] Escapes =
        {
            new object[] { "one[br]two\\nthree~four", "one\ntwo\nthree four" },
            new object[] { "[b[br]r]", "[b\nr]" },
            new object[] { "\\[br]n", "\\\nn" },
            new object[] { "~[br]~", " \n " },
            new object[] { "", "" },
        };

        [TestCaseSource("Escapes")]
        public void EscapeRowsRunInOrderOverTheWholeText(string written, string read)
        {
            Assert.AreEqual(read, TextParserTables.Unescape(written));
        }

        [Test]
        public void SheetTextsAreUnescapedWhenLoaded()
        {
            StartTable(null, Language("English"));
            Assert.AreEqual("one\ntwo\nthree four", TextTable.GetText("escaped"));
        }

        [Test]
        public void SwitchingALanguageAndBackReadsEachSheetOnceAndReappliesTwice()
        {
            StoredLanguage setting = StartTable(null, Language("English", true), Language("French"));
            ApplyCounter counter = new ApplyCounter();
            TextTable.Register(counter);
            TextTable.Register(counter);
            Assert.AreEqual(1, TextTable.RegisteredCount);
            Assert.IsTrue(TextTable.SelectLanguage("French"));
            Assert.AreEqual("Titre", TextTable.GetText("title"));
            Assert.IsTrue(TextTable.SelectLanguage("english"));
            Assert.AreEqual("Title", TextTable.GetText("title"));
            Assert.AreEqual(2, counter.applied);
            Assert.AreEqual(2, TextTable.LoadedSheetCount);
            Assert.IsTrue(TextTable.SelectLanguage("French"));
            Assert.AreEqual(2, TextTable.LoadedSheetCount, "a loaded sheet is not read again");
            CollectionAssert.AreEqual(new[] { "English", "French", "English", "French" }, setting.written);
            Assert.IsFalse(TextTable.SelectLanguage("Klingon"));
            Assert.AreEqual("French", TextTable.CurrentLanguage, "an unknown language changes nothing");
            TextTable.Unregister(counter);
            Assert.AreEqual(0, TextTable.RegisteredCount);
        }

        [Test]
        public void AFontMaterialLoadsOnceAndAgainAfterItIsUnloaded()
        {
            TextTable.LoadConfig();
            TextResource font = TextTable.FindFont("BLOCK");
            Assert.IsNotNull(font.bitmapFont, "the configuration built the font");
            font.UnloadMaterial();
            Assert.IsTrue(font.material == null);
            Material first = font.GetMaterial();
            Assert.IsTrue(first != null);
            font.materialPath = "Text/Materials/Nowhere";
            Assert.AreSame(first, font.GetMaterial(), "kept, not loaded again");
            using (LogRecorder log = new LogRecorder())
            {
                font.UnloadMaterial();
                Assert.AreEqual(0, log.lines.Count, string.Join("\n", log.lines.ToArray()));
            }
            Assert.IsTrue(font.material == null);
            Assert.IsTrue(font.GetMaterial() == null, "loaded again, from the path it has now");
            font.materialPath = FontMaterialPath;
            Assert.IsTrue(font.GetMaterial() != null);
        }
    }

    // Sheets, lists and configurations from data that the table must survive: each starts the
    // table and logs one clear line.
    [TestFixture]
    public class HostileSheetTests : TextTableFixture
    {
        static List<string> Problems(LogRecorder log)
        {
            List<string> problems = new List<string>();
            for (int i = 0; i < log.lines.Count; ++i)
                if (log.types[i] != LogType.Log)
                    problems.Add(log.lines[i]);
            return problems;
        }

        static void AssertOneLine(LogRecorder log, params string[] parts)
        {
            List<string> problems = Problems(log);
            Assert.AreEqual(1, problems.Count, string.Join("\n", problems.ToArray()));
            foreach (string part in parts)
                StringAssert.Contains(part, problems[0]);
        }

        [Test]
        public void AMalformedSheetIsRefusedWithWhereTheReaderStoppedAndTheNextLanguageIsTaken()
        {
            using (LogRecorder log = new LogRecorder())
            {
                StartTable("Broken", Language("Broken", true), Language("French"));
                AssertOneLine(log, "'Broken'", "line 5", "position");
            }
            Assert.AreEqual("French", TextTable.CurrentLanguage);
        }

        [Test]
        public void AnUnreadableOnlySheetLeavesTheTableShowingKeys()
        {
            using (LogRecorder log = new LogRecorder())
            {
                StartTable("Broken", Language("Broken", true));
                AssertOneLine(log, "'Broken'");
            }
            Assert.IsNull(TextTable.CurrentSheet);
            Assert.AreEqual("TITLE", TextTable.GetText("TITLE"));
        }

        [Test]
        public void ADocumentThatIsNotASheetIsRefused()
        {
            using (LogRecorder log = new LogRecorder())
            {
                StartTable(null, Language("NotASheet"));
                AssertOneLine(log, "'NotASheet'");
            }
            Assert.IsNull(TextTable.CurrentSheet);
        }

        [Test]
        public void ASheetWithBytesThatAreNoUtf8IsRefused()
        {
            byte[] head = Encoding.UTF8.GetBytes("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sheet><name>");
            byte[] tail = Encoding.UTF8.GetBytes("</name><language>BadBytes</language></sheet>\n");
            byte[] bytes = new byte[head.Length + 2 + tail.Length];
            head.CopyTo(bytes, 0);
            bytes[head.Length] = 0xC3;
            bytes[head.Length + 1] = 0x28;
            tail.CopyTo(bytes, head.Length + 2);
            EngineProbe.AddResource((TextTable.SheetFolder + "BadBytes").ToLowerInvariant(), EngineProbe.MakeTextAsset(bytes));
            using (LogRecorder log = new LogRecorder())
            {
                StartTable("BadBytes", Language("BadBytes"), Language("English"));
                AssertOneLine(log, "'BadBytes'");
            }
            Assert.AreEqual("English", TextTable.CurrentLanguage);
        }

        [Test]
        public void ARepeatedKeyOrStyleKeepsTheFirstWithAWarningNamingTheKey()
        {
            using (LogRecorder log = new LogRecorder())
            {
                StartTable(null, Language("Repeated"));
                List<string> problems = Problems(log);
                Assert.AreEqual(2, problems.Count, string.Join("\n", problems.ToArray()));
                StringAssert.Contains("text key 'TITLE'", problems[0]);
                StringAssert.Contains("style name 'TITLE'", problems[1]);
            }
            Assert.AreEqual("First", TextTable.GetText("title"));
            Assert.AreEqual("First", TextTable.FindEntry("TITLE").text);
            Assert.AreEqual(1f, TextTable.FindStyle("TITLE").characterSize);
        }

        // A label made without a font gets the style's or the sheet's font and still shows its text.
        [TestCase("greeting", "GOOD DAY")]
        [TestCase("styled", "AB C")]
        public void ALabelWithoutAFontOfItsOwnTakesTheSheetsFontAndShowsItsText(string key, string shown)
        {
            StartTable(null, Language("English"));
            GameObject go = new GameObject("fontless");
            made.Add(go);
            SpriteText t;
            using (new LogRecorder())
                t = go.AddComponent<SpriteText>();
            Assert.IsNull(t.Font);
            TextTable.ApplyTo(key, ref t, Vector3.zero);
            Assert.IsNotNull(t.Font);
            Assert.AreEqual(shown, t.Text);
        }

        [Test]
        public void AFontTheConfigurationLacksKeepsTheSpritesFontAndIsReportedOnce()
        {
            StartTable(null, Language("OddFont"));
            SpriteText t = NewText(Vector3.zero);
            BitmapFont own = t.Font;
            using (LogRecorder log = new LogRecorder())
            {
                TextTable.ApplyTo("TITLE", ref t, Vector3.zero);
                TextTable.ApplyTo("TITLE", ref t, Vector3.zero);
                AssertOneLine(log, "'Missing'");
            }
            Assert.AreSame(own, t.Font);
            Assert.AreEqual("ODD", t.Text, "the text is still set");
            Assert.AreEqual(2f, t.characterSize, "and the rest of the style");
        }

        [Test]
        public void ShortLanguageListLinesAreSkippedByNumber()
        {
            using (LogRecorder log = new LogRecorder())
            {
                TextTable.LoadConfig();
                TextConfigLoader.ParseLanguages(ListsPath);
                TextTable.Init(new StoredLanguage(null));
                AssertOneLine(log, "line 5");
            }
            Assert.IsTrue(TextTable.IsKnownLanguage("french"));
            Assert.IsTrue(TextTable.IsKnownLanguage("Filler"), "a CR LF line reads the same");
            Assert.IsTrue(TextTable.IsKnownLanguage("Starry"));
            Assert.IsFalse(TextTable.IsKnownLanguage("Broken"));
            Assert.AreEqual("French", TextTable.DefaultLanguage(), "doubled separators read as single ones");
            Assert.AreEqual("English", TextTable.CurrentLanguage);
        }

        [Test]
        public void AMissingLanguageListGivesNoLanguages()
        {
            using (LogRecorder log = new LogRecorder())
            {
                TextTable.LoadConfig();
                TextConfigLoader.ParseLanguages("Text/Tests/NoSuchList");
                TextTable.Init(new StoredLanguage("English"));
                AssertOneLine(log, TextTable.NoLanguagesError);
            }
            Assert.AreEqual("greeting", TextTable.GetText("greeting"));
        }
    }

    // The sheet document read in one pass: fields hold what the element's inner text is (text and
    // character data joined, comments left out, white space alone dropped), unknown elements are
    // passed over at every level, missing attributes are 0, and the whole document must be sound.
    [TestFixture]
    public class SheetDocumentTests : TextTableFixture
    {
        [Test]
        public void FieldsHoldTheirElementsInnerText()
        {
            const string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" +
                "<sheet>\n  <name>  </name>\n  <language>A&amp;B<![CDATA[<c>]]></language>\n" +
                "  <font><!-- the body font -->Body</font>\n  <extra><texts><text><key>no</key></text></texts></extra>\n" +
                "  <texts>\n    <text><key>k</key><value> two words </value><unknown>z</unknown><flag> true </flag></text>\n" +
                "    <other><key>no</key></other>\n    <text/>\n  </texts>\n" +
                "  <images><image><name>i</name><uv x=\"0.5\" /><a y=\"2\"></a><width>4</width></image></images>\n" +
                "  <fillerMode>false</fillerMode>\n</sheet>\n";
            LanguageSheet sheet;
            using (LogRecorder log = new LogRecorder())
            {
                sheet = TextTable.ReadSheet(Encoding.UTF8.GetBytes(document), "Shapes");
                Assert.AreEqual(0, log.lines.Count, string.Join("\n", log.lines.ToArray()));
            }
            Assert.IsNotNull(sheet);
            Assert.AreEqual("", sheet.sheetName);
            Assert.AreEqual("A&B<c>", sheet.languageName);
            Assert.AreEqual("Body", sheet.defaultFont);
            Assert.AreEqual(2, sheet.texts.Count, "the unknown item is passed over, the empty one is read");
            Assert.AreEqual("k", sheet.texts[0].key);
            Assert.AreEqual(" two words ", sheet.texts[0].text);
            Assert.IsTrue(sheet.texts[0].flag);
            Assert.AreEqual("", sheet.texts[1].key);
            Assert.AreEqual(1, sheet.images.Count);
            ImageEntry image = sheet.images[0];
            Assert.AreEqual("i", image.name);
            Assert.AreEqual(0.5f, image.uvRect.x);
            Assert.AreEqual(0f, image.uvRect.width);
            Assert.AreEqual(0f, image.vectorA.x);
            Assert.AreEqual(2f, image.vectorA.y);
            Assert.AreEqual(4f, image.width, "a field after an element with attributes only");
        }

        static readonly object[] Unsound =
        {
            new object[] { "Trailing", "<sheet><name>n</name></sheet><sheet/>" },
            new object[] { "Unclosed", "<sheet><name>n</name><texts><text><key>k</key></text></texts>" },
            new object[] { "OtherRoot", "<page/><page/>" },
            new object[] { "BadFlag", "<sheet><texts><text><flag>maybe</flag></text></texts></sheet>" },
        };

        [TestCaseSource("Unsound")]
        public void AnUnsoundDocumentIsRefusedWithOneLine(string name, string document)
        {
            using (LogRecorder log = new LogRecorder())
            {
                Assert.IsNull(TextTable.ReadSheet(Encoding.UTF8.GetBytes(document), name));
                Assert.AreEqual(1, log.lines.Count, string.Join("\n", log.lines.ToArray()));
                StringAssert.Contains("'" + name + "'", log.lines[0]);
            }
        }
    }
}
