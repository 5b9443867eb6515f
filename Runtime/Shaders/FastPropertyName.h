#pragma once
// Property names interned to integers. Shader code and materials name properties by text; every
// lookup afterwards compares integer IDs, laid out as Runtime/GfxDevice/PropertyNameIDs.h says
// (-1 is "<noninit>"; user names are numbered from 0 in the order they are first interned).
// The intern table is process-wide (main thread only) and lives until Cleanup.

#include "Runtime/GfxDevice/PropertyNameIDs.h"

#include <cstdint>
#include <string>

struct FastPropertyName
{
    enum
    {
        kNoName = PropertyNameID::kNoName,
        kBuiltinVectorTag = PropertyNameID::kBuiltinVectorTag,  // top two bits of a tagged ID
        kBuiltinMatrixTag = PropertyNameID::kBuiltinMatrixTag,
        kBuiltinTexEnvTag = PropertyNameID::kBuiltinTexEnvTag
    };
    static constexpr std::uint32_t kBuiltinTagMask = PropertyNameID::kBuiltinTagMask;
    static constexpr std::uint32_t kBuiltinIndexMask = PropertyNameID::kBuiltinIndexMask;

    std::int32_t index = kNoName;

    FastPropertyName() = default;
    explicit FastPropertyName(std::int32_t id) : index(id) {}
    explicit FastPropertyName(const char* name) : index(Intern(name)) {}

    void SetName(const char* name) { index = Intern(name); }
    const char* GetName() const { return GetName(index); }
    bool IsValid() const { return index != kNoName; }
    bool IsBuiltin() const { return IsBuiltinID(index); }

    bool operator==(const FastPropertyName& o) const { return index == o.index; }
    bool operator!=(const FastPropertyName& o) const { return index != o.index; }
    bool operator<(const FastPropertyName& o) const { return index < o.index; }

    // Stored as its text ("name"), interned again when read: IDs differ between runs.
    static const char* GetTypeString() { return "FastPropertyName"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        std::string name = TransferFunction::IsReading() ? std::string() : std::string(GetName());
        transfer.Transfer(name, "name");
        if constexpr (TransferFunction::IsReading())
            index = Intern(name);
    }

    // The ID of a name (interning it when new). Built-in parameter names get their tagged ID.
    static std::int32_t Intern(const char* name);
    static std::int32_t Intern(const std::string& name) { return Intern(name.c_str()); }
    // The text of an ID: the built-in table's name for tagged IDs, "<noninit>" for -1 and for
    // IDs never handed out.
    static const char* GetName(std::int32_t id);
    // Frees the table and the device's built-in name tables; the next Intern rebuilds both.
    static void Cleanup();
    // Number of user names interned so far.
    static int GetUserNameCount();

    // Tagged IDs are the ones whose top two bits are not 00 (-1 excepted).
    static bool IsBuiltinID(std::int32_t id) { return PropertyNameID::IsBuiltin(id); }
    static int GetBuiltinTag(std::int32_t id) { return PropertyNameID::GetBuiltinTag(id); }
    static int GetBuiltinIndex(std::int32_t id) { return PropertyNameID::GetBuiltinIndex(id); }
    static std::int32_t MakeBuiltinID(int tag, int builtinIndex) { return PropertyNameID::MakeBuiltin(tag, builtinIndex); }
};

// FastPropertyName::Intern for the graphics device, which sits below this subsystem (program
// parameter tables bind uniforms to property names by ID).
std::int32_t FastPropertyNameIntern(const char* name);
