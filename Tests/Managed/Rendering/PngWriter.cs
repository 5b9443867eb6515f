using System;
using System.IO;
using System.IO.Compression;

namespace OrvelEngineTests
{
    // Writes small 8-bit RGBA PNG files (top row first, no filtering) for the image tests, with the
    // framework's deflater; the engine's own encoder plays no part in them.
    static class PngWriter
    {
        static readonly uint[] s_Crc = MakeCrcTable();

        static uint[] MakeCrcTable()
        {
            uint[] table = new uint[256];
            for (uint n = 0; n < 256; ++n)
            {
                uint c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                table[n] = c;
            }
            return table;
        }

        static void BigEndian(Stream stream, uint value)
        {
            stream.WriteByte((byte)(value >> 24));
            stream.WriteByte((byte)(value >> 16));
            stream.WriteByte((byte)(value >> 8));
            stream.WriteByte((byte)value);
        }

        static void Chunk(Stream stream, string type, byte[] data)
        {
            BigEndian(stream, (uint)data.Length);
            byte[] all = new byte[4 + data.Length];
            for (int i = 0; i < 4; ++i)
                all[i] = (byte)type[i];
            Array.Copy(data, 0, all, 4, data.Length);
            stream.Write(all, 0, all.Length);
            uint crc = 0xFFFFFFFFu;
            foreach (byte b in all)
                crc = s_Crc[(crc ^ b) & 0xFF] ^ (crc >> 8);
            BigEndian(stream, crc ^ 0xFFFFFFFFu);
        }

        // rgba: width x height x 4 bytes, the top row first.
        public static byte[] Rgba(int width, int height, byte[] rgba)
        {
            MemoryStream raw = new MemoryStream();
            for (int y = 0; y < height; ++y)
            {
                raw.WriteByte(0);
                raw.Write(rgba, y * width * 4, width * 4);
            }
            byte[] rows = raw.ToArray();
            MemoryStream deflated = new MemoryStream();
            using (DeflateStream deflate = new DeflateStream(deflated, CompressionMode.Compress, true))
                deflate.Write(rows, 0, rows.Length);
            uint a = 1, b = 0;
            foreach (byte value in rows)
            {
                a = (a + value) % 65521;
                b = (b + a) % 65521;
            }
            MemoryStream zlib = new MemoryStream();
            zlib.WriteByte(0x78);
            zlib.WriteByte(0x01);
            byte[] body = deflated.ToArray();
            zlib.Write(body, 0, body.Length);
            BigEndian(zlib, (b << 16) | a);

            MemoryStream png = new MemoryStream();
            png.Write(new byte[] { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A }, 0, 8);
            MemoryStream header = new MemoryStream();
            BigEndian(header, (uint)width);
            BigEndian(header, (uint)height);
            header.Write(new byte[] { 8, 6, 0, 0, 0 }, 0, 5);
            Chunk(png, "IHDR", header.ToArray());
            Chunk(png, "IDAT", zlib.ToArray());
            Chunk(png, "IEND", new byte[0]);
            return png.ToArray();
        }
    }
}
