#include "Runtime/Math/Gradient.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
GradientColorKey ColorKey(float r, float g, float b, float time)
{
    return GradientColorKey{ColorRGBAf(r, g, b, 0.5f), time};
}

// Stands in for a transfer family: records each field's name, type, size and meta flags in
// order, and writes the bytes to (or reads them from) a flat stream.
template<bool kReading>
class RecordingTransfer
{
public:
    struct Field
    {
        std::string name;
        std::string type;
        std::size_t size;
        unsigned metaFlags;
        int version;
    };
    std::vector<Field> fields;
    std::vector<std::uint8_t> stream;
    std::size_t readPosition = 0;
    int currentVersion = 1;

    static constexpr bool IsReading() { return kReading; }
    void SetVersion(int version) { currentVersion = version; }
    void Align()
    {
        fields.push_back(Field{"<align>", "", 0, 0, 0});
        if (kReading)
            readPosition = (readPosition + 3) & ~std::size_t(3);
        else
            stream.resize((stream.size() + 3) & ~std::size_t(3), 0);
    }

    template<class T>
    void Transfer(T& value, const char* name, unsigned metaFlags = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            fields.push_back(Field{name, TypeName<T>(), sizeof(T), metaFlags, 1});
            if (kReading)
            {
                std::memcpy(&value, stream.data() + readPosition, sizeof(T));
                readPosition += sizeof(T);
            }
            else
            {
                const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&value);
                stream.insert(stream.end(), bytes, bytes + sizeof(T));
            }
        }
        else
        {
            const std::size_t index = fields.size();
            fields.push_back(Field{name, T::GetTypeString(), 0, metaFlags, 1});
            const int outerVersion = currentVersion;
            currentVersion = 1;
            value.Transfer(*this);
            fields[index].version = currentVersion;
            currentVersion = outerVersion;
        }
    }

private:
    template<class T>
    static const char* TypeName()
    {
        if (std::is_same_v<T, std::uint8_t>) return "UInt8";
        if (std::is_same_v<T, std::uint16_t>) return "UInt16";
        if (std::is_same_v<T, std::uint32_t>) return "UInt32";
        return "?";
    }
};
} // namespace

TEST(Gradient, DefaultsAndEvaluation)
{
    const GradientNEW g;
    EXPECT_EQ(2, g.m_NumColorKeys);
    EXPECT_EQ(2, g.m_NumAlphaKeys);
    EXPECT_EQ(65535, g.m_ColorTimes[1]);
    EXPECT_EQ(ColorRGBA(0, 0, 0, 0), g.m_Keys[2]);
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f})
        EXPECT_EQ(ColorRGBA(255, 255, 255, 255), g.Evaluate(t)) << t;

    // Black to white over the colour keys, opaque to transparent over the alpha keys.
    GradientNEW ramp;
    const GradientColorKey colors[2] = {ColorKey(0, 0, 0, 0), ColorKey(1, 1, 1, 1)};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    ramp.SetKeys(colors, 2, alphas, 2);
    // T = 32768: f = 32768 * 65536 / 65535 = 32768, f8 = 128; 0 + floor(255 * 128 / 256) = 127;
    // alpha 255 + floor(-255 * 128 / 256) = 255 - 128 = 127.
    EXPECT_EQ(ColorRGBA(127, 127, 127, 127), ramp.Evaluate(0.5f));
    EXPECT_EQ(ColorRGBA(0, 0, 0, 255), ramp.Evaluate(0.0f));
    EXPECT_EQ(ColorRGBA(255, 255, 255, 0), ramp.Evaluate(1.0f));
    EXPECT_EQ(ColorRGBA(255, 255, 255, 0), ramp.Evaluate(7.0f));
    // Before the first key and after the last the colour holds.
    GradientNEW inner;
    const GradientColorKey innerKeys[2] = {ColorKey(1, 0, 0, 0.25f), ColorKey(0, 0, 1, 0.75f)};
    inner.SetColorKeys(innerKeys, 2);
    EXPECT_EQ(ColorRGBA(255, 0, 0, 255), inner.Evaluate(0.1f));
    EXPECT_EQ(ColorRGBA(0, 0, 255, 255), inner.Evaluate(0.9f));
    // A falling channel rounds down: 255 + floor(-255 * 64 / 256) = 191.
    EXPECT_EQ(ColorRGBA(191, 0, 63, 255), inner.Evaluate(0.375f));
}

TEST(Gradient, QuantisationTable)
{
    struct Case
    {
        float value;
        std::uint8_t byte;
        std::uint16_t time;
    };
    const Case cases[] = {
        {0.5f, 128, 32768}, {1.0f, 255, 65535}, {1.2f, 255, 65535}, {-0.1f, 0, 0},
        {0.0f, 0, 0}, {0.001f, 0, 66}, {0.998f, 254, 65404},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.byte, QuantizeGradientValue(c.value)) << c.value;
        EXPECT_EQ(c.time, QuantizeGradientTime(c.value)) << c.value;
    }
}

TEST(Gradient, SettersClampSortAndKeepTheOtherList)
{
    GradientNEW g;
    const GradientAlphaKey alphas[3] = {{0.2f, 0.0f}, {0.4f, 0.5f}, {0.6f, 1.0f}};
    g.SetAlphaKeys(alphas, 3);

    // Ten keys: the first eight are used.
    GradientColorKey ten[10];
    for (int i = 0; i < 10; ++i)
        ten[i] = ColorKey(i / 10.0f, 0, 0, 1.0f - i / 10.0f);
    g.SetColorKeys(ten, 10);
    EXPECT_EQ(8, g.m_NumColorKeys);
    EXPECT_EQ(QuantizeGradientTime(1.0f - 7 / 10.0f), g.m_ColorTimes[0]);     // key 7, now first
    EXPECT_EQ(QuantizeGradientValue(0.7f), g.m_Keys[0].r);
    EXPECT_EQ(65535, g.m_ColorTimes[7]);
    // The alpha list is untouched by colour keys.
    EXPECT_EQ(3, g.m_NumAlphaKeys);
    EXPECT_EQ(QuantizeGradientValue(0.2f), g.m_Keys[0].a);
    EXPECT_EQ(QuantizeGradientValue(0.6f), g.m_Keys[2].a);

    // Out of order keys come out sorted with their colours; equal times keep their order.
    const GradientColorKey shuffled[4] = {ColorKey(0.8f, 0, 0, 0.8f), ColorKey(0.2f, 0, 0, 0.2f),
                                          ColorKey(0.5f, 0, 0, 0.5f), ColorKey(0, 1, 0, 0.2f)};
    g.SetColorKeys(shuffled, 4);
    const std::uint16_t expectedTimes[4] = {QuantizeGradientTime(0.2f), QuantizeGradientTime(0.2f),
                                            QuantizeGradientTime(0.5f), QuantizeGradientTime(0.8f)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expectedTimes[i], g.m_ColorTimes[i]) << i;
    EXPECT_EQ(QuantizeGradientValue(0.2f), g.m_Keys[0].r);
    EXPECT_EQ(255, g.m_Keys[1].g);          // the later of the two keys at 0.2
    EXPECT_EQ(QuantizeGradientValue(0.8f), g.m_Keys[3].r);

    // Colour keys never touch alpha bytes and alpha keys never touch colour bytes.
    const std::uint8_t alphaBefore[3] = {g.m_Keys[0].a, g.m_Keys[1].a, g.m_Keys[2].a};
    EXPECT_EQ(QuantizeGradientValue(0.2f), alphaBefore[0]);
    const GradientAlphaKey reversed[2] = {{1.0f, 0.9f}, {0.0f, 0.1f}};
    g.SetAlphaKeys(reversed, 2);
    EXPECT_EQ(0, g.m_Keys[0].a);
    EXPECT_EQ(255, g.m_Keys[1].a);
    EXPECT_EQ(QuantizeGradientValue(0.2f), g.m_Keys[0].r);
    EXPECT_EQ(255, g.m_Keys[1].g);
}

TEST(Gradient, ShortListsBecomeTwoKeys)
{
    GradientNEW g;
    const GradientColorKey red = ColorKey(1, 0, 0, 0.3f);
    g.SetColorKeys(&red, 1);
    EXPECT_EQ(2, g.m_NumColorKeys);
    EXPECT_EQ(0, g.m_ColorTimes[0]);
    EXPECT_EQ(65535, g.m_ColorTimes[1]);
    EXPECT_EQ(255, g.m_Keys[1].r);
    EXPECT_EQ(0, g.m_Keys[1].g);

    // No keys at all: slot 0 keeps its colour.
    g.SetColorKeys(nullptr, 0);
    EXPECT_EQ(2, g.m_NumColorKeys);
    EXPECT_EQ(ColorRGBA(255, 0, 0, 255), g.Evaluate(0.5f));

    const GradientAlphaKey half = {0.5f, 0.7f};
    g.SetAlphaKeys(&half, 1);
    EXPECT_EQ(128, g.m_Keys[1].a);
    EXPECT_EQ(65535, g.m_AlphaTimes[1]);
}

TEST(Gradient, OptimizedSamples)
{
    OptimizedGradient table;
    const GradientNEW white;
    white.BuildOptimizedGradient(table);
    EXPECT_EQ(2u, table.sampleCount);
    EXPECT_EQ(0u, table.times[0]);
    EXPECT_EQ(65535u, table.times[1]);
    EXPECT_EQ(0xFFFFFFFFu, table.colors[0]);
    EXPECT_EQ(0xFFFFFFFFu, table.colors[1]);
    EXPECT_EQ(257u, table.reciprocals[1]);

    GradientNEW g;
    const GradientColorKey colors[3] = {ColorKey(1, 0, 0, 0), ColorKey(0, 1, 0, 30000 / 65535.0f), ColorKey(0, 0, 1, 1)};
    const GradientAlphaKey alphas[3] = {{1, 0}, {0, 1}, {0.5f, 30000 / 65535.0f}};
    g.SetKeys(colors, 3, alphas, 3);
    g.BuildOptimizedGradient(table);
    ASSERT_EQ(3u, table.sampleCount);
    EXPECT_EQ(0u, table.times[0]);
    EXPECT_EQ(30000u, table.times[1]);
    EXPECT_EQ(65535u, table.times[2]);
    EXPECT_EQ(16777216u / 30000u + 1u, table.reciprocals[1]);
    EXPECT_EQ(16777216u / 35535u + 1u, table.reciprocals[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(g.Evaluate(table.times[k] / 65535.0f).GetUInt32(), table.colors[k]) << k;
    EXPECT_EQ(ColorRGBA(0, 255, 0, 128).GetUInt32(), table.colors[1]);

    // Every key time the same: one sample.
    GradientNEW flat;
    flat.m_ColorTimes[1] = 0;
    flat.m_AlphaTimes[1] = 0;
    flat.BuildOptimizedGradient(table);
    EXPECT_EQ(1u, table.sampleCount);

    // Eight colour keys and eight alpha keys at distinct times: sixteen samples, ascending.
    GradientColorKey eight[8];
    GradientAlphaKey eightAlpha[8];
    for (int i = 0; i < 8; ++i)
    {
        eight[i] = ColorKey(0, 0, 0, (2 * i) / 15.0f);
        eightAlpha[i] = GradientAlphaKey{1.0f, (2 * (7 - i) + 1) / 15.0f};
    }
    g.SetKeys(eight, 8, eightAlpha, 8);
    g.BuildOptimizedGradient(table);
    ASSERT_EQ(16u, table.sampleCount);
    for (int k = 1; k < 16; ++k)
        EXPECT_LT(table.times[k - 1], table.times[k]);
}

TEST(Gradient, StoredFormAndRepairOnRead)
{
    GradientNEW g;
    const GradientColorKey colors[3] = {ColorKey(1, 0, 0, 0), ColorKey(0, 1, 0, 0.5f), ColorKey(0, 0, 1, 1)};
    g.SetColorKeys(colors, 3);

    RecordingTransfer<false> writer;
    g.Transfer(writer);
    // 8 keys (each with its "rgba" word), 8 + 8 times, two counts, alignment.
    ASSERT_EQ(8u * 2 + 16 + 2 + 1, writer.fields.size());
    EXPECT_EQ("key0", writer.fields[0].name);
    EXPECT_EQ("ColorRGBA", writer.fields[0].type);
    EXPECT_EQ(2, writer.fields[0].version);
    EXPECT_EQ(1u, writer.fields[0].metaFlags);
    EXPECT_EQ("rgba", writer.fields[1].name);
    EXPECT_EQ("UInt32", writer.fields[1].type);
    EXPECT_EQ("ctime0", writer.fields[16].name);
    EXPECT_EQ("UInt16", writer.fields[16].type);
    EXPECT_EQ("atime7", writer.fields[31].name);
    EXPECT_EQ("m_NumColorKeys", writer.fields[32].name);
    EXPECT_EQ("UInt8", writer.fields[32].type);
    EXPECT_EQ("m_NumAlphaKeys", writer.fields[33].name);
    EXPECT_EQ("<align>", writer.fields[34].name);
    // 66 bytes of the record in memory order, then 2 bytes of alignment.
    ASSERT_EQ(68u, writer.stream.size());
    EXPECT_EQ(0, std::memcmp(writer.stream.data(), &g, 66));
    EXPECT_EQ(0xFF, writer.stream[0]);   // key 0 red, r in the low byte

    // Stored counts of 0 and 1 are raised to two keys spanning 0..65535.
    writer.stream[64] = 0;
    writer.stream[65] = 1;
    RecordingTransfer<true> reader;
    reader.stream = writer.stream;
    GradientNEW read;
    read.Transfer(reader);
    EXPECT_EQ(68u, reader.readPosition);
    EXPECT_EQ(2, read.m_NumColorKeys);
    EXPECT_EQ(2, read.m_NumAlphaKeys);
    EXPECT_EQ(0, read.m_ColorTimes[0]);
    EXPECT_EQ(65535, read.m_ColorTimes[1]);
    EXPECT_EQ(255, read.m_Keys[1].r);        // slot 1's colour copied from slot 0
    EXPECT_EQ(0, read.m_Keys[1].g);
    EXPECT_EQ(65535, read.m_AlphaTimes[1]);

    // A count above eight is kept as read, but nothing indexes past the eighth key.
    GradientNEW many = g;
    many.m_NumColorKeys = 200;
    for (int i = 0; i < 8; ++i)
        many.m_ColorTimes[i] = std::uint16_t(i == 7 ? 65535 : i * 9000);
    many.m_Keys[7] = ColorRGBA(1, 2, 3, 255);
    EXPECT_EQ(8, many.GetColorKeyCount());
    EXPECT_EQ(ColorRGBA(1, 2, 3, 255), many.Evaluate(1.0f));   // the eighth key is the last one used
    OptimizedGradient table;
    many.BuildOptimizedGradient(table);
    EXPECT_EQ(8u, table.sampleCount);
}
