using System;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Renderers' material slots, the per-renderer material copy, material properties by name and
    // the renderer's world bounds.
    [TestFixture]
    public class RendererTests : MadeObjectsFixture
    {
        Renderer BareRenderer(string name)
        {
            GameObject holder = Keep(new GameObject(name));
            return (Renderer)holder.AddComponent("MeshRenderer");
        }

        // A main colour and a main texture, drawn in the colour.
        const string kTintShader = "Shader \"Test/Tint\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1)\n" +
            "_MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { Color [_Color] } } }";

        Material m_Tint;

        [SetUp]
        public void MakeMaterial()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            m_Tint = GraphicsProbe.NewShaderMaterial(kTintShader);
            m_Tint.name = "Tint";
        }


        // A primitive cube: its renderer starts with the default material.
        Renderer CubeRenderer()
        {
            return Keep(GameObject.CreatePrimitive(PrimitiveType.Cube)).renderer;
        }

        // A renderer drawing a script-built unit cube with the tint material.
        Renderer TintedCube()
        {
            Mesh cube = new Mesh();
            var corners = new Vector3[8];
            for (int i = 0; i < 8; ++i)
                corners[i] = new Vector3((i & 1) - 0.5f, ((i >> 1) & 1) - 0.5f, ((i >> 2) & 1) - 0.5f);
            cube.vertices = corners;
            cube.triangles = new[] { 0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7 };
            Renderer renderer = BareRenderer("Cube");
            renderer.gameObject.AddComponent<MeshFilter>().sharedMesh = cube;
            renderer.sharedMaterial = m_Tint;
            m_Meshes.Add(cube);
            return renderer;
        }

        readonly System.Collections.Generic.List<Mesh> m_Meshes = new System.Collections.Generic.List<Mesh>();

        [TearDown]
        public void DestroyAssets()
        {
            DestroyMade();
            foreach (Mesh mesh in m_Meshes)
                Object.DestroyImmediate(mesh);
            m_Meshes.Clear();
            Object.DestroyImmediate(m_Tint);
        }

        [Test]
        public void SharedMaterialIsTheFirstSlotAsItIs()
        {
            // A new renderer's reset gives it one empty slot; renderers loaded with none have none.
            Renderer bare = BareRenderer("Bare");
            Assert.AreEqual(1, GraphicsProbe.MaterialSlotCount(bare));
            Assert.IsNull(bare.sharedMaterial, "an empty slot");
            GraphicsProbe.SetMaterialSlotCount(bare, 0);
            Assert.IsNull(bare.sharedMaterial, "no slots");
            bare.sharedMaterial = null;
            Assert.AreEqual(1, GraphicsProbe.MaterialSlotCount(bare));
            Assert.IsNull(bare.sharedMaterial, "one empty slot");

            Renderer three = BareRenderer("Three");
            GraphicsProbe.SetMaterialSlotCount(three, 3);
            three.sharedMaterial = m_Tint;
            Assert.AreEqual(3, GraphicsProbe.MaterialSlotCount(three), "a longer list keeps its length");
            Assert.AreSame(m_Tint, three.sharedMaterial);
            three.material = null;
            Assert.AreEqual(3, GraphicsProbe.MaterialSlotCount(three));
            Assert.IsNull(three.sharedMaterial);

            Material shared = m_Tint;
            bare.sharedMaterial = shared;
            Assert.AreSame(shared, bare.sharedMaterial);
            bare.material = shared;
            Assert.AreSame(shared, bare.sharedMaterial, "setting material stores the material itself");
            Assert.IsTrue(bare.enabled);
            bare.enabled = false;
            Assert.IsFalse(bare.enabled);
        }

        [Test]
        public void MaterialIsOneCopyPerRendererAndTintsOnlyThatRenderer()
        {
            Assert.IsNotNull(CubeRenderer().sharedMaterial, "a primitive starts with the default material");
            Renderer first = TintedCube();
            Renderer second = TintedCube();
            Material shared = first.sharedMaterial;
            Assert.AreSame(shared, second.sharedMaterial);
            Color sharedColor = shared.color;
            Assert.AreEqual(Color.white, sharedColor, "the shader's default");

            Material copy = first.material;
            Assert.AreNotSame(shared, copy);
            Assert.AreEqual(shared.name + " (Instance)", copy.name);
            Assert.AreSame(copy, first.material, "the same copy twice");
            Assert.AreSame(copy, first.sharedMaterial, "the copy is now the renderer's first material");
            Assert.AreSame(shared, second.sharedMaterial);

            copy.color = new Color(1, 0, 0, 1);
            Assert.AreEqual(new Color(1, 0, 0, 1), copy.color);
            Assert.AreEqual(sharedColor, shared.color, "the shared material keeps its colour");
        }

        [Test]
        public void ACopiedMaterialCarriesTheSourcesValues()
        {
            Material source = new Material(m_Tint);
            try
            {
                source.SetColor("_Color", new Color(0.25f, 0.5f, 0.75f, 1));
                source.SetColor("_Tint", new Color(0, 0, 1, 1));
                Material copy = new Material(source);
                try
                {
                    Assert.AreEqual(source.name, copy.name);
                    Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1), copy.color);
                    copy.color = Color.white;
                    Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1), source.color, "the copy is its own");
                }
                finally
                {
                    Object.DestroyImmediate(copy);
                }
            }
            finally
            {
                Object.DestroyImmediate(source);
            }
            Material dead = new Material(m_Tint);
            Object.DestroyImmediate(dead);
            Assert.Throws<NullReferenceException>(() => new Material(dead));
            Assert.Throws<NullReferenceException>(() => new Material(null));
        }

        [Test]
        public void ANullPropertyNameIsNoProperty()
        {
            Material material = new Material(m_Tint);
            try
            {
                material.color = new Color(0.5f, 0.5f, 0.5f, 1);
                using (LogRecorder log = new LogRecorder())
                {
                    material.SetColor(null, Color.white);
                    material.SetTexture(null, null);
                    material.SetTextureOffset(null, new Vector2(1, 1));
                    Assert.AreEqual(new Color(0, 0, 0, 0), material.GetColor(null));
                    Assert.IsNull(material.GetTexture(null));
                    Assert.AreEqual(0, log.Entries.Count);
                }
                Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 1), material.color, "nothing changed");
                Assert.IsNull(material.mainTexture, "no texture was given");
                material.mainTextureOffset = new Vector2(0.5f, 0);
            }
            finally
            {
                Object.DestroyImmediate(material);
            }
        }

        [Test]
        public void BoundsOfARotatedScaledCube()
        {
            Renderer cube = TintedCube();
            cube.transform.position = new Vector3(1, 2, 3);
            cube.transform.localScale = new Vector3(2, 4, 6);
            cube.transform.rotation = Quaternion.Euler(0, 90, 0);
            Bounds bounds = cube.bounds;
            ValueAsserts.AreNear(new Vector3(1, 2, 3), bounds.center);
            ValueAsserts.AreNear(new Vector3(3, 2, 1), bounds.extents, 1e-4f);

            cube.transform.rotation = Quaternion.Euler(0, 45, 0);
            float diagonal = (1 + 3) * Mathf.Sqrt(0.5f);
            ValueAsserts.AreNear(new Vector3(diagonal, 2, diagonal), cube.bounds.extents, 1e-4f);
        }

        [Test]
        public void ADestroyedRendererRaises()
        {
            Renderer bare = BareRenderer("Doomed");
            Object.DestroyImmediate(bare);
            var calls = new Action[] { () => { var m = bare.sharedMaterial; }, () => bare.enabled = true,
                () => { var b = bare.bounds; }, () => { var m = bare.material; } };
            foreach (Action call in calls)
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => call()).Message);
        }
    }
}
