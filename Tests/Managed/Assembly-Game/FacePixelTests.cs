using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    // A grocery face drawn on the headless surface: an orthographic camera of half height 24 over
    // the 64 x 48 pixels (1 unit = 1 pixel, the origin at pixel (32, 24)) and the 2 x 2 checker
    // atlas (texel (0, 0) red, (1, 0) green, (0, 1) blue). The face's eye quad (vertices 0..5 of a
    // type-1 grocery) covers x -12..-2, its mouth quad (6..11) x 2..12; both start on the red texel.
    [TestFixture]
    public class FacePixelTests : BagWorldFixture
    {
        const string kAtlasShader =
            "Shader \"Test/Face\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            "SubShader { Pass { Cull Off\n" +
            "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
            "varying vec2 t;\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n" +
            "attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t = _glesMultiTexCoord0.xy; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvoid main() { gl_FragColor = texture2D(_MainTex, t); }\n#endif\n" +
            "\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";

        Material m_Material;
        Texture m_Atlas;

        [SetUp]
        public void MakeView()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            Color background = new Color(0, 0, 0, 1);
            Keep(GraphicsProbe.NewOrthographicCamera(24, ref background));
            m_Material = GraphicsProbe.NewShaderMaterial(kAtlasShader);
            Assert.IsTrue(m_Material != null, "the atlas shader compiles");
            m_Atlas = GraphicsProbe.NewCheckerTexture();
            m_Material.mainTexture = m_Atlas;
        }

        [TearDown]
        public void DropAtlas()
        {
            Object.DestroyImmediate(m_Material);
            Object.DestroyImmediate(m_Atlas);
        }

        static void Quad(Vector3[] v, int first, float x0, float x1)
        {
            Vector3 a = new Vector3(x0, -5, 0), b = new Vector3(x1, -5, 0), c = new Vector3(x1, 5, 0), d = new Vector3(x0, 5, 0);
            Vector3[] corners = { a, c, b, a, d, c };
            for (int i = 0; i < 6; ++i)
                v[first + i] = corners[i];
        }

        QOB_GroceryAnim MakeFace()
        {
            QOB_Grocery g = MakeGrocery(1, 0, 0);
            Keep(g.gameObject);
            g.gameObject.SetActive(false);
            g.transform.position = new Vector3(0, 0, 0);
            GameObject model = new GameObject("Model");
            model.transform.parent = g.transform;
            model.transform.localPosition = Vector3.zero;
            Mesh mesh = new Mesh();
            Vector3[] v = new Vector3[12];
            Quad(v, 0, -12, -2);
            Quad(v, 6, 2, 12);
            Vector2[] uv = new Vector2[12];
            int[] triangles = new int[12];
            for (int i = 0; i < 12; ++i)
            {
                uv[i] = new Vector2(0.25f, 0.25f);
                triangles[i] = i;
            }
            mesh.vertices = v;
            mesh.uv = uv;
            mesh.triangles = triangles;
            model.AddComponent<MeshFilter>().sharedMesh = mesh;
            Renderer renderer = (Renderer)model.AddComponent("MeshRenderer");
            renderer.sharedMaterial = m_Material;
            QOB_GroceryAnim anim = g.gameObject.AddComponent<QOB_GroceryAnim>();
            anim.model = model;
            anim.faceFrames = new[] { new FaceFrame { name = "look", eyesOffset = new Vector2(0.5f, 0), mouthOffset = new Vector2(0, 0.5f) } };
            anim.stressExpression = new FaceExpression { eyesKey = "look", mouthKey = "look" };
            g.gameObject.SetActive(true);
            Frames(2);
            return anim;
        }

        static void AssertColour(byte r, byte g, byte b, int x, int y, string what)
        {
            Color32 p = GraphicsProbe.Pixel(x, y);
            string where = what + " at (" + x + ", " + y + "): " + p.r + "," + p.g + "," + p.b;
            Assert.LessOrEqual(System.Math.Abs(p.r - r), 2, where);
            Assert.LessOrEqual(System.Math.Abs(p.g - g), 2, where);
            Assert.LessOrEqual(System.Math.Abs(p.b - b), 2, where);
        }

        [Test]
        public void AFrameSwitchRepaintsTheEyeAndMouthRegionsAndTheBaseFaceComesBack()
        {
            QOB_GroceryAnim anim = MakeFace();
            GraphicsProbe.RenderFrame();
            AssertColour(255, 0, 0, 25, 24, "the default eyes");
            AssertColour(255, 0, 0, 39, 24, "the default mouth");

            anim.ShowExpression(QOB_GroceryAnim.StressKind, true);
            Frames(1);
            GraphicsProbe.RenderFrame();
            AssertColour(0, 255, 0, 25, 24, "the framed eyes");
            AssertColour(0, 0, 255, 39, 24, "the framed mouth");
            AssertColour(0, 0, 0, 32, 24, "between them");

            anim.HideExpression(QOB_GroceryAnim.StressKind);
            Frames(1);
            GraphicsProbe.RenderFrame();
            AssertColour(255, 0, 0, 25, 24, "the eyes back on the base face");
            AssertColour(255, 0, 0, 39, 24, "the mouth back");
        }
    }
}
