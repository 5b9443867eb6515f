using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // What the managed GUI hands the engine to draw one texture: read by field offsets the
    // engine looks up in this declaration, so the field order below is the contract.
    [StructLayout(LayoutKind.Sequential)]
    public struct InternalDrawTextureArguments
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }

    // Immediate drawing on the current render target.
    public sealed class Graphics
    {
        // Draws the texture's source rectangle into the screen rectangle with the four borders,
        // the colour and the material (the GUI's texture drawing).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawTexture(ref InternalDrawTextureArguments arguments);
    }
}
