/*
 * Keeps texts, integers and floats by key in memory and saves them as one JSON file. The first
 * access loads the file; setters and removals then change only the map and mark it dirty, and
 * synchronize writes the whole map back if it is dirty. On disk each value is an object whose
 * single member names its type, so it reads back with the kind it was set with. Functions ending
 * in Locked expect the caller to hold m_Mutex.
 */
#include "External/iOS/NSUserDefaults.h"

#include "External/iOS/JsonFields.h"
#include "External/iOS/NSLog.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct StandardStore
{
    std::mutex mutex;
    std::unique_ptr<NSUserDefaults> store;
};

// The function-local static is built on the first call, even when several threads arrive together,
// so no other static's initialization order matters.
StandardStore& Standard()
{
    static StandardStore standard;
    return standard;
}

// lstat does not follow links, so a dangling symbolic link also counts as an existing name.
bool PathExists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Creates every missing folder of the path's parent.
bool MakeParentFolders(const std::string& path)
{
    // Starting at index 1 skips the root slash: "/a/b/c.json" makes "/a", then "/a/b", and the
    // file name itself is never created.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// write may accept only part of the bytes, so this continues from what was taken, retries after a
// signal, and treats a result of 0 as failure rather than looping forever.
bool WriteAll(int descriptor, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += static_cast<size_t>(result);
    }
    return true;
}
} // namespace

NSUserDefaults::NSUserDefaults(std::string path) : m_Path(std::move(path)) {}

// The lock covers only the creation. The object is never replaced afterwards, so the returned
// reference stays good once the lock is released.
NSUserDefaults& NSUserDefaults::standardUserDefaults()
{
    StandardStore& standard = Standard();
    std::lock_guard<std::mutex> lock(standard.mutex);
    if (!standard.store)
        standard.store = std::make_unique<NSUserDefaults>(std::string());
    return *standard.store;
}

// Redirects the existing object instead of making a new one, so references already handed out
// follow the new path. Changes not yet synchronized are dropped, and the next access loads from
// the new file.
void NSUserDefaults::setStandardStorePath(const std::string& path)
{
    NSUserDefaults& store = standardUserDefaults();
    std::lock_guard<std::mutex> lock(store.m_Mutex);
    store.m_Path = path;
    store.m_Values.clear();
    store.m_Loaded = false;
    store.m_Dirty = false;
    store.m_WriteFailing = false;
}

std::string NSUserDefaults::standardStorePath()
{
    NSUserDefaults& store = standardUserDefaults();
    std::lock_guard<std::mutex> lock(store.m_Mutex);
    return store.m_Path;
}

void NSUserDefaults::LoadLocked()
{
    if (m_Loaded)
        return;
    // Set before reading, so a failed load is not repeated at every access.
    m_Loaded = true;
    m_Values.clear();
    if (m_Path.empty() || !PathExists(m_Path))
        return;

    nlohmann::json document;
    std::string problem;
    bool valid = ReadJsonFile(m_Path, document, problem);
    if (valid && !document.is_object())
        valid = false, problem = "is not a JSON object";
    // Entries are gathered apart from m_Values, so one bad entry late in the file cannot leave a
    // half-loaded store.
    std::map<std::string, Value> values;
    for (auto entry = valid ? document.begin() : document.end(); valid && entry != document.end(); ++entry)
    {
        const nlohmann::json& holder = entry.value();
        Value value;
        if (holder.is_object() && holder.size() == 1)
        {
            auto text = holder.find("string");
            auto integer = holder.find("int");
            auto number = holder.find("float");
            // The parser holds non-negative integers as unsigned; one above INT64_MAX, such as
            // 9223372036854775808, would turn negative in the conversion and is refused instead. A
            // "float" member may be written as an integer: {"float": 2} loads as 2.0.
            if (text != holder.end() && text->is_string())
                value.kind = kString, value.text = text->get<std::string>();
            else if (integer != holder.end() && integer->is_number_integer() && !(integer->is_number_unsigned() &&
                         integer->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
                value.kind = kInteger, value.integer = integer->get<std::int64_t>();
            else if (number != holder.end() && number->is_number())
                value.kind = kFloat, value.number = number->get<double>();
        }
        if (value.kind == kNone)
        {
            valid = false;
            problem = "holds an entry \"" + entry.key() + "\" that is not one text, integer or float";
            break;
        }
        values[entry.key()] = std::move(value);
    }
    if (valid)
    {
        m_Values = std::move(values);
        return;
    }

    // Keep the unreadable file for whoever wants to look at it; start empty.
    std::string aside = m_Path + ".corrupt";
    // Tries ".corrupt", then ".corrupt.1" and so on up to ".corrupt.999", so that earlier
    // set-aside files are kept.
    for (int n = 1; PathExists(aside) && n < 1000; ++n)
        aside = m_Path + ".corrupt." + std::to_string(n);
    if (rename(m_Path.c_str(), aside.c_str()) == 0)
        NSLog("User defaults \"%s\" %s; it was moved to \"%s\" and the store starts empty", m_Path.c_str(),
            problem.c_str(), aside.c_str());
    else
    {
        NSLog("User defaults \"%s\" %s and cannot be moved aside (%s); the store starts empty and will not "
              "overwrite it",
            m_Path.c_str(), problem.c_str(), strerror(errno));
        // With an empty path, SynchronizeLocked takes its no-file branch, and later changes live
        // in memory only.
        m_Path.clear(); // never write over the file we could not read
    }
}

bool NSUserDefaults::SetLocked(const std::string& key, Value value)
{
    // Loading must come first: a load after the insertion would clear the map and lose the new
    // value.
    LoadLocked();
    m_Values[key] = std::move(value);
    m_Dirty = true;
    return true;
}

bool NSUserDefaults::setString(const std::string& key, const std::string& value)
{
    // The JSON library throws when it serializes invalid UTF-8, so such text is refused here
    // rather than failing at the next save.
    if (!IsValidUTF8(key) || !IsValidUTF8(value))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value stored;
    stored.kind = kString;
    stored.text = value;
    return SetLocked(key, std::move(stored));
}

bool NSUserDefaults::setInteger(const std::string& key, std::int64_t value)
{
    if (!IsValidUTF8(key))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value stored;
    stored.kind = kInteger;
    stored.integer = value;
    return SetLocked(key, std::move(stored));
}

bool NSUserDefaults::setFloat(const std::string& key, double value)
{
    // JSON has no NaN or infinity; the library would write null, and the next load would reject
    // the whole file.
    if (!IsValidUTF8(key) || !std::isfinite(value))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value stored;
    stored.kind = kFloat;
    stored.number = value;
    return SetLocked(key, std::move(stored));
}

NSUserDefaults::Kind NSUserDefaults::kindForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    auto found = m_Values.find(key);
    return found == m_Values.end() ? kNone : found->second.kind;
}

// Kinds are matched exactly, without conversion: after setInteger with 3, both this and
// floatForKey return false for that key. On false, value is left untouched.
bool NSUserDefaults::stringForKey(const std::string& key, std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    auto found = m_Values.find(key);
    if (found == m_Values.end() || found->second.kind != kString)
        return false;
    value = found->second.text;
    return true;
}

bool NSUserDefaults::integerForKey(const std::string& key, std::int64_t& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    auto found = m_Values.find(key);
    if (found == m_Values.end() || found->second.kind != kInteger)
        return false;
    value = found->second.integer;
    return true;
}

bool NSUserDefaults::floatForKey(const std::string& key, double& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    auto found = m_Values.find(key);
    if (found == m_Values.end() || found->second.kind != kFloat)
        return false;
    value = found->second.number;
    return true;
}

void NSUserDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    // Removing a missing key causes no write, and |= keeps the mark left by earlier changes.
    m_Dirty |= m_Values.erase(key) != 0;
}

void NSUserDefaults::removeAllObjects()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    m_Dirty |= !m_Values.empty();
    m_Values.clear();
}

// Returns a copy in the map's sorted order, so the caller may change the store while walking it.
std::vector<std::string> NSUserDefaults::allKeys()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    std::vector<std::string> keys;
    for (const auto& entry : m_Values)
        keys.push_back(entry.first);
    return keys;
}

void NSUserDefaults::setWriteReporter(WriteReporter reporter)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Reporter = std::move(reporter);
}

bool NSUserDefaults::synchronize()
{
    WriteReport report;
    WriteReporter reporter;
    bool written;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        written = SynchronizeLocked(report);
        // Copied under the lock, so a concurrent setWriteReporter cannot destroy the function
        // while it is being called.
        reporter = m_Reporter;
    }
    // Said outside the lock: whoever hears the line may use the store.
    if (report.line.empty())
        return written;
    if (reporter)
        reporter(report);
    else
        NSLog("%s", report.line.c_str());
    return written;
}

// Succeeds without touching the disk when nothing changed. Any failure leaves m_Dirty set, so the
// next synchronize tries again with the full map.
bool NSUserDefaults::SynchronizeLocked(WriteReport& report)
{
    LoadLocked();
    if (!m_Dirty)
        return true;
    // One line for a run of failures (a store that cannot be written fails at every save) and one
    // when a write works again; the store's owners say nothing of their own about it.
    auto failed = [this, &report](const std::string& line) {
        if (!m_WriteFailing)
            report = WriteReport{ true, line };
        m_WriteFailing = true;
        return false;
    };
    if (m_Path.empty())
        return failed("User defaults: the store has no file; its changes are kept in memory only");

    // Made an object explicitly: an emptied store must be written as "{}", since a default null
    // document would be rejected on loading.
    nlohmann::json document = nlohmann::json::object();
    for (const auto& entry : m_Values)
    {
        const Value& value = entry.second;
        if (value.kind == kString)
            document[entry.first] = { { "string", value.text } };
        else if (value.kind == kInteger)
            document[entry.first] = { { "int", value.integer } };
        else
            document[entry.first] = { { "float", value.number } };
    }
    const std::string bytes = document.dump(1, '\t') + "\n";

    const std::string cannot = "User defaults \"" + m_Path + "\" cannot be written: ";
    // The temporary file sits beside the target, because rename replaces a file atomically only
    // within one file system; the process id keeps two processes from sharing it.
    const std::string temporary = m_Path + ".tmp." + std::to_string(getpid());
    if (!MakeParentFolders(m_Path))
    {
        const std::string reason = strerror(errno);
        return failed(cannot + "its folder cannot be made (" + reason + ")");
    }
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        const std::string reason = strerror(errno);
        return failed(cannot + reason);
    }
    // The bytes are flushed to disk before the rename, so the final name does not come to point at
    // unwritten data.
    bool written = WriteAll(descriptor, bytes) && fsync(descriptor) == 0;
    const int writeError = errno;
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    written = close(descriptor) == 0 && written;
    if (!written || rename(temporary.c_str(), m_Path.c_str()) != 0)
    {
        // If written is true, it was the rename that failed and errno is still its own. The text
        // is taken before unlink, which may change errno.
        const std::string reason = strerror(written ? errno : writeError);
        unlink(temporary.c_str());
        return failed(cannot + reason);
    }
    m_Dirty = false;
    if (m_WriteFailing)
        report = WriteReport{ false, "Writing " + m_Path + " works again" };
    m_WriteFailing = false;
    return true;
}
