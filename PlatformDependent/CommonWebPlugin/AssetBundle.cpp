/*
 * Implements the bundle object: its stored fields, the compatibility checks, and the release of
 * its stream and files after destruction. The destructor releases neither stream nor files itself;
 * it queues what it held in a mutex-guarded list, and SettleDestroyedBundles later closes the
 * files, then the lock descriptors, then drops the stream reference. Files can also be handed out
 * earlier through TakeFilesForUnload, which InitializeClass hooks up by way of HandOutBundleFiles.
 * Transfer and CheckCompatibility belong together: the second judges the version data that the
 * first reads.
 */
#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <sys/file.h>
#include <unistd.h>

#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // What a destroyed bundle leaves to be settled outside the object-registry lock.
    struct UnsettledBundle
    {
        // This is the bundle's own reference, passed on without a Retain, and it must be released
        // exactly once when the entry is settled.
        OrvelWebStream* stream = nullptr;
        // Files read from the stream's blocks (closed when still loaded) ...
        std::vector<std::string> memoryFiles;
        // ... or read from disk through a path remapping (closed, remapping removed).
        std::vector<std::string> diskFiles;
        std::vector<int> lockDescriptors;
    };

    Mutex& UnsettledMutex()
    {
        static Mutex mutex;
        return mutex;
    }

    std::vector<UnsettledBundle>& Unsettled()
    {
        // Callers hold UnsettledMutex for as long as they use the returned list, since the list
        // itself has no locking.
        static std::vector<UnsettledBundle> bundles;
        return bundles;
    }

    bool IsMemoryKind(int kind)
    {
        return kind == FileStream::kCompressedMemory || kind == FileStream::kUncompressedMemory;
    }

    bool HandOutBundleFiles(Object& object, std::vector<std::string>& files)
    {
        AssetBundle* bundle = DynamicCastByClassID<AssetBundle>(&object);
        return bundle != nullptr && bundle->TakeFilesForUnload(files);
    }
}

AssetBundle::AssetBundle(MemLabelId label)
    : NamedObject(label)
{
    SetHideFlags(kHideFlagDontUnload);
}

AssetBundle::~AssetBundle()
{
    if (m_Stream == nullptr && m_FileNames.empty() && m_FileLocks.empty())
        return;
    UnsettledBundle left;
    left.stream = m_Stream;
    if (m_Stream != nullptr && m_Stream->GetFileStream() != nullptr && IsMemoryKind(m_Stream->GetFileStream()->GetKind()))
        left.memoryFiles = m_Stream->GetFileStream()->GetDirectoryNames();
    left.diskFiles = m_FileNames;
    left.lockDescriptors = m_FileLocks;
    Mutex::AutoLock lock(UnsettledMutex());
    Unsettled().push_back(std::move(left));
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TransferNamedObjectPart(*this, transfer);
    // Cleared before reading so that stored data without this field leaves 0, which
    // CheckCompatibility rejects; otherwise the initial 1 of a new object would pass as if it had
    // been stored.
    if constexpr (TransferFunction::IsReading())
        m_RuntimeCompatibility = 0;
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
        transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

void AssetBundle::SetStream(OrvelWebStream* stream)
{
    // Setting the same stream again must not add a second reference, as only one is released
    // later.
    if (stream == m_Stream)
        return;
    if (stream != nullptr)
    {
        stream->Retain();
        stream->SetBundleInstanceID(GetInstanceID());
    }
    if (m_Stream != nullptr)
        m_Stream->Release();
    m_Stream = stream;
}

void AssetBundle::SetFileNames(const std::vector<std::string>& names, const std::vector<int>& lockDescriptors)
{
    m_FileNames = names;
    // Names are replaced but descriptors are appended: each one passed in is owned by the bundle,
    // and overwriting the list would leave earlier ones open with their locks held.
    m_FileLocks.insert(m_FileLocks.end(), lockDescriptors.begin(), lockDescriptors.end());
}

bool AssetBundle::TakeFilesForUnload(std::vector<std::string>& files)
{
    if (m_FilesHandedOut)
        return false;
    const FileStream* fileStream = m_Stream != nullptr ? m_Stream->GetFileStream() : nullptr;
    if (fileStream != nullptr && IsMemoryKind(fileStream->GetKind()))
        files = fileStream->GetDirectoryNames();
    else if (!m_FileNames.empty())
        files = m_FileNames;
    else
        return false;
    // Set only on success, so a call made before the bundle has any files does not use up the
    // single hand-out.
    m_FilesHandedOut = true;
    return true;
}

void AssetBundle::SettleDestroyedBundles()
{
    std::vector<UnsettledBundle> bundles;
    {
        Mutex::AutoLock lock(UnsettledMutex());
        // Swapping empties the shared list in one step, so the work below runs without the mutex
        // and a bundle destroyed meanwhile waits for the next call.
        bundles.swap(Unsettled());
    }
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (UnsettledBundle& bundle : bundles)
    {
        if (persistent != nullptr)
        {
            // These files may already have been handed out through TakeFilesForUnload and closed,
            // hence the test before unloading.
            for (const std::string& file : bundle.memoryFiles)
                if (persistent->IsStreamLoaded(file))
                    persistent->UnloadStream(file);
            for (const std::string& file : bundle.diskFiles)
            {
                persistent->UnloadStream(file);
                persistent->RemapPath(file, std::string());
            }
        }
        // Closing a descriptor gives up its hold on the shared lock, so this waits until the files
        // above are closed.
        for (int descriptor : bundle.lockDescriptors)
            close(descriptor);
        if (bundle.stream != nullptr)
            bundle.stream->Release();
    }
}

int AssetBundle::GetUnsettledBundleCount()
{
    Mutex::AutoLock lock(UnsettledMutex());
    return int(Unsettled().size());
}

// --- Checks ----------------------------------------------------------------------------------

bool AssetBundle::CheckCompatibility(const AssetBundle& bundle, const std::string& name, std::string& errorOut)
{
    // Three stages run in order: scripts, classes, runtime version. Within the first two each
    // mismatch logs its own warning, but the first stage that fails writes errorOut and returns,
    // so a script mismatch hides any class mismatch. On success errorOut is not touched.
    bool scriptsFailed = false;
    if (MonoManager* mono = GetMonoManagerPtr())
    {
        for (const AssetBundleScriptInfo& info : bundle.m_ScriptCompatibility)
        {
            Object* found = mono->FindScriptByFullName(info.className.c_str(), info.nameSpace.c_str(), info.assemblyName.c_str());
            const MonoScript* script = DynamicCastByClassID<MonoScript>(found);
            // A script that cannot be found does not fail the bundle; only one that is found with
            // another hash does.
            if (script == nullptr || script->GetPropertiesHash() == info.hash)
                continue;
            WarningString(FormatString("AssetBundle loading failed because the %s script serialization hash does not match. "
                                       "Supported: %08x, loading: %08x\n",
                script->GetScriptFullClassName().c_str(), script->GetPropertiesHash(), info.hash).c_str());
            scriptsFailed = true;
        }
    }
    if (scriptsFailed)
    {
        errorOut = FormatString("The asset bundle '%s' could not be loaded because it references scripts that are not "
                                "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
            name.c_str()).c_str();
        return false;
    }

    bool classesFailed = false;
    const BuildSettings* settings = GetBuildSettingsPtr();
    for (const ClassHashEntry& info : bundle.m_ClassCompatibility)
    {
        const UInt32 supported = settings != nullptr ? settings->GetClassHash(info.first) : 0;
        // A supported hash of 0 means there is nothing to compare with, either because no build
        // settings exist or because they give 0 for the class. Supported 7 against stored 5 fails,
        // while supported 0 against stored 5 passes.
        if (supported == 0 || supported == info.second)
            continue;
        WarningString(FormatString("AssetBundle loading failed because the %s class serialization hash does not match. "
                                   "Supported: %08x, loading: %08x\n",
            ClassIDToString(info.first), supported, info.second).c_str());
        classesFailed = true;
    }
    if (classesFailed)
    {
        errorOut = FormatString("The asset bundle '%s' could not be loaded because it contains run-time classes of "
                                "incompatible version. Rebuild the AssetBundle to fix this error.",
            name.c_str()).c_str();
        return false;
    }

    if (bundle.m_RuntimeCompatibility == 0)
    {
        errorOut = FormatString("The asset bundle '%s' could not be loaded because it is not compatible with this newer "
                                "version of the Orvel runtime. Rebuild the AssetBundle to fix this error.",
            name.c_str()).c_str();
        return false;
    }
    return true;
}

// --- Registration ----------------------------------------------------------------------------

Object* AssetBundle::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<AssetBundle>(label);
}

void AssetBundle::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(AssetBundle), sizeof(AssetBundle), &AssetBundle::CreateInstance);
}

void AssetBundle::InitializeClass()
{
    SetAssetBundleFileListFunction(&HandOutBundleFiles);
}

void RegisterClass_AssetBundle()
{
    // Passes the two functions on as callbacks rather than calling them, so the class record and
    // the file-list hook are set up only once those callbacks run.
    RegisterClassCallbacks(ClassID(AssetBundle), &AssetBundle::RegisterClassRecord, &AssetBundle::InitializeClass,
        nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(AssetBundle);
