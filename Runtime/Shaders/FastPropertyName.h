#pragma once
// Property names interned to integers. Shader code and materials name properties by text; every
// lookup afterwards compares integer IDs:
//   -1                        no name ("<noninit>")
//   0x40000000 + index        a built-in vector parameter of the graphics device
//   0x80000000 + index        a built-in matrix parameter
//   0xC0000000 + index        a built-in texture environment
//   anything else             a user name, numbered from 0 in the order names are first interned
// The intern table is process-wide (main thread only) and lives until Cleanup.

#include "Runtime/Utilities/EntryPoint.h"

#include <cstdint>
#include <string>

struct FastPropertyName
{
    enum
    {
        kNoName = -1,
        kBuiltinVectorTag = 1,  // top two bits of a tagged ID
        kBuiltinMatrixTag = 2,
        kBuiltinTexEnvTag = 3
    };
    static constexpr std::uint32_t kBuiltinTagMask = 0xC0000000u;
    static constexpr std::uint32_t kBuiltinIndexMask = 0x3FFFFFFFu;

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
    static bool IsBuiltinID(std::int32_t id)
    {
        return id != kNoName && (std::uint32_t(id) & kBuiltinTagMask) != 0;
    }
    static int GetBuiltinTag(std::int32_t id) { return int(std::uint32_t(id) >> 30); }
    static int GetBuiltinIndex(std::int32_t id) { return int(std::uint32_t(id) & kBuiltinIndexMask); }
    static std::int32_t MakeBuiltinID(int tag, int builtinIndex)
    {
        return std::int32_t((std::uint32_t(tag) << 30) | (std::uint32_t(builtinIndex) & kBuiltinIndexMask));
    }
};

// FastPropertyName::Intern for the graphics device, which sits below this subsystem (program
// parameter tables bind uniforms to property names by ID).
ORVEL_ENTRY_POINT(FastPropertyName, std::int32_t, FastPropertyNameIntern, (const char* name));
