#pragma once
// A fresh folder under the system's temporary folder for one test, deleted with everything in
// it afterwards.

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Runtime/Utilities/FileUtilities.h"

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/orvel-test-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
        {
            m_Path = pattern;
            Made& made = MadeFolders();
            std::lock_guard<std::mutex> lock(made.mutex);
            made.folders.emplace_back(m_Path, getpid());
        }
    }
    ~TemporaryFolder()
    {
        if (m_Path.empty())
            return;
        {
            Made& made = MadeFolders();
            std::lock_guard<std::mutex> lock(made.mutex);
            made.folders.erase(std::remove_if(made.folders.begin(), made.folders.end(),
                                   [this](const std::pair<std::string, pid_t>& f) { return f.first == m_Path; }),
                made.folders.end());
        }
        DeleteFileOrDirectory(m_Path);
    }

    // Removes the folders this process made that are still there, for a process about to end
    // without running its destructors (the child of a death test ends by _exit). Folders a parent
    // made before it forked this process are the parent's and stay.
    static void RemoveThoseOfThisProcess()
    {
        Made& made = MadeFolders();
        std::lock_guard<std::mutex> lock(made.mutex);
        const pid_t self = getpid();
        for (const auto& [path, maker] : made.folders)
            if (maker == self)
                DeleteFileOrDirectory(path);
        made.folders.erase(std::remove_if(made.folders.begin(), made.folders.end(),
                               [self](const std::pair<std::string, pid_t>& f) { return f.second == self; }),
            made.folders.end());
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
    // The folders made and not yet removed, each with the process that made it; never destroyed,
    // so that folders of objects destroyed at the program's end still find it.
    struct Made
    {
        std::mutex mutex;
        std::vector<std::pair<std::string, pid_t>> folders;
    };
    static Made& MadeFolders()
    {
        static Made* made = new Made();
        return *made;
    }

    std::string m_Path;
};
