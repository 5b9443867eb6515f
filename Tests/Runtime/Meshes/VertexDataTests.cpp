// Vertex data: the stream layout, resizing with conversions, the stream transform through its
// kernels and its generic loop, and the stored form with refused hostile data.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/VertexData.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
    TEST(VertexData, LayoutPacksChannelsIntoAlignedStreams)
    {
        struct Case
        {
            std::uint32_t channels;
            std::uint32_t count;
            const VertexStreamsLayout* layout;
            std::uint32_t strides[2];
            std::uint32_t offsets[2];
            std::uint32_t dataSize;
            std::uint32_t mask;
        };
        // Bit c of a mask stands for channel c. 0x0F takes 12 + 12 + 4 + 8 = 36 bytes a vertex in
        // one stream. The skinned layout moves the 8-byte texture coordinates of 0x2B to stream 1,
        // leaving 40 bytes in stream 0; 100 * 40 = 4000 is already a multiple of 16, so stream 1
        // follows without padding.
        const Case cases[] = {
            { 0x0F, 100, &VertexStreamsStatic, { 36, 0 }, { 0, 0 }, 3600, 0x0F },
            { 0x2B, 100, &VertexStreamsSkinned, { 40, 8 }, { 0, 4000 }, 4800, 0x2B },
            { 0x01, 10, &VertexStreamsSkinned, { 12, 0 }, { 0, 0 }, 120, 0x01 },
            { 0x0F, 0, &VertexStreamsStatic, { 36, 0 }, { 0, 0 }, 0, 0x0F },
            // Stream 1 starts on the next 16-byte boundary after 3 * 12 bytes.
            { 0x09, 3, &VertexStreamsSkinned, { 12, 8 }, { 0, 48 }, 72, 0x09 },
        };
        for (const Case& c : cases)
        {
            VertexData data;
            data.Resize(c.count, c.channels, *c.layout, VertexFormatsFloat);
            for (int s = 0; s < 2; ++s)
            {
                EXPECT_EQ(c.strides[s], data.GetStream(s).stride) << c.channels << " stream " << s;
                EXPECT_EQ(c.offsets[s], data.GetStream(s).offset) << c.channels << " stream " << s;
            }
            EXPECT_EQ(c.dataSize, data.GetDataSize());
            EXPECT_EQ(c.mask, data.GetChannelMask());
            ASSERT_NE(nullptr, data.GetDataPointer()) << "the block exists with its slack even for no vertices";
            // The start of the block is aligned to 32 bytes, more than the 16 between streams.
            EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(data.GetDataPointer()) % 32);
        }
        VertexData statics;
        statics.Resize(100, 0x0F, VertexStreamsStatic, VertexFormatsFloat);
        // Channels are packed in the order of their bits, so each offset is the sum of the sizes
        // before it.
        const int offsets[4] = { 0, 12, 24, 28 };
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(offsets[c], statics.GetChannel(c).offset);

        // A layout that leaves a channel in no stream drops it.
        const VertexStreamsLayout onlyPositions = { { 0x01, 0, 0, 0 } };
        VertexData dropped;
        // Two channels are asked for, but the layout places only bit 0, so the mask that results
        // is 0x01 and the normal's record has dimension 0.
        dropped.UpdateStreams(0x03, 4, onlyPositions, VertexFormatsFloat);
        EXPECT_EQ(0x01u, dropped.GetChannelMask());
        EXPECT_EQ(0, dropped.GetChannel(kVertexChannelNormal).dimension);
        // Conforming doesn't need every channel of the layout: a block with positions alone fits
        // the static one. A block holding channels that the layout places nowhere doesn't.
        EXPECT_TRUE(dropped.ConformsToLayout(VertexStreamsStatic));
        EXPECT_FALSE(statics.ConformsToLayout(onlyPositions));
    }

    TEST(VertexData, HalfPrecisionConvertsExactly)
    {
        struct Case { std::uint16_t half; float value; };
        // Exact comparison works because a float can represent every finite half value. 0x0001 and
        // 0x03FF are the smallest and largest subnormals, 2^-24 and 1023 * 2^-24; 0x7BFF is the
        // largest finite value, and 0x3555 is 1365 / 4096.
        const Case cases[] = { { 0x3C00, 1.0f }, { 0xC000, -2.0f }, { 0x0001, 5.9604645e-8f }, { 0x03FF, 6.0975552e-5f },
            { 0x7BFF, 65504.0f }, { 0x3555, 0.33325195f } };
        for (const Case& c : cases)
            EXPECT_EQ(c.value, HalfToFloat(c.half)) << std::hex << c.half;
        // With all exponent bits set, a zero mantissa means infinity and any other mantissa NaN.
        EXPECT_TRUE(std::isinf(HalfToFloat(0x7C00)) && HalfToFloat(0x7C00) > 0);
        EXPECT_TRUE(std::isinf(HalfToFloat(0xFC00)) && HalfToFloat(0xFC00) < 0);
        EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
        // Negative zero compares equal to 0.0f, so the sign has to be checked on its own.
        EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)) && HalfToFloat(0x8000) == 0.0f);
    }

    TEST(VertexData, ResizeKeepsDataAndConvertsToFloat)
    {
        VertexData data;
        // In the byte formats positions remain three floats, while a normal is four signed bytes
        // and a texture coordinate two halves, as the copies below write them.
        data.Resize(2, 0x2B, VertexStreamsStatic, VertexFormatsByte);
        EXPECT_TRUE(data.HasFormats(VertexFormatsByte));
        EXPECT_FALSE(data.HasFormats(VertexFormatsFloat));
        const float positions[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
        // Vertex i of a channel lies i strides after the channel's pointer. The channels are
        // interleaved, so stepping by the size of one channel would land in another.
        for (int i = 0; i < 2; ++i)
        {
            std::memcpy(data.GetChannelPointer(kVertexChannelVertex) + i * data.GetChannelStride(0), positions[i], 12);
            const std::int8_t normal[4] = { 127, -128, 0, 0 };
            std::memcpy(data.GetChannelPointer(kVertexChannelNormal) + i * data.GetChannelStride(1), normal, 4);
            const std::uint16_t uv[2] = { 0x3800, 0xBC00 }; // 0.5, -1
            std::memcpy(data.GetChannelPointer(kVertexChannelTexCoord0) + i * data.GetChannelStride(3), uv, 4);
        }

        // Growing with the same records keeps everything where it was.
        data.Resize(3, 0x2B, VertexStreamsStatic, VertexFormatsByte);
        float p[3];
        // Reads the second record, whose y is 5. The third vertex was never written, so neither
        // this check nor the loop below looks at it.
        std::memcpy(p, data.GetChannelPointer(0) + data.GetChannelStride(0), 12);
        EXPECT_EQ(5.0f, p[1]);

        // To float: normals by (2c + 1) / 255 with the fourth component dropped, half UVs exact,
        // the tangent channel that was not there before stays unset.
        data.Resize(3, 0x0B, VertexStreamsStatic, VertexFormatsFloat);
        EXPECT_TRUE(data.HasFormats(VertexFormatsFloat));
        EXPECT_TRUE(data.HasFormats(VertexFormatsHalf) == false);
        for (int i = 0; i < 2; ++i)
        {
            float n[3], uv[2];
            std::memcpy(n, data.GetChannelPointer(kVertexChannelNormal) + i * data.GetChannelStride(1), 12);
            std::memcpy(uv, data.GetChannelPointer(kVertexChannelTexCoord0) + i * data.GetChannelStride(3), 8);
            // The normal was stored as 127, -128, 0: (2 * 127 + 1) / 255 = 1, (2 * -128 + 1) / 255
            // = -1 and 1 / 255. Both ends of the byte range hit exactly one, at the price that a
            // stored 0 isn't 0.
            EXPECT_EQ(1.0f, n[0]);
            EXPECT_EQ(-1.0f, n[1]);
            EXPECT_EQ(1.0f / 255.0f, n[2]);
            EXPECT_EQ(0.5f, uv[0]);
            EXPECT_EQ(-1.0f, uv[1]);
            std::memcpy(p, data.GetChannelPointer(0) + i * data.GetChannelStride(0), 12);
            EXPECT_EQ(positions[i][2], p[2]);
        }

        // Float to half is not a conversion the block makes.
        LogCapture log;
        data.Resize(3, 0x0B, VertexStreamsStatic, VertexFormatsHalf);
        EXPECT_GE(log.CountContaining("Unsupported conversion of vertex formats"), 1u);
        // Even after the refused conversion the block describes the requested channels in stream
        // 0, and its iterators still span three vertices: the end lies three strides past the
        // start.
        EXPECT_EQ(data.GetStreamsLayout().channelMasks[0], 0x0Bu);
        EXPECT_EQ(data.MakeEndIterator<float>(0).GetPointer(),
            data.GetChannelPointer(0) + 3 * data.GetChannelStride(0));
    }

    // Every channel set the fast kernels take, through both roads: the same bytes.
    TEST(VertexData, StreamTransformWritesTheSameBytesThroughKernelsAndTheGenericLoop)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        // The axis (0.6, 0.8, 0) has unit length, as a rotation axis needs. The first matrix has
        // no scale, the second a uniform scale of 2, so both cases of the direction handling are
        // run.
        Matrix4x4f matrix;
        matrix.SetTRS(Vector3f(1, -2, 3), AxisAngleToQuaternion(Vector3f(0.6f, 0.8f, 0.0f), 0.7f), Vector3f(1, 1, 1));
        Matrix4x4f scaled;
        scaled.SetTRS(Vector3f(1, -2, 3), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f), Vector3f(2, 2, 2));
        // Not a multiple of 2, 4 or 8, so a kernel that handles vertices in such groups also has
        // to deal with a remainder.
        const std::uint32_t count = 37;
        // Steps through the odd masks only: bit 0, the position, is in every set, with each
        // combination of the other channels.
        for (std::uint32_t channels = 1; channels <= kVertexChannelMaskAll; channels += 2)
        {
            VertexData data;
            data.Resize(count, channels, VertexStreamsStatic, VertexFormatsFloat);
            // Fills the block as plain words, whatever channel they belong to. A colour therefore
            // holds the bits of a random float; it is read through an integer iterator so that it
            // is carried as bits.
            float* words = reinterpret_cast<float*>(data.GetDataPointer());
            for (std::uint32_t i = 0; i < data.GetDataSize() / 4; ++i)
                words[i] = value(random);
            auto it = [&](int c) { return data.MakeStrideIterator<float>(c); };
            const StrideIterator<std::uint32_t> color = data.MakeStrideIterator<std::uint32_t>(kVertexChannelColor);
            // Starts with the 12 bytes of the position, then adds only channels in the mask, since
            // absent ones take no room in the output. The mask 0x0B, for example, gives 12 + 12 +
            // 8 = 32.
            std::uint32_t outStride = 12;
            for (int c = 1; c < kVertexChannelCount; ++c)
                if (channels & (1u << c))
                    outStride += kVertexChannelByteSize[c];
            for (const Matrix4x4f* m : { &matrix, &scaled })
            {
                // The two buffers start with different bytes, so a byte that neither road writes
                // shows up as a difference. The 4 extra bytes catch a write past the last vertex,
                // such as a wide store that isn't cut short.
                std::vector<std::uint8_t> fast(outStride * count + 4, 0xAB), generic(outStride * count + 4, 0xCD);
                TransformVertices(it(0), it(1), color, it(3), it(4), it(5), fast.data(), *m, count, false);
                // The last argument forces the generic loop; false above leaves the choice to the
                // fast kernels.
                TransformVertices(it(0), it(1), color, it(3), it(4), it(5), generic.data(), *m, count, true);
                // Compares bits, with no tolerance, so both roads must do their float operations
                // in a way that rounds alike. A change to the arithmetic of one has to be made in
                // the other.
                ASSERT_EQ(0, std::memcmp(fast.data(), generic.data(), outStride * count)) << "channels " << channels;
                EXPECT_EQ(0xAB, fast[outStride * count]) << "nothing written past the vertices";
                if (m == &scaled && (channels & kVertexChannelMaskNormal))
                {
                    // Directions lose the uniform scale: a unit normal stays unit length.
                    float in[3], out[3];
                    std::memcpy(in, data.GetChannelPointer(1), 12);
                    // The normal directly follows the position, at byte 12 of the first output
                    // vertex. The random input isn't of unit length, so the lengths before and
                    // after are compared; a scale left in would double it.
                    std::memcpy(out, fast.data() + 12, 12);
                    const float lengthIn = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
                    const float lengthOut = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
                    EXPECT_NEAR(lengthIn, lengthOut, 1e-4f);
                }
            }
        }
    }

    std::vector<UInt8> Write(VertexData& data)
    {
        return ToBytes(WriteToBuffer(data));
    }

    TEST(VertexData, StoredFormRoundTripsAndRebuildsItsLayout)
    {
        VertexData data;
        data.Resize(5, 0x2B, VertexStreamsSkinned, VertexFormatsHalf);
        // Since 7 is odd, the pattern takes all 256 byte values before it repeats, so bytes that
        // are shifted or lost show up. The values needn't make sense as halves, because storing
        // must not interpret them.
        for (std::uint32_t i = 0; i < data.GetDataSize(); ++i)
            data.GetDataPointer()[i] = std::uint8_t(i * 7);
        const std::vector<UInt8> bytes = Write(data);
        // In order: the channel mask, the vertex count, the channel array's length and its six
        // 4-byte records, the stream array's length and its four 12-byte records, the size of the
        // data, and the data padded to a multiple of 4.
        ASSERT_EQ(4u + 4 + 4 + 24 + 4 + 48 + 4 + ((data.GetDataSize() + 3) & ~3u), bytes.size());

        VertexData back;
        EXPECT_EQ(bytes.size(), ReadFromBytes(back, bytes.data(), bytes.size()));
        EXPECT_FALSE(back.HadReadError());
        EXPECT_EQ(data.GetChannelMask(), back.GetChannelMask());
        EXPECT_EQ(0, std::memcmp(data.GetDataPointer(), back.GetDataPointer(), data.GetDataSize()));
        // Writing the copy again also covers the stored records that the checks above don't
        // compare.
        EXPECT_EQ(bytes, Write(back));

        // Streams that are not stored: one float stream from "m_CurrentChannels".
        VertexData legacy;
        // Five little-endian words: mask 0x0B, two vertices, no channel records, no stream records
        // and 64 bytes of data. The layout has to come from the mask: 12 + 12 + 8 = 32 bytes a
        // vertex, which two vertices fill exactly, with the texture coordinates at 24.
        std::vector<UInt8> noStreams = { 0x0B, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0 };
        noStreams.resize(noStreams.size() + 64, 0x11);
        ReadFromBytes(legacy, noStreams.data(), noStreams.size());
        EXPECT_FALSE(legacy.HadReadError());
        EXPECT_EQ(32, legacy.GetStream(0).stride);
        EXPECT_EQ(0x0Bu, legacy.GetChannelMask());
        EXPECT_EQ(24, legacy.GetChannel(kVertexChannelTexCoord0).offset);

        TypeTree tree;
        // Runs the same transfer to describe the fields instead of their values. The names and
        // types looked for below are part of the stored form, so renaming one changes the format.
        TypeTreeTransfer transfer(tree, 0, &data, sizeof(data));
        transfer.Transfer(data, "m_VertexData");
        const std::string shape = TypeTreeShape(tree);
        EXPECT_NE(std::string::npos, shape.find("m_Channels vector")) << shape;
        EXPECT_NE(std::string::npos, shape.find("m_DataSize TypelessData")) << shape;
        EXPECT_NE(std::string::npos, shape.find("channelMask UInt32 4")) << shape;
    }

    // Stored data that would make reads run past the block, or that name no valid layout.
    TEST(VertexData, HostileStoredDataIsRefused)
    {
        VertexData source;
        source.Resize(4, 0x0F, VertexStreamsStatic, VertexFormatsFloat);
        std::memset(source.GetDataPointer(), 0, source.GetDataSize());
        const std::vector<UInt8> good = Write(source);
        // Offsets of the records in the stored bytes.
        const std::size_t channelsAt = 12, streamsAt = 12 + 24 + 4, bytesAt = streamsAt + 48;
        struct Case
        {
            const char* what;
            std::function<void(std::vector<UInt8>&)> damage;
        };
        // A channel record has its format in byte 2 and its dimension in byte 3; a stream record
        // starts with its channel mask. The valid source has 4 * 36 = 144 bytes of data. The short
        // blob claims 16 and is cut to match, so only the layout contradicts it. The wrapping
        // count is 0x40000000: times 36 it is 9 * 2^32, which is 0 in 32 bits, so a check done in
        // 32 bits would find the 144 bytes enough.
        const Case cases[] = {
            { "format above 3", [&](std::vector<UInt8>& b) { b[channelsAt + 4 * 1 + 2] = 7; } },
            { "dimension 9", [&](std::vector<UInt8>& b) { b[channelsAt + 4 * 0 + 3] = 9; } },
            { "colour of dimension 2", [&](std::vector<UInt8>& b) { b[channelsAt + 4 * 2 + 3] = 2; } },
            { "channel in two streams", [&](std::vector<UInt8>& b) { b[streamsAt + 12] = 0x01; } },
            { "mask beyond the six channels", [&](std::vector<UInt8>& b) { b[streamsAt] = 0x4F; } },
            { "short blob", [&](std::vector<UInt8>& b) { b[bytesAt] = 16; b.resize(bytesAt + 4 + 16); } },
            { "vertex count that wraps", [&](std::vector<UInt8>& b) { b[4] = 0; b[5] = 0; b[6] = 0; b[7] = 0x40; } },
            // A consistent layout for four million vertices in a stream that holds four (the mesh
            // fuzz seed "vertex-bytes-beyond-the-file" made the old read allocate the claimed size).
            { "blob beyond the stream", [&](std::vector<UInt8>& b) {
                 const std::uint32_t count = 4000000, size = count * (source.GetDataSize() / 4);
                 std::memcpy(&b[4], &count, 4);
                 std::memcpy(&b[bytesAt], &size, 4);
             } },
        };
        for (const Case& c : cases)
        {
            // Each case damages a fresh copy, so exactly one thing is wrong with the bytes.
            std::vector<UInt8> bytes = good;
            c.damage(bytes);
            VertexData data;
            ReadFromBytes(data, bytes.data(), bytes.size());
            EXPECT_TRUE(data.HadReadError()) << c.what;
            // A refused read leaves an empty block, not a half-filled one: no pointer, no vertices
            // and no channels, so code that ignores the error flag has nothing to index.
            EXPECT_EQ(nullptr, data.GetDataPointer()) << c.what;
            EXPECT_EQ(0u, data.GetVertexCount()) << c.what;
            EXPECT_EQ(0u, data.GetChannelMask()) << c.what;
        }

        // Four million vertices of no channel: no bytes back them, so the count is refused (else
        // every channel added later, such as the white colours of an upload, is made for each).
        {
            VertexData empty;
            // In memory such a block is allowed and keeps its count; only reading it back from
            // stored bytes is refused.
            empty.Resize(4000000, 0, VertexStreamsStatic, VertexFormatsFloat);
            ASSERT_EQ(4000000u, empty.GetVertexCount());
            const std::vector<UInt8> stored = Write(empty);
            EXPECT_LT(stored.size(), 200u);
            VertexData data;
            ReadFromBytes(data, stored.data(), stored.size());
            EXPECT_TRUE(data.HadReadError());
            EXPECT_EQ(0u, data.GetVertexCount());
        }

        // A channel array that is not six long leaves no stale records behind.
        VertexData stale;
        // Starts with all six channels, so the object has a tangent record that could survive the
        // read.
        stale.Resize(4, 0x3F, VertexStreamsStatic, VertexFormatsFloat);
        // Rebuilds the valid bytes with five channel records: the mask and vertex count, a length
        // of 5, 5 * 4 = 20 bytes of records, then everything from the stream array's length on.
        // The rest still lines up, so the array's length is the only thing wrong.
        std::vector<UInt8> fewChannels(good.begin(), good.begin() + 8);
        const UInt8 five[4] = { 5, 0, 0, 0 };
        fewChannels.insert(fewChannels.end(), five, five + 4);
        fewChannels.insert(fewChannels.end(), good.begin() + channelsAt, good.begin() + channelsAt + 20);
        fewChannels.insert(fewChannels.end(), good.begin() + streamsAt - 4, good.end());
        ReadFromBytes(stale, fewChannels.data(), fewChannels.size());
        EXPECT_TRUE(stale.HadReadError());
        // The tangent is the sixth record, which the five stored ones don't reach; its old
        // dimension must be cleared rather than kept.
        EXPECT_EQ(0, stale.GetChannel(kVertexChannelTangent).dimension);
    }
}
