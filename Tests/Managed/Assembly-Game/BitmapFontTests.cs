using System.Collections.Generic;
using System.Globalization;
using System.IO;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class BitmapFontTests
    {
        const string Header = "info face=\"Block\" size=8";
        const string Common = "common lineHeight=10 base=8 scaleW=64 scaleH=16 pages=1";
        const string Pair = "kerning first=65 second=86 amount=-2";
        static readonly string A = CharLine(65, 0, 4, 5);
        static readonly string B = CharLine(66, 8, 6, 7);
        static readonly string V = CharLine(86, 24, 5, 6);

        static string CharLine(int id, int x, int width, int advance)
        {
            return "char id=" + id + " x=" + x + " y=0 width=" + width + " height=8 xoffset=0 yoffset=0 xadvance=" + advance + " page=0";
        }

        static string Lines(params string[] lines) { return string.Join("\n", lines); }

        static string F(float v) { return v.ToString("0.##", CultureInfo.InvariantCulture); }

        // What a load gave: face, size, scale, glyph slots and the ids in them, pixel width / advance of
        // A, B, C and V ('-' when missing), the A-V kerning, and the errors and warnings logged.
        static string Summary(BitmapFont f, LogRecorder log)
        {
            List<string> parts = new List<string>();
            parts.Add("face=" + f.Face + " size=" + f.PixelSize + " scale=" + F(f.Scale));
            if (f.Chars == null)
            {
                parts.Add("slots=none");
            }
            else
            {
                List<string> ids = new List<string>();
                foreach (BitmapChar c in f.Chars)
                    if (c != null)
                        ids.Add(c.id.ToString(CultureInfo.InvariantCulture));
                parts.Add("slots=" + f.Chars.Length + " ids=" + string.Join(",", ids.ToArray()));
            }
            foreach (char c in "ABCV")
            {
                BitmapChar g = f.GetChar(c);
                parts.Add(g == null ? c + "-" : c + "=" + F(g.uvRect.width * f.TextureWidth) + "/" + F(g.xAdvance));
            }
            parts.Add("AV=" + F(f.GetAdvance('A', 'V') - f.GetAdvance('V')));
            parts.Add("e" + log.Count(LogType.Error) + " w" + log.Count(LogType.Warning));
            return string.Join(" ", parts.ToArray());
        }

        static readonly object[] Definitions =
        {
            new object[] { "everything", Lines(Header, Common, "chars count=3", A, B, V, "kernings count=1", Pair),
                "face=Block size=8 scale=1 slots=4 ids=65,66,86 A=4/5 B=6/7 C- V=5/6 AV=-2 e0 w0" },
            new object[] { "carriage returns stay on their lines", Lines(Header, Common, "chars count=3", A, B, V, "kernings count=1", Pair).Replace("\n", "\r\n"),
                "face=Block size=8 scale=1 slots=4 ids=65,66,86 A=4/5 B=6/7 C- V=5/6 AV=-2 e0 w0" },
            new object[] { "a quoted face with a blank keeps its first word", Lines("info face=\"Block Font\" size=8", Common, "chars count=1", A),
                "face=Block size=8 scale=1 slots=2 ids=65 A=4/5 B- C- V- AV=0 e0 w0" },
            new object[] { "blanks around '=' stop the load at the number", Lines("info face=Block size = 8", Common, "chars count=1", A),
                "face=Block size=0 scale=1 slots=none A- B- C- V- AV=0 e1 w0" },
            new object[] { "several blanks between pairs read normally", Lines("info face=Block   size=8", Common, "chars count=1", A),
                "face=Block size=8 scale=1 slots=2 ids=65 A=4/5 B- C- V- AV=0 e0 w0" },
            new object[] { "blank lines before the header, common and count lines", Lines("", "  ", Header, "", Common, "\t", "chars count=1", A),
                "face=Block size=8 scale=1 slots=2 ids=65 A=4/5 B- C- V- AV=0 e0 w0" },
            new object[] { "a blank line ends the character block", Lines(Header, Common, "chars count=3", A, "", B, V, "kernings count=1", Pair),
                "face=Block size=8 scale=1 slots=4 ids=65 A=4/5 B- C- V- AV=0 e0 w0" },
            new object[] { "an indented character line ends the block", Lines(Header, Common, "chars count=3", A, " " + B, V),
                "face=Block size=8 scale=1 slots=4 ids=65 A=4/5 B- C- V- AV=0 e0 w0" },
            new object[] { "lines beyond count + 1 are skipped on the way to the kerning count",
                Lines(Header, Common, "chars count=1", A, B, V, "kernings count=1", Pair),
                "face=Block size=8 scale=1 slots=2 ids=65,66 A=4/5 B=6/7 C- V- AV=0 e0 w0" },
            new object[] { "a repeated id keeps both records and answers with the later", Lines(Header, Common, "chars count=2", A, CharLine(65, 8, 6, 7)),
                "face=Block size=8 scale=1 slots=3 ids=65,65 A=6/7 B- C- V- AV=0 e0 w0" },
            new object[] { "negative size and scale are made positive; the scale multiplies advances and kerning",
                Lines("info face=Block size=-8 scale=-2", Common, "chars count=2", A, V, "kernings count=1", Pair),
                "face=Block size=8 scale=2 slots=3 ids=65,86 A=4/10 B- C- V=5/12 AV=-4 e0 w0" },
            new object[] { "scale 0 leaves advances and kerning as read", Lines("info face=Block size=8 scale=0", Common, "chars count=2", A, V, "kernings count=1", Pair),
                "face=Block size=8 scale=0 slots=3 ids=65,86 A=4/5 B- C- V=5/6 AV=-2 e0 w0" },
            new object[] { "two pages: an error, and the glyphs still load", Lines(Header, Common.Replace("pages=1", "pages=2"), "chars count=1", A),
                "face=Block size=8 scale=1 slots=2 ids=65 A=4/5 B- C- V- AV=0 e1 w0" },
            new object[] { "a pair for a missing glyph is accepted and counted", Lines(Header, Common, "chars count=2", A, V, "kernings count=1",
                "kerning first=65 second=90 amount=-1", Pair),
                "face=Block size=8 scale=1 slots=3 ids=65,86 A=4/5 B- C- V=5/6 AV=0 e0 w0" },
            new object[] { "a pair for a missing glyph does not stop the next", Lines(Header, Common, "chars count=2", A, V, "kernings count=2",
                "kerning first=65 second=90 amount=-1", Pair),
                "face=Block size=8 scale=1 slots=3 ids=65,86 A=4/5 B- C- V=5/6 AV=-2 e0 w0" },
            // Hostile definitions: refused with an error, never an exception, what was read stays.
            new object[] { "a negative character count", Lines(Header, Common, "chars count=-1", A),
                "face=Block size=8 scale=1 slots=none A- B- C- V- AV=0 e1 w0" },
            new object[] { "a character count above 65536", Lines(Header, Common, "chars count=70000", A),
                "face=Block size=8 scale=1 slots=none A- B- C- V- AV=0 e1 w0" },
            new object[] { "a count line without '='", Lines(Header, Common, "chars count", A),
                "face=Block size=8 scale=1 slots=none A- B- C- V- AV=0 e1 w0" },
            new object[] { "a texture width of 0", Lines(Header, Common.Replace("scaleW=64", "scaleW=0"), "chars count=1", A),
                "face=Block size=8 scale=1 slots=none A- B- C- V- AV=0 e1 w0" },
            new object[] { "no common line", Lines(Header, "chars count=1", A),
                "face=Block size=8 scale=1 slots=none A- B- C- V- AV=0 e1 w0" },
            new object[] { "a glyph code above 65535 stops the block", Lines(Header, Common, "chars count=3", A, CharLine(70000, 8, 6, 7), B),
                "face=Block size=8 scale=1 slots=4 ids=65 A=4/5 B- C- V- AV=0 e1 w0" },
            new object[] { "a required key missing on a character line", Lines(Header, Common, "chars count=2", A, "char id=66 x=8 y=0 width=6 height=8"),
                "face=Block size=8 scale=1 slots=3 ids=65 A=4/5 B- C- V- AV=0 e1 w0" },
            new object[] { "glyphs outside the texture are clamped with one warning",
                Lines(Header, Common, "chars count=3", A, CharLine(66, 60, 6, 7), CharLine(67, 16, -2, 3)),
                "face=Block size=8 scale=1 slots=4 ids=65,66,67 A=4/5 B=4/7 C=0/3 V- AV=0 e0 w1" },
        };

        [TestCaseSource("Definitions")]
        public void DefinitionsLoadAsTheyShould(string what, string definition, string expected)
        {
            using (LogRecorder log = new LogRecorder())
            {
                BitmapFont font = new BitmapFont(definition);
                Assert.AreEqual(expected, Summary(font, log), what);
            }
        }

        [TestCase("12", true, 12)]
        [TestCase(" -7\r", true, -7)]
        [TestCase("+3", true, 3)]
        [TestCase("2147483647", true, 2147483647)]
        [TestCase("-2147483648", true, -2147483648)]
        [TestCase("2147483648", false, 0)]
        [TestCase("99999999999", false, 0)]
        [TestCase("", false, 0)]
        [TestCase("-", false, 0)]
        [TestCase("1.5", false, 0)]
        [TestCase("1 2", false, 0)]
        public void IntegersReadInPlace(string text, bool ok, int value)
        {
            int read;
            Assert.AreEqual(ok, TextNumbers.TryParseInt("[" + text + "]", 1, text.Length + 1, out read));
            Assert.AreEqual(value, read);
        }

        [TestCase("0.5", true, 0.5f)]
        [TestCase(" -2.25 ", true, -2.25f)]
        [TestCase("7", true, 7f)]
        [TestCase(".5", true, 0.5f)]
        [TestCase("3.", true, 3f)]
        [TestCase("1e2", true, 100f)]
        [TestCase("2.5E-1", true, 0.25f)]
        [TestCase(".", false, 0f)]
        [TestCase("", false, 0f)]
        [TestCase("1.2.3", false, 0f)]
        [TestCase("X", false, 0f)]
        [TestCase("1e", false, 0f)]
        public void NumbersReadInPlace(string text, bool ok, float value)
        {
            float read;
            Assert.AreEqual(ok, TextNumbers.TryParseFloat("," + text + ",", 1, text.Length + 1, out read));
            if (ok)
                Assert.AreEqual(value, read, 1e-6f);
        }

        [Test]
        public void AClampedGlyphStaysInsideTheTexture()
        {
            using (new LogRecorder())
            {
                BitmapFont font = new BitmapFont(Lines(Header, Common, "chars count=1", CharLine(66, 60, 6, 7)));
                Rect r = font.GetChar('B').uvRect;
                Assert.AreEqual(60f / 64f, r.x, 1e-6f);
                Assert.AreEqual(1f, r.x + r.width, 1e-6f);
                Assert.AreEqual(0.5f, r.y, 1e-6f, "8 rows from the top of 16");
                Assert.AreEqual(0.5f, r.height, 1e-6f);
            }
        }

        [Test]
        public void NoDefinitionGivesAnEmptyFont()
        {
            BitmapFont font = new BitmapFont((TextAsset)null);
            Assert.IsNull(font.Chars);
            Assert.IsNull(font.GetChar('A'));
            Assert.AreEqual(0f, font.GetWidth("AB"));
            Assert.AreEqual(1f, font.Scale);
            Assert.IsNull(BitmapFontStore.GetFont(null));
        }

        [TestCase("A", 4f)]                 // one character: its pixel width, not its advance
        [TestCase("AB", 11f)]               // then each later one its advance
        [TestCase("ZA", 5f)]                // a missing first character starts at 0
        [TestCase("AV", 8f)]                // the kerning pair
        [TestCase("VA", 10f)]               // swapped: no pair
        [TestCase("AZV", 10f)]              // V's kerning is looked up against the missing Z
        [TestCase("", 0f)]
        public void GetWidthRules(string text, float width)
        {
            Assert.AreEqual(width, BlockFont.Make().GetWidth(text));
        }

        [TestCase(0, 999, 20f)]             // clamped to the last character
        [TestCase(5, 3, 0f)]
        [TestCase(4, 4, 0f)]                // first not below the length
        [TestCase(1, 2, 9f)]                // B's pixel width, then C's advance
        [TestCase(-3, 0, 4f)]               // a negative first counts from 0
        public void GetWidthOfARange(int first, int last, float width)
        {
            BitmapFont font = BlockFont.Make();
            Assert.AreEqual(width, font.GetWidth("ABCV", first, last));
            Assert.AreEqual(width, font.GetWidth(new System.Text.StringBuilder("ABCV"), first, last));
        }

        [Test]
        public void SpacingMultipliesAdvancesAndKerningOnly()
        {
            BitmapFont font = BlockFont.Make();
            Assert.AreEqual(4f + 2f * 7f, font.GetWidth("AB", 2f));
            Assert.AreEqual(4f + 2f * (6f - 2f), font.GetWidth("AV", 2f));
            Assert.AreEqual(4f + 2f * 7f, font.GetWidth("VAB", 1, 2, 2f), "a range starts with its first glyph's width");
        }

        [Test]
        public void AdvancesWithAndWithoutThePair()
        {
            BitmapFont font = BlockFont.Make();
            Assert.AreEqual(6f - 2f, font.GetAdvance('A', 'V'));
            Assert.AreEqual(5f, font.GetAdvance('V', 'A'));
            Assert.AreEqual(6f, font.GetAdvance('V'));
            Assert.AreEqual(0f, font.GetAdvance('Z'));
            Assert.AreEqual(0f, font.GetAdvance('A', 'Z'));
            Assert.AreEqual(-2f, font.GetChar('V').GetKerning('A'));
            Assert.AreEqual(0f, font.GetChar('A').GetKerning('V'), "a glyph without pairs");
        }

        [Test]
        public void RemoveUnsupportedCharsKeepsTheCodeCharactersTabAndLineFeed()
        {
            Assert.AreEqual("AB#[](),\t\nV", BlockFont.Make().RemoveUnsupportedChars("AxB#[](),\t\n\rVé"));
        }

        [Test]
        public void TheBlockFontReadsEveryGlyph()
        {
            BitmapFont font = BlockFont.Make();
            Assert.AreEqual(BlockFont.Size, font.PixelSize);
            Assert.AreEqual(BlockFont.LineHeight, font.LineHeight);
            Assert.AreEqual(BlockFont.Base, font.BaseHeight);
            Assert.AreEqual(1, font.KerningCount);
            foreach (BlockFont.Glyph g in BlockFont.Glyphs)
            {
                BitmapChar c = font.GetChar(g.c);
                Assert.IsNotNull(c, g.c.ToString());
                Assert.AreEqual(g.x / 64f, c.uvRect.x, 1e-6f);
                Assert.AreEqual(g.width / 64f, c.uvRect.width, 1e-6f);
                Assert.AreEqual(0.5f, c.uvRect.y, 1e-6f);
                Assert.AreEqual(g.advance, c.xAdvance);
            }
        }

        // The definition as a text asset the data-folder builder wrote (StoredFonts.json beside the tests).
        internal static TextAsset StoredDefinition()
        {
            string tests = Path.GetDirectoryName(typeof(BitmapFontTests).Assembly.Location);
            string file = Path.Combine(tests, Path.Combine("StoredFonts", Path.Combine("Data", "sharedassets0.assets")));
            TextAsset asset = GraphicsProbe.LoadStoredAsset(file, "TextAsset") as TextAsset;
            Assert.IsTrue(asset != null, file);
            return asset;
        }

        [Test]
        public void TheStoreReadsABuilderWrittenDefinitionOnceInPlay()
        {
            TextAsset asset = StoredDefinition();
            Assert.AreEqual(BlockFont.Definition, asset.text);
            BitmapFont font = BitmapFontStore.GetFont(asset);
            Assert.IsNotNull(font);
            Assert.AreSame(font, BitmapFontStore.GetFont(asset), "the same font for the same asset while playing");
            Assert.IsTrue(font.FontDefinition == asset);
            using (LogRecorder log = new LogRecorder())
                Assert.AreEqual(Summary(BlockFont.Make(), log), Summary(font, log));
        }
    }
}
