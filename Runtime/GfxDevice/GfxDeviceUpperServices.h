#pragma once
// What the graphics device asks of the libraries above it: the shaders' property sheets, the
// shader state's value resolution and the property-name table (for binding programs and setting
// fixed-function state), and the reloads after a lost context (every texture, every shader, every
// render texture's surfaces). The device sits below those libraries, so it owns this table and
// each owner fills its fields from a registration in its own file, at start-up before the first
// frame: a program holds a service exactly when it holds the owner's code (the player links every
// library, and so fills every field; a test installs a double or links the owner).
//
// A call on a field nobody filled is reported as an error naming it, once per field and process
// (the device asks on every draw), and the device goes on as without the value: the default value,
// no state change, no reload. A program that lacks the owner says what it does not do instead of
// quietly doing less than the player.
//
// The table lives in constant-initialised storage, so a registration made by a static initialiser
// of another file finds it whatever the order of initialisation. Fields are written before the
// first frame (or by a test between its runs) and only read afterwards, from any thread.

#include <cstdint>

struct Vector4f;
struct ParserFloatValue;
struct ParserColorValue;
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
    // After a lost context: every shader's programs, every texture uploaded again, and every render
    // texture's surfaces released (they are made again at the next activation).
    void (*reloadAllShaders)() = nullptr;
    void (*reloadAllTexturesOnDevice)(bool unload, bool reload, bool forceUnloadAll) = nullptr;
    void (*releaseAllRenderTextureSurfaces)() = nullptr;
};

GfxDeviceUpperServices& GetGfxDeviceUpperServices();

// Logs the error naming a field nobody filled, the first time only.
void ReportMissingGfxDeviceUpperService(const char* field);

// The field's service when filled; otherwise null, after the error naming the field (once per
// field and process).
template <typename Service>
Service GfxDeviceUpperService(Service service, const char* field)
{
    if (service == nullptr)
        ReportMissingGfxDeviceUpperService(field);
    return service;
}

// Reads a field of the table through GfxDeviceUpperService, naming it after the field.
#define GFX_UPPER_SERVICE(FIELD) GfxDeviceUpperService(GetGfxDeviceUpperServices().FIELD, #FIELD)
