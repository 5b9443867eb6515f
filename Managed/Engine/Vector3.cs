using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // Three floats in the layout of the engine's vector; crosses internal calls by address.
    // The vector operations live in the other parts of this struct.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector3
    {
        public float x;
        public float y;
        public float z;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }
    }
}
