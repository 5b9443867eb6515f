#pragma once
// A side file next to a serialized file from which large arrays are taken instead of from the
// object data. Images with the extensions "resG" and "res" are loaded whole into memory;
// "resS" keeps only its path, for streaming.

#include <cstddef>
#include <string>

enum ActiveResourceImage
{
    kResourceImageNotSelected = -1,
    kGPUResourceImage = 0,       // "resG", in memory
    kResourceImage = 1,          // "res", in memory
    kStreamingResourceImage = 2, // "resS", streamed later from its path
    kResourceImageCount = 3
};

class ResourceImage
{
public:
    // Reads the whole file unless `streamed`; a file that cannot be read completely keeps what
    // was read, zero-filled to its length, and logs "Resource image couldn't be loaded completely".
    ResourceImage(const std::string& path, bool streamed);
    // Loads `length` bytes of the file (the length taken when the file was found); a file that
    // has fewer by now is a short read.
    ResourceImage(const std::string& path, std::size_t length);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const unsigned char* GetData() const { return m_Data; }
    std::size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }
    bool IsStreamed() const { return m_Streamed; }
    // False when the file could not be read completely.
    bool IsComplete() const { return m_Complete; }

private:
    void Load(std::size_t length);

    unsigned char* m_Data = nullptr;
    std::size_t m_Size = 0;
    std::string m_Path;
    bool m_Streamed = false;
    bool m_Complete = true;
};
