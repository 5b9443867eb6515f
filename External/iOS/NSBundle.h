#pragma once
// The application bundle: its folder and its property list.
//
// The bundle folder is the folder of the running program unless the host names another one. The
// property list is "Info.json" in the bundle folder, a JSON object read once on first use (and
// again after the folder changes). The keys the shell reads are checked by kind when the file is
// read: a key of the wrong kind is reported (file and key) and left out, as if absent; a missing
// or malformed file is reported and read as empty. Other keys are kept as they are.
//
// Safe from any thread (one lock around the folder and the parsed list).

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

class NSBundle
{
public:
    static NSBundle& mainBundle();

    std::string bundlePath();
    // The host's bundle folder (trailing slashes dropped); empty restores the program's folder.
    void setBundlePath(const std::string& path);

    // Typed look-ups of the property list; false when the key is absent (or was of another kind).
    bool infoBool(const std::string& key, bool& value);
    bool infoInt(const std::string& key, long long& value);
    bool infoString(const std::string& key, std::string& value);
    bool infoStringArray(const std::string& key, std::vector<std::string>& value);
    // "CFBundleIdentifier", or empty.
    std::string bundleIdentifier();

    // Forgets the parsed property list; the next look-up reads the file again.
    void reloadInfoForTesting();

    static const char* const kInfoFileName; // "Info.json"

private:
    NSBundle() = default;
    const nlohmann::json& Info(); // lock held
    std::string PathLocked();

    std::mutex m_Mutex;
    std::string m_Path;
    nlohmann::json m_Info;
    bool m_InfoLoaded = false;
};
