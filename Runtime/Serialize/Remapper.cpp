#include "Runtime/Serialize/Remapper.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

SInt32 Remapper::GetOrCreateInstanceID(const FileObjectID& id)
{
    if (id.serializedFileIndex == -1)
        return 0;
    // A pair that already has an ID keeps it, also inside a whole-file range: an object has one
    // identity. The range serves the pairs that were never mentioned.
    const bool inRangeFile = m_RangeFile != -1 && id.serializedFileIndex == m_RangeFile;
    // Only the requested local IDs lie in the range: first + 2n for any other n would be an ID
    // below the range or one handed out after it, so those pairs get a map entry.
    const std::int64_t rangeID = std::int64_t(m_RangeFirst) + 2 * std::int64_t(id.localIdentifierInFile);
    const bool inRange = inRangeFile && rangeID >= m_RangeFirst && rangeID <= m_RangeLast;
    // Most of a whole-file load asks for pairs of the range that were never mentioned: those
    // outside the mapped bounds are answered without searching the map.
    if (inRange && (id.localIdentifierInFile < m_RangeMappedLow || id.localIdentifierInFile > m_RangeMappedHigh))
        return SInt32(rangeID);
    auto found = m_SerializedObjectToInstanceID.find(id);
    if (found != m_SerializedObjectToInstanceID.end())
        return found->second;
    if (inRange)
        return SInt32(rangeID);
    if (m_HighestInstanceID > INT_MAX - 2)
    {
        ErrorString("The persistent manager ran out of instance IDs");
        return 0;
    }
    m_HighestInstanceID += 2;
    AddPair(id, m_HighestInstanceID);
    return m_HighestInstanceID;
}

void Remapper::AddPair(const FileObjectID& id, SInt32 instanceID)
{
    m_SerializedObjectToInstanceID.emplace(id, instanceID);
    m_InstanceIDToSerializedObject.emplace(instanceID, id);
    if (m_RangeFile != -1 && id.serializedFileIndex == m_RangeFile)
    {
        if (m_RangeMappedLow > m_RangeMappedHigh)
            m_RangeMappedLow = m_RangeMappedHigh = id.localIdentifierInFile;
        m_RangeMappedLow = std::min(m_RangeMappedLow, id.localIdentifierInFile);
        m_RangeMappedHigh = std::max(m_RangeMappedHigh, id.localIdentifierInFile);
    }
}

bool Remapper::InstanceIDToFileAndLocalID(SInt32 instanceID, FileObjectID& out) const
{
    if (IsPreallocated(instanceID))
    {
        out.serializedFileIndex = m_RangeFile;
        out.localIdentifierInFile = (instanceID - m_RangeFirst) / 2;
        return true;
    }
    auto found = m_InstanceIDToSerializedObject.find(instanceID);
    if (found == m_InstanceIDToSerializedObject.end())
    {
        out = FileObjectID();
        out.localIdentifierInFile = 0;
        return false;
    }
    out = found->second;
    return true;
}

void Remapper::SetupRemapping(SInt32 instanceID, const FileObjectID& id)
{
    RemoveInstanceID(instanceID);
    auto previous = m_SerializedObjectToInstanceID.find(id);
    if (previous != m_SerializedObjectToInstanceID.end())
    {
        m_InstanceIDToSerializedObject.erase(previous->second);
        m_SerializedObjectToInstanceID.erase(previous);
    }
    AddPair(id, instanceID);
}

std::vector<SInt32> Remapper::RemoveFile(SInt32 fileIndex)
{
    std::vector<SInt32> removed;
    FileObjectID first;
    first.serializedFileIndex = fileIndex;
    first.localIdentifierInFile = INT_MIN;
    auto it = m_SerializedObjectToInstanceID.lower_bound(first);
    while (it != m_SerializedObjectToInstanceID.end() && it->first.serializedFileIndex == fileIndex)
    {
        removed.push_back(it->second);
        m_InstanceIDToSerializedObject.erase(it->second);
        it = m_SerializedObjectToInstanceID.erase(it);
    }
    return removed;
}

void Remapper::RemoveInstanceID(SInt32 instanceID)
{
    auto found = m_InstanceIDToSerializedObject.find(instanceID);
    if (found == m_InstanceIDToSerializedObject.end())
        return;
    m_SerializedObjectToInstanceID.erase(found->second);
    m_InstanceIDToSerializedObject.erase(found);
}

void Remapper::GetInstanceIDsOfFile(SInt32 fileIndex, std::vector<SInt32>& out) const
{
    FileObjectID first;
    first.serializedFileIndex = fileIndex;
    first.localIdentifierInFile = INT_MIN;
    for (auto it = m_SerializedObjectToInstanceID.lower_bound(first);
         it != m_SerializedObjectToInstanceID.end() && it->first.serializedFileIndex == fileIndex; ++it)
        out.push_back(it->second);
}

void Remapper::PreallocateRange(SInt32 fileIndex, SInt32 highestLocalID)
{
    if (highestLocalID < 0)
        highestLocalID = 0;
    // A range that would overflow the ID space is not installed; IDs then come one at a time.
    if (std::int64_t(m_HighestInstanceID) + 2 + 2 * std::int64_t(highestLocalID) > INT_MAX)
    {
        ErrorString("The persistent manager cannot reserve instance IDs for the whole file");
        return;
    }
    m_RangeFirst = m_HighestInstanceID + 2;
    m_RangeLast = m_RangeFirst + 2 * highestLocalID;
    m_HighestInstanceID = m_RangeLast;
    m_RangeFile = fileIndex;
    // The file's pairs are neighbours in the map, ordered by local ID.
    m_RangeMappedLow = 1;
    m_RangeMappedHigh = 0;
    FileObjectID first;
    first.serializedFileIndex = fileIndex;
    first.localIdentifierInFile = INT_MIN;
    auto it = m_SerializedObjectToInstanceID.lower_bound(first);
    if (it != m_SerializedObjectToInstanceID.end() && it->first.serializedFileIndex == fileIndex && fileIndex < INT_MAX)
    {
        m_RangeMappedLow = it->first.localIdentifierInFile;
        FileObjectID next;
        next.serializedFileIndex = fileIndex + 1;
        next.localIdentifierInFile = INT_MIN;
        m_RangeMappedHigh = std::prev(m_SerializedObjectToInstanceID.lower_bound(next))->first.localIdentifierInFile;
    }
}

void Remapper::ClearPreallocatedRange()
{
    m_RangeFirst = 0;
    m_RangeLast = 0;
    m_RangeFile = -1;
    m_RangeMappedLow = 1;
    m_RangeMappedHigh = 0;
}
