/*
 * Fills one buffer with a file's bytes during construction and owns it until destruction; a failed
 * load shows up only in the completeness flag and the log.
 */
#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

ResourceImage::ResourceImage(const std::string& path, bool streamed) : m_Path(path), m_Streamed(streamed)
{
    if (!streamed)
        Load(std::size_t(GetFileLength(path)));
}

ResourceImage::ResourceImage(const std::string& path, std::size_t length) : m_Path(path)
{
    Load(length);
}

void ResourceImage::Load(std::size_t length)
{
    std::size_t read = 0;
    // A length of 0 allocates and opens nothing, so the image stays complete with null data.
    bool allocated = true;
    if (length > 0)
    {
        m_Data = static_cast<unsigned char*>(ORVEL_MALLOC_NULL(kMemResource, length));
        allocated = m_Data != nullptr;
        if (allocated)
        {
            // Set only once the buffer exists, so a failed allocation leaves size 0 with null
            // data.
            m_Size = length;
            File file;
            if (file.Open(m_Path, kReadPermission, kSilentReturnOnOpenFail))
            {
                read = file.Read(0, m_Data, length);
                file.Close();
            }
            // What could not be read is zero, never what the allocator left there.
            if (read < length)
                std::memset(m_Data + read, 0, length - read);
        }
    }
    // With length 100 and 60 bytes read, the size stays 100 but the image is marked incomplete.
    if (!allocated || read < length)
    {
        m_Complete = false;
        ErrorString("Resource image couldn't be loaded completely");
    }
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        ORVEL_FREE(kMemResource, m_Data);
}
