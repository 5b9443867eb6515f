using System.Collections.Generic;
using System.Text;
using OrvelEngine;

namespace GameTests
{
    // The test font of the text tests: solid block glyphs of distinct widths, 8 pixels high, in one
    // row of a 64 x 16 texture (glyph tops at texture row 0, 8 pixels apart), one kerning pair
    // ('A' before 'V', -2), size 8, line height 10, base 8. Advances are the width plus one.
    public static class BlockFont
    {
        public struct Glyph
        {
            public char c;
            public int x, width, advance;
        }

        public const int TextureWidth = 64;
        public const int TextureHeight = 16;
        public const int Size = 8;
        public const int LineHeight = 10;
        public const int Base = 8;
        public const int Kerning = -2;

        public static readonly Glyph[] Glyphs =
        {
            new Glyph { c = 'A', x = 0, width = 4, advance = 5 },
            new Glyph { c = 'B', x = 8, width = 6, advance = 7 },
            new Glyph { c = 'C', x = 16, width = 2, advance = 3 },
            new Glyph { c = 'V', x = 24, width = 5, advance = 6 },
            new Glyph { c = ' ', x = 32, width = 2, advance = 3 },
            new Glyph { c = '.', x = 40, width = 1, advance = 2 },
            new Glyph { c = '*', x = 48, width = 3, advance = 4 },
        };

        public static Glyph Of(char c)
        {
            foreach (Glyph g in Glyphs)
                if (g.c == c)
                    return g;
            throw new KeyNotFoundException(c.ToString());
        }

        public static string Definition
        {
            get
            {
                StringBuilder d = new StringBuilder();
                d.Append("info face=\"Block\" size=" + Size + " bold=0\n");
                d.Append("common lineHeight=" + LineHeight + " base=" + Base + " scaleW=" + TextureWidth + " scaleH=" +
                         TextureHeight + " pages=1\n");
                d.Append("page id=0 file=\"block.png\"\n");
                d.Append("chars count=" + Glyphs.Length + "\n");
                foreach (Glyph g in Glyphs)
                    d.Append("char id=" + (int)g.c + " x=" + g.x + " y=0 width=" + g.width + " height=8 xoffset=0 yoffset=0 xadvance=" +
                             g.advance + " page=0\n");
                d.Append("kernings count=1\n");
                d.Append("kerning first=65 second=86 amount=" + Kerning + "\n");
                return d.ToString();
            }
        }

        public static BitmapFont Make() { return new BitmapFont(Definition); }

        // A text on a new object (listed in made) laid out with the block font at one world unit per
        // texel, the texture's size given without a material; not started.
        public static SpriteText NewText(List<GameObject> made, Material material = null)
        {
            GameObject go = new GameObject("text");
            made.Add(go);
            SpriteText t;
            // Woken without a font or material: its warnings belong to this set-up.
            using (new LogRecorder())
                t = go.AddComponent<SpriteText>();
            t.characterSize = Size;
            t.SetFont(Make(), material);
            if (material == null)
                t.SetTextureSize(TextureWidth, TextureHeight);
            return t;
        }

        // The texture: every glyph's rectangle white and opaque, the rest transparent black (RGBA,
        // the bottom row first). The blank's rectangle stays unpainted.
        public static byte[] Texels()
        {
            byte[] rgba = new byte[TextureWidth * TextureHeight * 4];
            foreach (Glyph g in Glyphs)
            {
                if (g.c == ' ')
                    continue;
                for (int row = TextureHeight - 8; row < TextureHeight; ++row)
                    for (int x = g.x; x < g.x + g.width; ++x)
                        for (int k = 0; k < 4; ++k)
                            rgba[(row * TextureWidth + x) * 4 + k] = 255;
            }
            return rgba;
        }
    }
}
