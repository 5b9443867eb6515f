using System;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Resources over the resource table (entries listed by the probe), every loaded object of a
    // type, and the refusals of UnloadAsset.
    [TestFixture]
    public class ResourcesTests
    {
        [Test]
        public void LoadByLowerCasedPathAndType()
        {
            GameObject root = new GameObject("Crate");
            EngineProbe.AddResource("props/crate", root);

            Assert.AreSame(root, Resources.Load("Props/CRATE", typeof(GameObject)));
            Assert.AreSame(root, Resources.Load("props/crate"));
            // A component of the root game object for a component type; the same wrapper twice.
            Transform transform = (Transform)Resources.Load("props/crate", typeof(Transform));
            Assert.AreSame(root.transform, transform);
            Assert.AreSame(transform, Resources.Load("props/crate", typeof(Transform)));
            // An unrelated type, and paths the table does not hold.
            Assert.IsNull(Resources.Load("props/crate", typeof(TextAsset)));
            Assert.IsNull(Resources.Load("props/none", typeof(GameObject)));
            Assert.IsNull(Resources.Load(null, typeof(GameObject)));
            Object.DestroyImmediate(root);
        }

        [Test]
        public void LoadWithoutATypeRaises()
        {
            NullReferenceException error = Assert.Throws<NullReferenceException>(() => Resources.Load("props/crate", null));
            Assert.AreEqual("(null)", error.Message);
        }

        [Test]
        public void FindObjectsOfTypeAllIncludesHiddenObjects()
        {
            GameObject shown = new GameObject("Shown");
            GameObject hidden = new GameObject("Hidden");
            EngineProbe.SetHideFlags(hidden, 4);
            Object[] all = Resources.FindObjectsOfTypeAll(typeof(GameObject));
            Assert.Contains(shown, all);
            Assert.Contains(hidden, all);
            Assert.IsInstanceOf<GameObject[]>(all);
            Object[] scene = Object.FindObjectsOfType(typeof(GameObject));
            Assert.Contains(shown, scene);
            Assert.IsFalse(Array.IndexOf(scene, hidden) >= 0, "the scene search skips hidden objects");
            Object.DestroyImmediate(shown);
            Object.DestroyImmediate(hidden);
        }

        [Test]
        public void UnloadAssetRefusesSceneAndRunTimeObjects()
        {
            GameObject gameObject = new GameObject("Kept");
            using (LogRecorder log = new LogRecorder())
            {
                Resources.UnloadAsset(gameObject);
                Resources.UnloadAsset(gameObject.transform);
                Resources.UnloadAsset(null);
                Assert.AreEqual(2, log.Entries.FindAll(e => e.condition.StartsWith("UnloadAsset may only be used on individual assets")).Count);
            }
            // Left as it was: alive, with its transform.
            Assert.IsTrue(gameObject != null);
            Assert.AreEqual("Kept", gameObject.name);
            Assert.IsNotNull(gameObject.transform);
            Object.DestroyImmediate(gameObject);
        }

        [Test]
        public void UnloadUnusedAssetsIsANewOperationEachCall()
        {
            AsyncOperation first = Resources.UnloadUnusedAssets();
            AsyncOperation second = Resources.UnloadUnusedAssets();
            Assert.IsNotNull(first);
            Assert.IsNotNull(second);
            Assert.AreNotSame(first, second);
        }
    }
}
