using System.Collections.Generic;
using System.Globalization;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The display string of a text: capitals, tabs, wrapping, masking, colour codes, truncation and
    // the index mapping; the block font at one world unit per texel (A 4 wide, advance 5; B 6, 7;
    // V 5, 6 with -2 after A; blank advance 3; '.' 1, 2; '*' 3, 4).
    [TestFixture]
    public class TextLayoutTests : OrvelEngineTests.MadeObjectsFixture
    {
        SpriteText Text(string text, float maxWidth = 0f, bool multiline = true, bool password = false)
        {
            SpriteText t = BlockFont.NewText(made);
            t.maxWidth = maxWidth;
            t.multiline = multiline;
            t.password = password;
            t.Text = text;
            return t;
        }

        static string Inserts(SpriteText t)
        {
            List<string> parts = new List<string>();
            foreach (SpriteText.NewlineInsertInfo i in t.NewlineInserts)
                parts.Add("(" + i.index + "," + i.count + ")");
            return string.Join("", parts.ToArray());
        }

        static string Shown(string s) { return s.Replace("\n", "|"); }

        [Test]
        public void TextIsStoredAndShownInCapitals()
        {
            SpriteText t = Text("ab c");
            Assert.AreEqual("AB C", t.Text);
            Assert.AreEqual("AB C", t.DisplayText);
            Assert.AreEqual("AB C", t.PlainText);
        }

        [Test]
        public void ATabShowsAsSpacesAndStaysInTheText()
        {
            SpriteText t = Text("a\tb");
            Assert.AreEqual("A\tB", t.Text);
            Assert.AreEqual("A    B", t.DisplayText);
        }

        // text, line width, multiline, password, display ('|' for a line feed), breaks recorded.
        [TestCase("AB\nAB", 0f, true, false, "AB|AB", "", TestName = "no width: no wrapping, line feeds stay")]
        [TestCase("ABABAB", 0f, true, false, "ABABAB", "", TestName = "no width: a long line stays whole")]
        [TestCase("ABAB", 12f, true, false, "AB|AB", "(2,1)", TestName = "a word wider than the line breaks before the first that does not fit")]
        [TestCase("ABABAB", 12f, true, false, "AB|AB|AB", "(2,1)(4,1)", TestName = "one record per forced break")]
        [TestCase("V", 3f, true, false, "|V", "(0,1)", TestName = "a character wider than the line gets a line feed in front")]
        [TestCase("AVAV", 18f, true, false, "AVAV", "", TestName = "a kerned line that exactly fills the width stays whole")]
        [TestCase("AB AB", 12f, true, false, "AB|AB", "(2,0)", TestName = "an overflowing blank becomes the line feed")]
        [TestCase("A AB", 12f, true, false, "A|AB", "(1,0)", TestName = "a word that does not fit moves to a fresh line")]
        [TestCase("AB\nA", 0f, true, true, "****", "", TestName = "password without wrap masks line feeds too")]
        [TestCase("AB\nA", 100f, true, true, "**|*", "", TestName = "password with wrap keeps line feeds")]
        [TestCase("AB\nAB", 0f, false, false, "AB...", "", TestName = "one line: the first line and the marker")]
        [TestCase("ABABAB", 12f, false, false, "A...", "", TestName = "one line: cut until it fits with the marker")]
        [TestCase("ABABAB", 12f, false, true, "*****", "", TestName = "one line in password mode: measured masked, the marker masked too")]
        [TestCase("AB", 12f, false, false, "AB", "", TestName = "one line that fits stays")]
        public void DisplayStrings(string text, float width, bool multiline, bool password, string display, string inserts)
        {
            SpriteText t = Text(text, width, multiline, password);
            Assert.AreEqual(display, Shown(t.DisplayText));
            Assert.AreEqual(inserts, Inserts(t));
        }

        [Test]
        public void ABlankTurnedIntoTheLineFeedMapsPositionsUnchanged()
        {
            SpriteText t = Text("AB AB", 12f);
            for (int p = 0; p <= 5; ++p)
                Assert.AreEqual(p, t.MapPlainIndex(p), "position " + p);
        }

        [Test]
        public void MappingOverTheRecordsFourAndNine()
        {
            SpriteText t = Text("A");
            t.NewlineInserts.Add(new SpriteText.NewlineInsertInfo(4, 1));
            t.NewlineInserts.Add(new SpriteText.NewlineInsertInfo(9, 1));
            Assert.AreEqual(3, t.MapPlainIndex(3));
            Assert.AreEqual(5, t.MapPlainIndex(4));
            Assert.AreEqual(9, t.MapPlainIndex(8));
            Assert.AreEqual(11, t.MapPlainIndex(9));
            Assert.AreEqual(4, t.MapDisplayIndex(5));
            Assert.AreEqual(8, t.MapDisplayIndex(9), "the second break compared at its display position");
            Assert.AreEqual(4, t.MapDisplayIndex(4), "the inserted line feed maps to the character after it");
            for (int p = 0; p < 16; ++p)
                Assert.AreEqual(p, t.MapDisplayIndex(t.MapPlainIndex(p)), "round trip of " + p);
        }

        [TestCase("ABABABAB AB ABABA", 12f)]
        [TestCase("AB[#FF0000]ABAB AB RGBA(0,1,0,1)ABAB", 12f)]
        [TestCase("AVAVAV AVA V", 9f)]
        public void EveryPlainPositionOfAWrappedTextRoundTrips(string text, float width)
        {
            SpriteText t = Text(text, width);
            Assert.IsNotEmpty(t.NewlineInserts, "the text wraps");
            string plain = t.PlainText, display = t.DisplayText;
            for (int p = 0; p <= plain.Length; ++p)
            {
                int d = t.MapPlainIndex(p);
                Assert.AreEqual(p, t.MapDisplayIndex(d), "round trip of " + p + " in " + Shown(display));
                if (p < plain.Length && plain[p] != ' ')
                    Assert.AreEqual(plain[p], display[d], "the character at " + p);
            }
        }

        static string Rgba(Color c)
        {
            return string.Format(CultureInfo.InvariantCulture, "{0:0.###},{1:0.###},{2:0.###},{3:0.###}", c.r, c.g, c.b, c.a);
        }

        // text, display, the colours of the display's characters.
        [TestCase("aRGBA(1,0,0,0.5)b", "AB", "1,1,1,1 1,0,0,0.5", TestName = "a component code")]
        [TestCase("RGBA(1,0,0)AB", "AB", "1,1,1,1 1,1,1,1", TestName = "a component code of three parts takes the text colour")]
        [TestCase("a[#FF0000]b", "AB", "1,1,1,1 1,0,0,1", TestName = "six hex digits: opaque")]
        [TestCase("a[#00ff0080]b", "AB", "1,1,1,1 0,1,0,0.502", TestName = "eight hex digits: the last pair is alpha")]
        [TestCase("a[#0000FF8]b", "AB", "1,1,1,1 0,0,1,1", TestName = "seven hex digits: the seventh is ignored")]
        [TestCase("a[#FF000]b", "AB", "1,1,1,1 1,1,1,1", TestName = "five hex digits take the text colour")]
        [TestCase("[#FF0000]A[#0000FF]B", "AB", "1,0,0,1 0,0,1,1", TestName = "each code until the next")]
        [TestCase("a[#FF0000b", "A", "1,1,1,1", TestName = "a code without its closer takes the rest of the text")]
        public void ColourCodes(string text, string display, string colours)
        {
            SpriteText t = Text(text);
            Assert.AreEqual(display, t.DisplayText);
            Assert.AreEqual(display, t.PlainText);
            List<string> shown = new List<string>();
            for (int i = 0; i < display.Length; ++i)
                shown.Add(Rgba(t.CharColors[i]));
            Assert.AreEqual(colours, string.Join(" ", shown.ToArray()));
        }

        [Test]
        public void CodesAreMultipliedByTheTextColour()
        {
            SpriteText t = BlockFont.NewText(made);
            t.color = new Color(0.5f, 0.5f, 1f, 1f);
            t.Text = "A[#FF0000]B";
            Assert.AreEqual("0.5,0.5,1,1", Rgba(t.CharColors[0]));
            Assert.AreEqual("0.5,0,0,1", Rgba(t.CharColors[1]));
        }

        [Test]
        public void AColourStartingAtAForcedBreakStartsAfterTheLineFeed()
        {
            SpriteText t = Text("AB[#FF0000]AB", 12f);
            Assert.AreEqual("AB|AB", Shown(t.DisplayText));
            Assert.AreEqual("1,1,1,1", Rgba(t.CharColors[2]), "the line feed");
            Assert.AreEqual("1,0,0,1", Rgba(t.CharColors[3]));
            Assert.AreEqual("1,0,0,1", Rgba(t.CharColors[4]));
        }

        [Test]
        public void PasswordWithCodesDropsCharactersTheFontLacks()
        {
            SpriteText t = Text("A[#FF0000]BZ", 0f, true, true);
            Assert.AreEqual("**", t.DisplayText);
            Assert.AreEqual("ABZ", t.PlainText);
        }

        [Test]
        public void AnUnreadableCodeIsAnErrorAndKeepsTheDisplay()
        {
            SpriteText t = Text("AB");
            Vector3[] before = (Vector3[])t.QuadVertices.Clone();
            using (LogRecorder log = new LogRecorder())
            {
                t.Text = "a[#GG0000]b";
                Assert.AreEqual(1, log.Count(LogType.Error), string.Join("\n", log.lines.ToArray()));
            }
            Assert.AreEqual("AB", t.DisplayText);
            CollectionAssert.AreEqual(before, t.QuadVertices, "the mesh is not rebuilt");
            using (LogRecorder log = new LogRecorder())
            {
                t.Text = "RGBA(1,X,0,1)A";
                Assert.AreEqual(1, log.Count(LogType.Error));
            }
            Assert.AreEqual("AB", t.DisplayText);
        }

        // The block font with a second, positive pair: 'C' after 'B' 2 further on (advance 5).
        static readonly string KernedBothWays = BlockFont.Definition.Replace("kernings count=1\n",
            "kernings count=2\nkerning first=66 second=67 amount=2\n");

        // The wrap measures every character by its kerned advance: a line that kerning of either sign
        // makes exactly as wide as the width stays whole, and one that positive kerning takes past
        // the width wraps (the blank after the kerned word becomes the line feed, or a word alone
        // breaks before its first character that does not fit).
        [TestCase("AV AV", 21f, "AV AV", "", TestName = "negative kerning: a line that exactly fills the width stays whole")]
        [TestCase("BC BC", 27f, "BC BC", "", TestName = "positive kerning: a line that exactly fills the width stays whole")]
        [TestCase("BC BC", 25f, "BC|BC", "(2,0)", TestName = "positive kerning past the width: the blank becomes the line feed")]
        [TestCase("BCBC", 22f, "BCB|C", "(3,1)", TestName = "positive kerning past the width: a word alone breaks")]
        public void TheWrapMeasuresKerningOfEitherSign(string text, float width, string display, string inserts)
        {
            SpriteText t = Text("", width);
            t.SetFont(new BitmapFont(KernedBothWays), null);
            Assert.AreEqual(4f, t.Font.GetAdvance('A', 'V'), "the negative pair");
            Assert.AreEqual(5f, t.Font.GetAdvance('B', 'C'), "the positive pair");
            t.Text = text;
            Assert.AreEqual(display, Shown(t.DisplayText));
            Assert.AreEqual(inserts, Inserts(t));
        }
    }
}
