using System;
using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // A two-dimensional texture whose pixels the engine keeps in memory while it is readable.
    public class Texture2D : Texture
    {
        // An ARGB32 texture with a mip chain, in gamma colour space.
        public Texture2D(int width, int height)
        {
            Internal_Create(this, width, height, TextureFormat.ARGB32, true, false, IntPtr.Zero);
        }

        public Texture2D(int width, int height, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, width, height, format, mipmap, false, IntPtr.Zero);
        }

        public Texture2D(int width, int height, TextureFormat format, bool mipmap, bool linear)
        {
            Internal_Create(this, width, height, format, mipmap, linear, IntPtr.Zero);
        }

        // Raises OrvelException when the texture cannot be made with these parameters (a GL
        // name that does not fit 32 bits included); no native object is left behind then.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Create(Texture2D texture, int width, int height, TextureFormat format,
            bool mipmap, bool linear, IntPtr nativeTexture);

        public extern TextureFormat format
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Decodes PNG or JPEG bytes into the texture, which takes the image's size and format.
        // False for bytes that are no such image: the texture then shows the 8x8 placeholder and
        // one error says why.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool LoadImage(byte[] data);

        // The block's pixels as float colours, row by row from the bottom. A texture that is not
        // readable raises OrvelException; a level outside the mip chain logs "Invalid mip level"
        // and gives an empty array; a negative size or a block outside the level raises
        // ArgumentException. Nothing is allocated before these checks.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(int x, int y, int blockWidth, int blockHeight, int miplevel);

        // The whole of one mip level (the level's size: the texture's shifted by the level's low
        // five bits, at least 1).
        public Color[] GetPixels(int miplevel)
        {
            int levelWidth = width >> (miplevel & 31);
            if (levelWidth < 1)
                levelWidth = 1;
            int levelHeight = height >> (miplevel & 31);
            if (levelHeight < 1)
                levelHeight = 1;
            return GetPixels(0, 0, levelWidth, levelHeight, miplevel);
        }

        public Color[] GetPixels()
        {
            return GetPixels(0);
        }
    }
}
