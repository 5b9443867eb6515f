#pragma once
// A serialized asset file held open for reading: its header, metadata (format version, engine
// version, target platform, object table, external references) and the source its object data
// is read from. The persistent manager owns every SerializedFile and calls it under its main
// lock.
//
// Layout, format version 9: a 20-byte big-endian header (metadata size, file size, version,
// data offset, byte-order byte, 3 reserved), the metadata right after it, and the object data at
// the data offset. Older versions keep the metadata at the end of the file.
//
// Every count and size taken from the file is checked against the bytes that can hold it before
// anything is reserved, so truncated or hostile files are refused with a message and never make
// the reader allocate without bound. Files whose object data is big-endian and files that carry
// type trees are refused: this player reads neither.

#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/EngineString.h"

#include <deque>
#include <string>
#include <vector>

class CacheReaderBase;
class Object;

enum
{
    kSerializedFileFormatVersion = 9,
    kSerializedFileHeaderSize = 20,
    kSupportedTargetPlatform = 9,
    kSerializedFileBlockSize = 7168,
    kSerializedFileCachedBlocks = 2,
    kSerializedFileMemoryBlockSize = 102400
};

// Options word of a SerializedFile.
enum SerializedFileOptions : UInt32
{
    kSerializedFileLoadFromSerializedFile = 0x100,  // always set
    kSerializedFileSwapEndianess = 0x200,           // initial byte order (replaced by the header's)
    kSerializedFileIsBuiltinResources = 0x1000000   // the built-in resource files
};

struct FileIdentifier
{
    EngineString pathName;
    SInt32 type = 0;
    UInt32 guid[4] = {0, 0, 0, 0};
};

struct SerializedObjectRecord
{
    SInt32 localID;
    SInt32 byteStart;   // absolute in the file (the data offset already added)
    SInt32 byteSize;
    SInt32 typeID;
    SInt16 classID;
    UInt16 isRemoved;
};

// Whether the last read of the object with this instance ID ran past its stored bytes: the reader
// has named the object and its file in its one message, and what else uses the object says
// nothing more about the damage. A clean read of the ID again clears it. Any thread.
bool IsStoredDataRefused(SInt32 instanceID);

class SerializedFile
{
public:
    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file through a block cache and reads its header. The images (any may be null)
    // become the file's: it deletes them, also when the initialisation fails.
    bool InitializeFromFile(const std::string& path, ResourceImage* images[kResourceImageCount],
        std::size_t blockSize, std::size_t blockCount, UInt32 options, UInt32 baseOffset = 0);
    // Reads a file that lives in the caller's blocks (102400 bytes each), at [baseOffset,
    // streamLength) of them. The caller keeps the blocks alive for the file's lifetime.
    bool InitializeFromMemory(const std::string& path, unsigned char** blocks, std::size_t streamLength,
        UInt32 baseOffset, UInt32 options);
    // Why the last initialisation refused the file's header (the stream is too short for its
    // sizes, impossible sizes, an unknown version or byte order), empty when it did not. Header
    // refusals log nothing here: whoever opens the file reports them once (a file that is asked for
    // again is opened again).
    const std::string& GetHeaderProblem() const { return m_HeaderProblem; }
    // An empty file with no source, for the writer: it only collects external references.
    void InitializeForWriting(const std::string& path, UInt32 options);

    // Reads one object by local ID. With `object` null it is produced through the class
    // registry with the instance ID and creation mode; otherwise the object is read in place.
    // Nothing happens for an unknown or removed local ID.
    void ReadObject(SInt32 localID, SInt32 instanceID, int creationMode, bool isPersistent,
        bool* didChangeLayout, Object*& object);

    // The same for a record found once: the record of a local ID (null for an unknown one), valid
    // while the table is unchanged (MarkRemoved may move it); its object made through the class
    // registry, unread (null, logged when the class cannot be made); and read as above. Both do
    // nothing for a removed record.
    const SerializedObjectRecord* FindObjectRecord(SInt32 localID) const { return FindRecord(localID); }
    Object* ProduceObject(const SerializedObjectRecord& record, SInt32 instanceID, int creationMode);
    void ReadObject(const SerializedObjectRecord& record, SInt32 instanceID, int creationMode, bool isPersistent,
        bool* didChangeLayout, Object*& object);

    bool IsAvailable(SInt32 localID) const;
    // The class ID of an available object (-1 for one that is not in the table).
    int GetClassID(SInt32 localID) const;
    // Local IDs of every record that is not removed and whose class has a factory, in table order.
    void GetAllLocalIDs(std::vector<SInt32>& out) const;
    SInt32 GetHighestLocalID() const { return m_Objects.empty() ? 0 : m_Objects.back().localID; }
    bool MarkRemoved(SInt32 localID);

    // Appends a reference and returns the new count, which is its file ID.
    int AddExternalReference(const FileIdentifier& reference);
    int GetExternalCount() const { return int(m_Externals.size()); }
    // n from 0 (file ID n + 1).
    const FileIdentifier& GetExternalReference(int n) const { return m_Externals[std::size_t(n)]; }

    const std::vector<SerializedObjectRecord>& GetObjectTable() const { return m_Objects; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    const std::string& GetVersionString() const { return m_VersionString; }
    UInt32 GetOptions() const { return m_Options; }
    bool IsLoadedFromMemory() const { return m_LoadedFromMemory; }
    bool IsMemoryFileOrKept() const { return m_LoadedFromMemory || m_Keep; }
    bool IsModified() const { return m_Modified; }
    CacheReaderBase* GetReader() const { return m_Reader; }
    ResourceImage* GetResourceImage(int index) const { return m_ResourceImages[index]; }

    // Registers the type names that stored data may carry in place of today's (old -> new);
    // called by the persistent manager's constructor.
    static void RegisterTypeNameConversions();

private:
    bool ReadHeader();
    bool RefuseHeader(std::string problem);
    bool ParseMetadata(const unsigned char* data, std::size_t size, UInt32 version, std::size_t dataOffset,
        std::size_t dataEnd);
    const SerializedObjectRecord* FindRecord(SInt32 localID) const;
    std::string GetSourceName() const;

    UInt32 m_BaseOffset = 0;
    std::vector<SerializedObjectRecord> m_Objects;
    bool m_SwapEndianess = false;
    bool m_Modified = false;
    bool m_LoadedFromMemory = false;
    std::string m_HeaderProblem;
    bool m_Keep = false;
    UInt32 m_Options = kSerializedFileLoadFromSerializedFile;
    int m_TargetPlatform = -2;
    std::string m_VersionString;
    std::string m_Path;
    // Blocks of entries, so references to entries stay valid while more are appended.
    std::deque<FileIdentifier> m_Externals;
    CacheReaderBase* m_Reader = nullptr;
    ResourceImage* m_ResourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
};
