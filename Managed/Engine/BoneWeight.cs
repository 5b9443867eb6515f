using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // The skin of one vertex: four weights, then four bone indices (32 bytes, the layout of the
    // engine's bone influence, checked at start-up; the scripting host finds it by this name).
    // Stored as given: nothing normalises or sorts.
    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        private float m_Weight0;
        private float m_Weight1;
        private float m_Weight2;
        private float m_Weight3;
        private int m_BoneIndex0;
        private int m_BoneIndex1;
        private int m_BoneIndex2;
        private int m_BoneIndex3;

        public float weight0 { get { return m_Weight0; } set { m_Weight0 = value; } }
        public float weight1 { get { return m_Weight1; } }
        public float weight2 { get { return m_Weight2; } }
        public float weight3 { get { return m_Weight3; } }
        public int boneIndex0 { get { return m_BoneIndex0; } set { m_BoneIndex0 = value; } }
        public int boneIndex1 { get { return m_BoneIndex1; } }
        public int boneIndex2 { get { return m_BoneIndex2; } }
        public int boneIndex3 { get { return m_BoneIndex3; } }

        // Over the weights' bit patterns: a weight of -0 hashes apart from +0.
        public override int GetHashCode()
        {
            return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
                (FloatBits.Of(m_Weight0) << 5) ^ (FloatBits.Of(m_Weight1) << 4) ^ (FloatBits.Of(m_Weight2) >> 4) ^
                (FloatBits.Of(m_Weight3) >> 3);
        }

        // Indices first, then the weights as Vector4.Equals (NaN equals NaN).
        public override bool Equals(object other)
        {
            if (other == null || !(other is BoneWeight))
                return false;
            BoneWeight bw = (BoneWeight)other;
            if (m_BoneIndex0 != bw.m_BoneIndex0 || m_BoneIndex1 != bw.m_BoneIndex1 || m_BoneIndex2 != bw.m_BoneIndex2 ||
                m_BoneIndex3 != bw.m_BoneIndex3)
                return false;
            return new Vector4(m_Weight0, m_Weight1, m_Weight2, m_Weight3).Equals(
                new Vector4(bw.m_Weight0, bw.m_Weight1, bw.m_Weight2, bw.m_Weight3));
        }
    }
}
