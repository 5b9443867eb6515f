using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The text mesh and the caret geometry, with the block font at one world unit per texel: glyphs
    // 8 high, A 4 wide (advance 5), B 6 (7), V 5 (6, -2 after A); base 8, line span 1.1 x 10 = 11.
    [TestFixture]
    public class TextMeshTests : OrvelEngineTests.MadeObjectsFixture
    {
        SpriteText Text(string text, SpriteText.Anchor anchor = SpriteText.Anchor.UpperLeft,
                        SpriteText.Alignment alignment = SpriteText.Alignment.Left)
        {
            SpriteText t = BlockFont.NewText(made);
            t.anchor = anchor;
            t.alignment = alignment;
            t.Text = text;
            return t;
        }

        static void AssertQuadZero(SpriteText t, int quad)
        {
            for (int v = quad * 4; v < quad * 4 + 4; ++v)
                Assert.AreEqual(Vector3.zero, t.QuadVertices[v], "vertex " + v + " of quad " + quad);
        }

        // The x range of a quad: left (top-left) and right (bottom-right) edges.
        static float Left(SpriteText t, int quad) { return t.QuadVertices[quad * 4].x; }
        static float Right(SpriteText t, int quad) { return t.QuadVertices[quad * 4 + 2].x; }

        [Test]
        public void AShorterTextKeepsTheArraysAndZeroesTheSpareQuads()
        {
            SpriteText t = Text("ABAB");
            Assert.AreEqual(4, t.Capacity);
            t.Text = "A";
            Assert.AreEqual(4, t.Capacity);
            Assert.AreEqual(16, t.QuadVertices.Length);
            Assert.AreNotEqual(Vector3.zero, t.QuadVertices[2]);
            for (int q = 1; q < 4; ++q)
                AssertQuadZero(t, q);
            Assert.AreEqual(16, t.Vertices.Length, "the mesh got the whole array");
        }

        [Test]
        public void ACharacterWithoutAGlyphLeavesNothingOfAnEarlierText()
        {
            SpriteText t = Text("AB");
            Assert.AreNotEqual(Vector3.zero, t.QuadVertices[4]);
            t.Text = "AZ";
            AssertQuadZero(t, 1);
            t.Text = "ZB";
            AssertQuadZero(t, 0);
        }

        [Test]
        public void UpperLeftSpansTheFontWidthAndTheNominalSizeDown()
        {
            SpriteText t = Text("AB");
            Assert.AreEqual(new Vector3(0, 0, 0), t.TopLeft);
            Assert.AreEqual(new Vector3(11, -8, 0), t.BottomRight);
            Assert.AreEqual(11f, t.TotalWidth);
            float minX = float.MaxValue, maxX = float.MinValue, minY = float.MaxValue, maxY = float.MinValue;
            foreach (Vector3 v in t.QuadVertices)
            {
                minX = Mathf.Min(minX, v.x);
                maxX = Mathf.Max(maxX, v.x);
                minY = Mathf.Min(minY, v.y);
                maxY = Mathf.Max(maxY, v.y);
            }
            Assert.AreEqual(new[] { 0f, 11f, -8f, 0f }, new[] { minX, maxX, minY, maxY });
            Assert.AreEqual(new[] { 0f, 4f, 5f, 11f }, new[] { Left(t, 0), Right(t, 0), Left(t, 1), Right(t, 1) });
        }

        [Test]
        public void KerningAndSpacingMoveThePen()
        {
            SpriteText t = Text("AV");
            Assert.AreEqual(3f, Left(t, 1), "5 - 2");
            t.SetCharacterSpacing(2f);
            Assert.AreEqual(6f, Left(t, 1), "(5 - 2) x 2");
        }

        [Test]
        public void QuadsCarryTheirGlyphsTextureCoordinatesAndColours()
        {
            SpriteText t = Text("A[#FF0000]B");
            Vector2[] uv = t.QuadUVs;
            // B's glyph: x 8..14 of 64, the top half of the texture; corners TL, BL, BR, TR.
            Assert.AreEqual(new Vector2(8 / 64f, 1f), uv[4]);
            Assert.AreEqual(new Vector2(8 / 64f, 0.5f), uv[5]);
            Assert.AreEqual(new Vector2(14 / 64f, 0.5f), uv[6]);
            Assert.AreEqual(new Vector2(14 / 64f, 1f), uv[7]);
            for (int v = 4; v < 8; ++v)
                Assert.AreEqual(new Color(1, 0, 0, 1), t.QuadColors[v]);
            Assert.AreEqual(Color.white, t.QuadColors[0]);
        }

        [Test]
        public void TrianglesOfEveryQuad()
        {
            SpriteText t = Text("ABV");
            int[] tri = t.QuadTriangles;
            Assert.GreaterOrEqual(t.Capacity, 3);
            Assert.AreEqual(t.Capacity * 6, tri.Length);
            for (int i = 0; i < t.Capacity; ++i)
                CollectionAssert.AreEqual(new[] { 4 * i, 4 * i + 3, 4 * i + 1, 4 * i + 3, 4 * i + 2, 4 * i + 1 },
                                          new[] { tri[6 * i], tri[6 * i + 1], tri[6 * i + 2], tri[6 * i + 3], tri[6 * i + 4], tri[6 * i + 5] });
        }

        [Test]
        public void MiddleCenterLinesAlignedRightAllEndAtHalfTheWidth()
        {
            // Widths 11, 4 and 17 (A, B, V: no pair between B and V).
            SpriteText t = Text("AB\nA\nABV", SpriteText.Anchor.MiddleCenter, SpriteText.Alignment.Right);
            Assert.AreEqual(17f, t.TotalWidth);
            Assert.AreEqual(8.5f, Right(t, 1), "AB");
            Assert.AreEqual(8.5f, Right(t, 3), "A");
            Assert.AreEqual(8.5f, Right(t, 7), "ABV");
            AssertQuadZero(t, 2);
            AssertQuadZero(t, 4);
            // Three lines: 8 x 3 + (11 - 8) x 2 = 30 high, centred.
            Assert.AreEqual(new Vector3(-8.5f, 15f, 0f), t.TopLeft);
            Assert.AreEqual(new Vector3(8.5f, -15f, 0f), t.BottomRight);
        }

        [Test]
        public void AnAlignmentOutsideTheThreeDrawsNothing()
        {
            SpriteText t = Text("AB\nA", SpriteText.Anchor.UpperLeft, (SpriteText.Alignment)3);
            foreach (Vector3 v in t.QuadVertices)
                Assert.AreEqual(Vector3.zero, v);
        }

        [Test]
        public void ClippingCollapsesAGlyphLeftOfTheRectangleAndCutsOneOnItsEdge()
        {
            SpriteText t = Text("AB");
            t.SetClippingRect(new Rect3D(new Rect(6, -100, 100, 200)));
            Assert.AreEqual(new[] { 4f, 4f }, new[] { Left(t, 0), Right(t, 0) }, "A collapses onto its right edge");
            Assert.AreEqual(new[] { 6f, 11f }, new[] { Left(t, 1), Right(t, 1) }, "B keeps its right part");
            Assert.AreEqual(9 / 64f, t.QuadUVs[4].x, 1e-6f, "one texel of B's six is cut");
            Assert.AreEqual(9 / 64f, t.QuadUVs[5].x, 1e-6f);
            Assert.AreEqual(14 / 64f, t.QuadUVs[6].x, 1e-6f);
            Assert.AreEqual(6f, t.TopLeft.x, "the clipped corner");
            Assert.AreEqual(0f, t.FirstCorner.x, "the unclipped corner");
            t.Unclip();
            Assert.AreEqual(new[] { 0f, 4f }, new[] { Left(t, 0), Right(t, 0) });
        }

        [Test]
        public void ClippingFromAboveCutsTheTopWithProportionalV()
        {
            SpriteText t = Text("A");
            t.SetClippingRect(new Rect3D(new Rect(-100, -100, 200, 98)));
            Assert.AreEqual(-2f, t.QuadVertices[0].y);
            Assert.AreEqual(-8f, t.QuadVertices[1].y);
            Assert.AreEqual(1f - 2 / 16f, t.QuadUVs[0].y, 1e-6f);
        }

        // Caret ------------------------------------------------------------------------------

        [TestCase("AB", 0, 0f, -8f, TestName = "the first position under UpperLeft is on the baseline")]
        [TestCase("AB", 1, 4f, -8f, TestName = "after the first glyph's pixel width")]
        [TestCase("AB", 2, 11f, -8f, TestName = "the display length is after the last character")]
        [TestCase("AB", 9, 11f, -8f, TestName = "beyond the end as at the end")]
        [TestCase("AB\nA", 2, 11f, -8f, TestName = "a line feed's caret ends the line it ends")]
        [TestCase("AB\nA", 3, 0f, -19f, TestName = "after the line feed the next line starts")]
        [TestCase("AB\nA", 4, 4f, -19f, TestName = "the end of the last line")]
        [TestCase("AB\n", 3, 0f, -19f, TestName = "a display ending with a line feed: the empty last line")]
        public void CharacterPositions(string text, int index, float x, float y)
        {
            SpriteText t = Text(text);
            Assert.AreEqual(new Vector3(x, y, 0f), t.GetCharacterPosition(index));
        }

        [Test]
        public void CaretsFollowAnchorAndTheObject()
        {
            SpriteText t = Text("AB\nA", SpriteText.Anchor.UpperRight, SpriteText.Alignment.Right);
            Assert.AreEqual(new Vector3(-11f, -8f, 0f), t.GetCharacterPosition(0));
            Assert.AreEqual(new Vector3(-4f, -19f, 0f), t.GetCharacterPosition(3));
            t.transform.position = new Vector3(10f, 20f, 0f);
            Assert.AreEqual(new Vector3(6f, 1f, 0f), t.GetCharacterPosition(3));
        }

        [Test]
        public void AnEmptyTextPutsTheCaretOnTheFirstBaseline()
        {
            SpriteText t = Text("");
            Assert.AreEqual(new Vector3(0f, -8f, 0f), t.GetCharacterPosition(0));
        }

        [TestCase("AB", -50f, -4f, 0, TestName = "left of the first character: the line's start")]
        [TestCase("AB", 1f, -4f, 0, TestName = "left of the first glyph's centre")]
        [TestCase("AB", 3f, -4f, 1, TestName = "right of the first glyph's centre")]
        [TestCase("AB ", 50f, -4f, 2, TestName = "right of the last: after the last non-blank")]
        [TestCase("AB\nAB", 50f, -15f, 5, TestName = "the line nearest vertically, then right of its last")]
        [TestCase("AB\nAB", -50f, -15f, 3, TestName = "the start of the second line")]
        public void NearestCharacterIndex(string text, float x, float y, int index)
        {
            SpriteText t = Text(text);
            Assert.AreEqual(index, t.GetNearestCharIndex(new Vector3(x, y, 0f)));
            int found;
            Assert.AreEqual(t.GetCharacterPosition(index), t.GetNearestCharPosition(new Vector3(x, y, 0f), out found));
            Assert.AreEqual(index, found);
        }
    }
}
