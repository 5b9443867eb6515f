#pragma once
// Where the objects of a built bundle's serialized file lie in its bytes, read through the
// engine's own file reader: damage to one stored asset (a field of a texture, the count of a
// clip's curves) is done at its object's bytes and nowhere else.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"

struct StoredObject
{
    int classID = 0;
    std::string name;      // the stored m_Name of a named asset; empty for other objects
    std::size_t start = 0; // of the object's bytes in the file
    std::size_t size = 0;
};

// Every object stored in the serialized file at `path`, in table order; empty when it cannot be read.
inline std::vector<StoredObject> StoredObjectsIn(const std::string& path, const std::string& bytes)
{
    std::vector<StoredObject> objects;
    SerializedFile file;
    if (!file.InitializeFromFile(path, nullptr, kSerializedFileBlockSize, kSerializedFileCachedBlocks, 0))
        return objects;
    for (const SerializedObjectRecord& record : file.GetObjectTable())
    {
        StoredObject object;
        object.classID = record.classID;
        object.start = std::size_t(record.byteStart);
        object.size = std::size_t(record.byteSize);
        // A named asset starts with its name: an SInt32 length and the bytes.
        std::uint32_t length = 0;
        if (object.start + 4 <= bytes.size())
            std::memcpy(&length, bytes.data() + object.start, 4);
        if (length > 0 && length < 256 && length + 4 <= object.size && object.start + 4 + length <= bytes.size())
            object.name = bytes.substr(object.start + 4, length);
        objects.push_back(object);
    }
    return objects;
}

// The first object of `classID` for which `take` holds; null when there is none.
inline const StoredObject* FindStoredObject(const std::vector<StoredObject>& objects, int classID,
    const std::function<bool(const StoredObject&)>& take = nullptr)
{
    for (const StoredObject& object : objects)
        if (object.classID == classID && !object.name.empty() && (!take || take(object)))
            return &object;
    return nullptr;
}

// Offset, in the object's bytes, of the field right after its name (the length, the bytes, the
// alignment to 4).
inline std::size_t AfterName(const StoredObject& object)
{
    return (4 + object.name.size() + 3) & ~std::size_t(3);
}

inline std::int32_t ReadInt32At(const std::string& bytes, std::size_t at)
{
    std::int32_t value = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

inline void WriteInt32At(std::string& bytes, std::size_t at, std::int32_t value)
{
    if (at + 4 <= bytes.size())
        std::memcpy(bytes.data() + at, &value, 4);
}
