/*
 * Turns the assemblies and symbol files of one folder into a text list and compares the folder
 * with such a list later. Writer and checker both take their names from CoveredFiles and their
 * digests from ManagedFileDigest, so they agree on what is covered and how a digest is spelled.
 * The checker loads the list into a map by name through ReadList, then walks the files that are
 * present and looks each one up.
 */
#include "Runtime/Mono/ManagedAssemblyList.h"

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

// The ".txt" ending keeps the list out of IsListedManagedFile, so it never has to hold its own
// digest.
const char* const kManagedAssemblyListFileName = "AssemblyDigests.txt";

namespace
{
    struct ListedFile
    {
        std::uint64_t length = 0;
        std::string digest;
    };

    bool EndsWith(const std::string& text, const char* end)
    {
        const std::string tail(end);
        // The size test has to come first: without it the subtraction would wrap around for a text
        // shorter than the ending. For "a.dll" and ".dll" the comparison starts at 5 - 4 = 1.
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    // Upper-case digits are refused because digests are compared as text and ManagedFileDigest
    // writes lower case.
    bool IsDigestText(const std::string& text)
    {
        if (text.size() != 64)
            return false;
        for (const char c : text)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        return true;
    }

    // The covered files of the folder by name; false when the folder cannot be read.
    bool CoveredFiles(const std::string& folder, std::vector<std::string>& names)
    {
        std::set<EngineString> entries;
        if (!GetFolderContentsAtPath(folder, entries))
            return false;
        for (const EngineString& entry : entries)
        {
            const std::string path(entry.c_str());
            // For "Data/Managed/A.dll" the last slash is at 12 and the name starts at 13. Without
            // a slash, npos + 1 wraps to 0 and the whole text is the name.
            const std::string name = path.substr(path.rfind('/') + 1);
            if (IsListedManagedFile(name) && IsFileCreated(path))
                names.push_back(name);
        }
        return true;
    }

    // The list's entries; a malformed list gives none.
    std::map<std::string, ListedFile> ReadList(const std::string& folder)
    {
        std::map<std::string, ListedFile> listed;
        std::string text;
        if (!ReadFileToString(AppendPathName(folder, kManagedAssemblyListFileName).c_str(), text))
            return listed;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
        {
            const std::size_t first = line.find(' ');
            // Only the first two spaces split a line, so a file name may contain spaces: after a
            // 64-digit digest, "12 My Lib.dll" gives first = 64, second = 67 and the name "My
            // Lib.dll".
            const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
            if (second == std::string::npos)
                return {};
            const std::string digest = line.substr(0, first);
            const std::string length = line.substr(first + 1, second - first - 1);
            const std::string name = line.substr(second + 1);
            char* end = nullptr;
            const unsigned long long value = std::strtoull(length.c_str(), &end, 10);
            // An empty length needs its own test, since strtoull would leave end on the
            // terminating zero as for a good number. One bad line or a repeated name voids the
            // entries already read too.
            if (!IsDigestText(digest) || length.empty() || *end != '\0' || name.empty() || listed.count(name))
                return {};
            listed[name] = { value, digest };
        }
        return listed;
    }
}

bool IsListedManagedFile(const std::string& name)
{
    return EndsWith(name, ".dll") || EndsWith(name, ".mdb");
}

std::string ManagedFileDigest(const void* bytes, std::size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The empty text returned on failure equals no digest that ReadList accepts, so the checker
    // counts such a file as differing.
    if (EVP_Digest(bytes, length, digest, &size, EVP_sha256(), nullptr) != 1)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i)
    {
        // The high half of the byte goes first: 0xa7 becomes "a7".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

bool WriteManagedAssemblyList(const std::string& managedFolder, std::string& error)
{
    std::vector<std::string> names;
    if (!CoveredFiles(managedFolder, names))
    {
        error = managedFolder + ": the folder cannot be read";
        return false;
    }
    // The whole text is gathered before anything is written, so a file that cannot be read leaves
    // an earlier list as it was.
    std::string list;
    for (const std::string& name : names)
    {
        std::string bytes;
        const std::string path(AppendPathName(managedFolder, name).c_str());
        if (!ReadFileToString(path, bytes))
        {
            error = path + ": cannot be read";
            return false;
        }
        list += ManagedFileDigest(bytes.data(), bytes.size()) + " " + std::to_string(bytes.size()) + " " + name + "\n";
    }
    const std::string listPath(AppendPathName(managedFolder, kManagedAssemblyListFileName).c_str());
    if (!WriteBytesToFile(list.data(), list.size(), listPath))
    {
        error = listPath + ": cannot be written";
        return false;
    }
    return true;
}

std::vector<std::string> FindDamagedManagedFiles(const std::string& managedFolder)
{
    std::vector<std::string> damaged;
    std::vector<std::string> names;
    if (!CoveredFiles(managedFolder, names) || names.empty())
        return damaged;
    const std::map<std::string, ListedFile> listed = ReadList(managedFolder);
    for (const std::string& name : names)
    {
        const std::string shown = "Managed/" + name;
        const auto entry = listed.find(name);
        if (entry == listed.end())
        {
            damaged.push_back(shown + " is damaged: the bundle's list of managed files does not name it");
            continue;
        }
        // The cheap tests go first: the digest is computed only for a file whose length already
        // agrees.
        std::string bytes;
        if (!ReadFileToString(AppendPathName(managedFolder, name).c_str(), bytes))
            damaged.push_back(shown + " is damaged: it cannot be read");
        else if (bytes.size() != entry->second.length)
            damaged.push_back(shown + " is damaged: it holds " + std::to_string(bytes.size()) + " bytes where the list gives " +
                std::to_string(entry->second.length));
        else if (ManagedFileDigest(bytes.data(), bytes.size()) != entry->second.digest)
            damaged.push_back(shown + " is damaged: its digest differs from the list's");
    }
    return damaged;
}
