using System;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Meshes built by scripts: every channel through the native mesh and back, indices and
    // sub-meshes, skins, and the mesh operations' refusals as the script sees them.
    [TestFixture]
    public class MeshTests
    {
        static readonly Vector3[] kQuad = {
            new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0), new Vector3(0, 1, 0) };

        Mesh m_Mesh;

        [SetUp]
        public void MakeMesh()
        {
            m_Mesh = new Mesh();
            m_Mesh.name = "Quad";
            m_Mesh.vertices = kQuad;
        }

        [TearDown]
        public void DestroyMesh()
        {
            Object.DestroyImmediate(m_Mesh);
        }

        static Vector2[] Uvs(float offset)
        {
            return new[] { new Vector2(offset, 0), new Vector2(1, offset), new Vector2(0.5f, 0.25f), new Vector2(-1, 2) };
        }

        [Test]
        public void ANewMeshIsReadableAndEmpty()
        {
            Mesh mesh = new Mesh();
            try
            {
                Assert.IsTrue(mesh.isReadable);
                Assert.IsTrue(mesh.canAccess);
                Assert.AreEqual(0, mesh.vertexCount);
                Assert.AreEqual(0, mesh.vertices.Length);
                Assert.AreEqual(1, mesh.subMeshCount);
                Assert.AreNotEqual(0, mesh.GetInstanceID());
            }
            finally
            {
                Object.DestroyImmediate(mesh);
            }
        }

        [Test]
        public void EveryChannelRoundTrips()
        {
            Vector3[] normals = { Vector3.forward, Vector3.up, Vector3.right, new Vector3(0.6f, 0.8f, 0) };
            Vector4[] tangents = { new Vector4(1, 0, 0, -1), new Vector4(0, 1, 0, 1), new Vector4(0, 0, 1, 1), new Vector4(0.5f, 0.5f, 0, -1) };
            Matrix4x4[] poses = { Matrix4x4.identity, Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, new Vector3(2, 2, 2)) };
            var cases = new[] {
                new { name = "vertices", write = (Action)(() => m_Mesh.vertices = kQuad), read = (Func<Array>)(() => m_Mesh.vertices), expected = (Array)kQuad },
                new { name = "normals", write = (Action)(() => m_Mesh.normals = normals), read = (Func<Array>)(() => m_Mesh.normals), expected = (Array)normals },
                new { name = "tangents", write = (Action)(() => m_Mesh.tangents = tangents), read = (Func<Array>)(() => m_Mesh.tangents), expected = (Array)tangents },
                new { name = "uv", write = (Action)(() => m_Mesh.uv = Uvs(0.1f)), read = (Func<Array>)(() => m_Mesh.uv), expected = (Array)Uvs(0.1f) },
                new { name = "uv2", write = (Action)(() => m_Mesh.uv2 = Uvs(0.7f)), read = (Func<Array>)(() => m_Mesh.uv2), expected = (Array)Uvs(0.7f) },
                new { name = "uvSecondary", write = (Action)(() => m_Mesh.uvSecondary = Uvs(0.3f)), read = (Func<Array>)(() => m_Mesh.uv2), expected = (Array)Uvs(0.3f) },
                new { name = "bindposes", write = (Action)(() => m_Mesh.bindposes = poses), read = (Func<Array>)(() => m_Mesh.bindposes), expected = (Array)poses },
            };
            using (LogRecorder log = new LogRecorder())
            {
                foreach (var c in cases)
                {
                    c.write();
                    Array actual = c.read();
                    Assert.AreEqual(c.expected.GetType(), actual.GetType(), c.name);
                    CollectionAssert.AreEqual(c.expected, actual, c.name);
                    Assert.AreNotSame(c.expected, actual, c.name + " reads a copy");
                }
                Assert.AreEqual(0, log.Entries.Count);
            }
            CollectionAssert.AreEqual(Uvs(0.3f), m_Mesh.uvSecondary);
            CollectionAssert.AreEqual(Uvs(0.1f), m_Mesh.uv, "the second coordinates leave the first alone");
            Assert.AreEqual(4, m_Mesh.vertexCount);
        }

        [Test]
        public void MissingChannelsReadAsEmptyArraysWithoutAMessage()
        {
            using (LogRecorder log = new LogRecorder())
            {
                var reads = new Func<Array>[] { () => m_Mesh.normals, () => m_Mesh.tangents, () => m_Mesh.uv, () => m_Mesh.uv2,
                    () => m_Mesh.colors, () => m_Mesh.colors32, () => m_Mesh.boneWeights, () => m_Mesh.bindposes,
                    () => m_Mesh.triangles, () => m_Mesh.GetTriangleStrip(0) };
                foreach (Func<Array> read in reads)
                {
                    Array value = read();
                    Assert.IsNotNull(value);
                    Assert.AreEqual(0, value.Length);
                }
                Assert.AreEqual(0, log.Entries.Count);
            }
        }

        [Test]
        public void ColoursAreStoredAsBytesThroughTheClampRule()
        {
            m_Mesh.colors = new[] { new Color(1.5f, -1, 0.5f, 0.25f), new Color(0, 1, 0, 1), new Color(float.NaN, 0.2f, 0.8f, 1), Color.white };
            Color32[] bytes = m_Mesh.colors32;
            var expected = new[] { new Color32(255, 0, 128, 64), new Color32(0, 255, 0, 255), new Color32(0, 51, 204, 255),
                new Color32(255, 255, 255, 255) };
            Assert.AreEqual(expected.Length, bytes.Length);
            for (int i = 0; i < expected.Length; ++i)
            {
                Assert.AreEqual(expected[i].r, bytes[i].r, "r of " + i);
                Assert.AreEqual(expected[i].g, bytes[i].g, "g of " + i);
                Assert.AreEqual(expected[i].b, bytes[i].b, "b of " + i);
                Assert.AreEqual(expected[i].a, bytes[i].a, "a of " + i);
            }
            Color[] floats = m_Mesh.colors;
            Assert.AreEqual(128 / 255f, floats[0].b, 1e-6f);
            Assert.AreEqual(64 / 255f, floats[0].a, 1e-6f);

            m_Mesh.colors32 = new[] { new Color32(1, 2, 3, 4), new Color32(5, 6, 7, 8), new Color32(9, 10, 11, 12), new Color32(13, 14, 15, 16) };
            Assert.AreEqual(11 / 255f, m_Mesh.colors[2].b, 1e-6f);
            m_Mesh.colors32 = null;
            Assert.AreEqual(0, m_Mesh.colors.Length, "null removes the channel");
        }

        [Test]
        public void BoundsFollowTheVerticesAndCanBeSet()
        {
            Bounds bounds = m_Mesh.bounds;
            ValueAsserts.AreNear(new Vector3(0.5f, 0.5f, 0), bounds.center);
            ValueAsserts.AreNear(new Vector3(0.5f, 0.5f, 0), bounds.extents);

            m_Mesh.bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(4, 6, 8));
            ValueAsserts.AreNear(new Vector3(1, 2, 3), m_Mesh.bounds.center);
            ValueAsserts.AreNear(new Vector3(2, 3, 4), m_Mesh.bounds.extents);

            m_Mesh.RecalculateBounds();
            ValueAsserts.AreNear(new Vector3(0.5f, 0.5f, 0), m_Mesh.bounds.extents);
        }

        [Test]
        public void TrianglesOfThreeSubMeshesAndAssigningThemLeavesOne()
        {
            m_Mesh.subMeshCount = 3;
            m_Mesh.SetTriangles(new[] { 0, 1, 2 }, 0);
            m_Mesh.SetTriangles(new[] { 0, 2, 3 }, 1);
            m_Mesh.SetIndices(new[] { 0, 1, 2, 3 }, MeshTopology.Quads, 2);
            CollectionAssert.AreEqual(new[] { 0, 2, 3 }, m_Mesh.GetTriangles(1));
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3 }, m_Mesh.triangles, "quads read as two triangles");

            m_Mesh.triangles = new[] { 2, 1, 0 };
            Assert.AreEqual(1, m_Mesh.subMeshCount);
            CollectionAssert.AreEqual(new[] { 2, 1, 0 }, m_Mesh.GetTriangles(0));
            Assert.AreEqual(MeshTopology.Triangles, m_Mesh.GetTopology(0));
        }

        [Test]
        public void QuadsThroughSetIndicesKeepTheirTopology()
        {
            m_Mesh.SetIndices(new[] { 0, 1, 2, 3 }, MeshTopology.Quads, 0);
            Assert.AreEqual(MeshTopology.Quads, m_Mesh.GetTopology(0));
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 3 }, m_Mesh.GetIndices(0));
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 0, 2, 3 }, m_Mesh.GetTriangles(0));

            m_Mesh.SetIndices(new[] { 0, 1, 1, 2 }, MeshTopology.Lines, 0);
            Assert.AreEqual(MeshTopology.Lines, m_Mesh.GetTopology(0));
            CollectionAssert.AreEqual(new[] { 0, 1, 1, 2 }, m_Mesh.GetIndices(0));
        }

        [Test]
        public void SubMeshIndicesOutOfRangeAndNegativeCountsAreRefused()
        {
            const string topology = "Failed getting topology. Submesh index is out of bounds.";
            const string negative = "subMeshCount can't be set to negative value";
            m_Mesh.triangles = new[] { 0, 1, 2 };
            using (LogRecorder log = new LogRecorder())
            {
                foreach (int index in new[] { -1, 1, int.MinValue })
                    Assert.AreEqual(MeshTopology.Triangles, m_Mesh.GetTopology(index), "index " + index);
                Assert.AreEqual(3, log.Count(topology));

                m_Mesh.subMeshCount = -1;
                Assert.IsTrue(log.Has(negative, LogType.Error));
                Assert.AreEqual(1, m_Mesh.subMeshCount, "a refused count keeps the sub-meshes");
            }
            m_Mesh.subMeshCount = 0;
            Assert.AreEqual(0, m_Mesh.subMeshCount, "zero is passed on");
            Assert.AreEqual(0, m_Mesh.triangles.Length);
        }

        [Test]
        public void StripsBecomeTrianglesAndBack()
        {
            m_Mesh.SetTriangleStrip(new[] { 0, 1, 3, 2 }, 0);
            CollectionAssert.AreEqual(new[] { 0, 1, 3, 3, 1, 2 }, m_Mesh.GetTriangles(0));
            int[] strip = m_Mesh.GetTriangleStrip(0);
            Assert.AreEqual(4, strip.Length);
            CollectionAssert.AreEquivalent(new[] { 0, 1, 2, 3 }, strip);
        }

        [Test]
        public void BoneWeightsAreOnePerVertex()
        {
            BoneWeight[] weights = new BoneWeight[4];
            for (int i = 0; i < weights.Length; ++i)
            {
                weights[i].weight0 = 1 - i * 0.25f;
                weights[i].boneIndex0 = i;
            }
            m_Mesh.boneWeights = weights;
            BoneWeight[] read = m_Mesh.boneWeights;
            CollectionAssert.AreEqual(weights, read);
            Assert.AreEqual(0.5f, read[2].weight0);

            const string wrongLength = "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
            using (LogRecorder log = new LogRecorder())
            {
                m_Mesh.boneWeights = new BoneWeight[3];
                Assert.IsTrue(log.Has(wrongLength, LogType.Error));
            }
            CollectionAssert.AreEqual(weights, m_Mesh.boneWeights, "a refused skin keeps the old one");
        }

        [Test]
        public void ClearRemovesVerticesAndIndices()
        {
            m_Mesh.uv = Uvs(0);
            m_Mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            m_Mesh.Clear();
            Assert.AreEqual(0, m_Mesh.vertexCount);
            Assert.AreEqual(0, m_Mesh.triangles.Length);
            Assert.AreEqual(0, m_Mesh.uv.Length);

            m_Mesh.vertices = kQuad;
            Assert.AreEqual(4, m_Mesh.uv.Length, "the kept layout brings the coordinates back with the vertices");
            m_Mesh.Clear(false);
            m_Mesh.vertices = kQuad;
            Assert.AreEqual(0, m_Mesh.uv.Length, "a dropped layout does not");
        }

        [Test]
        public void TheMeshOperationsRefusalsReachTheScript()
        {
            var cases = new[] {
                new { call = (Action)(() => m_Mesh.vertices = new Vector3[65536]),
                      message = "Mesh.vertices is too large. A mesh may not have more than 65000 vertices." },
                new { call = (Action)(() => { m_Mesh.triangles = new[] { 0, 2, 3 }; m_Mesh.vertices = new Vector3[3]; }),
                      message = "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array." },
                new { call = (Action)(() => m_Mesh.triangles = new[] { 0, 1, 4 }),
                      message = "Failed setting triangles. Some indices are referencing out of bounds vertices." },
                new { call = (Action)(() => m_Mesh.SetTriangles(new[] { 0, 1, -1 }, 0)),
                      message = "Failed setting triangles. Some indices are referencing out of bounds vertices." },
                new { call = (Action)(() => m_Mesh.triangles = new[] { 0, 1 }),
                      message = "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3." },
                new { call = (Action)(() => m_Mesh.SetTriangles(new[] { 0, 1, 2 }, 5)),
                      message = "Failed setting triangles. Submesh index is out of bounds." },
                new { call = (Action)(() => m_Mesh.normals = new Vector3[3]),
                      message = "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array." },
                new { call = (Action)(() => m_Mesh.uv2 = new Vector2[5]),
                      message = "Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array." },
            };
            using (LogRecorder log = new LogRecorder())
            {
                m_Mesh.vertices = new Vector3[65535];
                Assert.AreEqual(65535, m_Mesh.vertexCount, "the largest count 16-bit indices can reach");
                Assert.AreEqual(0, log.Entries.Count);
            }
            foreach (var c in cases)
            {
                m_Mesh.Clear(false);
                m_Mesh.vertices = kQuad;
                using (LogRecorder log = new LogRecorder())
                {
                    c.call();
                    Assert.IsTrue(log.Has(c.message, LogType.Error), c.message);
                }
                Assert.AreEqual(4, m_Mesh.vertexCount, c.message);
            }
        }

        [Test]
        public void SettingNullArraysPassesEmptyRanges()
        {
            m_Mesh.normals = new Vector3[4];
            m_Mesh.normals = null;
            Assert.AreEqual(0, m_Mesh.normals.Length, "null removes the channel");
            m_Mesh.triangles = null;
            Assert.AreEqual(0, m_Mesh.triangles.Length);
            m_Mesh.bindposes = null;
            Assert.AreEqual(0, m_Mesh.bindposes.Length);
            m_Mesh.SetTriangleStrip(null, 0);
            Assert.AreEqual(0, m_Mesh.GetTriangles(0).Length);
        }

        [Test]
        public void ADestroyedMeshRaisesTheEmptyNullReference()
        {
            Mesh mesh = new Mesh();
            Object.DestroyImmediate(mesh);
            Assert.IsTrue(mesh == null);
            var calls = new Action[] { () => { var v = mesh.vertices; }, () => mesh.triangles = new int[0], () => mesh.Clear(),
                () => { var b = mesh.bounds; }, () => mesh.GetTopology(0) };
            foreach (Action call in calls)
            {
                NullReferenceException error = Assert.Throws<NullReferenceException>(() => call());
                Assert.AreEqual("", error.Message);
            }
        }

        [Test]
        public void AMeshFilterHoldsTheMesh()
        {
            GameObject holder = new GameObject("Holder");
            try
            {
                MeshFilter filter = holder.AddComponent<MeshFilter>();
                Assert.IsNull(filter.sharedMesh);
                filter.sharedMesh = m_Mesh;
                Assert.AreSame(m_Mesh, filter.sharedMesh, "the same wrapper comes back");
                filter.sharedMesh = null;
                Assert.IsNull(filter.sharedMesh);
            }
            finally
            {
                Object.DestroyImmediate(holder);
            }
        }
    }
}
