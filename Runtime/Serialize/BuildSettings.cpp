/*
 * Stores the build's scene list, options, version and class hashes, and answers lookups on them.
 * Transfer moves the stored fields; AwakeAfterLoad then derives the level file names and the
 * numeric version, which are not stored themselves. Code that changes levels or m_Version directly
 * leaves those derived values stale until AwakeAfterLoad runs again.
 */
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/VersionNumber.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdio>

BuildSettings::BuildSettings(MemLabelId label) : GlobalGameManager(label)
{
    m_VersionNumber = ParseVersionString(m_Version);
}

BuildSettings::~BuildSettings() {}

// The order of these calls is the stored layout, so moving one changes the format for reading and
// writing alike.
template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    for (bool& reserved : m_Reserved)
        transfer.Transfer(reserved, "reserved");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    // Eleven reserved and three named flags precede this, so the position is brought back to a
    // 4-byte boundary before the string.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    // GetClassHash uses a binary search and needs ascending class IDs. Sorting happens only on
    // writing, so entries that were read keep their stored order, and entries added in memory must
    // be sorted before a lookup.
    if constexpr (TransferFunction::IsWriting())
        std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end());
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
}
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

void BuildSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Rebuilt from scratch, so waking twice adds no duplicates. Three levels give "mainData",
    // "level0" and "level1".
    m_LevelFileNames.clear();
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        if (i == 0)
        {
            m_LevelFileNames.push_back("mainData");
        }
        else
        {
            char name[32];
            std::snprintf(name, sizeof(name), "level%d", int(i - 1));
            m_LevelFileNames.push_back(name);
        }
    }
    // An empty build still gets one scene: both lists receive an entry, which keeps their indices
    // matched and makes GetLevelCount return 1.
    if (levels.empty())
    {
        m_LevelFileNames.push_back("mainData");
        levels.push_back(std::string());
    }
    m_VersionNumber = ParseVersionString(m_Version);
}

std::string BuildSettings::GetLevelFileName(int index) const
{
    if (index < 0 || std::size_t(index) >= m_LevelFileNames.size())
        return std::string();
    return m_LevelFileNames[std::size_t(index)];
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || std::size_t(index) >= levels.size())
        return std::string();
    return DeletePathNameExtension(GetLastPathNameComponent(levels[std::size_t(index)]).c_str()).c_str();
}

// Compares bare names without regard to case, so scenes with the same file name in different
// folders cannot be told apart: the lowest index wins.
int BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (StrICmp(GetLevelName(int(i)), name) == 0)
            return int(i);
    return -1;
}

// A result of 0 means the class has no entry, or that its stored hash is 0. If an ID occurs twice
// in sorted data, the smaller hash is returned.
UInt32 BuildSettings::GetClassHash(int classID) const
{
    auto it = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
        [](const ClassHashEntry& entry, int id) { return entry.first < id; });
    if (it == runtimeClassHashes.end() || it->first != classID)
        return 0;
    return it->second;
}

Object* BuildSettings::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<BuildSettings>(label);
}

void BuildSettings::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(BuildSettings), int(sizeof(BuildSettings)), &BuildSettings::CreateInstance);
}

void RegisterClass_BuildSettings()
{
    RegisterClassCallbacks(ClassID(BuildSettings), &BuildSettings::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(BuildSettings);
