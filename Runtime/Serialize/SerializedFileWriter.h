#pragma once
// Writes serialized files that the reader accepts: format version 9, engine version "4.2.2f1",
// target platform 9, no type trees, records in ascending local ID, and every object placed at
// an absolute position that is a multiple of 8 (alignment inside object data counts from the
// start of the file). References are written relative to the file through the persistent
// manager, which adds an external reference the first time another file is mentioned; external
// paths are stored as names inside the data folder.
//
//     SerializedFileWriter writer("sharedassets0.assets");
//     writer.AddObject(*texture, 1);
//     writer.AddObject(*material, 2);
//     writer.WriteToFile("sharedassets0.assets");

#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>
#include <vector>

class Object;

class SerializedFileWriter
{
public:
    // path: the name the file is registered under in the persistent manager (a data-folder name
    // such as "mainData" or an absolute path).
    explicit SerializedFileWriter(const std::string& path);

    // Gives the object the identity (path, local ID); local IDs must be positive and unique.
    bool AddObject(Object& object, SInt32 localID);

    // The whole file; false (with an error) when there is no persistent manager or an object
    // could not be written.
    bool WriteToBuffer(dynamic_array<UInt8>& out);
    // Writes the file at the path (relative paths resolve against the data folder).
    bool WriteToFile(const std::string& outputPath);

    const std::string& GetPath() const { return m_Path; }

private:
    struct Entry
    {
        Object* object;
        SInt32 localID;
    };
    std::string m_Path;
    std::vector<Entry> m_Objects;
};
