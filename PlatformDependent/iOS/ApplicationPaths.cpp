#include "PlatformDependent/iOS/ApplicationPaths.h"

#include <cstdlib>
#include <unistd.h>
#include "External/iOS/NSBundle.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
    Mutex s_PathsMutex;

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

// The bundle is the platform's main bundle.
void SetBundlePath(const std::string& path) { NSBundle::mainBundle().setBundlePath(path); }

std::string GetBundlePath() { return NSBundle::mainBundle().bundlePath(); }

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
