#pragma once
// The persistent manager: the owner of every serialized file and the authority that ties stored
// objects to instance IDs.
//
// Only its identity conversions exist in this build. Serialized files are not read yet, so no
// instance ID belongs to a file: every ID converts to (0, 0) and every stored reference to
// instance ID 0. That is the answer the manager gives for references into no file, and it is
// the whole behaviour until the serialized-file reader and the manager's file table are built.
// Everything here is inline so that code of the engine core can reach the conversions without
// linking the serialization library.

#include "Runtime/Serialize/FileReference.h"

class PersistentManager
{
public:
    // (file ID, path ID) of an instance ID relative to the file being written (the active
    // file); (0, 0) for instance ID 0 or an ID without a file.
    FileReference InstanceIDToFileReference(SInt32 instanceID)
    {
        (void)instanceID;
        return FileReference();
    }

    // Instance ID of a stored reference of the file being read; path ID 0, an unknown file ID
    // or a file that is not known give 0.
    SInt32 FileReferenceToInstanceID(const FileReference& reference)
    {
        (void)reference;
        return 0;
    }
};

namespace PersistentManagerDetail
{
    inline PersistentManager*& Instance()
    {
        static PersistentManager* instance = nullptr;
        return instance;
    }
}

// The process-wide manager, or null while none has been created (no manager is created in this
// build: references then convert as references into no file).
inline PersistentManager* GetPersistentManagerPtr() { return PersistentManagerDetail::Instance(); }
inline void SetPersistentManager(PersistentManager* manager) { PersistentManagerDetail::Instance() = manager; }

// Conversions with the absent manager answered as "no file".
inline FileReference PersistentManagerInstanceIDToFileReference(SInt32 instanceID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager ? manager->InstanceIDToFileReference(instanceID) : FileReference();
}
inline SInt32 PersistentManagerFileReferenceToInstanceID(const FileReference& reference)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager ? manager->FileReferenceToInstanceID(reference) : 0;
}
