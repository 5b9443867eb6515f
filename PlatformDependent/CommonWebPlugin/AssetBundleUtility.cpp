/*
 * Turns a directory of serialized files into an AssetBundle object. Each load takes the names,
 * tests them with IsBundleDirectory, then checks and opens the files under one hold of the
 * persistent manager's lock. Files come either from a stream's memory blocks or from a cache
 * item's folder, and both routes end in CreateBundle, which finds or makes the bundle object and
 * checks it. Opening is all or nothing: a failure part way closes what was opened before the error
 * is logged.
 */
#include "PlatformDependent/CommonWebPlugin/AssetBundleUtility.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWCached.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"


namespace
{
    const char kNotABundle[] = "The orvel3d file is not a valid asset bundle.";

    bool BeginsWith(const std::string& text, const char* prefix)
    {
        // A text shorter than the prefix compares as unequal, so "CA" does not match "CAB" and no
        // length check is needed.
        return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
    }

    bool IsBundleDirectory(const std::vector<std::string>& names)
    {
        if (names.empty())
            return false;
        // The second name is tested for "BuildPlayer-" alone, and the size test guards the access
        // to names[1].
        return BeginsWith(names[0], "BuildPlayer-") || (names.size() >= 2 && BeginsWith(names[1], "BuildPlayer-")) ||
            BeginsWith(names[0], "CustomAssetBundle") || BeginsWith(names[0], "CAB");
    }

    void LogAlreadyLoaded(const std::string& name)
    {
        ErrorString(FormatString("The asset bundle '%s' can't be loaded because another asset bundle with the same files "
                                 "are already loaded", name.c_str()).c_str());
    }

    void LogCannotOpen(const std::string& name)
    {
        ErrorString(FormatString("The asset bundle '%s' can't be loaded because it was not built with the right version or "
                                 "build target.", name.c_str()).c_str());
    }

    // Under the persistent manager's lock: whether any of the names is open already.
    bool AnyFileOpen(PersistentManager& persistent, const std::vector<std::string>& names)
    {
        for (const std::string& file : names)
            if (persistent.IsFileOpen(file))
                return true;
        return false;
    }

    // Opens the directory's files from the stream's blocks; a failing file closes the ones before it.
    bool OpenFilesFromBlocks(PersistentManager& persistent, const std::vector<FileStreamEntry>& directory)
    {
        for (std::size_t i = 0; i < directory.size(); ++i)
        {
            const FileStreamEntry& entry = directory[i];
            if (entry.blocks != nullptr && persistent.LoadFileFromMemory(entry.name, entry.blocks, entry.start, entry.end))
                continue;
            // Entry i did not open, so the rollback stops before it: a failure at index 2 unloads
            // entries 0 and 1.
            for (std::size_t opened = 0; opened < i; ++opened)
                persistent.UnloadStream(directory[opened].name);
            return false;
        }
        return true;
    }

    // Opens the files of a cache item under their own names; each is locked for reading, so the
    // cache counts the item as in use. A failing file closes the ones before it.
    bool OpenFilesFromFolder(PersistentManager& persistent, const std::string& folder, const std::vector<std::string>& names,
        std::vector<int>& lockDescriptors)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            const std::string path = AppendPathName(folder, names[i]).c_str();
            // The name has to be mapped to its path in the item folder before FileForPath looks it
            // up by that name.
            persistent.RemapPath(names[i], path);
            if (persistent.FileForPath(names[i]) != nullptr)
            {
                const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                // A file that cannot be opened for locking does not fail the load, so
                // lockDescriptors may be shorter than names and must not be matched to it by
                // index.
                if (descriptor >= 0)
                {
                    flock(descriptor, LOCK_SH | LOCK_NB);
                    lockDescriptors.push_back(descriptor);
                }
                continue;
            }
            // Unlike the rollback for memory blocks, this one includes entry i, because its remap
            // was already set before the open was tried.
            for (std::size_t opened = 0; opened <= i; ++opened)
            {
                persistent.UnloadStream(names[opened]);
                persistent.RemapPath(names[opened], std::string());
            }
            // Closing the descriptors also drops the shared locks taken through them; the list is
            // then cleared so the caller is not left with closed descriptors.
            for (int descriptor : lockDescriptors)
                close(descriptor);
            lockDescriptors.clear();
            return false;
        }
        return true;
    }

    // Works out where the item for this URL and version belongs; the result says nothing about
    // whether it exists, which callers find out for themselves.
    std::string CachedItemFolder(const std::string& url, int version)
    {
        DownloadCache& cache = GetDownloadCacheManager().cache;
        const std::string root = GetCachePath(cache.GetName(), false);
        return AppendPathName(root, GetCachedItemName(cache, url, version)).c_str();
    }

    // The files must already be open in the persistent manager, since the bundle object is looked
    // up through mainFile. The caller must not hold on to the lock descriptors afterwards as its
    // own: they go to the bundle together with the file names.
    AssetBundle* CreateBundle(const std::string& name, const std::string& mainFile, OrvelWebStream* stream,
        const std::vector<std::string>& diskFiles, const std::vector<int>& lockDescriptors, bool skipChecks)
    {
        PersistentManager& persistent = GetPersistentManager();
        AssetBundle* bundle = nullptr;
        for (SInt32 localID : {1, 2})
        {
            // The class is compared before the object is dereferenced, so an object of another
            // class at local ID 1 is passed over and ID 2 is tried.
            if (persistent.GetClassIDFromPathAndLocalID(mainFile, localID) != ClassID(AssetBundle))
                continue;
            bundle = DynamicCastByClassID<AssetBundle>(PPtrDereference(persistent.GetInstanceIDFromPathAndLocalID(mainFile, localID)));
            if (bundle != nullptr)
                break;
        }
        if (bundle == nullptr)
        {
            bundle = ProduceObject<AssetBundle>();
            bundle->Reset();
            bundle->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            bundle->m_RuntimeCompatibility = 0;
        }
        // The stream, file names and lock descriptors are attached before the compatibility check,
        // so a refused bundle already carries them when it is unloaded below.
        if (stream != nullptr)
            bundle->SetStream(stream);
        if (!diskFiles.empty())
            bundle->SetFileNames(diskFiles, lockDescriptors);

        std::string error;
        if (!skipChecks && !AssetBundle::CheckCompatibility(*bundle, name, error))
        {
            ErrorString(error.c_str());
            UnloadAssetBundleFiles(bundle, true);
            return nullptr;
        }
        return bundle;
    }

    // The files of a cache item, opened and made into a bundle.
    AssetBundle* BundleFromCacheFolder(const std::string& name, const std::string& folder, const std::vector<std::string>& names,
        OrvelWebStream* stream, bool skipChecks)
    {
        PersistentManager& persistent = GetPersistentManager();
        std::vector<int> locks;
        persistent.Lock();
        // This test must come before opening and under the same lock. The rollback in
        // OpenFilesFromFolder unloads by name, so without the test it could close files that
        // belong to another loaded bundle.
        if (AnyFileOpen(persistent, names))
        {
            persistent.Unlock();
            LogAlreadyLoaded(name);
            return nullptr;
        }
        if (!OpenFilesFromFolder(persistent, folder, names, locks))
        {
            persistent.Unlock();
            LogCannotOpen(name);
            return nullptr;
        }
        // The lock covers the check and the opening as one step and is released before objects are
        // loaded in CreateBundle.
        persistent.Unlock();
        // names[0] is the main file; both callers have passed names through IsBundleDirectory,
        // which refuses an empty list.
        return CreateBundle(name, names[0], stream, names, locks, skipChecks);
    }
}

AssetBundle* CreateAssetBundle(const std::string& name, const std::string& mainFile, OrvelWebStream* stream, bool skipChecks)
{
    // The empty lists mean that no disk files or locks are attached, which suits files opened from
    // the stream's blocks.
    return CreateBundle(name, mainFile, stream, {}, {}, skipChecks);
}

AssetBundle* ExtractAssetBundle(OrvelWebStream* stream, const std::string& name, bool skipChecks)
{
    AssetBundle::SettleDestroyedBundles();
    FileStream* fileStream = stream != nullptr ? stream->GetFileStream() : nullptr;
    if (fileStream == nullptr)
        return nullptr;
    // A download that failed (a bad length, a CRC mismatch) holds files that must not be read.
    if (stream->IsFailed())
    {
        ErrorString(FormatString("The asset bundle '%s' can't be loaded because its download failed: %s", name.c_str(),
            stream->GetError().c_str()).c_str());
        return nullptr;
    }
    const std::vector<FileStreamEntry> directory = fileStream->GetDirectory();
    // A bundle that is still alive is returned before the open-file test. Otherwise a second call
    // would find the bundle's own files open and report them as already loaded.
    if (!directory.empty())
        if (AssetBundle* existing = DynamicCastByClassID<AssetBundle>(Object::IDToPointer(stream->GetBundleInstanceID())))
            return existing;
    // The names of this snapshot: a stream still arriving may list more files on a later call.
    std::vector<std::string> names;
    for (const FileStreamEntry& entry : directory)
        names.push_back(entry.name);
    // An empty directory is refused here too, so names[0] exists from this point on.
    if (!IsBundleDirectory(names))
    {
        ErrorString(kNotABundle);
        return nullptr;
    }

    // The disk cache streams list their files with null blocks, so OpenFilesFromBlocks would
    // refuse them; they have to take the folder route.
    const int kind = fileStream->GetKind();
    if (kind == FileStream::kCompressedDiskCache || kind == FileStream::kUncompressedDiskCache)
    {
        // The files were written into the cache; they are read from the item the stream published.
        if (!stream->IsFinished())
            return nullptr;
        return BundleFromCacheFolder(name, CachedItemFolder(stream->GetCacheUrl(), stream->GetCacheVersion()), names, stream,
            skipChecks);
    }

    PersistentManager& persistent = GetPersistentManager();
    persistent.Lock();
    if (AnyFileOpen(persistent, names))
    {
        persistent.Unlock();
        LogAlreadyLoaded(name);
        return nullptr;
    }
    if (!OpenFilesFromBlocks(persistent, directory))
    {
        persistent.Unlock();
        LogCannotOpen(name);
        return nullptr;
    }
    persistent.Unlock();
    return CreateAssetBundle(name, names[0], stream, skipChecks);
}

// Asks for the item record without its names. A folder whose record cannot be read therefore
// counts as not cached.
bool IsAssetBundleCached(const std::string& url, int version)
{
    std::int32_t time = 0;
    return ReadItemInfo(CachedItemFolder(url, version), time, nullptr);
}

AssetBundle* LoadAssetBundleFromCache(const std::string& url, int version, bool skipChecks)
{
    AssetBundle::SettleDestroyedBundles();
    const std::string folder = CachedItemFolder(url, version);
    // A missing folder is an ordinary cache miss and stays silent, while a folder with an
    // unreadable or empty record is reported as an error.
    if (!IsDirectoryCreated(folder))
        return nullptr;
    std::int32_t time = 0;
    std::vector<std::string> names;
    if (!ReadItemInfo(folder, time, &names) || names.empty())
    {
        ErrorString(FormatString("The cached asset bundle '%s' can't be loaded because its cache record is unreadable.",
            url.c_str()).c_str());
        return nullptr;
    }
    if (!IsBundleDirectory(names))
    {
        ErrorString(kNotABundle);
        return nullptr;
    }
    // No stream exists on this route, so the bundle is tied to its disk files alone, and the URL
    // doubles as the name in messages.
    return BundleFromCacheFolder(url, folder, names, nullptr, skipChecks);
}

Object* GetAssetBundleFromWWW(WWW& www)
{
    if (!www.HasFinished())
        return nullptr;
    www.FinishWebStream();
    if (www.GetType() == WWW::kCachedDownload)
        return GetAssetBundleFromCachedDownload(www);
    const char* url = www.GetUrl();
    // A null URL is replaced by an empty text because a std::string must not be built from a null
    // pointer. Compatibility checks are always on for this route.
    return ExtractAssetBundle(www.GetWebStream(), url != nullptr ? url : "", false);
}
