/*
 * Turns a set of live objects into the bytes of one serialized file. Objects are first registered
 * under the file's path and a local ID; the write then sorts them, serializes each into its own
 * buffer and assembles metadata, header and data around the results. The steps depend on each
 * other: external references are known only after the object data is written, object positions
 * only after the buffer sizes, and the data offset only after the metadata is complete. The
 * persistent manager stays locked while objects are written and the external names are copied; the
 * layout afterwards works on local copies.
 */
#include "Runtime/Serialize/SerializedFileWriter.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/BinaryWriteTransfer.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
    const char kWriterVersion[] = "4.2.2f1";

    // Appends to a vector it doesn't own, with no padding between values. Numbers are copied in
    // the machine's own byte order, unlike the header fields, which go through PutBigEndian.
    class ByteSink
    {
    public:
        explicit ByteSink(std::vector<unsigned char>& bytes) : m_Bytes(bytes) {}
        template<class T>
        void Write(T value)
        {
            unsigned char raw[sizeof(T)];
            std::memcpy(raw, &value, sizeof(T));
            m_Bytes.insert(m_Bytes.end(), raw, raw + sizeof(T));
        }
        void WriteString(const std::string& text)
        {
            m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
            m_Bytes.push_back(0);
        }

    private:
        std::vector<unsigned char>& m_Bytes;
    };

    void PutBigEndian(unsigned char* out, UInt32 value)
    {
        out[0] = UInt8(value >> 24);
        out[1] = UInt8(value >> 16);
        out[2] = UInt8(value >> 8);
        out[3] = UInt8(value);
    }

    // Rounds up to a multiple of the alignment: 21 with 16 gives 36 / 16 * 16 = 32, and 32 stays
    // 32.
    std::size_t AlignUp(std::size_t value, std::size_t alignment)
    {
        return (value + alignment - 1) / alignment * alignment;
    }

    // A path inside the data folder is stored by its name there.
    std::string DataFolderName(const std::string& path)
    {
        const std::string folder = GetDataFolder().c_str();
        // The slash test keeps a sibling such as "Data2/x" from matching the folder "Data", and
        // the size test keeps the result from being empty.
        if (!folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/')
            return path.substr(folder.size() + 1);
        return path;
    }
}

SerializedFileWriter::SerializedFileWriter(const std::string& path) : m_Path(path) {}

// Every check runs before the manager is told, so a refused call changes nothing. Only the pointer
// is kept: the object must stay alive until the file is written.
bool SerializedFileWriter::AddObject(Object& object, SInt32 localID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr || localID <= 0)
    {
        ErrorString("SerializedFileWriter: objects need a persistent manager and a positive local ID");
        return false;
    }
    for (const Entry& entry : m_Objects)
        if (entry.localID == localID || entry.object == &object)
        {
            ErrorString("SerializedFileWriter: local ID " + std::to_string(localID) + " or its object is added twice");
            return false;
        }
    manager->MakeObjectPersistent(object.GetInstanceID(), m_Path, localID);
    m_Objects.push_back({&object, localID});
    return true;
}

bool SerializedFileWriter::WriteToBuffer(dynamic_array<UInt8>& out)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
    {
        ErrorString("SerializedFileWriter: no persistent manager");
        return false;
    }
    // Readers take the last record's local ID as the highest, so the table must ascend.
    std::sort(m_Objects.begin(), m_Objects.end(), [](const Entry& a, const Entry& b) { return a.localID < b.localID; });

    manager->Lock();
    const int fileIndex = manager->PathToFileIndex(m_Path, true);
    SerializedFile* file = manager->BeginWritingFile(fileIndex);

    // Object data first: writing it adds the external references.
    std::vector<dynamic_array<UInt8>> data;
    data.reserve(m_Objects.size());
    // Failure is remembered rather than returned, so that the active file is popped and the
    // manager unlocked on every path.
    bool ok = file != nullptr;
    manager->PushActiveFile(fileIndex);
    for (const Entry& entry : m_Objects)
    {
        data.emplace_back(kMemSerialization);
        if (!ok)
            continue;
        MemoryCacheWriter writer(data.back());
        // This flag stores references relative to the active file, which is why that file is
        // pushed before the loop.
        BinaryWriteTransfer transfer(kReadWriteFromSerializedFile);
        transfer.SetCachedWriter(writer);
        entry.object->TransferWrite(transfer);
        if (!transfer.CompleteWriting())
        {
            ErrorString("SerializedFileWriter: could not write object " + std::to_string(entry.localID) + " of '" +
                m_Path + "'");
            ok = false;
        }
    }
    manager->PopActiveFile();

    std::vector<std::string> externals;
    // The order must be kept: entry n is what stored references call file ID n + 1.
    if (file != nullptr)
        for (int n = 0; n < file->GetExternalCount(); ++n)
            externals.push_back(DataFolderName(file->GetExternalReference(n).pathName.c_str()));
    manager->EndWritingFile(fileIndex);
    manager->Unlock();
    if (!ok)
        return false;

    // Object placement: the data begins at a multiple of 16, each object at a multiple of 8.
    std::vector<std::size_t> starts;
    std::size_t dataSize = 0;
    for (const dynamic_array<UInt8>& bytes : data)
    {
        // Buffers of 5 and 12 bytes start at 0 and 8, leaving dataSize at 20; a third would start
        // at 24.
        dataSize = AlignUp(dataSize, 8);
        starts.push_back(dataSize);
        dataSize += bytes.size();
    }

    std::vector<unsigned char> metadata;
    ByteSink sink(metadata);
    sink.WriteString(kWriterVersion);
    sink.Write(SInt32(kSupportedTargetPlatform));
    sink.Write(SInt32(0));   // no type trees
    sink.Write(SInt32(0));   // 4-byte local IDs
    sink.Write(SInt32(m_Objects.size()));
    for (std::size_t i = 0; i < m_Objects.size(); ++i)
    {
        const int classID = m_Objects[i].object->GetClassID();
        sink.Write(SInt32(m_Objects[i].localID));
        // Relative to the data offset, which isn't known yet.
        sink.Write(SInt32(starts[i]));
        sink.Write(SInt32(data[i].size()));
        sink.Write(SInt32(classID));
        sink.Write(SInt16(classID));
        sink.Write(UInt16(0));
    }
    sink.Write(SInt32(externals.size()));
    for (const std::string& path : externals)
    {
        sink.WriteString("");
        for (int w = 0; w < 4; ++w)
            sink.Write(UInt32(0));
        sink.Write(SInt32(0));
        sink.WriteString(path);
    }
    sink.WriteString("");

    // With 100 bytes of metadata, 20 + 100 = 120 rounds up to 128; the gap stays zero.
    const std::size_t dataOffset = AlignUp(kSerializedFileHeaderSize + metadata.size(), 16);
    const std::size_t fileSize = dataOffset + dataSize;
    // Positions and sizes are stored as SInt32. The casts above precede this test, but an
    // oversized result is dropped before the output is touched.
    if (fileSize > 0x7FFFFFFFu)
    {
        ErrorString("SerializedFileWriter: '" + m_Path + "' would be larger than 2 GB");
        return false;
    }
    out.clear();
    out.resize_initialized(fileSize, 0);
    if (out.size() != fileSize)
        return false;
    PutBigEndian(out.data() + 0, UInt32(metadata.size()));
    PutBigEndian(out.data() + 4, UInt32(fileSize));
    PutBigEndian(out.data() + 8, UInt32(kSerializedFileFormatVersion));
    PutBigEndian(out.data() + 12, UInt32(dataOffset));
    out[16] = 0;   // little-endian
    std::memcpy(out.data() + kSerializedFileHeaderSize, metadata.data(), metadata.size());
    // An empty buffer may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    for (std::size_t i = 0; i < data.size(); ++i)
        if (!data[i].empty())
            std::memcpy(out.data() + dataOffset + starts[i], data[i].data(), data[i].size());
    return true;
}

// The whole file is built in memory first, so an object that can't be written leaves the output
// path untouched.
bool SerializedFileWriter::WriteToFile(const std::string& outputPath)
{
    dynamic_array<UInt8> bytes(kMemSerialization);
    if (!WriteToBuffer(bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), PathToAbsolutePath(outputPath).c_str());
}
