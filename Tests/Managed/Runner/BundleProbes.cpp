// Asset bundles for the managed tests, made in code: one serialized file holding a named
// AssetBundle object at local ID 1, packed as a stored streamed web file; and unloading every
// loaded bundle (with its objects), so that a test can load the same files again.

#include "Tests/Managed/Runner/BundleProbes.h"

#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebFileWriter.h"

namespace
{
    // A bundle named `name` whose one file is "CAB-" + name; null when it could not be written.
    MonoArray* Probe_MakeBundleBytes(MonoString* managedName)
    {
        const std::string name = managedName != nullptr ? ManagedStringToStdString(managedName) : std::string("bundle");
        // The runner loads no level: the manager the writer and the loading need is made on first use.
        InitPersistentManager();
        AssetBundle* bundle = ProduceObject<AssetBundle>();
        bundle->SetName(name.c_str());
        SerializedFileWriter writer("CAB-" + name);
        dynamic_array<UInt8> bytes(kMemSerialization);
        const bool written = writer.AddObject(*bundle, 1) && writer.WriteToBuffer(bytes);
        DestroySingleObject(bundle);
        if (!written)
            return nullptr;
        WebFileOptions options;
        options.compressed = false;
        options.fileAlignment = 8;
        const Bytes file = BuildWebFile({ { "CAB-" + name, Bytes(bytes.begin(), bytes.end()) } }, options);
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), file.size());
        std::memcpy(mono_array_addr(array, char, 0), file.data(), file.size());
        return array;
    }

    // Unloads every loaded bundle and its objects; the number unloaded.
    int Probe_UnloadBundles()
    {
        std::vector<Object*> bundles;
        Object::FindAllDerivedObjectPointers(ClassID(AssetBundle), &bundles, false);
        for (Object* bundle : bundles)
            UnloadAssetBundleFiles(bundle, true);
        AssetBundle::SettleDestroyedBundles();
        return (int)bundles.size();
    }
}

void RegisterBundleProbes()
{
    mono_add_internal_call("OrvelEngineTests.BundleProbe::MakeBundleBytes", reinterpret_cast<const void*>(&Probe_MakeBundleBytes));
    mono_add_internal_call("OrvelEngineTests.BundleProbe::UnloadBundles", reinterpret_cast<const void*>(&Probe_UnloadBundles));
}
