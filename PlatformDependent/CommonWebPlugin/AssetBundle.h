#pragma once
// AssetBundle (class 142): the object inside a downloaded bundle that lists what the bundle
// offers (its container of named assets, the preload table those entries index, the main asset)
// and records the versions of the scripts and engine classes the bundle was built against.
//
// A bundle made from a web stream in memory holds one reference to that stream: the persistent
// manager reads the bundle's serialized files straight from the stream's blocks, so the blocks
// must outlive the open files. A bundle whose files live on disk (in the download cache) keeps
// the list of its file names instead, together with shared locks on those files, so the cache
// sees the item as in use and never evicts it from under the bundle.
//
// Destroying the bundle object does not free blocks under open files: the destructor runs under
// the object-registry lock, where neither the persistent manager nor the stream's decoder may be
// waited for, so it hands its stream and files to a list that is settled outside that lock (at
// the next extraction and at every frame's stream update): files still open are closed first,
// then the stream reference is released.
//
// Stored form (type tree version 3), after the NamedObject part:
//   m_PreloadTable           vector of PPtr<Object>
//   m_Container              map (multimap, byte-wise name order) of string to AssetInfo
//   m_MainAsset              AssetInfo {preloadIndex int, preloadSize int, asset PPtr<Object>}
//   m_ScriptCompatibility    vector of AssetBundleScriptInfo {className, nameSpace,
//                            assemblyName strings, hash UInt32}
//   m_ClassCompatibility     vector of pair {first int (class ID), second UInt32 (hash)}
//   m_RuntimeCompatibility   UInt32 (a binary read starts from 0; a new object has 1)

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/SerializeTraits.h"

class OrvelWebStream;

struct AssetInfo
{
    SInt32 preloadIndex = 0;
    SInt32 preloadSize = 0;
    PPtr<Object> asset;

    DECLARE_TRANSFER_TYPE(AssetInfo)
    {
        transfer.TransferWithTypeString(preloadIndex, "preloadIndex", "int");
        transfer.TransferWithTypeString(preloadSize, "preloadSize", "int");
        transfer.Transfer(asset, "asset");
    }
};

struct AssetBundleScriptInfo
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    UInt32 hash = 0;

    static constexpr bool kMightContainPPtr = false;
    DECLARE_TRANSFER_TYPE(AssetBundleScriptInfo)
    {
        transfer.Transfer(className, "className");
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Transfer(hash, "hash");
    }
};

class AssetBundle : public NamedObject
{
    DECLARE_OBJECT_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::multimap<std::string, AssetInfo> Container;

    explicit AssetBundle(MemLabelId label);
    ~AssetBundle() override;

    bool HasNoObjectReferences() const override { return true; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

    // Runs every check; each failure is formatted with name into errorOut and gives false.
    static bool CheckCompatibility(const AssetBundle& bundle, const std::string& name, std::string& errorOut);

    // Takes one reference on the stream (null: none) and records this bundle in it.
    void SetStream(OrvelWebStream* stream);
    OrvelWebStream* GetStream() const { return m_Stream; }
    // The serialized files of a bundle whose files are on disk, with the descriptors holding the
    // shared locks that mark them as in use (the bundle closes them).
    void SetFileNames(const std::vector<std::string>& names, const std::vector<int>& lockDescriptors);
    const std::vector<std::string>& GetFileNames() const { return m_FileNames; }

    // The files the bundle's unloading closes: the stream's directory files (for a stream in
    // memory), else the file names. Handed out once; false afterwards or when there are none.
    bool TakeFilesForUnload(std::vector<std::string>& files);

    // Closes the files and releases the streams of bundles destroyed since the last call.
    // Main thread, outside the object-registry lock.
    static void SettleDestroyedBundles();
    static int GetUnsettledBundleCount();

    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    AssetInfo m_MainAsset;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    // Class ID and hash pairs, stored as the build settings store theirs.
    std::vector<ClassHashEntry> m_ClassCompatibility;
    UInt32 m_RuntimeCompatibility = 1;

private:
    OrvelWebStream* m_Stream = nullptr;  // one reference held
    std::vector<std::string> m_FileNames;
    std::vector<int> m_FileLocks;
    bool m_FilesHandedOut = false;
};

// The class-list entry of class 142.
void RegisterClass_AssetBundle();
