using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The smallest concrete sprite: no states.
    public class QuadProbeSprite : SpriteRoot
    {
        public override void SetState(int index) { }
        public override int GetStateIndex(string name) { return -1; }
    }

    [TestFixture]
    public class SpriteQuadTests : OrvelEngineTests.MadeObjectsFixture
    {
        QuadProbeSprite Make(float w, float h)
        {
            var go = new GameObject("quad");
            made.Add(go);
            QuadProbeSprite s = go.AddComponent<QuadProbeSprite>();
            s.width = w;
            s.height = h;
            s.Start();
            s.Init();
            return s;
        }

        static string Table(Vector3[] v)
        {
            var parts = new List<string>();
            foreach (Vector3 p in v)
                parts.Add(string.Format(System.Globalization.CultureInfo.InvariantCulture, "({0:0.###},{1:0.###},{2:0.###})", p.x, p.y, p.z));
            return string.Join(" ", parts.ToArray());
        }

        static string Table(Vector2[] v)
        {
            var parts = new List<string>();
            foreach (Vector2 p in v)
                parts.Add(string.Format(System.Globalization.CultureInfo.InvariantCulture, "({0:0.#####},{1:0.#####})", p.x, p.y));
            return string.Join(" ", parts.ToArray());
        }

        static string Table(Rect r)
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture, "({0:0.#######},{1:0.#######},{2:0.#######},{3:0.#######})", (double)r.x, (double)r.y, (double)r.width, (double)r.height);
        }

        // A 2 × 1 sprite under every anchor, both windings and the three planes.
        [TestCase(SpriteRoot.ANCHOR_POINT.TOP_LEFT, 1, 0, "(0,0,0) (0,-1,0) (2,-1,0) (2,0,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.TOP_MIDDLE, 1, 0, "(-1,0,0) (-1,-1,0) (1,-1,0) (1,0,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.TOP_RIGHT, 1, 0, "(-2,0,0) (-2,-1,0) (0,-1,0) (0,0,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.MID_LEFT, 1, 0, "(0,0.5,0) (0,-0.5,0) (2,-0.5,0) (2,0.5,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.MID_CENTER, 1, 0, "(-1,0.5,0) (-1,-0.5,0) (1,-0.5,0) (1,0.5,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.MID_RIGHT, 1, 0, "(-2,0.5,0) (-2,-0.5,0) (0,-0.5,0) (0,0.5,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.BOTTOM_LEFT, 1, 0, "(0,1,0) (0,0,0) (2,0,0) (2,1,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.BOTTOM_MIDDLE, 1, 0, "(-1,1,0) (-1,0,0) (1,0,0) (1,1,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.BOTTOM_RIGHT, 1, 0, "(-2,1,0) (-2,0,0) (0,0,0) (0,1,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.FRAME_OFFSETS, 1, 0, "(-1,0.5,0) (-1,-0.5,0) (1,-0.5,0) (1,0.5,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.TOP_LEFT, 0, 0, "(0,0,0) (0,-1,0) (-2,-1,0) (-2,0,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.BOTTOM_RIGHT, 0, 0, "(2,1,0) (2,0,0) (0,0,0) (0,1,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.TOP_LEFT, 1, 1, "(0,0,0) (0,0,-1) (2,0,-1) (2,0,0)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.TOP_LEFT, 1, 2, "(0,0,0) (0,-1,0) (0,-1,2) (0,0,2)")]
        [TestCase(SpriteRoot.ANCHOR_POINT.MID_CENTER, 0, 2, "(0,0.5,1) (0,-0.5,1) (0,-0.5,-1) (0,0.5,-1)")]
        public void QuadCorners(SpriteRoot.ANCHOR_POINT anchor, int winding, int plane, string expected)
        {
            QuadProbeSprite s = Make(2, 1);
            s.winding = (SpriteRoot.WINDING)winding;
            s.plane = (SpriteRoot.QUAD_PLANE)plane;
            s.SetAnchor(anchor);
            Assert.AreEqual(expected, Table(s.Geometry.vertices));
            Assert.AreEqual(expected, Table(((SpriteOwnMesh)s.Geometry).mesh.vertices), "the mesh got the same vertices");
        }

        [Test]
        public void TheOwnMeshDrawsTwoTrianglesWhateverTheWinding()
        {
            QuadProbeSprite s = Make(2, 1);
            s.SetWinding(SpriteRoot.WINDING.WINDING_MIRRORED);
            CollectionAssert.AreEqual(new[] { 0, 3, 1, 3, 2, 1 }, ((SpriteOwnMesh)s.Geometry).mesh.triangles);
            s.SetWinding(SpriteRoot.WINDING.WINDING_NORMAL);
            CollectionAssert.AreEqual(new[] { 0, 3, 1, 3, 2, 1 }, ((SpriteOwnMesh)s.Geometry).mesh.triangles);
        }

        [Test]
        public void AnOffsetMovesEveryCornerAndAResizeCallsItsListener()
        {
            QuadProbeSprite s = Make(2, 1);
            var heard = new List<string>();
            s.AddSpriteResizedDelegate((w, h, who) => heard.Add(w + "x" + h + (who == s ? " self" : " other")));
            s.SetOffset(new Vector3(10, 20, 3));
            Assert.AreEqual("(9,20.5,3) (9,19.5,3) (11,19.5,3) (11,20.5,3)", Table(s.Geometry.vertices));
            Assert.AreEqual(new Vector3(9, 20.5f, 3), s.FirstCorner);
            Assert.AreEqual(new Vector3(11, 19.5f, 3), s.SecondCorner);
            s.SetSize(4, 2);
            CollectionAssert.AreEqual(new[] { "2x1 self", "4x2 self" }, heard);
        }

        [Test]
        public void NonFiniteSizesOffsetsAndFramesAreRefusedAndTheQuadKeepsItsValues()
        {
            QuadProbeSprite s = Make(2, 1);
            string before = Table(s.Geometry.vertices);
            using (LogRecorder log = new LogRecorder())
            {
                s.SetSize(float.NaN, 1);
                s.SetOffset(new Vector3(float.PositiveInfinity, 0, 0));
                s.SetUVs(new Rect(0, 0, float.NaN, 1));
                var f = new SPRITE_FRAME(0f);
                f.extentScale = new Vector2(float.NaN, 0.5f);
                s.SetFrame(f);
                Assert.AreEqual(4, log.lines.FindAll(l => l.Contains("refused")).Count, string.Join("\n", log.lines.ToArray()));
            }
            Assert.AreEqual(before, Table(s.Geometry.vertices));
            Assert.AreEqual(2f, s.width);
            Assert.AreEqual(Table(new Rect(0, 0, 1, 1)), Table(s.UVRect));
        }

        [Test]
        public void FrameOffsetsWithOtherExtentsMoveThePivot()
        {
            QuadProbeSprite s = Make(2, 1);
            var f = new SPRITE_FRAME(0f);
            f.extentScale = new Vector2(1, 1);
            f.topLeftExtent = new Vector2(0, 1);
            f.bottomRightExtent = new Vector2(1, 0);
            s.SetFrame(f);
            s.SetSize(2, 1);
            // The pivot is now the bottom-left corner.
            Assert.AreEqual("(0,1,0) (0,0,0) (2,0,0) (2,1,0)", Table(s.Geometry.vertices));
        }

        [Test]
        public void PixelRectanglesBecomeUVsWithVUpwards()
        {
            QuadProbeSprite s = Make(32, 32);
            s.SetPixelDimensions(256, 256);
            s.SetUVsFromPixels(new Rect(0, 0, 32, 32));
            Rect uv = s.UVRect;
            CollectionAssert.AreEqual(new[] { 0f, 0.87109375f, 0.125f, 0.125f }, new[] { uv.x, uv.y, uv.width, uv.height });
            Assert.AreEqual("(0,0.99609) (0,0.87109) (0.125,0.87109) (0.125,0.99609)", Table(s.Geometry.uvs));
            Assert.AreEqual("(0,0.99609) (0,0.87109) (0.125,0.87109) (0.125,0.99609)",
                            Table(((SpriteOwnMesh)s.Geometry).mesh.uv), "the mesh got the same UVs");
            Assert.AreEqual(new Vector2(32, 32), s.GetUVSizeInPixels());
        }

        [Test]
        public void ZeroTextureSizesGiveZeroUVsInsteadOfDividing()
        {
            QuadProbeSprite s = Make(2, 1);
            Assert.AreEqual(Vector2.zero, s.PixelPointToUV(3, 4));
            Assert.AreEqual(Vector2.zero, s.PixelSizeToUV(3, 4));
        }

        // Texel rectangles of a static sprite on a 256 × 256 atlas: origin (lower-left texel, y from the top), size.
        [TestCase(0, 255, 256, 256, 0f, 0f, 1f, 1f)]
        [TestCase(64, 127, 64, 64, 0.25f, 0.5f, 0.25f, 0.25f)]
        [TestCase(0, 31, 32, 32, 0f, 0.875f, 0.125f, 0.125f)]
        public void StaticSpriteTexelRectangles(float ox, float oy, float w, float h, float u, float v, float du, float dv)
        {
            var go = new GameObject("static");
            made.Add(go);
            StaticSprite s = go.AddComponent<StaticSprite>();
            s.SetPixelDimensions(256, 256);
            s.SetFramePixelOrigin(ox, oy);
            s.SetFramePixelSize(w, h);
            Rect uv = s.UVRect;
            CollectionAssert.AreEqual(new[] { u, v, du, dv }, new[] { uv.x, uv.y, uv.width, uv.height });
            Rect f = s.Frame.texRect;
            CollectionAssert.AreEqual(new[] { u, v, du, dv }, new[] { f.x, f.y, f.width, f.height });
        }

        // Edge inset in pixels on a 100 × 50 texture showing the whole texture.
        [TestCase(0, 0, "(0,0,1,1)")]
        [TestCase(10, 0, "(0.1,0,0.8,1)")]
        [TestCase(0, 5, "(0,0.1,1,0.8)")]
        [TestCase(25, 10, "(0.25,0.2,0.5,0.6)")]
        public void EdgeInsets(float px, float py, string expected)
        {
            QuadProbeSprite s = Make(2, 1);
            s.SetPixelDimensions(100, 50);
            s.ResetActiveUVs();
            s.SetEdgeInset(px, py);
            Assert.AreEqual(expected, Table(s.UVRect));
        }

        [Test]
        public void AFrameStartingAtTheTopRightCornerKeepsTheSizeUnderSizeFollowsFrame()
        {
            QuadProbeSprite s = Make(64, 32);
            s.sizeFollowsFrame = true;
            s.SetUVs(new Rect(0, 0, 0.5f, 0.5f));
            Assert.AreEqual(new Vector2(32, 16), new Vector2(s.width, s.height), "the size follows the frame");
            s.SetUVs(new Rect(0, 0, 0.25f, 0.5f));
            Assert.AreEqual(new Vector2(16, 16), new Vector2(s.width, s.height), "the size follows the frame");
            s.SetUVs(new Rect(1, 1, 0.5f, 0.5f));
            Assert.AreEqual(new Vector2(32, 16), new Vector2(s.width, s.height));
            s.SetUVs(new Rect(0, 0, 0.125f, 0.125f));
            Assert.AreEqual(new Vector2(32, 16), new Vector2(s.width, s.height), "after a frame at (1, 1) the size stays");
        }

        // Trimming a 4 × 2 TOP_LEFT quad showing the whole texture: vertices, then UVs.
        [TestCase("right", 0.25f, "(0,0,0) (0,-2,0) (1,-2,0) (1,0,0)", "(0,0,0.25,1)", true)]
        [TestCase("right", 1f, "(0,0,0) (0,-2,0) (4,-2,0) (4,0,0)", "(0,0,1,1)", false)]
        [TestCase("right", 1.5f, "(0,0,0) (0,-2,0) (4,-2,0) (4,0,0)", "(0,0,1,1)", false)]
        [TestCase("right", -1f, "(0,0,0) (0,-2,0) (0,-2,0) (0,0,0)", "(0,0,0.0000001,1)", true)]
        [TestCase("left", 0.25f, "(3,0,0) (3,-2,0) (4,-2,0) (4,0,0)", "(0.75,0,0.25,1)", true)]
        [TestCase("top", 0.5f, "(0,-1,0) (0,-2,0) (4,-2,0) (4,-1,0)", "(0,0,1,0.5)", true)]
        [TestCase("bottom", 0.25f, "(0,0,0) (0,-0.5,0) (4,-0.5,0) (4,0,0)", "(0,0.75,1,0.25)", true)]
        public void Trims(string side, float f, string verts, string uvs, bool trimmedAfter)
        {
            QuadProbeSprite s = Make(4, 2);
            s.SetAnchor(SpriteRoot.ANCHOR_POINT.TOP_LEFT);
            switch (side)
            {
                case "right": s.TrimRight(f); break;
                case "left": s.TrimLeft(f); break;
                case "top": s.TrimTop(f); break;
                case "bottom": s.TrimBottom(f); break;
            }
            Assert.AreEqual(verts, Table(s.Geometry.vertices));
            Assert.AreEqual(uvs, Table(s.UVRect));
            s.Untrim();
            Assert.AreEqual("(0,0,0) (0,-2,0) (4,-2,0) (4,0,0)", Table(s.Geometry.vertices));
        }

        // Clipping a 4 × 2 TOP_LEFT quad (x 0..4, y -2..0) at the origin against world rectangles.
        [TestCase(-10, -10, 20, 20, false, "(0,0,0) (0,-2,0) (4,-2,0) (4,0,0)", "(0,0,1,1)")]
        [TestCase(-10, -10, 12, 20, true, "(0,0,0) (0,-2,0) (2,-2,0) (2,0,0)", "(0,0,0.5,1)")]
        [TestCase(1, -1.5f, 10, 10, true, "(1,0,0) (1,-1.5,0) (4,-1.5,0) (4,0,0)", "(0.25,0.25,0.75,0.75)")]
        [TestCase(-10, -10, 5, 20, true, "(-5,0,0) (-5,-2,0) (-5,-2,0) (-5,0,0)", null)]
        public void Clips(float x, float y, float w, float h, bool clippedAfter, string verts, string uvs)
        {
            QuadProbeSprite s = Make(4, 2);
            s.SetAnchor(SpriteRoot.ANCHOR_POINT.TOP_LEFT);
            s.SetClippingRect(new Rect3D(new Rect(x, y, w, h)));
            Assert.AreEqual(clippedAfter, s.Clipped);
            Assert.AreEqual(verts, Table(s.Geometry.vertices));
            if (uvs != null)
                Assert.AreEqual(uvs, Table(s.UVRect));
            s.Unclip();
            Assert.IsFalse(s.Clipped);
            Assert.AreEqual("(0,0,0) (0,-2,0) (4,-2,0) (4,0,0)", Table(s.Geometry.vertices));
        }

        [Test]
        public void TheClipRectangleIsTakenIntoTheSpritesOwnSpace()
        {
            QuadProbeSprite s = Make(4, 2);
            s.SetAnchor(SpriteRoot.ANCHOR_POINT.TOP_LEFT);
            s.transform.position = new Vector3(100, 50, 0);
            // The world rectangle x 90..102 covers the left half of the quad at x 100..104.
            s.SetClippingRect(new Rect3D(new Rect(90, 0, 12, 100)));
            Assert.IsTrue(s.Clipped);
            Assert.AreEqual("(0,0,0) (0,-2,0) (2,-2,0) (2,0,0)", Table(s.Geometry.vertices));
        }

        [Test]
        public void HidingAnOwnMeshSpriteSwitchesItsRendererOff()
        {
            QuadProbeSprite s = Make(2, 1);
            s.Hide(true);
            Assert.IsTrue(s.IsHidden);
            Assert.IsTrue(s.Geometry.IsHidden());
            Assert.IsFalse(s.GetComponent<Renderer>().enabled);
            s.Hide(false);
            Assert.IsTrue(s.GetComponent<Renderer>().enabled);
            s.SetColor(new Color(1, 0, 0, 0.5f));
            Color[] sent = ((SpriteOwnMesh)s.Geometry).mesh.colors;
            Assert.AreEqual(4, sent.Length);
            foreach (Color c in sent)
            {
                Assert.AreEqual(1f, c.r, 0.01f);
                Assert.AreEqual(0f, c.g, 0.01f);
                Assert.AreEqual(0.5f, c.a, 0.01f);
            }
        }

        [Test]
        public void TheCentrePointFollowsThePlane()
        {
            QuadProbeSprite s = Make(2, 1);
            s.SetAnchor(SpriteRoot.ANCHOR_POINT.TOP_LEFT);
            s.offset = new Vector3(0, 0, 7);
            s.SetSize(2, 1);
            Assert.AreEqual(new Vector3(1, -0.5f, 7), s.GetCenterPoint());
            s.SetPlane(SpriteRoot.QUAD_PLANE.PLANE_XZ);
            Assert.AreEqual(new Vector3(1, 0, 6.5f), s.GetCenterPoint());
        }

        [Test]
        public void DestroyingASpriteDestroysTheMeshItMade()
        {
            QuadProbeSprite s = Make(2, 1);
            Mesh mesh = ((SpriteOwnMesh)s.Geometry).mesh;
            Assert.IsTrue(mesh != null);
            Object.DestroyImmediate(s);
            Assert.IsTrue(mesh == null, "the generated mesh went with its sprite");
        }
    }
}
