/*
 * Opens a serialized file from disk or memory blocks, checks its header and metadata, and turns
 * stored object records into live objects. One of the Initialize methods runs first; both reading
 * ones create m_Reader and end in ReadHeader, which bounds the metadata and hands it to
 * ParseMetadata to fill m_Objects and m_Externals. Lookups by local ID go through FindRecord,
 * which depends on m_Objects being in ascending ID order. ReadObject then produces the object if
 * needed, runs its transfer over the record's bytes and compares the bytes consumed with the
 * recorded size. Objects whose read overran are kept in a process-wide set, guarded by a mutex,
 * that IsStoredDataRefused queries.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions/BinaryReadTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace
{
    // ParseMetadata compares stored versions with this text and InitializeForWriting stamps it on
    // new files, so changing it changes what is accepted and what is written together.
    const char kExpectedVersion[] = "4.2.2f1";

    // The header's words are big-endian whatever byte order the rest of the file has, so they are
    // assembled by hand: the bytes 00 00 01 2C give 300. Each byte is widened to UInt32 before the
    // shift, because a promoted signed int would overflow for a top byte of 0x80 or more.
    UInt32 BigEndianWord(const unsigned char* bytes)
    {
        return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
    }

    // Reads fields of the metadata without ever leaving it; the first field that does not fit
    // (or a string without its terminator) fails the whole parse.
    class MetadataReader
    {
    public:
        MetadataReader(const unsigned char* data, std::size_t size) : m_Cursor(data), m_End(data + size) {}

        template<class T>
        bool Read(T& value)
        {
            // Compares sizes rather than advancing the pointer first, so the cursor never passes
            // m_End. On failure neither the value nor the cursor changes.
            if (std::size_t(m_End - m_Cursor) < sizeof(T))
                return false;
            // Copied bytewise because fields that follow a string can start at any address. The
            // value is taken in the host's byte order, which is why ReadHeader turns swapped files
            // away before parsing.
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
            return true;
        }
        // A null out skips the string but still demands its terminator.
        bool ReadString(std::string* out)
        {
            // Also covers empty metadata, where the vector's data pointer may be null and must not
            // reach memchr.
            if (m_Cursor == m_End)
                return false;
            const void* terminator = std::memchr(m_Cursor, 0, std::size_t(m_End - m_Cursor));
            if (terminator == nullptr)
                return false;
            const unsigned char* end = static_cast<const unsigned char*>(terminator);
            if (out != nullptr)
                out->assign(reinterpret_cast<const char*>(m_Cursor), std::size_t(end - m_Cursor));
            m_Cursor = end + 1;
            return true;
        }
        std::size_t Remaining() const { return std::size_t(m_End - m_Cursor); }

    private:
        const unsigned char* m_Cursor;
        const unsigned char* m_End;
    };

    // A version containing a newline is judged only by what follows the first one, which must be
    // exactly "1": "4.2.2f1\n1" matches and "4.2.2f1\n2" does not. Without a newline the whole
    // text must equal kExpectedVersion.
    bool VersionStringMatches(const std::string& version)
    {
        const std::size_t newline = version.find('\n');
        if (newline != std::string::npos)
            return version.compare(newline + 1, std::string::npos, "1") == 0;
        return version == kExpectedVersion;
    }
}

SerializedFile::SerializedFile() {}

SerializedFile::~SerializedFile()
{
    // The reader and the resource images belong to this object. Either may be null, for instance
    // after InitializeForWriting, and deleting null does nothing.
    delete m_Reader;
    for (ResourceImage*& image : m_ResourceImages)
    {
        delete image;
        image = nullptr;
    }
}

std::string SerializedFile::GetSourceName() const
{
    // Without a reader, or with one over memory blocks, the path given at initialization is the
    // name used in messages.
    if (m_Reader != nullptr && !m_LoadedFromMemory)
        return m_Reader->GetSourceName();
    return m_Path;
}

// Takes ownership of the images, which the destructor deletes even when this returns false. A null
// array means that there are none.
bool SerializedFile::InitializeFromFile(const std::string& path, ResourceImage* images[kResourceImageCount],
    std::size_t blockSize, std::size_t blockCount, UInt32 options, UInt32 baseOffset)
{
    for (int i = 0; i < kResourceImageCount; ++i)
        m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
    m_Path = path;
    m_Options = options | kSerializedFileLoadFromSerializedFile;
    // Only a starting value: ReadHeader replaces it with the header's own byte-order byte once it
    // gets that far.
    m_SwapEndianess = (options & kSerializedFileSwapEndianess) != 0;
    m_BaseOffset = baseOffset;
    m_Reader = new FileCacherRead(path, blockSize, blockCount);
    return ReadHeader();
}

bool SerializedFile::InitializeFromMemory(const std::string& path, unsigned char** blocks, std::size_t streamLength,
    UInt32 baseOffset, UInt32 options)
{
    m_Path = path;
    m_LoadedFromMemory = true;
    m_Options = options | kSerializedFileLoadFromSerializedFile;
    m_SwapEndianess = (options & kSerializedFileSwapEndianess) != 0;
    m_BaseOffset = baseOffset;
    m_Reader = new MemoryCacherReadBlocks(blocks, streamLength, kSerializedFileMemoryBlockSize);
    return ReadHeader();
}

// Creates no reader, so ProduceObject returns null and ReadObject leaves its object alone on a
// file set up this way.
void SerializedFile::InitializeForWriting(const std::string& path, UInt32 options)
{
    m_Path = path;
    m_Options = options | kSerializedFileLoadFromSerializedFile;
    m_TargetPlatform = kSupportedTargetPlatform;
    m_VersionString = kExpectedVersion;
}

// Keeps the reason instead of reporting it. The texts are fragments starting with "it" or "its
// header", to be completed with the file's name. Failures that ReadHeader reports through
// ErrorString leave m_HeaderProblem empty.
bool SerializedFile::RefuseHeader(std::string problem)
{
    m_HeaderProblem = std::move(problem);
    return false;
}

bool SerializedFile::ReadHeader()
{
    m_HeaderProblem.clear();
    const std::size_t streamLength = m_Reader->GetLength();
    // Held in 64 bits so that the sums of base and the header's 32-bit sizes below cannot wrap.
    const std::uint64_t base = m_BaseOffset;
    // The length is compared with base first, since the unsigned subtraction would otherwise wrap
    // to a huge size.
    if (streamLength < base || streamLength - base < kSerializedFileHeaderSize)
        return RefuseHeader(FormatString("it holds %zu bytes, fewer than a header's %u",
            std::size_t(streamLength < base ? 0 : streamLength - base), unsigned(kSerializedFileHeaderSize)).c_str());

    unsigned char header[kSerializedFileHeaderSize];
    m_Reader->ReadRange(header, std::size_t(base), sizeof(header));
    const UInt32 metadataSize = BigEndianWord(header + 0);
    const UInt32 fileSize = BigEndianWord(header + 4);
    const UInt32 version = BigEndianWord(header + 8);
    const UInt32 fourthWord = BigEndianWord(header + 12);

    if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kSerializedFileFormatVersion)
        return RefuseHeader(FormatString("its header is not one of a serialized file this player reads (format %u)",
            unsigned(version)).c_str());
    // fileSize counts from base, not from the start of the stream, so bytes after the file's end
    // are allowed and fewer are not.
    if (base + fileSize > streamLength)
        return RefuseHeader(FormatString("it is truncated: it holds %zu bytes where its header gives %u",
            std::size_t(streamLength - base), unsigned(fileSize)).c_str());

    std::uint64_t metadataStart;
    std::uint64_t metadataLength;
    std::uint64_t dataOffset;
    std::uint64_t dataEnd;
    unsigned char byteOrder = 0;
    if (version >= 9)
    {
        // From format 9 on, the metadata follows the header and the objects' offsets count from
        // dataOffset. The end of the data is the end of the file.
        dataOffset = fourthWord;
        if (dataOffset > fileSize)
            return RefuseHeader("its header places the data beyond the end of the file");
        // The metadata must lie inside the file (checked here so that a bogus size can never
        // make us allocate more than the file holds).
        if (std::uint64_t(kSerializedFileHeaderSize) + metadataSize > fileSize)
            return RefuseHeader("its header gives more metadata than the file holds");
        metadataStart = base + kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        byteOrder = header[16];
        dataEnd = fileSize;
    }
    else
    {
        // The byte-order byte is part of the metadata: there is always at least one byte of it.
        if (metadataSize == 0)
            return RefuseHeader("its header gives no metadata");
        if (metadataSize > fileSize)
            return RefuseHeader("its header gives more metadata than the file holds");
        // Before format 9 the metadata sits at the end and object offsets count from the file's
        // start. With a fileSize of 1000 and a metadataSize of 200, the byte-order byte is at base
        // + 800, the metadata proper is the 199 bytes from base + 801, and object data must end by
        // 800.
        const std::uint64_t byteOrderPosition = base + fileSize - metadataSize;
        m_Reader->ReadRange(&byteOrder, std::size_t(byteOrderPosition), 1);
        metadataStart = byteOrderPosition + 1;
        // In 64 bits: a size of 0 must never wrap into a read of 4 GB.
        metadataLength = std::uint64_t(metadataSize) - 1;
        dataOffset = 0;
        dataEnd = fileSize - metadataSize;
    }
    // Whatever the layout, the metadata lies inside the file (its start first, so that the room
    // left after it cannot wrap).
    if (metadataStart < base || metadataStart > base + fileSize || metadataLength > base + fileSize - metadataStart)
        return RefuseHeader("its header places the metadata outside the file");
    if (byteOrder > 1)
        return RefuseHeader("its header gives an unknown byte order");
    m_SwapEndianess = byteOrder != 0;
    if (m_SwapEndianess)
    {
        ErrorString("Failed to read file '" + GetSourceName() +
            "' because its data is big-endian, which this platform cannot read.");
        return false;
    }

    // The checks above keep this allocation within the length the stream really has.
    std::vector<unsigned char> metadata(static_cast<std::size_t>(metadataLength));
    if (metadataLength > 0)
        m_Reader->ReadRange(metadata.data(), std::size_t(metadataStart), std::size_t(metadataLength));
    // A false return is reported as corruption here, even when ParseMetadata has already reported
    // a more precise cause such as another build target.
    if (!ParseMetadata(metadata.data(), metadata.size(), version, std::size_t(dataOffset), std::size_t(dataEnd)))
    {
        ErrorString("Failed to read file '" + GetSourceName() + "' because it is corrupted.");
        return false;
    }
    return true;
}

// Fields are read strictly in stored order, and the format version decides which exist, so a
// version test that is wrong for one field shifts all that follow. dataOffset and dataEnd are
// relative to the file's base.
bool SerializedFile::ParseMetadata(const unsigned char* data, std::size_t size, UInt32 version,
    std::size_t dataOffset, std::size_t dataEnd)
{
    MetadataReader reader(data, size);
    if (version >= 7 && !reader.ReadString(&m_VersionString))
        return false;
    if (version >= 8)
    {
        SInt32 platform = 0;
        if (!reader.Read(platform))
            return false;
        m_TargetPlatform = platform;
        if (platform != kSupportedTargetPlatform)
        {
            char message[400];
            std::snprintf(message, sizeof(message),
                "The file can not be loaded because it was created for another build target that is not compatible with "
                "this platform.\nPlease make sure to build asset bundles using the build target platform that it is used "
                "by.\nFile's Build target is: %d\n",
                platform);
            ErrorString(message);
            return false;
        }
    }

    SInt32 typeTreeFlag = 0;
    if (!reader.Read(typeTreeFlag))
        return false;
    if (typeTreeFlag != 0)
    {
        // The layout of stored type trees is not something this player reads; the bytes that
        // follow would be taken for the object table. The flag is stored as 0 or 1: any other
        // value is a damaged header, not a file with type trees, and is refused as corrupted.
        if (typeTreeFlag == 1)
            ErrorString("Serialized file '" + GetSourceName() +
                "' contains typetrees, which this player cannot read. Rebuild the data without typetrees.");
        return false;
    }

    // Stays 0 for formats before 7, which have no such field and use the 20-byte records.
    SInt32 longIDs = 0;
    if (version >= 7 && !reader.Read(longIDs))
        return false;

    SInt32 objectCount = 0;
    if (!reader.Read(objectCount) || objectCount < 0)
        return false;
    // The two sizes differ only in the ID, 8 bytes against 4, with 16 bytes of other fields.
    const std::size_t recordSize = longIDs != 0 ? 24 : 20;
    // Proves room for the whole table before anything is reserved: 1,000,000 records of 20 bytes
    // need 20,000,000 bytes left. This is also why the reads in the loop do not test their
    // results.
    if (std::uint64_t(objectCount) * recordSize > reader.Remaining())
        return false;
    m_Objects.clear();
    m_Objects.reserve(std::size_t(objectCount));
    for (SInt32 i = 0; i < objectCount; ++i)
    {
        SerializedObjectRecord record;
        if (longIDs != 0)
        {
            std::uint64_t wide = 0;
            reader.Read(wide);
            // Local IDs are 32 bits wide in the rest of the class, so the low half of the stored
            // ID is kept.
            record.localID = SInt32(UInt32(wide & 0xFFFFFFFFu));
        }
        else
        {
            reader.Read(record.localID);
        }
        SInt32 byteStart = 0;
        reader.Read(byteStart);
        reader.Read(record.byteSize);
        reader.Read(record.typeID);
        reader.Read(record.classID);
        reader.Read(record.isRemoved);
        // Summed in 64 bits, then checked to fit SInt32 and to end inside the data. With a
        // dataOffset of 4096, a byteStart of 100 and a byteSize of 50, the record is kept with
        // byteStart 4196 and needs a dataEnd of at least 4246.
        const std::int64_t start = std::int64_t(byteStart) + std::int64_t(dataOffset);
        if (byteStart < 0 || record.byteSize < 0 || start > INT32_MAX)
            return false;
        if (std::uint64_t(start) + std::uint64_t(record.byteSize) > dataEnd)
            return false;
        record.byteStart = SInt32(start);
        // Rewritten while loading, so GetClassID and object production see 1011 for such records.
        if (record.classID == 1012)
            record.classID = 1011;
        if (record.typeID == 1012)
            record.typeID = 1011;
        // The stored order is kept. The binary searches in FindRecord and MarkRemoved rely on it
        // ascending by localID.
        m_Objects.push_back(record);
    }

    // Files without objects and builtin resources are exempt from the version match.
    if (!m_Objects.empty() && (m_Options & kSerializedFileIsBuiltinResources) == 0 && !VersionStringMatches(m_VersionString))
    {
        ErrorString("Invalid serialized file version. File: \"" + GetSourceName() + "\". Expected version: " +
            kExpectedVersion + ". Actual version: " + m_VersionString + ".");
        return false;
    }

    SInt32 externalCount = 0;
    if (!reader.Read(externalCount) || externalCount < 0)
        return false;
    // The least bytes one record can take: its strings' terminators plus the fixed fields.
    const std::size_t minimumRecord = version >= 6 ? 22 : (version == 5 ? 21 : 1);
    // In format 5 a record takes at least 21 bytes: 20 for guid and type, and one for the path's
    // terminator. Format 6 adds a leading string and so one more terminator, giving 22.
    if (std::uint64_t(externalCount) * minimumRecord > reader.Remaining())
        return false;
    m_Externals.clear();
    for (SInt32 i = 0; i < externalCount; ++i)
    {
        FileIdentifier reference;
        // The leading string is stepped over and not kept. It must still be read, or the guid
        // would be taken from the wrong bytes.
        if (version >= 6 && !reader.ReadString(nullptr))
            return false;
        if (version >= 5)
        {
            for (UInt32& word : reference.guid)
                if (!reader.Read(word))
                    return false;
            if (!reader.Read(reference.type))
                return false;
        }
        std::string path;
        if (!reader.ReadString(&path))
            return false;
        reference.pathName = EngineString(path);
        m_Externals.push_back(std::move(reference));
    }
    // One more string closes the metadata. Its text is dropped, but a missing terminator fails the
    // parse.
    if (version >= 5 && !reader.ReadString(nullptr))
        return false;
    return true;
}

// Returns null for an unknown ID, and returns removed records too, so callers test isRemoved
// themselves. The pointer leads into m_Objects and is invalid once MarkRemoved inserts a record.
const SerializedObjectRecord* SerializedFile::FindRecord(SInt32 localID) const
{
    // Files written by the engine number their objects in runs without gaps (the managers from
    // the first ID, the level's objects from their own first ID to the end): a record in the
    // first or the last run is at its distance from that end, found without a search. It must be
    // the first record of its ID, which is what the search below answers.
    if (!m_Objects.empty())
    {
        const std::int64_t size = std::int64_t(m_Objects.size());
        // With the IDs 1, 2, 3, 100, 101, 102, ID 2 gives 2 - 1 = index 1 from the front, and ID
        // 101 gives 6 - 1 - (102 - 101) = index 4 from the back. ID 50 gives 49 and -47, both out
        // of range, and goes to the search. The arithmetic is 64-bit because differences of two
        // 32-bit IDs can overflow.
        const std::int64_t guesses[2] = { std::int64_t(localID) - m_Objects.front().localID,
            size - 1 - (std::int64_t(m_Objects.back().localID) - localID) };
        for (std::int64_t index : guesses)
        {
            if (index < 0 || index >= size)
                continue;
            const SerializedObjectRecord& record = m_Objects[std::size_t(index)];
            // A guess can land on a later duplicate. With 1, 3, 3, 4 both guesses for ID 3 are
            // index 2, whose predecessor is also 3, so they are rejected and the search returns
            // index 1.
            if (record.localID == localID && (index == 0 || m_Objects[std::size_t(index) - 1].localID < localID))
                return &record;
        }
    }
    auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
        [](const SerializedObjectRecord& record, SInt32 id) { return record.localID < id; });
    if (it == m_Objects.end() || it->localID != localID)
        return nullptr;
    return &*it;
}

bool SerializedFile::IsAvailable(SInt32 localID) const
{
    const SerializedObjectRecord* record = FindRecord(localID);
    return record != nullptr && record->isRemoved == 0;
}

// Gives -1 only when there is no record. A removed record still answers with its class, which is 0
// for one that MarkRemoved inserted.
int SerializedFile::GetClassID(SInt32 localID) const
{
    const SerializedObjectRecord* record = FindRecord(localID);
    return record != nullptr ? record->classID : -1;
}

// Appends to out without clearing it, skipping removed records and classes that have no factory to
// produce them.
void SerializedFile::GetAllLocalIDs(std::vector<SInt32>& out) const
{
    for (const SerializedObjectRecord& record : m_Objects)
    {
        if (record.isRemoved != 0)
            continue;
        const ClassRecord* classRecord = ClassIDToClassRecord(record.classID);
        if (classRecord != nullptr && classRecord->factory != nullptr)
            out.push_back(record.localID);
    }
}

// Returns whether the ID already had a record. The file counts as modified either way.
bool SerializedFile::MarkRemoved(SInt32 localID)
{
    m_Modified = true;
    auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
        [](const SerializedObjectRecord& record, SInt32 id) { return record.localID < id; });
    if (it != m_Objects.end() && it->localID == localID)
    {
        it->isRemoved = 1;
        return true;
    }
    // An unknown ID gets an empty record flagged as removed, inserted at the position lower_bound
    // gave, which keeps the IDs ascending.
    SerializedObjectRecord removed = {localID, 0, 0, 0, 0, 1};
    m_Objects.insert(it, removed);
    return false;
}

// The result is a position counted from 1: the first reference added to an empty list returns 1,
// although it sits at index 0.
int SerializedFile::AddExternalReference(const FileIdentifier& reference)
{
    m_Externals.push_back(reference);
    return int(m_Externals.size());
}

namespace
{
    // The instance IDs of the objects whose stored data the reader refused. Reads run on the main
    // thread and the loading thread.
    // While no object was ever refused (undamaged data) the set is not looked at: the count is.
    std::mutex gRefusedMutex;
    std::unordered_set<SInt32> gRefusedObjects;
    // Goes from 0 to 1 at the first refusal and never back, even when the set becomes empty again.
    // Until then, both functions that use it avoid the lock.
    std::atomic<int> gRefusedEver{ 0 };

    // A good read erases the ID, so an object read again successfully no longer counts as refused.
    // The flag is raised after the insertion and under the lock, so a thread that sees 1 and takes
    // the lock finds the entry.
    void NoteStoredDataRead(SInt32 instanceID, bool refused)
    {
        if (!refused && gRefusedEver.load(std::memory_order_acquire) == 0)
            return;
        std::lock_guard<std::mutex> lock(gRefusedMutex);
        if (refused)
        {
            gRefusedObjects.insert(instanceID);
            gRefusedEver.store(1, std::memory_order_release);
        }
        else
            gRefusedObjects.erase(instanceID);
    }
}

bool IsStoredDataRefused(SInt32 instanceID)
{
    if (gRefusedEver.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard<std::mutex> lock(gRefusedMutex);
    return gRefusedObjects.count(instanceID) != 0;
}

namespace
{
    // The file's block source as the read of one object sees it: the same bytes, and in the
    // reader's messages the file with the object being read, "<path>' at the Texture2D '<name>"
    // (the messages' own quotes close it), named when the message is made, by which time a named
    // asset's name has been read.
    class ObjectReadSource : public CacheReaderBase
    {
    public:
        // Holds references only, so the file's reader and the object must outlive it. ReadObject
        // keeps it on the stack for a single read.
        ObjectReadSource(CacheReaderBase& file, const Object& object, int classID, SInt32 localID)
            : m_File(file), m_Object(object), m_ClassID(classID), m_LocalID(localID) {}

        void ReadRange(void* buffer, std::size_t position, std::size_t size) override { m_File.ReadRange(buffer, position, size); }
        void LockBlock(std::size_t index, unsigned char** begin, unsigned char** end) override { m_File.LockBlock(index, begin, end); }
        void UnlockBlock(std::size_t index) override { m_File.UnlockBlock(index); }
        std::size_t GetBlockSize() const override { return m_File.GetBlockSize(); }
        std::size_t GetLength() const override { return m_File.GetLength(); }
        void* GetAddressOfMemory() override { return m_File.GetAddressOfMemory(); }
        std::string GetSourceName() const override
        {
            // Asked for on each call rather than stored, since the name may be filled in during
            // the read.
            const char* name = m_Object.GetName();
            std::string text = m_File.GetSourceName() + "' at the " + ClassIDToString(m_ClassID);
            if (name != nullptr && name[0] != '\0')
                return text + " '" + name;
            // An unnamed object is told apart by its ID. The closing quote is left out here as
            // well: "level' at the Mesh of local ID '12".
            return text + " of local ID '" + std::to_string(m_LocalID);
        }

    private:
        CacheReaderBase& m_File;
        const Object& m_Object;
        int m_ClassID;
        SInt32 m_LocalID;
    };

    Object* ProduceObjectOfRecord(const SerializedObjectRecord& record, SInt32 instanceID, int creationMode)
    {
        Object* object = Object::Produce(record.classID, instanceID, kMemBaseObject, ObjectCreationMode(creationMode));
        if (object == nullptr)
            ErrorString("Could not produce class with ID " + std::to_string(record.classID));
        return object;
    }
}

// Creates the object without reading its data. The result can be passed to ReadObject, which then
// skips production. Null comes back without a report for a removed record or when there is no
// reader, and with one when the class cannot be produced.
Object* SerializedFile::ProduceObject(const SerializedObjectRecord& record, SInt32 instanceID, int creationMode)
{
    if (record.isRemoved != 0 || m_Reader == nullptr)
        return nullptr;
    return ProduceObjectOfRecord(record, instanceID, creationMode);
}

// An unknown local ID is not reported: object stays as it was passed in.
void SerializedFile::ReadObject(SInt32 localID, SInt32 instanceID, int creationMode, bool isPersistent,
    bool* didChangeLayout, Object*& object)
{
    if (didChangeLayout != nullptr)
        *didChangeLayout = false;
    if (const SerializedObjectRecord* record = FindRecord(localID))
        ReadObject(*record, instanceID, creationMode, isPersistent, didChangeLayout, object);
}

// object is both input and output: a null one is produced here, any other is read into. For a
// removed record, a missing reader or a failed production it is left as it was.
void SerializedFile::ReadObject(const SerializedObjectRecord& found, SInt32 instanceID, int creationMode,
    bool isPersistent, bool* didChangeLayout, Object*& object)
{
    if (didChangeLayout != nullptr)
        *didChangeLayout = false;
    const SerializedObjectRecord* record = &found;
    if (record->isRemoved != 0 || m_Reader == nullptr)
        return;

    if (object == nullptr)
    {
        object = ProduceObjectOfRecord(*record, instanceID, creationMode);
        if (object == nullptr)
            return;
    }
    object->SetIsPersistent(isPersistent);

    if (!m_SwapEndianess)
    {
        UInt32 flags = m_Options | kReadWriteFromSerializedFile;
        if (creationMode == kCreateObjectFromNonMainThread)
            flags |= kThreadedLoad;
        BinaryReadTransfer transfer(flags);
        // byteStart already includes the data offset, so only the file's own position in the
        // stream is added.
        const std::size_t start = std::size_t(m_BaseOffset) + std::size_t(record->byteStart);
        ObjectReadSource source(*m_Reader, *object, record->classID, record->localID);
        transfer.SetCachedReader(source, start, std::size_t(record->byteSize));
        for (int i = 0; i < kResourceImageCount; ++i)
            transfer.SetResourceImage(i, m_ResourceImages[i]);
        object->TransferRead(transfer);
        // A read that ran out of the object's bytes has said so, with the object: the size
        // difference that follows from it is no second fault.
        const bool overran = transfer.GetCachedReader().IsPastEnd();
        // Recorded for good reads as well, so that a successful one clears an earlier refusal.
        NoteStoredDataRead(object->GetInstanceID(), overran);
        const std::size_t end = transfer.EndReading();
        // An end before the start counts as 0 bytes instead of wrapping. With a start of 4196 and
        // an end of 4240, 44 bytes were consumed, and a byteSize of 50 is reported as a mismatch.
        // The object is kept all the same.
        const std::size_t consumed = end >= start ? end - start : 0;
        if (!overran && consumed != std::size_t(record->byteSize))
        {
            char message[512];
            if (record->classID == ClassID(MonoBehaviour))
                std::snprintf(message, sizeof(message),
                    "A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d "
                    "bytes)\nDid you #ifdef ORVEL_EDITOR a section of your serialized properties in any of your scripts?",
                    int(consumed), record->byteSize);
            else
                std::snprintf(message, sizeof(message),
                    "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                    ClassIDToString(record->classID), int(consumed), record->byteSize);
            ErrorString(message);
        }
    }

    if ((m_Options & kSerializedFileIsBuiltinResources) != 0)
        object->SetHideFlags(object->GetHideFlags() | 0xF);
}

void SerializedFile::RegisterTypeNameConversions()
{
    // Each row is one registered pair. A name with several partners needs a row for each, as
    // Vector3f has for Vector2f and Vector4f.
    static const char* const kConversions[][2] = {
        {"PPtr<TransformComponent>", "PPtr<Transform>"},
        {"PPtr<FileTexture>", "PPtr<Texture2D>"},
        {"PPtr<FileTexture>", "PPtr<Texture>"},
        {"PPtr<Animation>", "PPtr<AnimationClip>"},
        {"PPtr<GOComponent>", "PPtr<Component>"},
        {"PPtr<Script>", "PPtr<TextAsset>"},
        {"UniqueIdentifier", "GUID"},
        {"Vector3f", "Vector2f"},
        {"Vector3f", "Vector4f"},
        {"vector_set", "set"},
        {"vector_map", "map"},
        {"map", "vector"},
        {"set", "vector"},
        {"list", "vector"},
        {"deque", "vector"},
        {"dynamic_array", "vector"},
        {"TypelessData", "dynamic_array"},
        {"tricky_vector", "vector"},
        {"PPtr<DataTemplate>", "PPtr<Prefab>"},
        {"PPtr<EditorExtension>", "PPtr<Object>"},
        {"GUIStyle", "vector"},
        {"Generic Mono", "GUIStyle"},
        {"Generic Mono", "RectOffset"},
        {"Generic Mono", "GUIStyleState"},
        {"PPtr<$Texture2D>", "PPtr<Texture2D>"},
        {"PPtr<$Font>", "PPtr<Font>"},
        {"PPtr<AvatarBodyMask>", "PPtr<AvatarMask>"},
        {"AvatarSkeletonMaskElement", "TransformMaskElement"},
    };
    for (const auto& conversion : kConversions)
        RegisterAllowTypeNameConversion(conversion[0], conversion[1]);
}
