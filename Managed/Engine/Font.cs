using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // Style bits a glyph is rendered with.
    public enum FontStyle
    {
        Normal = 0,
        Bold = 1,
        Italic = 2,
        BoldAndItalic = 3
    }

    // One glyph of a font as scripts see it (52 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct CharacterInfo
    {
        public int index;       // character code
        public Rect uv;         // texture rectangle in 0..1 units
        public Rect vert;       // quad relative to the pen
        public float width;     // advance
        public int size;        // pixel size; 0 is the font's own size
        public FontStyle style;
        public bool flipped;    // stored rotated in the texture
    }

    // A font asset: a glyph table, or a font file whose glyphs are rendered on demand into the
    // font's texture.
    public sealed class Font : Object
    {
        // Runs after a dynamic font rebuilt its texture: every glyph's texture rectangle may have
        // moved, so cached text must be laid out again.
        public delegate void FontTextureRebuildCallback();

        // The callbacks to run after a rebuild, in the order they were added; scripts add and
        // remove single callbacks.
        public event FontTextureRebuildCallback m_TextureRebuildCallback;

        public Font()
        {
            Internal_CreateFont(this, null);
        }

        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateFont(Font self, string name);

        // The material the font's text is drawn with.
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        // The system font names a dynamic font looks for, in order.
        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, FontStyle.Normal);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }

        // The stored callbacks as one value; setting replaces them whole.
        public FontTextureRebuildCallback textureRebuildCallback
        {
            get { return m_TextureRebuildCallback; }
            set { m_TextureRebuildCallback = value; }
        }

        // Called by the engine after an outermost rebuild of this font's texture.
        private void InvokeFontTextureRebuildCallback_Internal()
        {
            if (m_TextureRebuildCallback != null)
                m_TextureRebuildCallback();
        }
    }
}
