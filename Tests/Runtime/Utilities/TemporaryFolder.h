#pragma once
// A fresh folder under the system's temporary folder for one test, deleted with everything in
// it afterwards.

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Utilities/FileUtilities.h"

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/orvel-test-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_Path = pattern;
    }
    ~TemporaryFolder()
    {
        if (!m_Path.empty())
            DeleteFileOrDirectory(m_Path);
    }
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

    // Writes text into a file of the folder (relative name) and returns its path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = *this / name;
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        return path;
    }

private:
    std::string m_Path;
};
