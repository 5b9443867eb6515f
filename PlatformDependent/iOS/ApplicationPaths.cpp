#include "PlatformDependent/iOS/ApplicationPaths.h"

#include <cstdlib>
#include <unistd.h>
#include "Runtime/Threads/Mutex.h"

namespace
{
    Mutex s_PathsMutex;

    std::string& BundlePathStorage()
    {
        static std::string path;
        return path;
    }

    std::string& HomePathStorage()
    {
        static std::string path;
        return path;
    }

    std::string StripTrailingSlashes(std::string path)
    {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }

    std::string JoinPath(const std::string& folder, const char* name)
    {
        if (folder.empty())
            return std::string();
        if (folder.back() == '/')
            return folder + name;
        return folder + "/" + name;
    }

    std::string ExecutableFolder()
    {
        char buffer[4096];
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (length <= 0)
            return std::string();
        std::string path(buffer, static_cast<size_t>(length));
        size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return std::string();
        return slash == 0 ? std::string("/") : path.substr(0, slash);
    }

    std::string DefaultHomeFolder()
    {
        const char* dataHome = getenv("XDG_DATA_HOME");
        if (dataHome && dataHome[0] == '/')
            return JoinPath(StripTrailingSlashes(dataHome), "orvel-player");
        const char* home = getenv("HOME");
        if (home && home[0] == '/')
            return JoinPath(StripTrailingSlashes(home), ".local/share/orvel-player");
        return std::string();
    }
}

void SetBundlePath(const std::string& path)
{
    Mutex::AutoLock lock(s_PathsMutex);
    BundlePathStorage() = path.empty() ? path : StripTrailingSlashes(path);
}

std::string GetBundlePath()
{
    Mutex::AutoLock lock(s_PathsMutex);
    std::string& path = BundlePathStorage();
    if (path.empty())
        path = ExecutableFolder();
    return path;
}

std::string GetApplicationContentsPath()
{
    return GetBundlePath();
}

void SetApplicationHomePath(const std::string& path)
{
    Mutex::AutoLock lock(s_PathsMutex);
    HomePathStorage() = path.empty() ? path : StripTrailingSlashes(path);
}

std::string GetApplicationHomePath()
{
    Mutex::AutoLock lock(s_PathsMutex);
    std::string& path = HomePathStorage();
    if (path.empty())
        path = DefaultHomeFolder();
    return path;
}

std::string GetDocumentsPath()
{
    return JoinPath(GetApplicationHomePath(), "Documents");
}

std::string GetLibraryPath()
{
    return JoinPath(GetApplicationHomePath(), "Library");
}

std::string GetCachesPath()
{
    return JoinPath(GetApplicationHomePath(), "Library/Caches");
}
