using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // Four bytes r, g, b, a (r at the lowest address), the layout of the engine's 32-bit colour.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        // Clamped to 0..1, times 255, truncated towards zero: 0.5 gives 127.
        public static implicit operator Color32(Color c)
        {
            return new Color32((byte)(Mathf.Clamp01(c.r) * 255.0f), (byte)(Mathf.Clamp01(c.g) * 255.0f),
                (byte)(Mathf.Clamp01(c.b) * 255.0f), (byte)(Mathf.Clamp01(c.a) * 255.0f));
        }

        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        }

        public override string ToString()
        {
            return TextFormat.Format("RGBA({0}, {1}, {2}, {3})", new object[] { r, g, b, a });
        }
    }
}
