/*
 * Finds the bundle folder and answers typed look-ups from the property list in it. A look-up takes
 * the lock, calls Info, which parses the file on first use and drops checked keys of the wrong
 * kind, and copies the value out before unlocking. The folder too is worked out on demand, and
 * changing it discards the parsed list.
 */
#include "External/iOS/NSBundle.h"

#include "External/iOS/JsonFields.h"
#include "External/iOS/NSLog.h"

#include <sys/stat.h>
#include <unistd.h>

const char* const NSBundle::kInfoFileName = "Info.json";

namespace
{
std::string ProgramFolder()
{
    char buffer[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The order must match kKindNames in Info, which is indexed by these values.
enum class InfoKind { kBool, kInt, kString, kStringArray };

struct InfoKey
{
    const char* name;
    InfoKind kind;
};

// The keys the shell reads, with the kind each must have.
const InfoKey kCheckedKeys[] = {
    { "CFBundleIdentifier", InfoKind::kString },
    { "Orvel_LoadingActivityIndicatorStyle", InfoKind::kInt },
    { "UIStatusBarHidden", InfoKind::kBool },
    { "UIStatusBarStyle", InfoKind::kString },
    { "UISupportedInterfaceOrientations", InfoKind::kStringArray },
};
} // namespace

NSBundle& NSBundle::mainBundle()
{
    static NSBundle bundle;
    return bundle;
}

// The caller must hold the lock, which is not recursive; that is why Info calls this and not
// bundlePath.
std::string NSBundle::PathLocked()
{
    if (m_Path.empty())
        m_Path = ProgramFolder();
    return m_Path;
}

std::string NSBundle::bundlePath()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return PathLocked();
}

void NSBundle::setBundlePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string folder = path;
    // Stops at one character so that "/" survives, while "/a/b//" becomes "/a/b". An empty path
    // stays empty, and PathLocked then fills in the program's folder.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    m_Path = folder;
    m_InfoLoaded = false;
    m_Info = nlohmann::json::object();
}

void NSBundle::reloadInfoForTesting()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_InfoLoaded = false;
}

// The reference is good only while the lock is held, since setBundlePath and a later reload
// replace the contents.
const nlohmann::json& NSBundle::Info()
{
    if (m_InfoLoaded)
        return m_Info;
    // Set before reading, so a file that fails is reported once and not read again at every
    // look-up.
    m_InfoLoaded = true;
    m_Info = nlohmann::json::object();
    const std::string file = PathLocked() + "/" + kInfoFileName;
    struct stat status;
    if (stat(file.c_str(), &status) != 0)
        return m_Info; // a bundle without a property list: every key is absent

    nlohmann::json parsed;
    std::string problem;
    // The reporter refers to parsed before it is filled; the reporting calls below use only the
    // names given here.
    JsonFields report(parsed, "Property list", file);
    if (!ReadJsonFile(file, parsed, problem))
    {
        report.ReportFile(problem + "; it is read as empty");
        return m_Info;
    }
    if (!parsed.is_object())
    {
        report.ReportFile("is not a JSON object; it is read as empty");
        return m_Info;
    }
    for (const InfoKey& key : kCheckedKeys)
    {
        auto found = parsed.find(key.name);
        if (found == parsed.end())
            continue;
        bool valid = false;
        switch (key.kind)
        {
        case InfoKind::kBool: valid = found->is_boolean(); break;
        case InfoKind::kInt: valid = found->is_number_integer(); break;
        case InfoKind::kString: valid = found->is_string(); break;
        case InfoKind::kStringArray:
            valid = found->is_array();
            // This loop also runs for values that are not arrays, but valid is already false then
            // and stays so.
            for (const nlohmann::json& entry : *found)
                valid = valid && entry.is_string();
            break;
        }
        if (!valid)
        {
            static const char* const kKindNames[] = { "true or false", "a whole number", "a text", "a list of texts" };
            report.Report(key.name, std::string("is not ") + kKindNames[static_cast<int>(key.kind)] + "; it is ignored");
            // Erasing ends the iterator, which is harmless here because each round looks its key
            // up anew.
            parsed.erase(found);
        }
    }
    m_Info = std::move(parsed);
    return m_Info;
}

bool NSBundle::infoBool(const std::string& key, bool& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = Info().find(key);
    // The second Info call returns the same cached object, so the iterators can be compared. The
    // kind is tested again because keys outside kCheckedKeys are kept unchecked.
    if (found == Info().end() || !found->is_boolean())
        return false;
    value = found->get<bool>();
    return true;
}

bool NSBundle::infoInt(const std::string& key, long long& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = Info().find(key);
    if (found == Info().end() || !found->is_number_integer())
        return false;
    value = found->get<long long>();
    return true;
}

bool NSBundle::infoString(const std::string& key, std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = Info().find(key);
    if (found == Info().end() || !found->is_string())
        return false;
    value = found->get<std::string>();
    return true;
}

bool NSBundle::infoStringArray(const std::string& key, std::vector<std::string>& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = Info().find(key);
    if (found == Info().end() || !found->is_array())
        return false;
    // Filled aside so that a mixed list under an unchecked key fails without changing the caller's
    // value.
    std::vector<std::string> texts;
    for (const nlohmann::json& entry : *found)
    {
        if (!entry.is_string())
            return false;
        texts.push_back(entry.get<std::string>());
    }
    value = std::move(texts);
    return true;
}

// Takes no lock itself, because infoString does and a second lock on the same thread would
// deadlock. A failed look-up leaves the local string empty.
std::string NSBundle::bundleIdentifier()
{
    std::string identifier;
    infoString("CFBundleIdentifier", identifier);
    return identifier;
}
