#include "External/Substance/SubstanceKit.h"

#include <algorithm>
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

constexpr std::uint32_t kGeneratorCount = 4;
constexpr std::uint32_t kInputKindCount = 5;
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
    void Size(int& width, int& height) const
    {
        width = height = 256;
        for (const KitInput& input : inputs)
            if (input.name == "$outputsize")
            {
                width = 1 << std::clamp(int(input.value[0]), 0, 11);
                height = 1 << std::clamp(int(input.value[1]), 0, 11);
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
        default:
        {
            const std::uint32_t seed = input != nullptr ? std::uint32_t(std::int32_t(input->value[0])) : 0u;
            const float grey = float(Hash(std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ Hash(seed)) & 0xFF) / 255.0f;
            rgba[0] = rgba[1] = rgba[2] = grey;
            rgba[3] = 1.0f;
        }
        }
    }
};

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
    if (!input.constant)
        for (int c = 0; c < 4; ++c)
            input.value[c] = std::isfinite(value[c]) ? value[c] : 0.0f;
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
    if (output->pixelFormat != kSubstancePixelRGBA8)
        return kSubstanceUnsupported;
    int width = 0, height = 0;
    handle->Size(width, height);
    std::size_t needed = 0;
    for (int level = 0; level < mipCount; ++level)
        needed += std::size_t(std::max(width >> level, 1)) * std::size_t(std::max(height >> level, 1)) * 4;
    if (needed > capacity)
        return kSubstanceInvalidArgument;
    std::uint8_t* p = static_cast<std::uint8_t*>(pixels);
    for (int level = 0; level < mipCount; ++level)
    {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, p += 4)
            {
                float rgba[4];
                handle->Evaluate(*output, x, y, w, h, level, rgba, 0);
                for (int c = 0; c < 4; ++c)
                    p[c] = std::uint8_t(std::lround(std::clamp(rgba[c], 0.0f, 1.0f) * 255.0f));
            }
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
