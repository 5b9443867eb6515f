#pragma once
// BuildSettings: the global manager the build stores in "mainData": the scenes of the build,
// a few build options, the engine version the data was built with and the serialization hash
// of every engine class compiled into the build. Scene index 0 is the file "mainData", scene
// i >= 1 the file "level%d" with i - 1.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <string>
#include <utility>
#include <vector>

// One entry of the stored class-hash map: a "pair" of "first" (the class ID, stored as "int")
// and "second" (the hash, "UInt32"). A std::pair would name its key "SInt32".
struct ClassHashEntry
{
    SInt32 first;
    UInt32 second;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(first, "first", "int");
        transfer.Transfer(second, "second");
    }

    bool operator<(const ClassHashEntry& other) const
    {
        return first != other.first ? first < other.first : second < other.second;
    }
    bool operator==(const ClassHashEntry& other) const = default;
};

class BuildSettings : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    explicit BuildSettings(MemLabelId label);
    ~BuildSettings() override;

    static int GetClassIDStatic() { return ClassID(BuildSettings); }
    static const char* GetClassStringStatic() { return "BuildSettings"; }
    int GetClassID() const override { return ClassID(BuildSettings); }

    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemap(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    std::string GetLevelFileName(int index) const;
    int GetLevelIndexByName(const std::string& name) const;
    std::string GetLevelName(int index) const;
    UInt32 GetClassHash(int classID) const;
    int GetLevelCount() const { return int(levels.size()); }
    UInt32 GetVersionNumber() const { return m_VersionNumber; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

    std::vector<std::string> levels;
    std::vector<ClassHashEntry> runtimeClassHashes;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    std::string m_Version = "1.6.0";
    std::string m_AuthToken;

private:
    std::vector<std::string> m_LevelFileNames;
    bool m_Reserved[11] = {};
    UInt32 m_VersionNumber = 0;
};

inline BuildSettings* GetBuildSettingsPtr() { return GetBuildSettings(); }

// The class's registration with its code; the engine's class list calls it when the
// serialization library is part of the program.
void RegisterClass_BuildSettings();
