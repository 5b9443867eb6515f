#pragma once
// The persistent manager's two-way map between instance IDs and (file index, local ID) pairs.
//
// File-backed instance IDs are positive and even: each pair gets the next one (2, 4, 6, ...)
// the first time it is mentioned. A whole-file load may install a preallocated range instead,
// in which the ID of local ID n of the range's file is first ID + 2n, without any map entry.

#include "Runtime/Serialize/TransferFlags.h"

#include <map>
#include <vector>

struct FileObjectID
{
    SInt32 serializedFileIndex = -1;
    SInt32 localIdentifierInFile = 0;

    friend bool operator<(const FileObjectID& a, const FileObjectID& b)
    {
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.localIdentifierInFile < b.localIdentifierInFile;
    }
    friend bool operator==(const FileObjectID& a, const FileObjectID& b)
    {
        return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
    }
};

class Remapper
{
public:
    // The ID of a pair, handing out the next one for a pair not seen before; file index -1 gives 0.
    SInt32 GetOrCreateInstanceID(const FileObjectID& id);
    // False (and (-1, 0)) for an ID that belongs to no file.
    bool InstanceIDToFileAndLocalID(SInt32 instanceID, FileObjectID& out) const;
    // Ties an ID handed out elsewhere (an object made by code that is being saved) to a pair;
    // any earlier pair of the ID and any earlier ID of the pair are dropped.
    void SetupRemapping(SInt32 instanceID, const FileObjectID& id);
    // Removes every pair of the file and returns their IDs.
    std::vector<SInt32> RemoveFile(SInt32 fileIndex);
    void RemoveInstanceID(SInt32 instanceID);
    // Every (ID, pair) of the file, in local-ID order.
    void GetInstanceIDsOfFile(SInt32 fileIndex, std::vector<SInt32>& out) const;

    // Installs the range for a whole-file load whose highest requested local ID is highestLocalID.
    void PreallocateRange(SInt32 fileIndex, SInt32 highestLocalID);
    void ClearPreallocatedRange();
    bool IsPreallocated(SInt32 instanceID) const
    {
        return m_RangeFile != -1 && instanceID >= m_RangeFirst && instanceID <= m_RangeLast;
    }
    SInt32 GetPreallocatedFirstID() const { return m_RangeFirst; }
    SInt32 GetPreallocatedFile() const { return m_RangeFile; }

    SInt32 GetHighestInstanceID() const { return m_HighestInstanceID; }
    // Raises the counter to at least `minimum`.
    void RaiseHighestInstanceID(SInt32 minimum)
    {
        if (m_HighestInstanceID < minimum)
            m_HighestInstanceID = minimum;
    }
    std::size_t GetPairCount() const { return m_SerializedObjectToInstanceID.size(); }

private:
    // Records a new pair in both maps (and in the range's mapped bounds).
    void AddPair(const FileObjectID& id, SInt32 instanceID);

    std::map<FileObjectID, SInt32> m_SerializedObjectToInstanceID;
    std::map<SInt32, FileObjectID> m_InstanceIDToSerializedObject;
    SInt32 m_HighestInstanceID = 0;
    SInt32 m_RangeFirst = 0;
    SInt32 m_RangeLast = 0;
    SInt32 m_RangeFile = -1;
    // The lowest and highest local IDs of the range's file that have a map entry (none when low
    // is above high): a local ID outside them has none, so its range ID needs no map search.
    // Bounds only widen while the range stands; a removed pair just costs a search.
    SInt32 m_RangeMappedLow = 1;
    SInt32 m_RangeMappedHigh = 0;
};
