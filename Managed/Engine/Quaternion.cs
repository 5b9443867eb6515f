using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // Four floats (x, y, z, w) in the layout of the engine's quaternion; crosses internal calls
    // by address. The rotation operations live in the other parts of this struct.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }
    }
}
