#pragma once
// GPU programs as the devices keep them, and the table of what a program reads.
//
// A GpuProgram is made by a device from one program text of a shader pass and kept by the
// shader's sub-program. Its GpuProgramParameters table lists the uniforms, textures and buffers
// the program reads, each bound to a shader property name ID (FastPropertyName), so that drawing
// fetches values by integer name. Per-draw built-in matrices and the object scale are not values
// of the table: they go to the table's BuiltinParamIndices, which the device fills on every draw.
//
// Tables are filled once when a program is created (where shaders load) and read on the rendering
// thread afterwards; nothing here locks. The value array is kept in property-name order (sorted
// lazily on first read after a change) so that gathering from the ordered property sheets walks
// both in step; a hash of names lost to that because gathering visits every entry anyway.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tintcraft
{
class PropertySheet;
}

// The names a set of programs reads, with the bytes their values take when gathered. Each name
// counts once; names of built-in properties (IDs of 2^30 and above, taken as unsigned) are not
// recorded, the device supplies those.
class UsedPropertySet
{
public:
    // Inserts the name (kept sorted, no duplicates); a new name adds byteSize to the counter.
    void Add(std::int32_t name, std::int32_t byteSize);
    bool Contains(std::int32_t name) const;
    const std::vector<std::int32_t>& GetNames() const { return m_Names; }
    std::int32_t GetByteSize() const { return m_ByteSize; }

private:
    std::vector<std::int32_t> m_Names;
    std::int32_t m_ByteSize = 0;
};

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        std::int32_t name;      // property name ID
        std::int32_t index;     // GL location
        std::int32_t arraySize;
        std::uint8_t rowCount;  // 1 for vectors
        std::uint8_t colCount;  // component count of vectors
    };
    struct TextureParameter
    {
        std::int32_t name;
        std::int32_t index;        // GL location or texture unit
        std::int32_t samplerIndex; // -1: none
        std::int32_t dimension;
    };
    struct BufferParameter
    {
        std::int32_t name;
        std::int32_t index;
    };
    typedef std::vector<ValueParameter> ValueParameterArray;

    // Byte sizes of gathered values.
    static const std::int32_t kVectorValueBytes = 16;
    static const std::int32_t kMatrixValueBytes = 68;
    static const std::int32_t kTextureValueBytes = 80;
    static const std::int32_t kBufferValueBytes = 4;

    enum Status
    {
        kEmpty = 0,
        kChanged = 1,
        kReady = 2
    };

    // Adders take the uniform's name as GLSL reports it (after the built-in uniform names are
    // translated); usedProperties may be null. A name that cannot be interned (the property-name
    // service is not part of the program) is not added.
    void AddVectorParam(std::int32_t location, std::int32_t componentCount, const char* name, UsedPropertySet* usedProperties);
    void AddMatrixParam(std::int32_t location, const char* name, std::int32_t rows, std::int32_t columns,
        UsedPropertySet* usedProperties);
    void AddTextureParam(std::int32_t location, std::int32_t samplerIndex, const char* name, std::int32_t dimension,
        UsedPropertySet* usedProperties);
    void AddBufferParam(std::int32_t index, const char* name, UsedPropertySet* usedProperties);

    // Sorted by name ID (sorts first when changed).
    const ValueParameterArray& GetValueParams();
    const ValueParameter* FindValueParam(std::int32_t name);
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<BufferParameter>& GetBufferParams() const { return m_BufferParams; }

    // Gathers the current values into a flat area: per value parameter a vector's 4 floats (a
    // float with three zeros), or a matrix's float count and its floats (at least 16); per texture
    // parameter its 80-byte stage record; per buffer parameter one word. Values come from the
    // sheet, the global sheet, the device's built-in values or the defaults, as drawing reads
    // them. Writes at most capacity bytes; returns the bytes written (GetValuesSize when the
    // area is large enough).
    std::size_t PrepareValues(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* properties,
        std::uint8_t* out, std::size_t capacity);

    BuiltinParamIndices& GetBuiltinParams() { return m_BuiltinParams; }
    const BuiltinParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    std::int32_t GetValuesSize() const { return m_ValuesSize; }
    Status GetStatus() const { return m_Status; }
    // Highest location of a single one-row vector value, or -1.
    std::int32_t GetMaxSingleVectorLocation() const;

private:
    void Sort();
    void AddValue(std::int32_t name, std::int32_t location, std::int32_t arraySize, std::int32_t rows,
        std::int32_t columns, std::int32_t byteSize, UsedPropertySet* usedProperties);

    ValueParameterArray m_ValueParams;
    std::vector<std::uint32_t> m_NameIndex; // high 16 bits: position in m_ValueParams, low 16 bits all ones
    std::vector<std::int32_t> m_NameIndexNames;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferParameter> m_BufferParams;
    BuiltinParamIndices m_BuiltinParams;
    std::int32_t m_ValuesSize = 0;
    Status m_Status = kEmpty;
};

// A compiled program of one stage of a pass.
class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    bool IsSupported() const { return !m_NotSupported; }
    // The program needs more than the device offers (the shader front end counts its textures).
    void MarkNotSupported() { m_NotSupported = true; }
    std::int32_t GetProgramKind() const { return m_ProgramKind; }

    // Program kind of GLSL ES programs.
    static const std::int32_t kKindGLSLES = 6;

protected:
    std::int32_t m_ProgramKind = -1;
    bool m_NotSupported = false;
};

namespace Tintcraft
{
class SubProgram;
}

// Programs of the GL devices: the source text and one GL program per fog mode (0: none built).
class GpuProgramGL : public GpuProgram
{
public:
    ~GpuProgramGL() override;
    // The ES 2.0 device binds its programs itself; the shader sub-program still calls this.
    virtual void ApplyProgram(Tintcraft::SubProgram& subProgram) = 0;

    const std::string& GetSourceText() const { return m_SourceText; }
    std::uint32_t GetGLProgram(int fogMode) const { return fogMode >= 0 && fogMode < 4 ? m_Programs[fogMode] : 0; }

protected:
    std::string m_SourceText;
    std::uint32_t m_Programs[4] = {};
};
