/*
 * Collects the parameters a GPU program consumes and packs their current values into a byte
 * buffer. Adding a parameter turns its name into an ID, files it by kind and marks the set
 * changed; object-scale vectors and per-draw matrices go to the built-in parameters instead and
 * take no room in the packed values. The next lookup or packing sorts the value parameters by name
 * first. Packing writes values in name order, then textures and buffers in the order they were
 * added, so whoever reads the buffer must walk the lists in that same order.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/ShaderPropertyFetch.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"

#include <algorithm>
#include <cstring>

namespace
{
// Names of built-in properties carry a tag in their top two bits.
bool IsBuiltinPropertyName(std::int32_t name)
{
    // The unsigned cast puts negative IDs above the limit too: 0x3FFFFFFF is an ordinary name,
    // while 0x40000000 and -1 are built-in.
    return std::uint32_t(name) >= 0x40000000u;
}

// On false outID is left unset, so callers must drop the parameter instead of using the ID.
bool InternPropertyName(const char* name, std::int32_t& outID)
{
    if (name == nullptr)
        return false;
    auto intern = GFX_UPPER_SERVICE(internPropertyName);
    if (intern == nullptr)
        return false;
    outID = intern(name);
    return true;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// UsedPropertySet

void UsedPropertySet::Add(std::int32_t name, std::int32_t byteSize)
{
    // Built-in names are never recorded, so neither the names nor the byte total reflect them.
    if (IsBuiltinPropertyName(name))
        return;
    // The list stays sorted and free of duplicates, which the binary search in Contains relies on.
    std::vector<std::int32_t>::iterator it = std::lower_bound(m_Names.begin(), m_Names.end(), name);
    if (it != m_Names.end() && *it == name)
        return;
    m_Names.insert(it, name);
    // Counted only when the name is new: a property added twice with 16 bytes adds 16, not 32.
    m_ByteSize += byteSize;
}

bool UsedPropertySet::Contains(std::int32_t name) const
{
    return std::binary_search(m_Names.begin(), m_Names.end(), name);
}

// ------------------------------------------------------------------------------------------------
// GpuProgramParameters

void GpuProgramParameters::AddValue(std::int32_t name, std::int32_t location, std::int32_t arraySize, std::int32_t rows,
    std::int32_t columns, std::int32_t byteSize, UsedPropertySet* usedProperties)
{
    ValueParameter parameter;
    parameter.name = name;
    parameter.index = location;
    parameter.arraySize = arraySize;
    parameter.rowCount = static_cast<std::uint8_t>(rows);
    parameter.colCount = static_cast<std::uint8_t>(columns);
    // Capacity starts at one and then doubles (1, 2, 4, 8), so a program with a single parameter
    // holds a single slot.
    if (m_ValueParams.size() == m_ValueParams.capacity())
        m_ValueParams.reserve(m_ValueParams.empty() ? 1 : m_ValueParams.size() * 2);
    m_ValueParams.push_back(parameter);
    m_ValuesSize += byteSize;
    // Makes the next Sort rebuild the name index; without it lookups would go on using positions
    // from before this parameter was added.
    m_Status = kChanged;
    if (usedProperties)
        usedProperties->Add(name, byteSize);
}

void GpuProgramParameters::AddVectorParam(std::int32_t location, std::int32_t componentCount, const char* name,
    UsedPropertySet* usedProperties)
{
    // A name taken here is stored with the built-in parameters and must not be added as a value as
    // well.
    if (name != nullptr && AddObjectScaleParam(m_BuiltinParams, name, location, componentCount))
        return;
    std::int32_t id;
    if (!InternPropertyName(name, id))
        return;
    AddValue(id, location, 1, 1, componentCount, kVectorValueBytes, usedProperties);
}

void GpuProgramParameters::AddMatrixParam(std::int32_t location, const char* name, std::int32_t rows, std::int32_t columns,
    UsedPropertySet* usedProperties)
{
    if (name != nullptr && AddPerDrawMatrixParam(m_BuiltinParams, name, location, rows, columns))
        return;
    std::int32_t id;
    if (!InternPropertyName(name, id))
        return;
    AddValue(id, location, 1, rows, columns, kMatrixValueBytes, usedProperties);
}

void GpuProgramParameters::AddTextureParam(std::int32_t location, std::int32_t samplerIndex, const char* name,
    std::int32_t dimension, UsedPropertySet* usedProperties)
{
    std::int32_t id;
    if (!InternPropertyName(name, id))
        return;
    if (m_TextureParams.size() == m_TextureParams.capacity())
        m_TextureParams.reserve(m_TextureParams.empty() ? 1 : m_TextureParams.size() * 2);
    m_TextureParams.push_back({ id, location, samplerIndex, dimension });
    m_ValuesSize += kTextureValueBytes;
    m_Status = kChanged;
    if (usedProperties)
        usedProperties->Add(id, 4);
}

void GpuProgramParameters::AddBufferParam(std::int32_t index, const char* name, UsedPropertySet* usedProperties)
{
    std::int32_t id;
    if (!InternPropertyName(name, id))
        return;
    if (m_BufferParams.size() == m_BufferParams.capacity())
        m_BufferParams.reserve(m_BufferParams.empty() ? 1 : m_BufferParams.size() * 2);
    m_BufferParams.push_back({ id, index });
    m_ValuesSize += kBufferValueBytes;
    m_Status = kChanged;
    if (usedProperties)
        usedProperties->Add(id, kBufferValueBytes);
}

void GpuProgramParameters::Sort()
{
    if (m_Status != kChanged)
        return;
    // std::sort is an introsort finished by insertion sort; stability is not needed because the
    // name index below is what lookups use.
    std::sort(m_ValueParams.begin(), m_ValueParams.end(),
        [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; });
    // Sorting moves the parameters, so positions recorded earlier are void and the index is built
    // anew.
    m_NameIndex.clear();
    m_NameIndexNames.clear();
    for (std::size_t i = 0; i < m_ValueParams.size(); ++i)
    {
        // The position sits in the upper 16 bits, so it must stay below 65536: position 3 gives
        // 0x0003FFFF, and shifting right by 16 gives 3 again.
        m_NameIndex.push_back((std::uint32_t(i) << 16) | 0xFFFFu);
        m_NameIndexNames.push_back(m_ValueParams[i].name);
    }
    // Already in name order: the value array was sorted by name.
    m_Status = kReady;
}

const GpuProgramParameters::ValueParameterArray& GpuProgramParameters::GetValueParams()
{
    Sort();
    return m_ValueParams;
}

// Not const because it may sort first. The returned pointer goes stale once a parameter is added,
// since the array may then be reallocated or reordered.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(std::int32_t name)
{
    Sort();
    for (std::size_t i = 0; i < m_NameIndexNames.size(); ++i)
    {
        if (m_NameIndexNames[i] == name)
            return &m_ValueParams[m_NameIndex[i] >> 16];
    }
    return nullptr;
}

// Matrices and arrays are passed over: with vectors at locations 2 and 5 and a matrix at 7 the
// result is 5. It is -1 when there is no single vector. The maximum does not depend on order, so
// no sort is needed.
std::int32_t GpuProgramParameters::GetMaxSingleVectorLocation() const
{
    std::int32_t maxLocation = -1;
    for (const ValueParameter& p : m_ValueParams)
    {
        if (p.rowCount == 1 && p.arraySize == 1)
            maxLocation = std::max(maxLocation, p.index);
    }
    return maxLocation;
}

// ------------------------------------------------------------------------------------------------
// Programs

GpuProgram::~GpuProgram() = default;
GpuProgramGL::~GpuProgramGL() = default;

// Returns the number of bytes written. When the buffer runs out, packing stops there and later
// parameters are not fetched.
std::size_t GpuProgramParameters::PrepareValues(const BuiltinShaderParamValues& builtins,
    const Tintcraft::PropertySheet* properties, std::uint8_t* out, std::size_t capacity)
{
    if (m_Status == kChanged)
        Sort();
    std::size_t at = 0;
    auto write = [&](const void* data, std::size_t bytes) {
        // An exact fit is accepted: with capacity 32 and 16 bytes used, another 16 still go in.
        if (at + bytes > capacity)
            return false;
        std::memcpy(out + at, data, bytes);
        at += bytes;
        return true;
    };
    for (const ValueParameter& p : m_ValueParams)
    {
        if (p.rowCount != 1 || p.arraySize > 1)
        {
            // Matrices are read whole: 16 floats, the count first.
            float matrix[16];
            FetchMatrixProperty(builtins, properties, p.name, matrix);
            // The count precedes the floats, so a matrix takes 4 + 64 = 68 bytes against 16 for a
            // vector.
            const std::int32_t count = 16;
            if (!write(&count, sizeof(count)) || !write(matrix, sizeof(matrix)))
                return at;
            continue;
        }
        // A single float still fills a four-float slot, the rest staying zero: 0.5 is written as
        // 0.5, 0, 0, 0.
        float value[4] = { 0, 0, 0, 0 };
        if (p.colCount == 1)
            FetchFloatProperty(builtins, properties, p.name, value);
        else
            FetchVectorProperty(builtins, properties, p.name, value);
        if (!write(value, sizeof(value)))
            return at;
    }
    for (const TextureParameter& t : m_TextureParams)
    {
        TextureStageRecord record;
        FetchTextureStage(properties, t.name, t.dimension, record);
        // The record goes out as raw bytes, so the reader must use the same struct layout.
        if (!write(&record, sizeof(record)))
            return at;
    }
    for (const BufferParameter& b : m_BufferParams)
    {
        float value = 0.0f;
        FetchFloatProperty(builtins, properties, b.name, &value);
        if (!write(&value, sizeof(value)))
            return at;
    }
    return at;
}
