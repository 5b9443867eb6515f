// Loops of the mesh-channel benchmark: each runs `count` assignments or reads of a mesh's vertex
// array inside a single managed call.
using System;
using OrvelEngine;

namespace EngineBenchmarks
{
    public static class MeshLoops
    {
        public static Vector3[] MakeVertices(int vertexCount)
        {
            Vector3[] vertices = new Vector3[vertexCount];
            for (int i = 0; i < vertexCount; ++i)
                vertices[i] = new Vector3(i % 100, i / 100, i * 0.001f);
            return vertices;
        }

        public static Mesh MakeMesh(Vector3[] vertices)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = vertices;
            return mesh;
        }

        public static int SetVertices(Mesh mesh, Vector3[] vertices, int count)
        {
            for (int i = 0; i < count; ++i)
                mesh.vertices = vertices;
            return mesh.vertexCount;
        }

        public static float GetVertices(Mesh mesh, int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += mesh.vertices[i % 10].x;
            return sum;
        }

        // Managed bytes allocated by one read of the vertex array: the heap's growth over one read
        // with no collection in between, tried a few times (the collector may run inside the
        // allocation); -1 when every try saw a collection.
        public static long BytesPerRead(Mesh mesh, int tries)
        {
            GetVertices(mesh, 1);
            for (int attempt = 0; attempt < tries; ++attempt)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
                int collections = GC.CollectionCount(0);
                long before = GC.GetTotalMemory(false);
                Vector3[] read = mesh.vertices;
                long after = GC.GetTotalMemory(false);
                if (GC.CollectionCount(0) == collections && read.Length > 0)
                    return after - before;
            }
            return -1;
        }
    }
}
