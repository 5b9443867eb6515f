using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // Four floats (r, g, b, a) in the layout of the engine's colour; crosses internal calls by
    // address. The colour operations live in the other parts of this struct.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;

        public Color(float r, float g, float b, float a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }
    }
}
