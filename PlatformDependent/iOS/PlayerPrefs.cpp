#include "PlatformDependent/iOS/PlayerPrefs.h"

#include <map>
#include <variant>
#include "Runtime/Threads/Mutex.h"

namespace
{
    typedef std::variant<int, std::string> PrefValue;

    Mutex s_PrefsMutex;

    std::map<std::string, PrefValue>& GetStore()
    {
        static std::map<std::string, PrefValue> store;
        return store;
    }
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    Mutex::AutoLock lock(s_PrefsMutex);
    GetStore()[key] = value;
    return true;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    Mutex::AutoLock lock(s_PrefsMutex);
    auto found = GetStore().find(key);
    if (found == GetStore().end())
        return defaultValue;
    if (const std::string* text = std::get_if<std::string>(&found->second))
        return *text;
    return defaultValue;
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    Mutex::AutoLock lock(s_PrefsMutex);
    GetStore()[key] = value;
    return true;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    Mutex::AutoLock lock(s_PrefsMutex);
    auto found = GetStore().find(key);
    if (found == GetStore().end())
        return defaultValue;
    if (const int* number = std::get_if<int>(&found->second))
        return *number;
    return defaultValue;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    Mutex::AutoLock lock(s_PrefsMutex);
    return GetStore().count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    Mutex::AutoLock lock(s_PrefsMutex);
    GetStore().erase(key);
}

void PlayerPrefs::DeleteAll()
{
    Mutex::AutoLock lock(s_PrefsMutex);
    GetStore().clear();
}
