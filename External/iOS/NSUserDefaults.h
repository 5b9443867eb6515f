#pragma once
// The user-defaults store: named values of three kinds (text, integer, floating point) kept in one
// JSON file, read on first use and written by synchronize.
//
// Writing goes to a temporary file beside the store, flushed to disk, then renamed over it, so a
// crash during synchronize leaves either the old or the new store, never a torn one. A store file
// that cannot be parsed (truncated, malformed, wrong kinds) is reported, moved aside under
// "<file>.corrupt" (then ".corrupt.1", ...) and the store starts empty; it is never overwritten.
//
// File format: { "key": { "string": "text" } | { "int": 12 } | { "float": 0.5 }, ... }.
//
// Every operation takes the store's lock, so any thread may use it. The standard store lives at the
// path its owner gives (the platform layer puts it in the application's library folder); until a
// path is given it is kept in memory only and synchronize fails.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class NSUserDefaults
{
public:
    enum Kind
    {
        kNone = 0,
        kString,
        kInteger,
        kFloat
    };

    explicit NSUserDefaults(std::string path);

    static NSUserDefaults& standardUserDefaults();
    // Gives the standard store its file (read again at the next use); pending changes are dropped.
    static void setStandardStorePath(const std::string& path);
    static std::string standardStorePath();

    // False when the key or the text is not valid UTF-8 (kept out of the file). The empty key is a
    // key like any other: a script's null key reaches the store as it.
    bool setString(const std::string& key, const std::string& value);
    bool setInteger(const std::string& key, std::int64_t value);
    // False for values that are not finite.
    bool setFloat(const std::string& key, double value);

    Kind kindForKey(const std::string& key);
    bool stringForKey(const std::string& key, std::string& value);
    bool integerForKey(const std::string& key, std::int64_t& value);
    bool floatForKey(const std::string& key, double& value);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    std::vector<std::string> allKeys();

    // Writes the store when it changed since it was read or written. False when it cannot be
    // written; the values stay in memory and a later call retries. The first failure (since the
    // store got its file or last wrote it) gets a system-log line naming the file; the failures
    // after it are not logged again until a write succeeds, which says "Writing <file> works
    // again". These are the only lines about the store's writes (to the system log, or to the
    // store's reporter): its owners add none.
    bool synchronize();
    // What synchronize says: the first failure of a run (failed) or the write that works again.
    struct WriteReport
    {
        bool failed = false;
        std::string line;
    };
    // Where synchronize's lines go instead of the system log (an empty function: the system log
    // again). Called outside the store's lock, from the thread that synchronized.
    using WriteReporter = std::function<void(const WriteReport& report)>;
    void setWriteReporter(WriteReporter reporter);

    const std::string& path() const { return m_Path; }

private:
    struct Value
    {
        Kind kind = kNone;
        std::string text;
        std::int64_t integer = 0;
        double number = 0;
    };

    void LoadLocked();
    bool SetLocked(const std::string& key, Value value);
    bool SynchronizeLocked(WriteReport& report);

    std::mutex m_Mutex;
    std::string m_Path;
    std::map<std::string, Value> m_Values;
    bool m_Loaded = false;
    bool m_Dirty = false;
    bool m_WriteFailing = false;
    WriteReporter m_Reporter;
};
