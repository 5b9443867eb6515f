using System;
using System.Text;
using OrvelEngine;

namespace GameBenchmarks
{
    // Text sprites against the plainest code that draws the same thing, timed here (best of the
    // rounds) so the figures hold the managed work only.
    public static class TextSpriteLoops
    {
        const int Glyphs = 256;
        const int KerningPairs = 200;
        const int TextLength = 500;

        // A 256-glyph definition on a 256 x 256 texture (16 x 16 cells, widths 4 to 11, 12 high) with
        // 200 kerning pairs between capitals.
        public static string Definition()
        {
            StringBuilder d = new StringBuilder();
            d.Append("info face=\"Bench\" size=16 bold=0\n");
            d.Append("common lineHeight=18 base=14 scaleW=256 scaleH=256 pages=1\n");
            d.Append("page id=0 file=\"bench.png\"\n");
            d.Append("chars count=" + Glyphs + "\n");
            for (int id = 0; id < Glyphs; ++id)
            {
                int width = 4 + id % 8;
                d.Append("char id=" + id + " x=" + (id % 16) * 16 + " y=" + (id / 16) * 16 + " width=" + width +
                         " height=12 xoffset=0 yoffset=2 xadvance=" + (width + 1) + " page=0\n");
            }
            d.Append("kernings count=" + KerningPairs + "\n");
            for (int k = 0; k < KerningPairs; ++k)
                d.Append("kerning first=" + (65 + (k / 26) % 26) + " second=" + (65 + k % 26) + " amount=" + (-1 - k % 3) + "\n");
            return d.ToString();
        }

        // 500 characters of words to show, with hexadecimal and component colour codes among them.
        public static string ColouredText()
        {
            // 49 characters shown per repetition.
            const string words = "Grocery bag [#FF8800]score 1200[#FFFFFF] RGBA(1,0.5,0,1)fresh produce RGBA(1,1,1,1)aisle seven ";
            StringBuilder t = new StringBuilder();
            for (int i = 0; i < 10; ++i)
                t.Append(words);
            t.Append("0123456789");
            return t.ToString();
        }

        // Loading the definition: { ns per load, glyphs read }.
        public static double[] ParseDefinition(int rounds)
        {
            string definition = Definition();
            BitmapFont font = null;
            double load = LoopTiming.Best(() => font = new BitmapFont(definition), rounds);
            int read = 0;
            foreach (BitmapChar c in font.Chars)
                if (c != null)
                    ++read;
            return new[] { load, read };
        }

        static GameObject s_Object;
        static SpriteText s_Text;
        static BitmapFont s_Font;
        static Mesh s_Mesh;
        static string s_String;

        // The text sprite of the rebuild loops: the 256-glyph font at one world unit per texel, lines
        // 300 units wide, the coloured text set once. Made once.
        public static bool PrepareText()
        {
            if (s_Text != null)
                return true;
            s_Object = new GameObject("bench text");
            s_Text = s_Object.AddComponent<SpriteText>();
            s_Font = new BitmapFont(Definition());
            s_Text.characterSize = s_Font.PixelSize;
            s_Text.maxWidth = 300f;
            s_Text.SetFont(s_Font, null);
            s_Text.SetTextureSize(256, 256);
            // In capitals, as the sprite stores it: a lower-case text costs one more string, its capitals.
            s_String = ColouredText().ToUpperInvariant();
            s_Text.Text = s_String;
            s_Mesh = s_Object.GetComponent<MeshFilter>().sharedMesh;
            return s_Mesh != null;
        }

        // One rebuild: the text set (preparation and mesh build).
        public static void SetText() { s_Text.Text = s_String; }

        // The same quads written straight from the glyph table into the same arrays and mesh.
        public static void WriteDirect() { WriteQuads(s_Text, s_Font, s_Mesh); }

        // { text ns, direct ns, bytes of the two result strings, characters shown }.
        public static double[] TextAgainstDirectQuads(int rounds)
        {
            PrepareText();
            double set = LoopTiming.Best(SetText, rounds);
            double direct = LoopTiming.Best(WriteDirect, rounds);
            double strings = StringBytes(s_Text.PlainText) + StringBytes(s_Text.DisplayText);
            return new[] { set, direct, strings, s_Text.PlainText.Length };
        }

        // A string object as the runtime sizes it: header, length and the characters with their terminator.
        static double StringBytes(string s)
        {
            return 2 * IntPtr.Size + 4 + 2 * (s.Length + 1);
        }

        // The display the text made, drawn from the glyph table: the pen moves by advance and kerning,
        // a line feed starts the next line; every quad goes into the text's own arrays, then the mesh.
        static void WriteQuads(SpriteText t, BitmapFont font, Mesh mesh)
        {
            string display = t.DisplayText;
            Color[] colours = t.CharColors;
            Vector3[] vertices = t.QuadVertices;
            Vector2[] uvs = t.QuadUVs;
            Color[] vertexColours = t.QuadColors;
            float tw = font.TextureWidth, th = font.TextureHeight, span = t.LineSpan;
            float x = 0f, y = 0f;
            char previous = '\0';
            for (int i = 0; i < display.Length; ++i)
            {
                char c = display[i];
                int v = i * 4;
                BitmapChar g = c == '\n' ? null : font.GetChar(c);
                if (g == null)
                {
                    vertices[v] = vertices[v + 1] = vertices[v + 2] = vertices[v + 3] = Vector3.zero;
                    if (c == '\n')
                    {
                        x = 0f;
                        y -= span;
                    }
                    previous = c;
                    continue;
                }
                x += g.GetKerning(previous);
                Rect r = g.uvRect;
                float left = x + g.xOffset, top = y + g.yOffset;
                float right = left + r.width * tw, bottom = top - r.height * th;
                vertices[v] = new Vector3(left, top, 0f);
                vertices[v + 1] = new Vector3(left, bottom, 0f);
                vertices[v + 2] = new Vector3(right, bottom, 0f);
                vertices[v + 3] = new Vector3(right, top, 0f);
                uvs[v] = new Vector2(r.x, r.y + r.height);
                uvs[v + 1] = new Vector2(r.x, r.y);
                uvs[v + 2] = new Vector2(r.x + r.width, r.y);
                uvs[v + 3] = new Vector2(r.x + r.width, r.y + r.height);
                vertexColours[v] = vertexColours[v + 1] = vertexColours[v + 2] = vertexColours[v + 3] = colours[i];
                x += g.xAdvance;
                previous = c;
            }
            mesh.vertices = vertices;
            mesh.uv = uvs;
            mesh.colors = vertexColours;
            mesh.triangles = t.QuadTriangles;
            mesh.RecalculateBounds();
        }
    }
}
