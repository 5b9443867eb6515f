using System;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Script-built meshes on real frames: a mesh filter beside a mesh renderer, drawn by an
    // orthographic camera on the headless surface and read back with a tolerance of 2.
    [TestFixture]
    public class MeshPixelTests : MadeObjectsFixture
    {
        // Vertex colours times the material's main colour.
        const string kVertexColorShader =
            "Shader \"Test/Vertex Colors\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1) }\n" +
            "SubShader { Pass { Cull Off\n" +
            "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
            "varying vec4 c;\n#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor;\n" +
            "uniform mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = _glesColor; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = c * _Color; }\n#endif\n" +
            "\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";

        static readonly Color kBackground = new Color(0, 0, 0, 1);
        // The quad spans 20 of the view's 48 units: pixels 22..42 by 14..34, corners near (24, 16)
        // (bottom left), (40, 16), (40, 32) and (24, 32).
        static readonly int[][] kCorners = { new[] { 24, 16 }, new[] { 40, 16 }, new[] { 40, 32 }, new[] { 24, 32 } };

        Material m_Material;
        Mesh m_Mesh;

        [SetUp]
        public void StartDevice()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            Color background = kBackground;
            Keep(GraphicsProbe.NewOrthographicCamera(24, ref background));
            m_Material = GraphicsProbe.NewShaderMaterial(kVertexColorShader);
            Assert.IsNotNull((object)m_Material);
            m_Mesh = new Mesh();
            m_Mesh.vertices = new[] { new Vector3(-10, -10, 0), new Vector3(10, -10, 0), new Vector3(10, 10, 0), new Vector3(-10, 10, 0) };
            m_Mesh.colors32 = new[] { new Color32(255, 0, 0, 255), new Color32(0, 255, 0, 255), new Color32(0, 0, 255, 255),
                new Color32(255, 255, 255, 255) };
            m_Mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
        }

        [TearDown]
        public void DestroyAssets()
        {
            DestroyMade();
            Object.DestroyImmediate(m_Mesh);
            Object.DestroyImmediate(m_Material);
        }

        Renderer MakeQuad(Mesh mesh, Material material)
        {
            GameObject quad = Keep(new GameObject("Quad"));
            quad.AddComponent<MeshFilter>().sharedMesh = mesh;
            Renderer renderer = (Renderer)quad.AddComponent("MeshRenderer");
            renderer.sharedMaterial = material;
            return renderer;
        }

        static void AssertPixel(Color32 expected, int x, int y, int tolerance = 2)
        {
            Color32 actual = GraphicsProbe.Pixel(x, y);
            string where = "(" + x + ", " + y + "): " + actual.r + "," + actual.g + "," + actual.b;
            Assert.LessOrEqual(Math.Abs(expected.r - actual.r), tolerance, where);
            Assert.LessOrEqual(Math.Abs(expected.g - actual.g), tolerance, where);
            Assert.LessOrEqual(Math.Abs(expected.b - actual.b), tolerance, where);
        }

        // Near a corner the colour is mostly that corner's.
        static void AssertCornerLeans(int channel, int[] corner)
        {
            Color32 p = GraphicsProbe.Pixel(corner[0], corner[1]);
            byte[] rgb = { p.r, p.g, p.b };
            for (int c = 0; c < 3; ++c)
                if (c != channel)
                    Assert.Greater(rgb[channel], rgb[c], "corner (" + corner[0] + ", " + corner[1] + ") channel " + channel);
        }

        [Test]
        public void AScriptBuiltMeshShowsItsCornerColours()
        {
            MakeQuad(m_Mesh, m_Material);
            GraphicsProbe.RenderFrame();
            AssertCornerLeans(0, kCorners[0]);
            AssertCornerLeans(1, kCorners[1]);
            AssertCornerLeans(2, kCorners[2]);
            Color32 white = GraphicsProbe.Pixel(kCorners[3][0], kCorners[3][1]);
            Assert.Greater(Math.Min(white.r, Math.Min(white.g, white.b)), 150, "the white corner");
            AssertPixel(new Color32(0, 0, 0, 255), 2, 2);
            AssertPixel(new Color32(0, 0, 0, 255), 60, 45);

            // New colours show in the next frame.
            Color32 green = new Color32(0, 255, 0, 255);
            m_Mesh.colors32 = new[] { green, green, green, green };
            GraphicsProbe.RenderFrame();
            foreach (int[] corner in kCorners)
                AssertPixel(green, corner[0], corner[1]);
            AssertPixel(green, 32, 24);
        }

        [Test]
        public void ADisabledRendererOrNoMeshLeavesTheClearColour()
        {
            Renderer renderer = MakeQuad(m_Mesh, m_Material);
            renderer.enabled = false;
            GraphicsProbe.RenderFrame();
            AssertPixel(new Color32(0, 0, 0, 255), 32, 24);

            renderer.enabled = true;
            GraphicsProbe.RenderFrame();
            Assert.AreNotEqual(0, GraphicsProbe.Pixel(32, 24).r + GraphicsProbe.Pixel(32, 24).g + GraphicsProbe.Pixel(32, 24).b);

            renderer.GetComponent<MeshFilter>().sharedMesh = null;
            GraphicsProbe.RenderFrame();
            AssertPixel(new Color32(0, 0, 0, 255), 32, 24);
        }

        [Test]
        public void TheMainTextureAndItsOffsetMoveTexels()
        {
            const string textured = "Shader \"Test/Textured\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1)\n" +
                "_MainTex (\"Base\", 2D) = \"white\" {} }\n" +
                "SubShader { Pass { Cull Off SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } } }";
            Material material = GraphicsProbe.NewShaderMaterial(textured);
            Texture checker = GraphicsProbe.NewCheckerTexture();
            try
            {
                m_Mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
                MakeQuad(m_Mesh, material);
                Assert.IsNull(material.mainTexture);
                material.mainTexture = checker;
                Assert.AreSame(checker, material.mainTexture);
                Assert.AreSame(checker, material.GetTexture("_MainTex"));
                GraphicsProbe.RenderFrame();
                // Quarters of the quad: (27, 19) texel (0, 0), (37, 19) texel (1, 0), (27, 29) texel (0, 1).
                AssertPixel(new Color32(255, 0, 0, 255), 27, 19);
                AssertPixel(new Color32(0, 255, 0, 255), 37, 19);
                AssertPixel(new Color32(0, 0, 255, 255), 27, 29);
                AssertPixel(new Color32(255, 255, 255, 255), 37, 29);

                material.mainTextureOffset = new Vector2(0.5f, 0);
                GraphicsProbe.RenderFrame();
                AssertPixel(new Color32(0, 255, 0, 255), 27, 19);
                AssertPixel(new Color32(255, 0, 0, 255), 37, 19);

                material.color = new Color(0, 1, 0, 1);
                GraphicsProbe.RenderFrame();
                AssertPixel(new Color32(0, 0, 0, 255), 37, 19, 3);
                AssertPixel(new Color32(0, 255, 0, 255), 27, 19);

                material.mainTexture = null;
                Assert.IsNull(material.mainTexture);
            }
            finally
            {
                Object.DestroyImmediate(material);
                Object.DestroyImmediate(checker);
            }
        }

        [Test]
        public void AnInstanceTintsItsRendererAndTheSharedMaterialKeepsTheOther()
        {
            Color32 white = new Color32(255, 255, 255, 255);
            m_Mesh.colors32 = new[] { white, white, white, white };
            Renderer left = MakeQuad(m_Mesh, m_Material);
            left.transform.position = new Vector3(-16, 0, 0);
            Renderer right = MakeQuad(m_Mesh, m_Material);
            right.transform.position = new Vector3(16, 0, 0);

            Material instance = left.material;
            instance.color = new Color(1, 0, 0, 1);
            GraphicsProbe.RenderFrame();
            AssertPixel(new Color32(255, 0, 0, 255), 16, 24);
            AssertPixel(white, 48, 24);

            // A copy made from a material draws like it.
            Material blue = new Material(m_Material);
            blue.color = new Color(0, 0, 1, 1);
            Material copy = new Material(blue);
            right.sharedMaterial = copy;
            GraphicsProbe.RenderFrame();
            AssertPixel(new Color32(0, 0, 255, 255), 48, 24);
            AssertPixel(new Color32(255, 0, 0, 255), 16, 24);
            Object.DestroyImmediate(copy);
            Object.DestroyImmediate(blue);
            Object.DestroyImmediate(instance);
        }
    }
}
