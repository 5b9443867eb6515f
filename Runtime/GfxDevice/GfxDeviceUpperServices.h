#pragma once
// What the graphics device asks of the libraries above it: the shaders' property sheets, the
// shader state's value resolution and the property-name table (for binding programs and setting
// fixed-function state), the meshes' vertex transformation (for dynamic batches) and skin jobs (run
// and dropped on the device's queue), and the reloads
// after a lost context (every texture, every shader, every render texture's surfaces). The device sits below those libraries, so it owns this table and
// each owner fills its fields from a registration in its own file, in the form
// Runtime/Utilities/UpperServices.h describes: a field nobody filled is reported once by name,
// and the device goes on as without the value (the default value, no state change, no reload).

#include "Runtime/Utilities/UpperServices.h"

#include <cstdint>

class Matrix4x4f;
struct SkinJob;
struct Vector4f;
struct ParserFloatValue;
struct ParserColorValue;
struct ParserVectorValue;
struct TextureStageRecord;
namespace Tintcraft
{
class PropertySheet;
}

struct GfxDeviceUpperServices
{
    // The shaders' property sheets (the sheet, then the global sheet), by property name ID.
    std::int32_t (*getVectorProperty)(const Tintcraft::PropertySheet* sheet, std::int32_t name, float* outValue) = nullptr;
    std::int32_t (*getFloatProperty)(const Tintcraft::PropertySheet* sheet, std::int32_t name, float* outValue) = nullptr;
    std::int32_t (*findPropertyValueForBinding)(const Tintcraft::PropertySheet* sheet, std::int32_t name,
        std::int32_t wantedCount, float* outValues, std::int32_t* outCount) = nullptr;
    std::int32_t (*fillTextureStage)(const Tintcraft::PropertySheet* sheet, std::int32_t name, std::int32_t dimension,
        TextureStageRecord* outRecord) = nullptr;
    // The ID of a property name, interned when new.
    std::int32_t (*internPropertyName)(const char* name) = nullptr;
    // A shader state's float or colour value: the literal, or the property's value from the sheet.
    float (*resolveFloatProperty)(const ParserFloatValue& value, const Tintcraft::PropertySheet* properties) = nullptr;
    void (*resolveVectorProperty)(Vector4f& out, const ParserColorValue& value,
        const Tintcraft::PropertySheet* properties) = nullptr;
    // A texture stage's constant colour (its components literal or from the sheet).
    void (*resolveConstantColor)(Vector4f& out, const ParserVectorValue& value,
        const Tintcraft::PropertySheet* properties) = nullptr;
    // Writes vertexCount vertices of the channels in channelMask, positions, normals and tangents
    // transformed by matrix, packed into destination (a dynamic batch's chunk).
    void (*transformVertexChannels)(void* destination, const void* const* channelData, const int* channelStrides,
        unsigned channelMask, const Matrix4x4f& matrix, unsigned vertexCount) = nullptr;
    // Runs a queued skin job (on a worker or the calling thread); frees the bone matrices of a job
    // the device drops.
    void (*runSkinJob)(SkinJob& job) = nullptr;
    void (*freeSkinJobBuffers)(SkinJob& job) = nullptr;
    // After a lost context: every shader's programs, every texture uploaded again, and every render
    // texture's surfaces released (they are made again at the next activation).
    void (*reloadAllShaders)() = nullptr;
    void (*reloadAllTexturesOnDevice)(bool unload, bool reload, bool forceUnloadAll) = nullptr;
    void (*releaseAllRenderTextureSurfaces)() = nullptr;
};

GfxDeviceUpperServices& GetGfxDeviceUpperServices();

// A field of the table, or null after the report naming it.
#define GFX_UPPER_SERVICE(FIELD) UpperService(GetGfxDeviceUpperServices().FIELD, "graphics device", #FIELD)
