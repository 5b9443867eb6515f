using System;
using System.IO;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // A mesh stored without its readable flag ("Cube" from the file the data-folder builder wrote
    // beside the tests, Tests/Managed/Engine/StoredMeshes.json): every member bound by the flag logs
    // its message with the mesh's name and answers an empty array or changes nothing; strips and the
    // rest still work.
    [TestFixture]
    public class StoredMeshTests
    {
        Mesh m_Mesh;

        static string StoredFile()
        {
            string tests = Path.GetDirectoryName(typeof(StoredMeshTests).Assembly.Location);
            return Path.Combine(tests, Path.Combine("StoredMeshes", Path.Combine("Data", "sharedassets0.assets")));
        }

        [SetUp]
        public void Load()
        {
            m_Mesh = GraphicsProbe.LoadStoredMesh(StoredFile());
            Assert.IsNotNull((object)m_Mesh, StoredFile());
            Assert.AreEqual("Cube", m_Mesh.name);
        }

        [Test]
        public void EveryReadableOnlyMemberIsRefusedWithTheMeshName()
        {
            Assert.IsFalse(m_Mesh.isReadable);
            Assert.IsFalse(m_Mesh.canAccess);
            int vertexCount = m_Mesh.vertexCount;
            Assert.AreEqual(24, vertexCount, "the cube's vertices are there, only not for scripts");
            var reads = new[] {
                new { message = "Not allowed to access vertices on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.vertices) },
                new { message = "Not allowed to access normals on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.normals) },
                new { message = "Not allowed to access tangents on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.tangents) },
                new { message = "Not allowed to access uv on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.uv) },
                new { message = "Not allowed to access uv2 on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.uv2) },
                new { message = "Not allowed to access colors on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.colors) },
                new { message = "Not allowed to access colors on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.colors32) },
                new { message = "Not allowed to access triangles on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.triangles) },
                new { message = "Not allowed to call GetTriangles() on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.GetTriangles(0)) },
                new { message = "Not allowed to call GetIndices() on mesh 'Cube'", read = (Func<Array>)(() => m_Mesh.GetIndices(0)) },
            };
            foreach (var c in reads)
            {
                using (LogRecorder log = new LogRecorder())
                {
                    Array value = c.read();
                    Assert.IsNotNull(value, c.message);
                    Assert.AreEqual(0, value.Length, c.message);
                    Assert.IsTrue(log.Has(c.message, LogType.Error), c.message);
                    Assert.AreEqual(1, log.Entries.Count, c.message);
                }
            }

            Bounds before = m_Mesh.bounds;
            var writes = new[] {
                new { message = "Not allowed to access vertices on mesh 'Cube'", write = (Action)(() => m_Mesh.vertices = new Vector3[3]) },
                new { message = "Not allowed to access normals on mesh 'Cube'", write = (Action)(() => m_Mesh.normals = null) },
                new { message = "Not allowed to access tangents on mesh 'Cube'", write = (Action)(() => m_Mesh.tangents = null) },
                new { message = "Not allowed to access uv on mesh 'Cube'", write = (Action)(() => m_Mesh.uv = null) },
                new { message = "Not allowed to access uv2 on mesh 'Cube'", write = (Action)(() => m_Mesh.uvSecondary = null) },
                new { message = "Not allowed to access colors on mesh 'Cube'", write = (Action)(() => m_Mesh.colors = new Color[24]) },
                new { message = "Not allowed to access colors on mesh 'Cube'", write = (Action)(() => m_Mesh.colors32 = new Color32[24]) },
                new { message = "Not allowed to access triangles on mesh 'Cube'", write = (Action)(() => m_Mesh.triangles = new[] { 0, 1, 2 }) },
                new { message = "Not allowed to call SetTriangles() on mesh 'Cube'", write = (Action)(() => m_Mesh.SetTriangles(new[] { 0, 1, 2 }, 0)) },
                new { message = "Not allowed to call SetIndices() on mesh 'Cube'", write = (Action)(() => m_Mesh.SetIndices(new[] { 0 }, MeshTopology.Points, 0)) },
                new { message = "Not allowed to call RecalculateBounds() on mesh 'Cube'", write = (Action)(() => m_Mesh.RecalculateBounds()) },
                new { message = "Not allowed to call RecalculateNormals() on mesh 'Cube'", write = (Action)(() => m_Mesh.RecalculateNormals()) },
            };
            foreach (var c in writes)
            {
                using (LogRecorder log = new LogRecorder())
                {
                    c.write();
                    Assert.IsTrue(log.Has(c.message, LogType.Error), c.message);
                    Assert.AreEqual(1, log.Entries.Count, c.message);
                }
                Assert.AreEqual(vertexCount, m_Mesh.vertexCount, c.message);
                Assert.AreEqual(1, m_Mesh.subMeshCount, c.message);
                Assert.AreEqual(MeshTopology.Triangles, m_Mesh.GetTopology(0), c.message);
            }
            Assert.AreEqual(before, m_Mesh.bounds, "nothing moved the bounds");

            using (LogRecorder log = new LogRecorder())
            {
                m_Mesh.MarkDynamic();
                m_Mesh.Optimize();
                Assert.AreEqual(0, log.Entries.Count, "these two are silent");
            }
        }

        // The mesh keeps its indices on the CPU (its keep-indices flag), as strips need them.
        [Test]
        public void StripsWorkWithoutTheReadableFlag()
        {
            using (LogRecorder log = new LogRecorder())
            {
                int[] strip = m_Mesh.GetTriangleStrip(0);
                Assert.GreaterOrEqual(strip.Length, 14, "the cube's twelve triangles as one strip");
                m_Mesh.SetTriangleStrip(new[] { 0, 1, 2, 3 }, 0);
                CollectionAssert.AreEquivalent(new[] { 0, 1, 2, 3 }, m_Mesh.GetTriangleStrip(0));
                Assert.AreEqual(0, log.Entries.Count);
            }
        }
    }
}
