#pragma once
// Property sheets: the values shader code reads by property name (Tintcraft::PropertySheet).
//
// The graphics device sits below this subsystem and reads sheets only through the binding lookups
// declared here. Built-in (tagged) names never reach them: the device answers those from its own
// store of built-in values, as a sheet would.

#include <cstdint>

namespace Tintcraft
{
class PropertySheet;
}

// Where a binding lookup found its value.
enum PropertySheetValueSource
{
    kPropertySourceSheet = 0,
    kPropertySourceGlobalSheet = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNoName = 3,
    kPropertySourceDefault = 4
};

// The vector value of a user-named property for program binding: the sheet, else the global sheet
// (also when sheet is null), else (0, 0, 0, 0). Writes four floats; returns the source.
std::int32_t PropertySheetGetVectorValue(const Tintcraft::PropertySheet* sheet, std::int32_t name, float* outValue);

// The float-array value (matrices are 16 floats) of a user-named property for program binding,
// with the same fall-backs; the default is the identity matrix. Writes up to wantedCount floats
// (at most 16 for the default) and their count; returns the source.
std::int32_t PropertySheetFindValueForBinding(const Tintcraft::PropertySheet* sheet, std::int32_t name,
    std::int32_t wantedCount, float* outValues, std::int32_t* outCount);

// The float value of a user-named property for program binding (a vector property answers its
// first component), with the same fall-backs; the default is 0. Returns the source.
std::int32_t PropertySheetGetFloatValue(const Tintcraft::PropertySheet* sheet, std::int32_t name, float* outValue);

// The texture-stage record of a texture property for program binding: the environment of the
// sheet, then of the global sheet, then the device's built-in one (tagged names), then the
// default texture of the asked dimension. Returns the source.
struct TextureStageRecord;
std::int32_t PropertySheetFillTextureStage(const Tintcraft::PropertySheet* sheet, std::int32_t name,
    std::int32_t dimension, TextureStageRecord* outRecord);

#include "Runtime/Shaders/ThreadSharedObject.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

class Texture;
class TexEnv;
struct TexEnvDefaults;

namespace Tintcraft
{
// Floats, four-component vectors, float arrays (matrices are arrays of 16) and texture
// environments by property name ID. Every shader owns a sheet of its declared defaults, and one
// global sheet holds the values set for all shaders at once.
//
// A texture property X comes with two companion vectors: "X_ST" (UV scale x scale, offset) and
// "X_TexelSize" (1/width, 1/height, width, height), kept in step with its environment. When a
// companion name is a built-in vector the device's value is the companion.
class PropertySheet : public ThreadSharedObject
{
public:
    struct Vector { float v[4]; };
    struct TexEnvEntry
    {
        TexEnv* texEnv;    // owned by the sheet
        float* scaleOffset; // the "_ST" companion
        float* texelSize;   // the "_TexelSize" companion
    };

    PropertySheet() = default;
    // Copies the values, colour names and texture environments (each copied, with its
    // companions) of source; the copy has no owner.
    explicit PropertySheet(const PropertySheet& source);
    ~PropertySheet() override;

    void SetFloat(std::int32_t name, float value) { m_Floats[name] = value; }
    // 32-bit integers (buffer bindings of programs).
    void SetInt(std::int32_t name, std::int32_t value) { m_Ints[name] = value; }
    // Both report whether a new entry was inserted.
    bool SetVector(std::int32_t name, const float value[4]);
    bool SetVectorComponents(std::int32_t name, float x, float y, float z, float w);
    // A new entry has the other three components 0.
    void SetVectorComponent(std::int32_t name, int index, float value);
    // New names append; an existing entry that holds fewer floats than count moves to the end.
    void SetFloatArray(std::int32_t name, std::int32_t count, const float* values);
    void AddColorName(std::int32_t name) { m_ColorNames.insert(name); }
    bool IsColorName(std::int32_t name) const { return m_ColorNames.count(name) != 0; }

    // Texture properties. The entry is created (with its companions) on first use.
    TexEnvEntry& GetOrCreateTexEnv(std::int32_t name);
    // A declared texture property: its environment made from the declaration.
    void AddTexEnv(std::int32_t name, const TexEnvDefaults& defaults);
    // Binds the texture (null: none) and rewrites both companions; a texture whose dimension
    // differs from the declared one is reported and stays bound.
    void SetTexture(std::int32_t name, Texture* texture);
    // A raw device texture of dimension 2D without a texture object (0: none).
    void SetTextureByID(std::int32_t name, std::int32_t textureID, std::int32_t width, std::int32_t height,
        float uScale, float vScale);
    void SetTextureWithScaleOffset(std::int32_t name, Texture* texture, float scaleX, float scaleY, float offsetX,
        float offsetY);
    void SetTextureOffset(std::int32_t name, float x, float y);
    void SetTextureScale(std::int32_t name, float x, float y);
    // index 0-1 scale, 2-3 offset.
    void SetTextureScaleOffsetComponent(std::int32_t name, int index, float value);
    TexEnv* FindTexEnv(std::int32_t name) const;
    const TexEnvEntry* FindTexEnvEntry(std::int32_t name) const;
    const std::map<std::int32_t, TexEnvEntry>& GetTexEnvs() const { return m_TexEnvs; }

    bool HasProperty(std::int32_t name) const;
    const float* FindFloat(std::int32_t name) const;
    const std::int32_t* FindInt(std::int32_t name) const;
    const float* FindVector(std::int32_t name) const;
    // The floats of an array and their count, or null.
    const float* FindFloatArray(std::int32_t name, std::int32_t* outCount) const;

    // Binding lookups: this sheet (may be null), then the global sheet, then the defaults. Tagged
    // (built-in) names read the device's built-in values. Each returns a PropertySheetValueSource.
    static std::int32_t GetFloatValue(const PropertySheet* sheet, std::int32_t name, float* outValue);
    static std::int32_t GetVectorValue(const PropertySheet* sheet, std::int32_t name, float* outValue);
    // Writes min(stored, wanted) floats (the identity matrix, at most 16 floats, by default).
    static std::int32_t FindValueForBinding(const PropertySheet* sheet, std::int32_t name, std::int32_t wantedCount,
        float* outValues, std::int32_t* outCount);
    // The environment a program or texture stage binds for the name and dimension (5: any): the
    // device's built-in one for tagged names, this sheet's, its declared default texture, the
    // global sheet's, else the default environment of the dimension. Never null.
    static TexEnv* GetTexEnv(const PropertySheet* sheet, std::int32_t name, std::int32_t dimension,
        std::int32_t* outSource = nullptr);

    // The integer for the name: this sheet's when non-zero, else the global sheet's when
    // non-zero, else a zero default. Never null; returns the PropertySheetValueSource.
    static std::int32_t GetIntValue(const PropertySheet* sheet, std::int32_t name, const std::int32_t** outValue);
    // Dimension and texture-generation mode of the environment for the name: this sheet's (or
    // the global sheet's) for a user name, the device's built-in one for a tagged name; both -1
    // when there is none.
    static void GetTexEnvInfo(const PropertySheet* sheet, std::int32_t name, std::int32_t* outDimension,
        std::int32_t* outTexGen);

    std::int32_t GetMemoryUsage() const;

    const std::map<std::int32_t, float>& GetFloats() const { return m_Floats; }
    const std::map<std::int32_t, Vector>& GetVectors() const { return m_Vectors; }
    const std::set<std::int32_t>& GetColorNames() const { return m_ColorNames; }

    void* GetOwner() const { return m_Owner; }
    void SetOwner(void* owner) { m_Owner = owner; }

private:
    std::map<std::int32_t, float> m_Floats;
    std::map<std::int32_t, std::int32_t> m_Ints;
    std::map<std::int32_t, Vector> m_Vectors;
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> m_Arrays; // offset, count
    std::vector<float> m_ArrayData;
    std::set<std::int32_t> m_ColorNames;
    std::map<std::int32_t, TexEnvEntry> m_TexEnvs;
    void* m_Owner = nullptr;

    void EnsureTextureCompanions(std::int32_t name, TexEnvEntry& entry);
    void WriteTexelSize(TexEnvEntry& entry, Texture* texture);
};

// The process-wide sheet of global shader properties (created by InitializeTintcraft; null
// before it and after CleanupTintcraft).
PropertySheet* GetGlobalProperties();
// The global maximum LOD (2147483647 at start).
std::int32_t GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(std::int32_t lod);
// Start-up of the shader runtime's process-wide objects; a second call does nothing.
void InitializeTintcraft();
// Releases the global sheet and clears the property names, tags and keywords.
void CleanupTintcraft();
} // namespace Tintcraft

// Binds the texture to a global shader property (every shader sees it unless its own sheet names
// the property) and resets that environment's transform; the environment, or null before the
// shader runtime started.
TexEnv* SetGlobalShaderTexture(Texture* texture, std::int32_t name);
