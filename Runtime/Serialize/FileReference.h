#pragma once
// How an object reference is stored: two SInt32 words, "m_FileID" then "m_PathID".
//
// With kReadWriteFromSerializedFile the words are relative to the file being written or read:
// file ID 0 is that file itself, n >= 1 its n-th external reference, path ID the target's local
// ID in its file; (0, 0) is no object. Without the flag "m_FileID" holds the instance ID itself
// and "m_PathID" 0.

#include "Runtime/Serialize/TransferFlags.h"

struct FileReference
{
    SInt32 fileID = 0;
    SInt32 pathID = 0;

    friend bool operator==(const FileReference& a, const FileReference& b)
    {
        return a.fileID == b.fileID && a.pathID == b.pathID;
    }
};

// The conversions the reference transfers call. They belong to the object registry
// (Runtime/BaseClasses/BaseObject) and forward to the persistent manager's identity mapping
// (PersistentManager::InstanceIDToFileReference / FileReferenceToInstanceID).
// The first writes (0, 0) for instance ID 0 or an ID that belongs to no file.
void InstanceIDToFileAndPathID(SInt32 instanceID, FileReference& outReference);
void FileAndPathIDToInstanceID(const FileReference& reference, SInt32& outInstanceID);
