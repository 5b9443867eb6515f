using System;
using System.IO;
using System.Threading;
using OrvelEngine;

// A Huffman code or a magnitude bit pattern: the value's low `length` bits, most significant first.
public struct JpegBitString
{
    public int length;
    public int value;

    public JpegBitString(int length, int value)
    {
        this.length = length;
        this.value = value;
    }
}

// A growable in-memory byte stream.
public class JpegByteBuffer
{
    readonly MemoryStream m_Stream = new MemoryStream();

    public void WriteByte(byte value)
    {
        m_Stream.WriteByte(value);
    }

    // A new array with the whole content, read from the start.
    public byte[] GetAllBytes()
    {
        if (m_Stream.Length > int.MaxValue)
            throw new OverflowException("The encoded picture is larger than an array can hold.");
        return m_Stream.ToArray();
    }
}

// The pixels to encode: rows bottom first, as the engine hands out a texture's colours.
public class JpegPixelSource
{
    public readonly int width;
    public readonly int height;
    public readonly Color[] pixels;

    public JpegPixelSource(Texture2D texture)
    {
        width = texture.width;
        height = texture.height;
        pixels = texture.GetPixels();
    }

    // For callers that hold colours without a texture; `pixels` is row-major, bottom row first.
    public JpegPixelSource(int width, int height, Color[] pixels)
    {
        if (width <= 0 || height <= 0)
            throw new ArgumentOutOfRangeException("width", "The picture needs at least one pixel.");
        if (pixels == null || pixels.Length < width * height)
            throw new ArgumentException("Fewer colours than width times height.", "pixels");
        this.width = width;
        this.height = height;
        this.pixels = pixels;
    }

    // Indices outside the picture are clamped, which repeats the edge pixels.
    public Color GetPixel(int x, int y)
    {
        if (x < 0) x = 0; else if (x > width - 1) x = width - 1;
        if (y < 0) y = 0; else if (y > height - 1) y = height - 1;
        return pixels[x + width * y];
    }
}

// Baseline JFIF in memory: 8-bit samples, three components without subsampling, the standard
// Huffman tables, quality-scaled standard quantisation tables and a floating-point forward DCT.
// doEncoding may run on a worker thread while another thread polls getBytes.
public class JpegEncoder
{
    // 43 characters.
    public const string NotDoneMessage = "JpegEncoder: the picture is not encoded yet";

    static readonly int[] s_ZigZag = {
        0, 1, 5, 6, 14, 15, 27, 28,
        2, 4, 7, 13, 16, 26, 29, 42,
        3, 8, 12, 17, 25, 30, 41, 43,
        9, 11, 18, 24, 31, 40, 44, 53,
        10, 19, 23, 32, 39, 45, 52, 54,
        20, 22, 33, 38, 46, 51, 55, 60,
        21, 34, 37, 47, 50, 56, 59, 61,
        35, 36, 48, 49, 57, 58, 62, 63,
    };

    static readonly int[] s_BaseLuminance = {
        16, 11, 10, 16, 24, 40, 51, 61,
        12, 12, 14, 19, 26, 58, 60, 55,
        14, 13, 16, 24, 40, 57, 69, 56,
        14, 17, 22, 29, 51, 87, 80, 62,
        18, 22, 37, 56, 68, 109, 103, 77,
        24, 35, 55, 64, 81, 104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101,
        72, 92, 95, 98, 112, 100, 103, 99,
    };

    static readonly int[] s_BaseChrominance = {
        17, 18, 24, 47, 99, 99, 99, 99,
        18, 21, 26, 66, 99, 99, 99, 99,
        24, 26, 56, 99, 99, 99, 99, 99,
        47, 66, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99,
    };

    static readonly double[] s_Aasf = {
        1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379,
    };

    static readonly int[] s_DcLuminanceCounts = { 0, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0 };
    static readonly int[] s_DcLuminanceSymbols = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    static readonly int[] s_DcChrominanceCounts = { 0, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0 };
    static readonly int[] s_DcChrominanceSymbols = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    static readonly int[] s_AcLuminanceCounts = { 0, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d };
    static readonly int[] s_AcLuminanceSymbols = {
        0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
        0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
        0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
        0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
        0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
        0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
        0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
        0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
        0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
        0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
        0xf9, 0xfa,
    };
    static readonly int[] s_AcChrominanceCounts = { 0, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77 };
    static readonly int[] s_AcChrominanceSymbols = {
        0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
        0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
        0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
        0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
        0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
        0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
        0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
        0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
        0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
        0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
        0xf9, 0xfa,
    };

    const int MagnitudeOffset = 32767;

    readonly int[] m_LuminanceTable = new int[64];
    readonly int[] m_ChrominanceTable = new int[64];
    readonly float[] m_LuminanceDivisors = new float[64];
    readonly float[] m_ChrominanceDivisors = new float[64];
    readonly JpegBitString[] m_DcLuminance = new JpegBitString[256];
    readonly JpegBitString[] m_DcChrominance = new JpegBitString[256];
    readonly JpegBitString[] m_AcLuminance = new JpegBitString[256];
    readonly JpegBitString[] m_AcChrominance = new JpegBitString[256];
    readonly JpegBitString[] m_Magnitudes = new JpegBitString[65535];
    readonly int[] m_Categories = new int[65535];
    readonly int[] m_Block = new int[64];
    readonly float[] m_Y = new float[64];
    readonly float[] m_U = new float[64];
    readonly float[] m_V = new float[64];

    JpegByteBuffer m_Output = new JpegByteBuffer();
    JpegPixelSource m_Source;
    int m_Accumulator;
    int m_BitPosition = 7;
    // Written last by the encoding thread, read by any other: the bytes are complete once it is seen.
    volatile bool m_Done;
    readonly int m_ScaleFactor;

    public JpegEncoder(Texture2D texture, float quality)
        : this(new JpegPixelSource(texture), quality)
    {
    }

    public JpegEncoder(JpegPixelSource source, float quality)
    {
        if (source == null)
            throw new ArgumentNullException("source");
        m_Source = source;
        m_ScaleFactor = ScaleFactorForQuality(quality);
    }

    public bool isDone { get { return m_Done; } }

    // Quality 1..100 (lower becomes 1, higher 100); 75 gives 50, 30 gives 166, 100 gives 0.
    public static int ScaleFactorForQuality(float quality)
    {
        if (!(quality > 0f))
            quality = 1f;
        if (quality > 100f)
            quality = 100f;
        return quality < 50f ? (int)(5000.0 / quality) : (int)(200.0 - 2.0 * quality);
    }

    // The scaled quantisation values in zigzag order (a copy), luminance or chrominance; filled by doEncoding.
    public int[] QuantisationTable(bool luminance)
    {
        return (int[])(luminance ? m_LuminanceTable : m_ChrominanceTable).Clone();
    }

    public void doEncoding()
    {
        JpegPixelSource source = m_Source;
        if (source == null)
        {
            // The pixels were released by the run that finished; the bytes of that run stay.
            Debug.LogError("JpegEncoder: doEncoding was already run on this encoder");
            return;
        }
        m_Done = false;
        BuildHuffmanTable(m_DcLuminance, s_DcLuminanceCounts, s_DcLuminanceSymbols);
        BuildHuffmanTable(m_DcChrominance, s_DcChrominanceCounts, s_DcChrominanceSymbols);
        BuildHuffmanTable(m_AcLuminance, s_AcLuminanceCounts, s_AcLuminanceSymbols);
        BuildHuffmanTable(m_AcChrominance, s_AcChrominanceCounts, s_AcChrominanceSymbols);
        BuildMagnitudeTables();
        BuildQuantisation(s_BaseLuminance, m_LuminanceTable, m_LuminanceDivisors);
        BuildQuantisation(s_BaseChrominance, m_ChrominanceTable, m_ChrominanceDivisors);
        m_Output = new JpegByteBuffer();
        Encode(source);
        m_Source = null;
        m_Done = true;
    }

    public byte[] getBytes()
    {
        if (!m_Done)
        {
            Debug.LogError(NotDoneMessage);
            return new byte[1];
        }
        return m_Output.GetAllBytes();
    }

    static void BuildHuffmanTable(JpegBitString[] table, int[] counts, int[] symbols)
    {
        int code = 0;
        int position = 0;
        for (int length = 1; length <= 16; ++length)
        {
            for (int i = 0; i < counts[length]; ++i)
            {
                table[symbols[position]] = new JpegBitString(length, code);
                ++position;
                ++code;
            }
            code *= 2;
        }
    }

    void BuildMagnitudeTables()
    {
        for (int category = 1; category <= 15; ++category)
        {
            int lower = 1 << (category - 1);
            int upper = 1 << category;
            for (int v = lower; v < upper; ++v)
            {
                m_Categories[MagnitudeOffset + v] = category;
                m_Magnitudes[MagnitudeOffset + v] = new JpegBitString(category, v);
            }
            for (int v = -(upper - 1); v <= -lower; ++v)
            {
                m_Categories[MagnitudeOffset + v] = category;
                m_Magnitudes[MagnitudeOffset + v] = new JpegBitString(category, upper - 1 + v);
            }
        }
    }

    void BuildQuantisation(int[] baseTable, int[] table, float[] divisors)
    {
        for (int i = 0; i < 64; ++i)
        {
            int t = (int)Math.Floor((baseTable[i] * (double)m_ScaleFactor + 50.0) / 100.0);
            if (t < 1) t = 1; else if (t > 255) t = 255;
            table[s_ZigZag[i]] = t;
        }
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
            {
                int k = 8 * r + c;
                divisors[k] = (float)(1.0 / (table[s_ZigZag[k]] * s_Aasf[r] * s_Aasf[c] * 8.0));
            }
    }

    void WriteByte(int value)
    {
        m_Output.WriteByte((byte)value);
    }

    void WriteWord(int value)
    {
        WriteByte((value >> 8) & 0xFF);
        WriteByte(value & 0xFF);
    }

    void WriteBits(JpegBitString bits)
    {
        int value = bits.value;
        for (int index = bits.length - 1; index >= 0; --index)
        {
            if ((value & (1 << index)) != 0)
                m_Accumulator |= 1 << m_BitPosition;
            --m_BitPosition;
            if (m_BitPosition < 0)
            {
                WriteByte(m_Accumulator);
                if (m_Accumulator == 0xFF)
                    WriteByte(0);
                m_BitPosition = 7;
                m_Accumulator = 0;
            }
        }
    }

    void WriteHeaders(JpegPixelSource source)
    {
        WriteWord(0xFFD8);

        WriteWord(0xFFE0);
        WriteWord(16);
        WriteByte(0x4A); WriteByte(0x46); WriteByte(0x49); WriteByte(0x46); WriteByte(0);
        WriteByte(1); WriteByte(1);
        WriteByte(0);
        WriteWord(1);
        WriteWord(1);
        WriteByte(0); WriteByte(0);

        WriteWord(0xFFDB);
        WriteWord(132);
        WriteByte(0);
        for (int i = 0; i < 64; ++i)
            WriteByte(m_LuminanceTable[i]);
        WriteByte(1);
        for (int i = 0; i < 64; ++i)
            WriteByte(m_ChrominanceTable[i]);

        WriteWord(0xFFC0);
        WriteWord(17);
        WriteByte(8);
        WriteWord(source.height);
        WriteWord(source.width);
        WriteByte(3);
        WriteByte(1); WriteByte(0x11); WriteByte(0);
        WriteByte(2); WriteByte(0x11); WriteByte(1);
        WriteByte(3); WriteByte(0x11); WriteByte(1);

        WriteWord(0xFFC4);
        WriteWord(418);
        WriteHuffmanDefinition(0x00, s_DcLuminanceCounts, s_DcLuminanceSymbols);
        WriteHuffmanDefinition(0x10, s_AcLuminanceCounts, s_AcLuminanceSymbols);
        WriteHuffmanDefinition(0x01, s_DcChrominanceCounts, s_DcChrominanceSymbols);
        WriteHuffmanDefinition(0x11, s_AcChrominanceCounts, s_AcChrominanceSymbols);

        WriteWord(0xFFDA);
        WriteWord(12);
        WriteByte(3);
        WriteByte(1); WriteByte(0x00);
        WriteByte(2); WriteByte(0x11);
        WriteByte(3); WriteByte(0x11);
        WriteByte(0); WriteByte(63); WriteByte(0);
    }

    void WriteHuffmanDefinition(int classAndId, int[] counts, int[] symbols)
    {
        WriteByte(classAndId);
        for (int length = 1; length <= 16; ++length)
            WriteByte(counts[length]);
        for (int i = 0; i < symbols.Length; ++i)
            WriteByte(symbols[i]);
    }

    void Encode(JpegPixelSource source)
    {
        WriteHeaders(source);
        m_Accumulator = 0;
        m_BitPosition = 7;
        int dcY = 0, dcU = 0, dcV = 0;
        for (int y0 = 0; y0 < source.height; y0 += 8)
            for (int x0 = 0; x0 < source.width; x0 += 8)
            {
                FillBlocks(source, x0, y0);
                dcY = CodeBlock(m_Y, m_LuminanceDivisors, dcY, m_DcLuminance, m_AcLuminance);
                dcU = CodeBlock(m_U, m_ChrominanceDivisors, dcU, m_DcChrominance, m_AcChrominance);
                dcV = CodeBlock(m_V, m_ChrominanceDivisors, dcV, m_DcChrominance, m_AcChrominance);
            }
        if (m_BitPosition >= 0)
            WriteBits(new JpegBitString(m_BitPosition + 1, (1 << (m_BitPosition + 1)) - 1));
        WriteWord(0xFFD9);
    }

    void FillBlocks(JpegPixelSource source, int x0, int y0)
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                Color colour = source.GetPixel(x0 + x, source.height - 1 - (y0 + y));
                float r = colour.r * 255f, g = colour.g * 255f, b = colour.b * 255f;
                int k = 8 * y + x;
                m_Y[k] = 0.299f * r + 0.587f * g + 0.114f * b - 128f;
                m_U[k] = -0.16874f * r - 0.33126f * g + 0.5f * b;
                m_V[k] = 0.5f * r - 0.41869f * g - 0.08131f * b;
            }
    }

    static void ForwardDct8(float[] d, int start, int stride)
    {
        int i0 = start, i1 = start + stride, i2 = start + 2 * stride, i3 = start + 3 * stride;
        int i4 = start + 4 * stride, i5 = start + 5 * stride, i6 = start + 6 * stride, i7 = start + 7 * stride;
        float t0 = d[i0] + d[i7], t7 = d[i0] - d[i7];
        float t1 = d[i1] + d[i6], t6 = d[i1] - d[i6];
        float t2 = d[i2] + d[i5], t5 = d[i2] - d[i5];
        float t3 = d[i3] + d[i4], t4 = d[i3] - d[i4];

        float t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
        d[i0] = t10 + t11;
        d[i4] = t10 - t11;
        float z1 = (t12 + t13) * 0.707106781f;
        d[i2] = t13 + z1;
        d[i6] = t13 - z1;

        t10 = t4 + t5;
        t11 = t5 + t6;
        t12 = t6 + t7;
        float z5 = (t10 - t12) * 0.382683433f;
        float z2 = 0.541196100f * t10 + z5;
        float z4 = 1.306562965f * t12 + z5;
        float z3 = t11 * 0.707106781f;
        float z11 = t7 + z3, z13 = t7 - z3;
        d[i5] = z13 + z2;
        d[i3] = z13 - z2;
        d[i1] = z11 + z4;
        d[i7] = z11 - z4;
    }

    int CodeBlock(float[] samples, float[] divisors, int runningDc, JpegBitString[] dcTable, JpegBitString[] acTable)
    {
        for (int row = 0; row < 8; ++row)
            ForwardDct8(samples, row * 8, 1);
        for (int column = 0; column < 8; ++column)
            ForwardDct8(samples, column, 8);
        for (int k = 0; k < 64; ++k)
            m_Block[s_ZigZag[k]] = (int)Math.Round(samples[k] * divisors[k], MidpointRounding.ToEven);

        int difference = m_Block[0] - runningDc;
        if (difference == 0)
        {
            WriteBits(dcTable[0]);
        }
        else
        {
            WriteBits(dcTable[m_Categories[MagnitudeOffset + difference]]);
            WriteBits(m_Magnitudes[MagnitudeOffset + difference]);
        }

        JpegBitString endOfBlock = acTable[0x00];
        int last = 63;
        while (last > 0 && m_Block[last] == 0)
            --last;
        if (last == 0)
        {
            WriteBits(endOfBlock);
            return m_Block[0];
        }
        int position = 1;
        while (position <= last)
        {
            int start = position;
            while (m_Block[position] == 0 && position <= last)
                ++position;
            int zeros = position - start;
            if (zeros >= 16)
            {
                for (int n = 1; n <= zeros / 16; ++n)
                    WriteBits(acTable[0xF0]);
                zeros &= 15;
            }
            int index = MagnitudeOffset + m_Block[position];
            WriteBits(acTable[zeros * 16 + m_Categories[index]]);
            WriteBits(m_Magnitudes[index]);
            ++position;
        }
        if (last != 63)
            WriteBits(endOfBlock);
        return m_Block[0];
    }
}
