using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // One input of mesh combining. The mesh is named by instance ID, not held: a destroyed mesh
    // is stored as 0.
    [StructLayout(LayoutKind.Sequential)]
    public struct CombineInstance
    {
        private int m_MeshInstanceID;
        private int m_SubMeshIndex;
        private Matrix4x4 m_Transform;

        public Object mesh
        {
            set { m_MeshInstanceID = value != null ? value.GetInstanceID() : 0; }
        }

        public int subMeshIndex
        {
            set { m_SubMeshIndex = value; }
        }
    }
}
