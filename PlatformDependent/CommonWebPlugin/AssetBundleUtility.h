#pragma once
// Turning finished downloads into asset bundles.
//
// A bundle's files are the serialized files of a streamed web file's directory. The directory is
// accepted when its first name begins with "BuildPlayer-", "CustomAssetBundle" or "CAB", or its
// second name begins with "BuildPlayer-". The files open in the persistent manager under their
// directory names: from the stream's memory blocks for a download kept in memory, from the
// download cache's item folder for a download written to the cache (and for a later download
// served from the cache). Each bundle's files open once: a second bundle of the same files is
// refused while the first is loaded. Unless asked not to, a bundle is checked against the loaded
// scripts, the build's class hashes and the runtime version, and a refused bundle is unloaded
// together with every object loaded from its files.
//
// Main thread. The persistent manager's lock is held while the files are checked and opened.

#include <string>

class AssetBundle;
class Object;
class OrvelWebStream;
class WWW;

// The bundle of a finished download; null before it has finished or when it holds none.
Object* GetAssetBundleFromWWW(WWW& www);

// The bundle of a stream (the same object on every call while it lives); name (the download's
// URL) goes into the messages.
AssetBundle* ExtractAssetBundle(OrvelWebStream* stream, const std::string& name, bool skipChecks);

// The bundle object of mainFile (its object at local ID 1, else 2, when that is an AssetBundle),
// or a new empty one; it takes the stream (or the files on disk, which the files of the stream
// then are not); checked unless skipChecks.
AssetBundle* CreateAssetBundle(const std::string& name, const std::string& mainFile, OrvelWebStream* stream,
    bool skipChecks);

// A download of url and version served from the download cache without the network: the bundle
// of the cached item, or null (with no message) when the cache holds no such item.
AssetBundle* LoadAssetBundleFromCache(const std::string& url, int version, bool skipChecks);
// Whether the download cache holds an item for url and version.
bool IsAssetBundleCached(const std::string& url, int version);
