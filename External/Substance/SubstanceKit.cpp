#include "External/Substance/SubstanceKit.h"

#include <algorithm>
#include <limits>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace
{
std::atomic<bool> gFailures[kSubstanceOpCount];

bool Failing(SubstanceKitOperation operation)
{
    return gFailures[operation].load();
}

struct KitInput
{
    std::uint32_t identifier = 0;
    std::uint32_t kind = 0;
    float value[4] = {};
    bool constant = false;
    std::string name;
    // Image inputs: the pixels handed to the handle (RGBA, bottom row first).
    std::vector<std::uint8_t> image;
    int imageWidth = 0;
    int imageHeight = 0;
};

struct KitOutput
{
    std::uint32_t identifier = 0;
    std::uint32_t generator = 0;
    std::uint32_t input = 0;
    float parameters[8] = {};
    bool shuffled = false;
    SubstanceShuffleBlock block{};
    std::int32_t pixelFormat = kSubstancePixelRGBA8;
    bool selected = false;
};

constexpr std::uint32_t kGeneratorCount = 5;
constexpr std::uint32_t kInputKindCount = 6;
constexpr std::uint32_t kInputKindImage = 5;
constexpr int kLargestInputImageSide = 4096;
const char kPackageMagic[4] = { 'O', 'S', 'B', 'P' };
const char kLinkedMagic[4] = { 'O', 'S', 'B', 'L' };

// Bounds-checked little-endian reading.
class Reader
{
public:
    Reader(const void* data, std::size_t size) : m_Data(static_cast<const std::uint8_t*>(data)), m_Size(size) {}
    bool Bytes(void* out, std::size_t count)
    {
        if (!m_Ok || m_Data == nullptr || count > m_Size - m_At)
            return m_Ok = false;
        std::memcpy(out, m_Data + m_At, count);
        m_At += count;
        return true;
    }
    std::uint32_t U32()
    {
        std::uint8_t b[4] = {};
        Bytes(b, 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    std::uint8_t U8()
    {
        std::uint8_t b = 0;
        Bytes(&b, 1);
        return b;
    }
    float F32()
    {
        const std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
        return std::isfinite(value) ? value : 0.0f;
    }
    std::string String()
    {
        const std::size_t length = U8();
        std::string text(length, '\0');
        if (length > 0)
            Bytes(text.data(), length);
        return m_Ok ? text : std::string();
    }
    bool Ok() const { return m_Ok; }
    std::size_t Left() const { return m_Size - m_At; }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_At = 0;
    bool m_Ok = true;
};

class Writer
{
public:
    void Bytes(const void* data, std::size_t count)
    {
        const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
    }
    void U32(std::uint32_t v)
    {
        const std::uint8_t b[4] = { std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24) };
        Bytes(b, 4);
    }
    void U8(std::uint8_t v) { Bytes(&v, 1); }
    void F32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void String(const std::string& text)
    {
        const std::size_t length = std::min<std::size_t>(text.size(), 255);
        U8(std::uint8_t(length));
        Bytes(text.data(), length);
    }
    std::vector<std::uint8_t> bytes;
};

// Packages and linked data share one layout; linked data has no version word, and adds each
// input's constant flag and each output's shuffle, pixel format and selection.
bool ReadBlock(const void* data, std::size_t size, bool linked, std::vector<KitInput>& inputs, std::vector<KitOutput>& outputs)
{
    Reader reader(data, size);
    char magic[4] = {};
    reader.Bytes(magic, 4);
    if (!reader.Ok() || std::memcmp(magic, linked ? kLinkedMagic : kPackageMagic, 4) != 0 || (!linked && reader.U32() != 1))
        return false;
    const std::uint32_t inputCount = reader.U32(), outputCount = reader.U32();
    // The smallest input and output records: counts beyond the data are refused before anything
    // is allocated for them.
    const std::size_t smallestInput = linked ? 26 : 25, smallestOutput = linked ? 122 : 44;
    if (!reader.Ok() || inputCount > reader.Left() / smallestInput || outputCount > reader.Left() / smallestOutput)
        return false;
    for (std::uint32_t i = 0; i < inputCount && reader.Ok(); ++i)
    {
        KitInput input;
        input.identifier = reader.U32();
        input.kind = reader.U32();
        for (float& v : input.value)
            v = reader.F32();
        if (linked)
            input.constant = reader.U8() != 0;
        input.name = reader.String();
        if (input.kind >= kInputKindCount)
            return false;
        inputs.push_back(input);
    }
    for (std::uint32_t i = 0; i < outputCount && reader.Ok(); ++i)
    {
        KitOutput output;
        output.identifier = reader.U32();
        output.generator = reader.U32();
        output.input = reader.U32();
        for (float& p : output.parameters)
            p = reader.F32();
        if (linked)
        {
            output.shuffled = reader.U8() != 0;
            for (SubstanceShuffleChannel& channel : output.block.channels)
            {
                channel.sourceOutput = reader.U32();
                channel.sourceChannel = std::int32_t(reader.U32());
                channel.low = reader.F32();
                channel.high = reader.F32();
                if (channel.sourceChannel < 0 || channel.sourceChannel > 3)
                    return false;
            }
            output.block.useLevels = std::int32_t(reader.U32());
            output.pixelFormat = std::int32_t(reader.U32());
            output.selected = reader.U8() != 0;
        }
        if (output.generator >= kGeneratorCount)
            return false;
        outputs.push_back(output);
    }
    return reader.Ok();
}

void WriteLinked(Writer& writer, const std::vector<KitInput>& inputs, const std::vector<KitOutput>& outputs)
{
    writer.Bytes(kLinkedMagic, 4);
    writer.U32(std::uint32_t(inputs.size()));
    writer.U32(std::uint32_t(outputs.size()));
    for (const KitInput& input : inputs)
    {
        writer.U32(input.identifier);
        writer.U32(input.kind);
        for (float v : input.value)
            writer.F32(v);
        writer.U8(input.constant ? 1 : 0);
        writer.String(input.name);
    }
    for (const KitOutput& output : outputs)
    {
        writer.U32(output.identifier);
        writer.U32(output.generator);
        writer.U32(output.input);
        for (float p : output.parameters)
            writer.F32(p);
        writer.U8(output.shuffled ? 1 : 0);
        for (const SubstanceShuffleChannel& c : output.block.channels)
        {
            writer.U32(c.sourceOutput);
            writer.U32(std::uint32_t(c.sourceChannel));
            writer.F32(c.low);
            writer.F32(c.high);
        }
        writer.U32(std::uint32_t(output.block.useLevels));
        writer.U32(std::uint32_t(output.pixelFormat));
        writer.U8(output.selected ? 1 : 0);
    }
}

std::uint32_t NextFreeIdentifier(const std::set<std::uint32_t>& taken)
{
    std::uint32_t candidate = taken.empty() ? 1 : *taken.rbegin() + 1;
    while (candidate == 0 || taken.count(candidate))
        ++candidate;
    return candidate;
}

std::uint32_t Hash(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}
} // namespace

struct SubstanceEngineContext
{
    int unused = 0;
};

struct SubstanceLinkerContext
{
    SubstanceIdentifierCallback callback = nullptr;
};

struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context = nullptr;
    std::vector<KitInput> inputs;
    std::vector<KitOutput> outputs;
    std::vector<std::uint8_t> linked;
};

struct SubstanceHandle
{
    std::vector<KitInput> inputs;
    std::vector<KitOutput> outputs;   // every output of the linked data
    std::vector<std::uint32_t> visible;  // the selected ones, in order

    const KitInput* FindInput(std::uint32_t identifier) const
    {
        for (const KitInput& input : inputs)
            if (input.identifier == identifier)
                return &input;
        return nullptr;
    }
    const KitOutput* FindOutput(std::uint32_t identifier) const
    {
        for (const KitOutput& output : outputs)
            if (output.identifier == identifier)
                return &output;
        return nullptr;
    }
    // A stored float as an integer, saturated at the type's range (NaN reads as 0).
    static std::int32_t SaturatedInt(float value)
    {
        if (!(value == value))
            return 0;
        if (value >= 2147483647.0f)
            return std::numeric_limits<std::int32_t>::max();
        if (value <= -2147483648.0f)
            return std::numeric_limits<std::int32_t>::min();
        return std::int32_t(value);
    }
    // A stored size exponent, clamped before it becomes an integer: packages carry arbitrary floats.
    static int SizeExponent(float value)
    {
        if (!(value > 0.0f))
            return 0;
        return value >= 11.0f ? 11 : int(value);
    }
    void Size(int& width, int& height) const
    {
        width = height = 256;
        for (const KitInput& input : inputs)
            if (input.name == "$outputsize")
            {
                width = 1 << SizeExponent(input.value[0]);
                height = 1 << SizeExponent(input.value[1]);
            }
    }
    // The colour of a base or shuffled output; `depth` stops shuffles that point at each other.
    void Evaluate(const KitOutput& output, int x, int y, int width, int height, int level, float rgba[4], int depth) const
    {
        if (output.shuffled)
        {
            for (int c = 0; c < 4; ++c)
            {
                const SubstanceShuffleChannel& channel = output.block.channels[c];
                const KitOutput* source = FindOutput(channel.sourceOutput);
                float value[4] = { 0, 0, 0, 0 };
                if (source != nullptr && depth < 4)
                    Evaluate(*source, x, y, width, height, level, value, depth + 1);
                float v = value[channel.sourceChannel & 3];
                if (output.block.useLevels)
                    v = channel.low + v * (channel.high - channel.low);
                rgba[c] = v;
            }
            return;
        }
        const KitInput* input = FindInput(output.input);
        switch (output.generator)
        {
        case 0:
            for (int c = 0; c < 4; ++c)
                rgba[c] = input != nullptr ? input->value[c] : 0.0f;
            break;
        case 1:
        {
            const float t = (float(y) + 0.5f) / float(height);
            for (int c = 0; c < 4; ++c)
                rgba[c] = output.parameters[c] + (output.parameters[4 + c] - output.parameters[c]) * t;
            break;
        }
        case 2:
        {
            const int square = std::max(1, 8 >> level);
            const bool odd = ((x / square) + (y / square)) & 1;
            for (int c = 0; c < 4; ++c)
                rgba[c] = output.parameters[(odd ? 4 : 0) + c];
            break;
        }
        case 4:
            // The input's image, scaled to the output by taking the nearest pixel.
            if (input != nullptr && !input->image.empty())
            {
                const int sx = std::min(input->imageWidth - 1, int(std::int64_t(x) * input->imageWidth / width));
                const int sy = std::min(input->imageHeight - 1, int(std::int64_t(y) * input->imageHeight / height));
                const std::uint8_t* p = input->image.data() + (std::size_t(sy) * std::size_t(input->imageWidth) + std::size_t(sx)) * 4;
                for (int c = 0; c < 4; ++c)
                    rgba[c] = float(p[c]) / 255.0f;
            }
            else
                for (int c = 0; c < 4; ++c)
                    rgba[c] = 0.0f;
            break;
        default:
        {
            const std::uint32_t seed = input != nullptr ? std::uint32_t(SaturatedInt(input->value[0])) : 0u;
            const float grey = float(Hash(std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ Hash(seed)) & 0xFF) / 255.0f;
            rgba[0] = rgba[1] = rgba[2] = grey;
            rgba[3] = 1.0f;
        }
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Compressed output: PVRTC at 4 bits per pixel (RGBA). Each 4 x 4 block stores two colours, A and
// B, and a 2-bit weight per pixel; a pixel's A and B are the bilinear blend of the four nearest
// blocks' colours, so the weights are chosen after the colours, against exactly what a decoder
// will blend. A block takes the per-channel minimum of its pixels as A and the maximum as B, in
// the opaque colour form when every pixel is opaque and the translucent form otherwise.

namespace
{
struct PvrtcColour
{
    int r, g, b, a;  // 5-bit colour and 4-bit alpha, as a decoder expands the stored bits
};

int Quantize(int value, int levels)
{
    return (value * levels + 127) / 255;
}

// Stores a colour in one half of the colour word and gives back what a decoder reads from it.
// `second` is colour B (high half), which keeps one more bit of blue.
std::uint32_t PackPvrtcColour(const int rgba[4], bool opaque, bool second, PvrtcColour& decoded)
{
    if (opaque)
    {
        const int r = Quantize(rgba[0], 31), g = Quantize(rgba[1], 31);
        decoded = { r, g, 0, 0xF };
        if (second)
        {
            decoded.b = Quantize(rgba[2], 31);
            return 0x8000u | std::uint32_t(r << 10 | g << 5 | decoded.b);
        }
        const int b = Quantize(rgba[2], 15);
        decoded.b = (b << 1) | (b >> 3);
        return 0x8000u | std::uint32_t(r << 10 | g << 5 | b << 1);
    }
    const int a = Quantize(rgba[3], 7), r = Quantize(rgba[0], 15), g = Quantize(rgba[1], 15);
    decoded = { (r << 1) | (r >> 3), (g << 1) | (g >> 3), 0, a << 1 };
    if (second)
    {
        const int b = Quantize(rgba[2], 15);
        decoded.b = (b << 1) | (b >> 3);
        return std::uint32_t(a << 12 | r << 8 | g << 4 | b);
    }
    const int b = Quantize(rgba[2], 7);
    decoded.b = (b << 2) | (b >> 1);
    return std::uint32_t(a << 12 | r << 8 | g << 4 | b << 1);
}

// The word order of the format: the bits of x and y interleaved over the smaller side (y in the
// even bits), the larger side's remaining bits above.
std::size_t PvrtcWordIndex(int wordsX, int wordsY, int x, int y)
{
    const int shared = std::min(wordsX, wordsY);
    std::size_t index = 0;
    int bits = 0;
    for (int bit = 1; bit < shared; bit <<= 1, ++bits)
    {
        if (y & bit)
            index |= std::size_t(1) << (2 * bits);
        if (x & bit)
            index |= std::size_t(1) << (2 * bits + 1);
    }
    const int rest = wordsY < wordsX ? x : y;
    return index | (std::size_t(rest >> bits) << (2 * bits));
}
} // namespace

std::size_t PvrtcLevelBytes(int width, int height)
{
    return std::size_t(std::max(2, width / 4)) * std::size_t(std::max(2, height / 4)) * 8;
}

void EncodePvrtc4(const std::uint8_t* rgba, int width, int height, std::uint8_t* out)
{
    const int wordsX = std::max(2, width / 4), wordsY = std::max(2, height / 4);
    const int fullWidth = wordsX * 4, fullHeight = wordsY * 4;
    // A level smaller than the block grid repeats itself over it, as the decoder wraps around.
    auto texel = [&](int x, int y) { return rgba + (std::size_t(y % height) * std::size_t(width) + std::size_t(x % width)) * 4; };
    std::vector<PvrtcColour> colourA(std::size_t(wordsX) * wordsY), colourB(colourA.size());
    std::vector<std::uint32_t> colourWords(colourA.size()), modulation(colourA.size(), 0);
    for (int by = 0; by < wordsY; ++by)
        for (int bx = 0; bx < wordsX; ++bx)
        {
            int low[4] = { 255, 255, 255, 255 }, high[4] = { 0, 0, 0, 0 };
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    const std::uint8_t* p = texel(bx * 4 + x, by * 4 + y);
                    for (int c = 0; c < 4; ++c)
                    {
                        low[c] = std::min(low[c], int(p[c]));
                        high[c] = std::max(high[c], int(p[c]));
                    }
                }
            const bool opaque = low[3] == 255;
            const std::size_t block = std::size_t(by) * wordsX + bx;
            colourWords[block] = PackPvrtcColour(low, opaque, false, colourA[block]) |
                PackPvrtcColour(high, opaque, true, colourB[block]) << 16;
        }
    static const int kWeights[4] = { 0, 3, 5, 8 };
    for (int y = 0; y < fullHeight; ++y)
        for (int x = 0; x < fullWidth; ++x)
        {
            // The four blocks a decoder blends for this pixel, and their weights.
            const int sx = (x - 2 + fullWidth) % fullWidth, sy = (y - 2 + fullHeight) % fullHeight;
            const int wx = sx / 4, wy = sy / 4, fx = sx % 4, fy = sy % 4;
            const int x1 = (wx + 1) % wordsX, y1 = (wy + 1) % wordsY;
            const std::size_t corners[4] = { std::size_t(wy) * wordsX + wx, std::size_t(wy) * wordsX + x1,
                std::size_t(y1) * wordsX + wx, std::size_t(y1) * wordsX + x1 };
            const int weights[4] = { (4 - fx) * (4 - fy), fx * (4 - fy), (4 - fx) * fy, fx * fy };
            auto blend = [&](const std::vector<PvrtcColour>& colours, int out[4]) {
                int sum[4] = { 0, 0, 0, 0 };
                for (int k = 0; k < 4; ++k)
                {
                    const PvrtcColour& c = colours[corners[k]];
                    sum[0] += c.r * weights[k];
                    sum[1] += c.g * weights[k];
                    sum[2] += c.b * weights[k];
                    sum[3] += c.a * weights[k];
                }
                for (int c = 0; c < 3; ++c)
                    out[c] = (sum[c] >> 6) + (sum[c] >> 1);
                out[3] = (sum[3] >> 4) + sum[3];
            };
            int a[4], b[4];
            blend(colourA, a);
            blend(colourB, b);
            const std::uint8_t* wanted = texel(x, y);
            int best = 0;
            long bestError = -1;
            for (int i = 0; i < 4; ++i)
            {
                long error = 0;
                for (int c = 0; c < 4; ++c)
                {
                    const long d = long((a[c] * (8 - kWeights[i]) + b[c] * kWeights[i]) / 8) - long(wanted[c]);
                    error += d * d;
                }
                if (bestError < 0 || error < bestError)
                {
                    bestError = error;
                    best = i;
                }
            }
            const std::size_t block = std::size_t(y / 4) * wordsX + std::size_t(x / 4);
            modulation[block] |= std::uint32_t(best) << (2 * ((y % 4) * 4 + (x % 4)));
        }
    for (int by = 0; by < wordsY; ++by)
        for (int bx = 0; bx < wordsX; ++bx)
        {
            const std::size_t block = std::size_t(by) * wordsX + bx;
            std::uint8_t* word = out + PvrtcWordIndex(wordsX, wordsY, bx, by) * 8;
            for (int i = 0; i < 4; ++i)
            {
                word[i] = std::uint8_t(modulation[block] >> (8 * i));
                word[4 + i] = std::uint8_t(colourWords[block] >> (8 * i));
            }
        }
}

const char* substanceResultText(int result)
{
    switch (result)
    {
    case kSubstanceSuccess: return "success";
    case kSubstanceInvalidArgument: return "invalid argument";
    case kSubstanceInvalidData: return "invalid data";
    case kSubstanceNotFound: return "identifier not found";
    case kSubstanceIndexOutOfRange: return "index out of range";
    case kSubstanceOutOfMemory: return "out of memory";
    case kSubstanceUnsupported: return "unsupported";
    case kSubstanceInjectedFailure: return "failure asked for by a test";
    default: return "unknown result";
    }
}

void substanceKitSetFailure(SubstanceKitOperation operation, bool fail)
{
    if (operation >= 0 && operation < kSubstanceOpCount)
        gFailures[operation].store(fail);
}

void substanceKitClearFailures()
{
    for (std::atomic<bool>& failure : gFailures)
        failure.store(false);
}

int substanceEngineContextInit(SubstanceEngineContext** context)
{
    if (context == nullptr)
        return kSubstanceInvalidArgument;
    *context = new (std::nothrow) SubstanceEngineContext();
    return *context ? kSubstanceSuccess : kSubstanceOutOfMemory;
}

int substanceEngineContextRelease(SubstanceEngineContext* context)
{
    delete context;
    return kSubstanceSuccess;
}

int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned apiVersion, int target)
{
    if (context == nullptr)
        return kSubstanceInvalidArgument;
    *context = nullptr;
    if (Failing(kSubstanceOpLinkerContextInit))
        return kSubstanceInjectedFailure;
    if (apiVersion != kSubstanceLinkerApiVersion || target != kSubstanceLinkerTarget)
        return kSubstanceUnsupported;
    *context = new (std::nothrow) SubstanceLinkerContext();
    return *context ? kSubstanceSuccess : kSubstanceOutOfMemory;
}

int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, int slot, SubstanceIdentifierCallback callback)
{
    if (Failing(kSubstanceOpLinkerSetCallback))
        return kSubstanceInjectedFailure;
    if (context == nullptr || slot != kSubstanceCallbackIdentifierChanged)
        return kSubstanceInvalidArgument;
    context->callback = callback;
    return kSubstanceSuccess;
}

int substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    delete context;
    return kSubstanceSuccess;
}

int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (handle == nullptr || context == nullptr)
        return kSubstanceInvalidArgument;
    *handle = nullptr;
    if (Failing(kSubstanceOpLinkerHandleInit))
        return kSubstanceInjectedFailure;
    *handle = new (std::nothrow) SubstanceLinkerHandle();
    if (*handle == nullptr)
        return kSubstanceOutOfMemory;
    (*handle)->context = context;
    return kSubstanceSuccess;
}

int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    delete handle;
    return kSubstanceSuccess;
}

int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, std::size_t size)
{
    if (handle == nullptr || data == nullptr)
        return kSubstanceInvalidArgument;
    if (Failing(kSubstanceOpPushAssemblyMemory))
        return kSubstanceInjectedFailure;
    std::vector<KitInput> inputs;
    std::vector<KitOutput> outputs;
    if (!ReadBlock(data, size, false, inputs, outputs))
        return kSubstanceInvalidData;
    std::set<std::uint32_t> takenInputs, takenOutputs;
    for (const KitInput& input : handle->inputs)
        takenInputs.insert(input.identifier);
    for (const KitOutput& output : handle->outputs)
        takenOutputs.insert(output.identifier);
    // Identifiers already in the link get new ones; the package's own references follow.
    std::map<std::uint32_t, std::uint32_t> renamedInputs;
    for (KitInput& input : inputs)
    {
        if (takenInputs.count(input.identifier))
        {
            const std::uint32_t renamed = NextFreeIdentifier(takenInputs);
            renamedInputs[input.identifier] = renamed;
            if (handle->context->callback != nullptr)
                handle->context->callback(handle, 1, input.identifier, renamed);
            input.identifier = renamed;
        }
        takenInputs.insert(input.identifier);
    }
    for (KitOutput& output : outputs)
    {
        auto renamedInput = renamedInputs.find(output.input);
        if (renamedInput != renamedInputs.end())
            output.input = renamedInput->second;
        if (takenOutputs.count(output.identifier))
        {
            const std::uint32_t renamed = NextFreeIdentifier(takenOutputs);
            if (handle->context->callback != nullptr)
                handle->context->callback(handle, 0, output.identifier, renamed);
            output.identifier = renamed;
        }
        takenOutputs.insert(output.identifier);
    }
    handle->inputs.insert(handle->inputs.end(), inputs.begin(), inputs.end());
    handle->outputs.insert(handle->outputs.end(), outputs.begin(), outputs.end());
    return kSubstanceSuccess;
}

int substanceLinkerHandleCreateOutputCompShuffle(SubstanceLinkerHandle* handle, std::uint32_t* newOutput, int pixelFormat,
    int, int, const SubstanceShuffleBlock* block)
{
    if (handle == nullptr || newOutput == nullptr || block == nullptr)
        return kSubstanceInvalidArgument;
    if (Failing(kSubstanceOpOutputShuffle))
        return kSubstanceInjectedFailure;
    std::set<std::uint32_t> taken;
    for (const KitOutput& output : handle->outputs)
        taken.insert(output.identifier);
    for (const SubstanceShuffleChannel& channel : block->channels)
        if (!taken.count(channel.sourceOutput) || channel.sourceChannel < 0 || channel.sourceChannel > 3)
            return kSubstanceNotFound;
    KitOutput output;
    output.identifier = NextFreeIdentifier(taken);
    output.shuffled = true;
    output.block = *block;
    output.pixelFormat = pixelFormat;
    handle->outputs.push_back(output);
    *newOutput = output.identifier;
    return kSubstanceSuccess;
}

int substanceLinkerHandleSetInputConstant(SubstanceLinkerHandle* handle, std::uint32_t identifier, const float value[4])
{
    if (handle == nullptr || value == nullptr)
        return kSubstanceInvalidArgument;
    if (Failing(kSubstanceOpInputConstant))
        return kSubstanceInjectedFailure;
    for (KitInput& input : handle->inputs)
        if (input.identifier == identifier)
        {
            std::memcpy(input.value, value, sizeof(input.value));
            input.constant = true;
            return kSubstanceSuccess;
        }
    return kSubstanceNotFound;
}

int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, std::uint32_t identifier)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    if (Failing(kSubstanceOpSelectOutputs))
        return kSubstanceInjectedFailure;
    if (mode == 2)
    {
        for (KitOutput& output : handle->outputs)
            output.selected = false;
        return kSubstanceSuccess;
    }
    if (mode != 1)
        return kSubstanceInvalidArgument;
    for (KitOutput& output : handle->outputs)
        if (output.identifier == identifier)
        {
            output.selected = true;
            return kSubstanceSuccess;
        }
    return kSubstanceNotFound;
}

int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, std::size_t* size)
{
    if (handle == nullptr || data == nullptr || size == nullptr)
        return kSubstanceInvalidArgument;
    if (Failing(kSubstanceOpLink))
        return kSubstanceInjectedFailure;
    if (handle->outputs.empty())
        return kSubstanceInvalidData;
    std::vector<KitOutput> outputs = handle->outputs;
    if (std::none_of(outputs.begin(), outputs.end(), [](const KitOutput& o) { return o.selected; }))
        for (KitOutput& output : outputs)
            output.selected = true;
    Writer writer;
    WriteLinked(writer, handle->inputs, outputs);
    handle->linked.swap(writer.bytes);
    *data = handle->linked.data();
    *size = handle->linked.size();
    return kSubstanceSuccess;
}

int substanceHandleInit(SubstanceHandle** handle, SubstanceEngineContext* context, const void* data, std::size_t size, void*)
{
    if (handle == nullptr || context == nullptr || data == nullptr)
        return kSubstanceInvalidArgument;
    *handle = nullptr;
    if (Failing(kSubstanceOpHandleInit))
        return kSubstanceInjectedFailure;
    SubstanceHandle* made = new (std::nothrow) SubstanceHandle();
    if (made == nullptr)
        return kSubstanceOutOfMemory;
    if (!ReadBlock(data, size, true, made->inputs, made->outputs))
    {
        delete made;
        return kSubstanceInvalidData;
    }
    for (const KitOutput& output : made->outputs)
        if (output.selected)
            made->visible.push_back(output.identifier);
    *handle = made;
    return kSubstanceSuccess;
}

int substanceHandleRelease(SubstanceHandle* handle)
{
    delete handle;
    return kSubstanceSuccess;
}

int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned index, SubstanceInputDescription* description)
{
    if (handle == nullptr || description == nullptr)
        return kSubstanceInvalidArgument;
    if (Failing(kSubstanceOpInputDescription))
        return kSubstanceInjectedFailure;
    if (index >= handle->inputs.size())
        return kSubstanceIndexOutOfRange;
    const KitInput& input = handle->inputs[index];
    description->identifier = input.identifier;
    description->kind = input.kind;
    std::memcpy(description->defaultValue, input.value, sizeof(input.value));
    return kSubstanceSuccess;
}

int substanceHandleSetInputFloat(SubstanceHandle* handle, unsigned index, const float value[4])
{
    if (handle == nullptr || value == nullptr)
        return kSubstanceInvalidArgument;
    if (index >= handle->inputs.size())
        return kSubstanceIndexOutOfRange;
    KitInput& input = handle->inputs[index];
    if (!input.constant && input.kind != kInputKindImage)
        for (int c = 0; c < 4; ++c)
            input.value[c] = std::isfinite(value[c]) ? value[c] : 0.0f;
    return kSubstanceSuccess;
}

int substanceHandleSetInputImage(SubstanceHandle* handle, unsigned index, const void* pixels, int width, int height)
{
    if (handle == nullptr || pixels == nullptr || width <= 0 || height <= 0 || width > kLargestInputImageSide ||
        height > kLargestInputImageSide)
        return kSubstanceInvalidArgument;
    if (index >= handle->inputs.size())
        return kSubstanceIndexOutOfRange;
    KitInput& input = handle->inputs[index];
    if (input.kind != kInputKindImage)
        return kSubstanceInvalidArgument;
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(pixels);
    input.image.assign(bytes, bytes + std::size_t(width) * std::size_t(height) * 4);
    input.imageWidth = width;
    input.imageHeight = height;
    return kSubstanceSuccess;
}

int substanceHandleGetOutputCount(SubstanceHandle* handle, unsigned* count)
{
    if (handle == nullptr || count == nullptr)
        return kSubstanceInvalidArgument;
    *count = unsigned(handle->visible.size());
    return kSubstanceSuccess;
}

int substanceHandleGetOutputIdentifier(SubstanceHandle* handle, unsigned index, std::uint32_t* identifier)
{
    if (handle == nullptr || identifier == nullptr)
        return kSubstanceInvalidArgument;
    if (index >= handle->visible.size())
        return kSubstanceIndexOutOfRange;
    *identifier = handle->visible[index];
    return kSubstanceSuccess;
}

int substanceHandleGetOutputSize(SubstanceHandle* handle, int* width, int* height)
{
    if (handle == nullptr || width == nullptr || height == nullptr)
        return kSubstanceInvalidArgument;
    handle->Size(*width, *height);
    return kSubstanceSuccess;
}

int substanceHandleRenderOutput(SubstanceHandle* handle, std::uint32_t identifier, int mipCount, void* pixels,
    std::size_t capacity)
{
    if (handle == nullptr || pixels == nullptr || mipCount < 1)
        return kSubstanceInvalidArgument;
    if (Failing(kSubstanceOpRender))
        return kSubstanceInjectedFailure;
    const KitOutput* output = handle->FindOutput(identifier);
    if (output == nullptr || std::find(handle->visible.begin(), handle->visible.end(), identifier) == handle->visible.end())
        return kSubstanceNotFound;
    const bool compressed = output->pixelFormat == kSubstancePixelPVRTC4;
    if (output->pixelFormat != kSubstancePixelRGBA8 && !compressed)
        return kSubstanceUnsupported;
    int width = 0, height = 0;
    handle->Size(width, height);
    std::size_t needed = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        needed += compressed ? PvrtcLevelBytes(w, h) : std::size_t(w) * std::size_t(h) * 4;
    }
    if (needed > capacity)
        return kSubstanceInvalidArgument;
    std::uint8_t* p = static_cast<std::uint8_t*>(pixels);
    std::vector<std::uint8_t> level32;
    for (int level = 0; level < mipCount; ++level)
    {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        level32.resize(std::size_t(w) * std::size_t(h) * 4);
        std::uint8_t* texel = compressed ? level32.data() : p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, texel += 4)
            {
                float rgba[4];
                handle->Evaluate(*output, x, y, w, h, level, rgba, 0);
                for (int c = 0; c < 4; ++c)
                    texel[c] = std::uint8_t(std::lround(std::clamp(rgba[c], 0.0f, 1.0f) * 255.0f));
            }
        if (compressed)
        {
            EncodePvrtc4(level32.data(), w, h, p);
            p += PvrtcLevelBytes(w, h);
        }
        else
            p = texel;
    }
    return kSubstanceSuccess;
}

std::size_t substanceWritePackage(const SubstancePackageInput* inputs, std::size_t inputCount,
    const SubstancePackageOutput* outputs, std::size_t outputCount, std::uint8_t* buffer, std::size_t capacity)
{
    Writer writer;
    writer.Bytes(kPackageMagic, 4);
    writer.U32(1);
    writer.U32(std::uint32_t(inputCount));
    writer.U32(std::uint32_t(outputCount));
    for (std::size_t i = 0; i < inputCount; ++i)
    {
        writer.U32(inputs[i].identifier);
        writer.U32(inputs[i].kind);
        for (float v : inputs[i].defaultValue)
            writer.F32(v);
        writer.String(inputs[i].name != nullptr ? inputs[i].name : "");
    }
    for (std::size_t i = 0; i < outputCount; ++i)
    {
        writer.U32(outputs[i].identifier);
        writer.U32(outputs[i].generator);
        writer.U32(outputs[i].input);
        for (float p : outputs[i].parameters)
            writer.F32(p);
    }
    if (buffer != nullptr && writer.bytes.size() <= capacity)
        std::memcpy(buffer, writer.bytes.data(), writer.bytes.size());
    return writer.bytes.size();
}
