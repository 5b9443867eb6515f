using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Holds an asset in a private field, or in a local of a running coroutine.
    public class AssetHoldingScript : MonoBehaviour
    {
        private Object m_Held;
        public static bool ReleaseLocal;
        public static bool LocalFinished;

        public void Hold(Object asset) { m_Held = asset; }
        public void Drop() { m_Held = null; }

        public IEnumerator HoldInLocal(Func<Object> make)
        {
            Object local = make();
            while (!ReleaseLocal)
                yield return null;
            GC.KeepAlive(local);
            LocalFinished = true;
        }
    }

    public class AssetList : ScriptableObject
    {
        public List<Object> Items = new List<Object>();
    }

    // Engine objects that only scripts hold survive the unused-asset pass (and so a level change,
    // which runs the same pass) and still work; once dropped, the next pass unloads them.
    [TestFixture]
    public class AssetCensusTests : MadeObjectsFixture
    {
        public enum Holder { StaticField, ScriptField, ScriptableObjectList, CoroutineLocal }
        public enum Kind { Texture, Material, Mesh, LoadedTexture }

        static Object s_Held;
        static AssetList s_List;

        const string kShader = "Shader \"Test/Census\" { SubShader { Pass { Color (1, 0, 0, 1) } } }";

        static int Unload()
        {
            AsyncOperation operation = Resources.UnloadUnusedAssets();
            for (int i = 0; i < 400 && !operation.isDone; ++i)
            {
                EngineProbe.RunFrames(1, 1f / 30f);
                System.Threading.Thread.Sleep(2);
            }
            Assert.IsTrue(operation.isDone, "the unload operation never finished");
            return EngineProbe.LastUnloadedAssetCount();
        }

        static Object Make(Kind kind)
        {
            switch (kind)
            {
                case Kind.Texture:
                    return new Texture2D(4, 4);
                case Kind.Material:
                    if (!GraphicsProbe.StartHeadlessDevice())
                        Assert.Ignore("no headless OpenGL ES 2.0 context");
                    return new Material(GraphicsProbe.NewShaderMaterial(kShader));
                case Kind.Mesh:
                {
                    Mesh mesh = new Mesh();
                    mesh.vertices = new[] { Vector3.zero, Vector3.up, Vector3.right };
                    return mesh;
                }
                default:
                {
                    EngineProbe.AddResource("census/loaded", new Texture2D(8, 2));
                    return Resources.Load("census/loaded");
                }
            }
        }

        static void AssertWorks(Kind kind, Object asset)
        {
            Assert.IsTrue(asset != null, kind + " was unloaded while a script held it");
            switch (kind)
            {
                case Kind.Texture:
                {
                    Texture2D texture = (Texture2D)asset;
                    Assert.AreEqual(4, texture.width);
                    Assert.AreEqual(16, texture.GetPixels().Length);
                    break;
                }
                case Kind.Material:
                {
                    Material material = (Material)asset;
                    material.color = new Color(0f, 0.5f, 0f, 1f);
                    Assert.AreEqual(0.5f, material.color.g, 1e-3f);
                    break;
                }
                case Kind.Mesh:
                    Assert.AreEqual(3, ((Mesh)asset).vertices.Length);
                    break;
                default:
                    Assert.AreEqual(8, ((Texture2D)asset).width);
                    break;
            }
        }

        AssetHoldingScript MakeScript()
        {
            EngineProbe.RegisterScriptForType(typeof(AssetHoldingScript));
            return Keep(new GameObject("Holder")).AddComponent<AssetHoldingScript>();
        }

        // Puts the asset where the holder keeps it; returns the asset.
        Object Hold(Holder holder, Kind kind, out Action drop)
        {
            switch (holder)
            {
                case Holder.StaticField:
                    s_Held = Make(kind);
                    drop = () => s_Held = null;
                    return s_Held;
                case Holder.ScriptField:
                {
                    AssetHoldingScript script = MakeScript();
                    Object asset = Make(kind);
                    script.Hold(asset);
                    drop = script.Drop;
                    return asset;
                }
                case Holder.ScriptableObjectList:
                {
                    EngineProbe.RegisterScriptForType(typeof(AssetList));
                    // A script object made at run time (new warns that it is not CreateInstance).
                    s_List = new AssetList();
                    Object asset = Make(kind);
                    s_List.Items.Add(asset);
                    drop = () => s_List.Items.Clear();
                    return asset;
                }
                default:
                {
                    AssetHoldingScript script = MakeScript();
                    AssetHoldingScript.ReleaseLocal = false;
                    AssetHoldingScript.LocalFinished = false;
                    Object made = null;
                    script.StartCoroutine(script.HoldInLocal(() => made = Make(kind)));
                    Object asset = made;
                    made = null;
                    drop = () =>
                    {
                        AssetHoldingScript.ReleaseLocal = true;
                        EngineProbe.RunFrames(2, 1f / 30f);
                        Assert.IsTrue(AssetHoldingScript.LocalFinished, "the coroutine did not finish");
                    };
                    return asset;
                }
            }
        }

        [TearDown]
        public void DropStatics()
        {
            s_Held = null;
            s_List = null;
            AssetHoldingScript.ReleaseLocal = true;
        }

        [TestCase(Holder.StaticField, Kind.Texture)]
        [TestCase(Holder.StaticField, Kind.Material)]
        [TestCase(Holder.StaticField, Kind.Mesh)]
        [TestCase(Holder.StaticField, Kind.LoadedTexture)]
        [TestCase(Holder.ScriptField, Kind.Texture)]
        [TestCase(Holder.ScriptField, Kind.Material)]
        [TestCase(Holder.ScriptField, Kind.Mesh)]
        [TestCase(Holder.ScriptField, Kind.LoadedTexture)]
        [TestCase(Holder.ScriptableObjectList, Kind.Texture)]
        [TestCase(Holder.ScriptableObjectList, Kind.Material)]
        [TestCase(Holder.ScriptableObjectList, Kind.Mesh)]
        [TestCase(Holder.ScriptableObjectList, Kind.LoadedTexture)]
        [TestCase(Holder.CoroutineLocal, Kind.Texture)]
        [TestCase(Holder.CoroutineLocal, Kind.Material)]
        [TestCase(Holder.CoroutineLocal, Kind.Mesh)]
        [TestCase(Holder.CoroutineLocal, Kind.LoadedTexture)]
        public void AnAssetOnlyAScriptHoldsSurvivesUntilDropped(Holder holder, Kind kind)
        {
            Action drop;
            Object asset = Hold(holder, kind, out drop);
            Assert.IsTrue(asset != null);

            Unload();
            AssertWorks(kind, asset);
            // Nothing changed: the second pass unloads nothing, and the asset is still there.
            Assert.AreEqual(0, Unload(), "a pass with nothing changed unloaded objects");
            AssertWorks(kind, asset);

            drop();
            int unloaded = Unload();
            Assert.IsFalse(asset != null, kind + " outlived the last reference to it");
            if (kind == Kind.Material)
                Assert.GreaterOrEqual(unloaded, 1, "the material (and its unshared shader)");
            else
                Assert.AreEqual(1, unloaded, "the report line's count");
        }

        // A prefab's script component that only a script holds keeps its whole prefab: the census
        // reaches the component, the component its game object, and the game object the rest.
        [Test]
        public void AHeldPrefabComponentKeepsItsGameObject()
        {
            AssetHoldingScript component = MakeScript();
            GameObject prefab = component.gameObject;
            Transform transform = prefab.transform;
            Object[] parts = { prefab, transform, component };
            foreach (Object part in parts)
                EngineProbe.SetPersistent(part, true);
            try
            {
                s_Held = component;
                Unload();
                Assert.IsTrue(component != null, "the held component was unloaded");
                Assert.IsTrue(prefab != null, "the prefab's game object was unloaded while its component was held");
                Assert.IsTrue(transform != null, "the prefab's transform was unloaded while its component was held");
                Assert.AreSame(prefab, component.gameObject);
            }
            finally
            {
                foreach (Object part in parts)
                    if (part != null)
                        EngineProbe.SetPersistent(part, false);
            }
        }

        [Test]
        public void ADestroyedScriptsFieldsHoldNothing()
        {
            AssetHoldingScript script = MakeScript();
            Texture2D texture = new Texture2D(2, 2);
            script.Hold(texture);
            Unload();
            Assert.IsTrue(texture != null);
            Object.DestroyImmediate(script);
            Unload();
            Assert.IsFalse(texture != null, "a destroyed script's field kept the texture");
        }
    }
}
