using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Two quads on the headless surface (1 unit = 1 pixel, the origin at pixel (32, 24)): the left
    // one covers x -12..-2, the right one 2..12, both drawn with a texture tinted by the material's
    // colour. Their flashes start 1.5 s apart and are captured on real frames of 1/60 s.
    [TestFixture]
    public class FlashPixelTests : BagWorldFixture
    {
        const string kTintShader =
            "Shader \"Test/Tint\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Color (\"Tint\", Color) = (1,1,1,1) }\n" +
            "SubShader { Pass { Cull Off\n" +
            "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
            "varying vec2 t;\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n" +
            "attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t = _glesMultiTexCoord0.xy; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform sampler2D _MainTex; uniform vec4 _Color;\n" +
            "void main() { gl_FragColor = texture2D(_MainTex, t) * _Color; }\n#endif\n" +
            "\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";

        Material m_Flash, m_Base;
        Texture m_White;
        Material m_SavedFlash;

        [SetUp]
        public void MakeView()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            Color background = new Color(0, 0, 0, 1);
            Keep(GraphicsProbe.NewOrthographicCamera(24, ref background));
            m_White = GraphicsProbe.NewPaintedTexture(1, 1, new byte[] { 255, 255, 255, 255 });
            m_Flash = GraphicsProbe.NewShaderMaterial(kTintShader);
            Assert.IsTrue(m_Flash != null, "the tint shader compiles");
            m_Base = GraphicsProbe.NewShaderMaterial(kTintShader);
            m_Base.mainTexture = m_White;
            m_Base.color = Color.white;
            m_SavedFlash = prefabs.flashMaterial;
            prefabs.flashMaterial = m_Flash;
            TweenFixture.StartRunnerLoop();
        }

        [TearDown]
        public void DropView()
        {
            prefabs.flashMaterial = m_SavedFlash;
            Object.DestroyImmediate(m_Flash);
            Object.DestroyImmediate(m_Base);
            Object.DestroyImmediate(m_White);
        }

        Renderer MakeQuad(string quadName, float x0, float x1)
        {
            GameObject o = Keep(new GameObject(quadName));
            Mesh mesh = new Mesh();
            Vector3 a = new Vector3(x0, -5, 0), b = new Vector3(x1, -5, 0), c = new Vector3(x1, 5, 0), d = new Vector3(x0, 5, 0);
            mesh.vertices = new[] { a, c, b, a, d, c };
            mesh.uv = new[] { Vector2.zero, new Vector2(1, 1), new Vector2(1, 0), Vector2.zero, new Vector2(0, 1), new Vector2(1, 1) };
            mesh.triangles = new[] { 0, 1, 2, 3, 4, 5 };
            o.AddComponent<MeshFilter>().sharedMesh = mesh;
            Renderer renderer = (Renderer)o.AddComponent("MeshRenderer");
            renderer.sharedMaterial = m_Base;
            return renderer;
        }

        static Color32 Capture(int x)
        {
            GraphicsProbe.RenderFrame();
            return GraphicsProbe.Pixel(x, 24);
        }

        static void AssertColour(Color32 expected, Color32 p, string what)
        {
            string where = what + ": " + p.r + "," + p.g + "," + p.b;
            Assert.LessOrEqual(System.Math.Abs(p.r - expected.r), 4, where);
            Assert.LessOrEqual(System.Math.Abs(p.g - expected.g), 4, where);
            Assert.LessOrEqual(System.Math.Abs(p.b - expected.b), 4, where);
        }

        [Test]
        public void TwoFlashesStartedApartPulseInStep()
        {
            Renderer left = MakeQuad("Left", -12, -2), right = MakeQuad("Right", 2, 12);
            Frames(1);
            AssertColour(new Color32(255, 255, 255, 255), Capture(25), "before any flash");
            MaterialFlash.phaseStart = Time.timeSinceLevelLoad;
            left.gameObject.AddComponent<MaterialFlash>().StartFlash(left);
            Frames(90);
            MaterialFlash second = right.gameObject.AddComponent<MaterialFlash>();
            second.flashColor = new Color(0, 0, 1, 1);
            second.StartFlash(right);
            Color32 grey = new Color32(128, 128, 128, 255), blue = new Color32(0, 0, 255, 255), between = new Color32(64, 64, 191, 255);
            // The grid point lies 4 s after the origin: both wait in grey until then.
            Frames(140);
            AssertColour(grey, Capture(25), "left at 3.85 s");
            AssertColour(grey, Capture(39), "right at 3.85 s");
            Frames(70);
            AssertColour(between, Capture(25), "left half way at 5 s");
            AssertColour(between, Capture(39), "right half way at 5 s");
            Frames(60);
            AssertColour(blue, Capture(25), "left at 6 s");
            AssertColour(blue, Capture(39), "right at 6 s");
            Frames(120);
            AssertColour(grey, Capture(25), "left back at 8 s");
            AssertColour(grey, Capture(39), "right back at 8 s");

            Object.DestroyImmediate(second);
            Frames(1);
            AssertColour(new Color32(255, 255, 255, 255), Capture(39), "the own material is back once the flash goes");
        }
    }
}
