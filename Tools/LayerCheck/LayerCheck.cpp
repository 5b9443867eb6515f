/*
 * Checks a source tree against a text table that puts libraries in layers, each allowed to use
 * only itself and the layers below. ReadLayerTable parses the table, and CheckLayers runs a
 * Checker over the tree: first the includes, then the CMake files, then the table's exceptions,
 * last the C# rules. The first two passes record which exceptions they used, and the third
 * compares those records with the table, so it has to come after both. Problems are gathered as
 * lines of text and do not stop the run.
 */
#include "Tools/LayerCheck/LayerCheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// Matches whole path parts: "Runtime/UI" covers "Runtime/UI/View.h" but not
// "Runtime/UIKit/View.h", since the character after the prefix must be a slash. A prefix is
// therefore written without a slash at its end. The size test comes first so that this character
// exists.
bool CoversPath(const std::string& prefix, const std::string& path)
{
    return path == prefix || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path[prefix.size()] == '/');
}

// False only when the file cannot be opened, and `text` is then unchanged; an empty file counts as
// read.
bool ReadText(const fs::path& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

std::string Where(const std::string& file, int line)
{
    return file + ":" + std::to_string(line) + ": ";
}

// The comparison is case-sensitive, so a file ending in ".H" or ".CPP" is passed over.
bool IsSourceFile(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".c" || extension == ".inl";
}

// One argument of a CMake command with the line it starts on.
struct CMakeArgument
{
    std::string text;
    int line = 0;
};

struct CMakeCommand
{
    std::string name;
    int line = 0;
    std::vector<CMakeArgument> arguments;
};

// The commands of a CMake file: names, and their unquoted or quoted arguments (nested parentheses
// kept inside the argument list, comments dropped). Enough for the project's own files.
std::vector<CMakeCommand> ParseCMake(const std::string& text)
{
    std::vector<CMakeCommand> commands;
    std::size_t at = 0;
    int line = 1;
    // Moves on while counting newlines. Steps that can meet a newline have to go through here; the
    // plain ++at loops below cross only names, blanks and comments, which hold none.
    auto advance = [&](std::size_t count) {
        for (std::size_t i = 0; i < count && at < text.size(); ++i, ++at)
            if (text[at] == '\n')
                ++line;
    };
    while (at < text.size())
    {
        const char c = text[at];
        if (c == '#')
        {
            // Stops in front of the newline, so that the main loop counts it through `advance`.
            while (at < text.size() && text[at] != '\n')
                ++at;
            continue;
        }
        if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_'))
        {
            advance(1);
            continue;
        }
        CMakeCommand command;
        command.line = line;
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
            command.name += text[at++];
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        // A word with no parenthesis after it is no command. The position already stands behind
        // the word, so the scan simply goes on from there.
        if (at >= text.size() || text[at] != '(')
            continue;
        advance(1);
        int depth = 1;
        CMakeArgument current;
        // Ends the argument being built, if there is one. Runs of blanks therefore add nothing,
        // and an empty quoted argument is dropped too.
        auto finish = [&]() {
            if (!current.text.empty())
                command.arguments.push_back(current);
            current = CMakeArgument();
        };
        while (at < text.size() && depth > 0)
        {
            const char d = text[at];
            // A comment can start only between arguments; a # inside one, as in a#b, stays part of
            // its text.
            if (d == '#' && current.text.empty())
            {
                while (at < text.size() && text[at] != '\n')
                    ++at;
                continue;
            }
            // A quoted argument runs to its closing quote, with spaces and newlines kept. A
            // backslash passes the next character through as it is, so an escaped quote does not
            // end the text.
            if (d == '"')
            {
                current.line = line;
                advance(1);
                while (at < text.size() && text[at] != '"')
                {
                    if (text[at] == '\\' && at + 1 < text.size())
                        advance(1);
                    current.text += text[at];
                    advance(1);
                }
                advance(1);
                finish();
                continue;
            }
            // An inner parenthesis changes the depth and also stays in the text, so (A AND B)
            // inside a command gives the arguments "(A", "AND" and "B)". Only the one that brings
            // the depth to 0 ends the command.
            if (d == '(')
                ++depth;
            else if (d == ')' && --depth == 0)
            {
                finish();
                advance(1);
                break;
            }
            if (std::isspace(static_cast<unsigned char>(d)))
                finish();
            else
            {
                // The line is taken at the first character, so a finding points at the argument
                // itself and not at the start of a long command.
                if (current.text.empty())
                    current.line = line;
                current.text += d;
            }
            advance(1);
        }
        commands.push_back(command);
    }
    return commands;
}

// One dependency as a build file states it, with the place to report. CheckCMakeFiles gathers
// these and CheckLink judges them.
struct Link
{
    std::string from;
    std::string to;
    std::string file;
    int line = 0;
};

// Holds one run over one tree. It keeps a reference to the table, which has to outlive it, and
// adds to the same records throughout, so each check needs a new Checker.
class Checker
{
public:
    // The two use lists get one slot for each exception of the table, at the same index, so
    // ReportAllowances can pair them up.
    Checker(const std::string& root, const std::string& tableName, const LayerTable& table)
        : m_Root(root), m_TableName(tableName), m_Table(table),
          m_AllowanceUse(table.allowances.size()), m_LinkAllowanceUse(table.linkAllowances.size())
    {
    }

    LayerCheckResult Run()
    {
        CheckIncludes();
        CheckCMakeFiles();
        ReportAllowances();
        // The managed rules have no exceptions, so they can follow the report on those.
        for (const LayerTable::ManagedRule& rule : m_Table.managedRules)
            CheckManaged(rule);
        return m_Result;
    }

private:
    // The C# sources under a folder of the checkout, by checkout-relative path.
    std::vector<std::string> ManagedSources(const std::string& folder) const
    {
        std::vector<std::string> files;
        // With an error code, a folder that does not exist gives an empty list instead of an
        // exception.
        std::error_code error;
        for (fs::recursive_directory_iterator it(fs::path(m_Root) / folder, error), end; it != end; it.increment(error))
            if (it->is_regular_file(error) && it->path().extension() == ".cs")
                files.push_back(it->path().lexically_relative(m_Root).generic_string());
        // Directories are walked in no fixed order. Sorting makes the findings, and the file named
        // as declaring a type, the same on every run.
        std::sort(files.begin(), files.end());
        return files;
    }

    // A source's lines with comments, texts and characters blanked, so only code is left.
    static std::vector<std::string> CodeLines(const std::string& text)
    {
        std::vector<std::string> lines(1);
        bool block = false;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i], next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (c == '\n')
            {
                // A newline starts a new entry even inside a block comment, because CheckManaged
                // reports entry n as line n + 1.
                lines.emplace_back();
                continue;
            }
            if (block)
            {
                if (c == '*' && next == '/')
                    block = false, ++i;
                continue;
            }
            if (c == '/' && next == '*')
            {
                block = true;
                ++i;
            }
            else if (c == '/' && next == '/')
                while (i + 1 < text.size() && text[i + 1] != '\n')
                    ++i;
            else if (c == '"' || c == '\'')
            {
                // In a verbatim text such as @"C:\" the backslash is an ordinary character;
                // treated as an escape it would hide the closing quote.
                const bool verbatim = c == '"' && i > 0 && text[i - 1] == '@';
                for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i)
                    if (text[i] == '\\' && !verbatim)
                        ++i;
                // The blank keeps the words on either side of a text from joining into a name that
                // stands nowhere in the source.
                lines.back() += ' ';
            }
            else
                lines.back() += c;
        }
        return lines;
    }

    static std::set<std::string> DeclaredTypes(const std::vector<std::string>& lines)
    {
        // The first group catches the name after class, struct, interface or enum, the second the
        // name of a delegate, the last word before its parenthesis: "delegate void Changed(int x)"
        // gives Changed. Lines are searched one at a time, so keyword and name must share a line.
        static const std::regex declaration(
            R"(\b(?:class|struct|interface|enum)\s+([A-Za-z_]\w*)|\bdelegate\s+[\w<>\[\],. ]+?\s+([A-Za-z_]\w*)\s*\()");
        std::set<std::string> names;
        for (const std::string& line : lines)
            for (std::sregex_iterator it(line.begin(), line.end(), declaration), end; it != end; ++it)
                names.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
        return names;
    }

    // Compares bare names and resolves nothing: a word in the lower folder's code that equals a
    // type declared in the upper folder is a finding. A name the lower folder declares as well is
    // left out, since the word alone cannot tell which type is meant.
    void CheckManaged(const LayerTable::ManagedRule& rule)
    {
        std::map<std::string, std::string> upperTypes;   // type -> the file declaring it
        for (const std::string& file : ManagedSources(rule.upper))
        {
            std::string text;
            // emplace keeps the first entry, so a type declared in several files is reported with
            // the first of them in sorted order.
            if (ReadText((fs::path(m_Root) / file).string(), text))
                for (const std::string& name : DeclaredTypes(CodeLines(text)))
                    upperTypes.emplace(name, file);
        }
        // Every lower file is read before any is judged, because a type declared in the last file
        // may excuse a word in the first.
        std::map<std::string, std::vector<std::string>> lowerCode;
        std::set<std::string> lowerTypes;
        for (const std::string& file : ManagedSources(rule.lower))
        {
            std::string text;
            if (!ReadText((fs::path(m_Root) / file).string(), text))
                continue;
            lowerCode[file] = CodeLines(text);
            const std::set<std::string> own = DeclaredTypes(lowerCode[file]);
            lowerTypes.insert(own.begin(), own.end());
        }
        static const std::regex word(R"([A-Za-z_]\w*)");
        for (const auto& [file, lines] : lowerCode)
        {
            ++m_Result.managedFilesChecked;
            for (std::size_t n = 0; n < lines.size(); ++n)
            {
                // Each type is reported once for a line, however often the line names it.
                std::set<std::string> named;
                for (std::sregex_iterator it(lines[n].begin(), lines[n].end(), word), end; it != end; ++it)
                {
                    const std::string name = it->str();
                    const auto type = upperTypes.find(name);
                    if (type != upperTypes.end() && lowerTypes.count(name) == 0 && named.insert(name).second)
                        Finding(Where(file, int(n + 1)) + "uses " + name + ", a type of " + rule.upper + " ("
                            + type->second + "), which stands above " + rule.lower + " ("
                            + Where(m_TableName, rule.tableLine) + "managed " + rule.lower + " below " + rule.upper
                            + ")");
                }
            }
        }
    }

    void Finding(const std::string& line) { m_Result.findings.push_back(line); }

    // A library missing from the table is shown by its bare name, so messages about it can still
    // be written.
    std::string Describe(const std::string& library) const
    {
        const auto found = m_Table.layerOfLibrary.find(library);
        if (found == m_Table.layerOfLibrary.end())
            return library;
        return library + " (layer " + m_Table.layerNames[std::size_t(found->second)] + ")";
    }

    // The checkout-relative path an include names, or empty when it names no file of the checkout.
    std::string Resolve(const std::string& includer, const std::string& named) const
    {
        // The checkout's root is tried first, then the includer's own folder, so a path that
        // exists in both means the one under the root. Normalising removes "..", which the prefix
        // comparison in LibraryOf needs: Runtime/UI/View.cpp naming "../Core/Text.h" gives
        // Runtime/Core/Text.h.
        std::error_code error;
        if (fs::is_regular_file(fs::path(m_Root) / named, error))
            return fs::path(named).lexically_normal().generic_string();
        const fs::path beside = (fs::path(includer).parent_path() / named).lexically_normal();
        if (fs::is_regular_file(fs::path(m_Root) / beside, error))
            return beside.generic_string();
        return std::string();
    }

    // Remembers the answer for each header, since many files may include the same one and each
    // miss reads the whole file. A header that cannot be read counts as declaring none.
    bool DeclaresEntryPoints(const std::string& header)
    {
        const auto cached = m_DeclaresEntryPoints.find(header);
        if (cached != m_DeclaresEntryPoints.end())
            return cached->second;
        std::string text;
        const bool declares = ReadText(fs::path(m_Root) / header, text) &&
            text.find("ORVEL_ENTRY_POINT(") != std::string::npos;
        m_DeclaresEntryPoints[header] = declares;
        return declares;
    }

    std::vector<std::string> SourceFiles() const
    {
        // A set, because one folder of the table may lie inside another and its files would be
        // listed twice. It also puts them in order.
        std::set<std::string> files;
        for (const LayerTable::Folder& folder : m_Table.folders)
        {
            const fs::path path = fs::path(m_Root) / folder.path;
            std::error_code error;
            // A folder line may name a single file, which is taken whatever its extension.
            if (fs::is_regular_file(path, error))
            {
                files.insert(folder.path);
                continue;
            }
            // A folder of the table that is not in the checkout is passed over without a finding.
            if (!fs::is_directory(path, error))
                continue;
            for (fs::recursive_directory_iterator it(path, error), end; it != end; it.increment(error))
                if (it->is_regular_file(error) && IsSourceFile(it->path()))
                    files.insert(fs::relative(it->path(), m_Root).generic_string());
        }
        return std::vector<std::string>(files.begin(), files.end());
    }

    void CheckIncludes()
    {
        // Matches only the quoted form at the start of a line, so includes in angle brackets and
        // those behind // are not checked.
        static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
        for (const std::string& file : SourceFiles())
        {
            const std::string from = m_Table.LibraryOf(file);
            if (from.empty())
                continue;
            std::string text;
            if (!ReadText(fs::path(m_Root) / file, text))
                continue;
            // Looked for in the whole text, so the binding may stand after the includes it
            // excuses.
            const bool bindsWeakly = text.find("ORVEL_ENTRY_POINT_WEAK_BINDING(") != std::string::npos;
            std::istringstream lines(text);
            std::string line;
            int number = 0;
            while (std::getline(lines, line))
            {
                ++number;
                std::smatch match;
                if (!std::regex_search(line, match, includeLine))
                    continue;
                const std::string header = Resolve(file, match[1].str());
                const std::string to = header.empty() ? std::string() : m_Table.LibraryOf(header);
                // Empty when the header is no file of the checkout or lies in no folder of the
                // table; neither can be judged.
                if (to.empty())
                    continue;
                // Counts each include whose two ends are known, including those within one
                // library.
                ++m_Result.includeLinesChecked;
                if (m_Table.MayUse(from, to))
                    continue;
                const std::string description = Where(file, number) + Describe(from) + " includes " + header +
                    " of " + Describe(to);
                // Tested before the exceptions, so a weak entry-point include does not add to the
                // use of an exception that happens to cover it.
                if (bindsWeakly && DeclaresEntryPoints(header))
                {
                    m_WeakEntryIncludes.push_back(description);
                    continue;
                }
                if (Allowed(file, header))
                    continue;
                Finding(description);
            }
        }
    }

    // Not a pure question: it records the include under the exception that admits it. The first
    // match takes it, so where two exceptions overlap, their order in the table decides which
    // count the include goes to.
    bool Allowed(const std::string& file, const std::string& header)
    {
        for (std::size_t i = 0; i < m_Table.allowances.size(); ++i)
        {
            const LayerTable::Allowance& allowance = m_Table.allowances[i];
            if (CoversPath(allowance.from, file) && CoversPath(allowance.to, header))
            {
                m_AllowanceUse[i].push_back(file + " -> " + header);
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> CMakeFiles() const
    {
        std::vector<std::string> files;
        std::error_code error;
        for (fs::recursive_directory_iterator it(m_Root, error), end; it != end; it.increment(error))
        {
            const std::string relative = fs::relative(it->path(), m_Root).generic_string();
            if (it->is_directory(error))
            {
                const std::string name = it->path().filename().string();
                // Tests and Benchmarks are left out only at the top of the checkout, while names
                // starting with "build" or a dot are left out at any depth.
                const bool skipped = relative == "Tests" || relative == "Benchmarks" || name.rfind("build", 0) == 0 ||
                    name[0] == '.';
                if (skipped)
                    it.disable_recursion_pending();
                continue;
            }
            const std::string name = it->path().filename().string();
            if (name == "CMakeLists.txt" || it->path().extension() == ".cmake")
                files.push_back(relative);
        }
        // Sorted so that the findings come out in the same order on every run.
        std::sort(files.begin(), files.end());
        return files;
    }

    // The prefix lets in targets that the table does not list, so that they are reported as
    // missing from it and not taken for outside libraries.
    bool IsEngineTarget(const std::string& name) const
    {
        return m_Table.layerOfLibrary.count(name) != 0 || name.rfind("orvel_", 0) == 0;
    }

    // The library a link argument names (a plain name or a $<LINK_LIBRARY:feature,name> wrapper).
    static std::string LinkedName(const std::string& argument)
    {
        // "$<LINK_LIBRARY:WHOLE_ARCHIVE,orvel_core>" gives orvel_core. Any other generator
        // expression comes back whole, and CheckLink then ignores it as no engine target.
        static const std::regex wrapped(R"(^\$<LINK_LIBRARY:[A-Z_]+,([A-Za-z0-9_-]+)>$)");
        std::smatch match;
        if (std::regex_match(argument, match, wrapped))
            return match[1].str();
        return argument;
    }

    // The build file and the table both say which library a path belongs to, and this reports
    // where they disagree. The include check relies on the table's answer, so a wrong mapping
    // would make it judge files under the wrong library.
    void CheckFolderOf(const std::string& library, const std::string& path, const std::string& file, int line)
    {
        const std::string mapped = m_Table.LibraryOf(path);
        if (mapped != library)
            Finding(Where(file, line) + path + " builds into " + library + ", but " + m_TableName +
                (mapped.empty() ? std::string(" maps it to no library") : " maps it to " + mapped));
    }

    void CheckCMakeFiles()
    {
        std::vector<Link> links;
        for (const std::string& file : CMakeFiles())
        {
            std::string text;
            if (!ReadText(fs::path(m_Root) / file, text))
                continue;
            std::map<std::string, std::vector<CMakeArgument>> collected;  // orvel_collect_sources variables
            // Commands are taken in the order of the file, so a collected variable is known only
            // to the target_sources commands after it, and only within the same file.
            for (const CMakeCommand& command : ParseCMake(text))
            {
                if (command.arguments.empty())
                    continue;
                const std::string& target = command.arguments[0].text;
                if (command.name == "orvel_library")
                {
                    if (m_Table.layerOfLibrary.count(target) == 0)
                        Finding(Where(file, command.line) + target + " is in no layer of " + m_TableName);
                    // The latest keyword decides what the arguments after it mean. Those behind
                    // EXCLUDE, or before the first keyword, match no branch and are skipped.
                    std::string keyword;
                    for (std::size_t i = 1; i < command.arguments.size(); ++i)
                    {
                        const CMakeArgument& argument = command.arguments[i];
                        if (argument.text == "DIRS" || argument.text == "EXCLUDE" || argument.text == "DEPS" ||
                            argument.text == "PUBLIC_DEPS")
                            keyword = argument.text;
                        else if (keyword == "DIRS")
                            CheckFolderOf(target, argument.text, file, argument.line);
                        else if (keyword == "DEPS" || keyword == "PUBLIC_DEPS")
                            links.push_back({ target, LinkedName(argument.text), file, argument.line });
                    }
                }
                else if (command.name == "orvel_collect_sources")
                {
                    // Here the first argument is the name of the variable, not a target; the
                    // folders follow it.
                    collected[target].assign(command.arguments.begin() + 1, command.arguments.end());
                }
                else if (command.name == "target_link_libraries" && IsEngineTarget(target))
                {
                    for (std::size_t i = 1; i < command.arguments.size(); ++i)
                    {
                        const std::string& text = command.arguments[i].text;
                        // The visibility words are no libraries and would otherwise be recorded as
                        // links.
                        if (text != "PUBLIC" && text != "PRIVATE" && text != "INTERFACE")
                            links.push_back({ target, LinkedName(text), file, command.arguments[i].line });
                    }
                }
                else if (command.name == "target_sources" && IsEngineTarget(target))
                {
                    // Compared as written, because ParseCMake expands no variables.
                    // "${ORVEL_ROOT}/Runtime/Core/Text.cpp" is cut to "Runtime/Core/Text.cpp", the
                    // form the table uses.
                    static const std::string kRoot = "${ORVEL_ROOT}/";
                    for (std::size_t i = 1; i < command.arguments.size(); ++i)
                    {
                        const CMakeArgument& argument = command.arguments[i];
                        if (argument.text.rfind(kRoot, 0) == 0)
                            CheckFolderOf(target, argument.text.substr(kRoot.size()), file, argument.line);
                        else if (argument.text.size() > 3 && argument.text.rfind("${", 0) == 0)
                        {
                            // Cuts the two characters in front and the closing brace: "${SOURCES}"
                            // has 10 characters, and the 7 from position 2 are SOURCES. The size
                            // test above leaves at least one character for the name.
                            const auto found = collected.find(argument.text.substr(2, argument.text.size() - 3));
                            if (found != collected.end())
                                for (const CMakeArgument& folder : found->second)
                                    CheckFolderOf(target, folder.text, file, folder.line);
                        }
                    }
                }
            }
        }
        // Links are judged once all build files are read, so their findings follow those about
        // folders.
        for (const Link& link : links)
            CheckLink(link);
    }

    void CheckLink(const Link& link)
    {
        // Outside libraries and a target naming itself are neither counted nor judged.
        if (!IsEngineTarget(link.to) || link.to == link.from)
            return;
        ++m_Result.linksChecked;
        // MayUse would refuse this link too, but the separate message says that the table lacks
        // the library, not that the layers are in the wrong order.
        if (m_Table.layerOfLibrary.count(link.to) == 0)
        {
            Finding(Where(link.file, link.line) + link.from + " links " + link.to + ", which is in no layer of " +
                m_TableName);
            return;
        }
        if (m_Table.MayUse(link.from, link.to))
            return;
        // Link exceptions compare whole library names, unlike the include exceptions, which cover
        // everything under a path.
        for (std::size_t i = 0; i < m_Table.linkAllowances.size(); ++i)
            if (m_Table.linkAllowances[i].from == link.from && m_Table.linkAllowances[i].to == link.to)
            {
                m_LinkAllowanceUse[i].push_back(link.file + ":" + std::to_string(link.line));
                return;
            }
        Finding(Where(link.file, link.line) + Describe(link.from) + " links " + Describe(link.to));
    }

    // Exceptions over their count are findings (with the lines they admit, to find the new one);
    // exceptions that admit nothing are stale.
    void ReportCounted(int tableLine, const std::string& what, int count, const std::vector<std::string>& admitted)
    {
        // With a count of 3, no use is a finding, 2 uses give a note to lower the count, 3 pass in
        // silence, and 4 give a finding followed by the four lines.
        const int used = static_cast<int>(admitted.size());
        m_Result.exceptionLinesUsed += admitted.size();
        if (used == 0)
            Finding(Where(m_TableName, tableLine) + what + " admits nothing: remove it");
        else if (used > count)
        {
            Finding(Where(m_TableName, tableLine) + what + " admits " + std::to_string(used) +
                " lines, more than its count " + std::to_string(count) + ":");
            // Each admitted line is a finding of its own, so going over a count adds one finding
            // more than the number of lines.
            for (const std::string& line : admitted)
                Finding("    " + line);
        }
        else if (used < count)
            m_Result.notes.push_back(Where(m_TableName, tableLine) + what + " admits " + std::to_string(used) +
                " lines: lower its count from " + std::to_string(count));
    }

    void ReportAllowances()
    {
        for (std::size_t i = 0; i < m_Table.allowances.size(); ++i)
        {
            const LayerTable::Allowance& allowance = m_Table.allowances[i];
            ReportCounted(allowance.tableLine, "the exception " + allowance.from + " -> " + allowance.to,
                allowance.count, m_AllowanceUse[i]);
        }
        for (std::size_t i = 0; i < m_Table.linkAllowances.size(); ++i)
        {
            const LayerTable::LinkAllowance& allowance = m_Table.linkAllowances[i];
            // A link exception stands for exactly one line of a build file; the same link written
            // in two places goes over it.
            ReportCounted(allowance.tableLine, "the link exception " + allowance.from + " -> " + allowance.to, 1,
                m_LinkAllowanceUse[i]);
        }
        // Lines of the table are numbered from 1, so 0 means that it has no valid line for these
        // includes, and each of them becomes an ordinary finding.
        if (m_Table.weakEntryTableLine != 0)
            ReportCounted(m_Table.weakEntryTableLine, "the weak entry-point includes", m_Table.weakEntryIncludeCount,
                m_WeakEntryIncludes);
        else
            for (const std::string& line : m_WeakEntryIncludes)
                Finding(line);
    }

    // Table paths are joined to this root for reading, while findings show the path relative to
    // it.
    std::string m_Root;
    std::string m_TableName;
    const LayerTable& m_Table;
    LayerCheckResult m_Result;
    // Entry i lists the includes admitted by allowances[i]; the next field does the same for the
    // link exceptions.
    std::vector<std::vector<std::string>> m_AllowanceUse;
    std::vector<std::vector<std::string>> m_LinkAllowanceUse;
    // Filled by CheckIncludes and held back until ReportAllowances knows whether the table admits
    // them.
    std::vector<std::string> m_WeakEntryIncludes;
    std::map<std::string, bool> m_DeclaresEntryPoints;
};
} // namespace

// The longest matching folder wins, so a line for "Runtime/UI" overrides one for "Runtime" in
// whatever order they stand. Of two equal paths the first is kept, and a path that no folder
// covers gives an empty name.
std::string LayerTable::LibraryOf(const std::string& path) const
{
    const Folder* best = nullptr;
    for (const Folder& folder : folders)
        if (CoversPath(folder.path, path) && (best == nullptr || folder.path.size() > best->path.size()))
            best = &folder;
    return best != nullptr ? best->library : std::string();
}

// A library may always use itself, even one the table does not list. Otherwise both must be listed
// and the target must be in a strictly lower layer, so two different libraries of the same layer
// may not use each other.
bool LayerTable::MayUse(const std::string& from, const std::string& to) const
{
    if (from == to)
        return true;
    const auto fromLayer = layerOfLibrary.find(from);
    const auto toLayer = layerOfLibrary.find(to);
    return fromLayer != layerOfLibrary.end() && toLayer != layerOfLibrary.end() && toLayer->second < fromLayer->second;
}

// Adds to `table` and `problems` and goes on after a bad line, so one run shows all the mistakes.
// On false the table may be partly filled.
bool ReadLayerTable(const std::string& tablePath, LayerTable& table, std::vector<std::string>& problems)
{
    std::string text;
    if (!ReadText(tablePath, text))
    {
        problems.push_back(tablePath + ": cannot be read");
        return false;
    }
    // The result depends only on the problems added by this call, so the caller may pass a list
    // that already has some.
    const std::size_t problemsBefore = problems.size();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Captures `number` by reference, so the message names the line being read at that moment.
    auto problem = [&](const std::string& message) { problems.push_back(Where(tablePath, number) + message); };
    // stoi throws on text that is no number and on overflow, and otherwise stops at the first odd
    // character; comparing `used` with the length rejects "12x". Since `value` may be written
    // before the word is rejected, callers go by the returned result.
    auto count = [&](const std::string& word, int& value) {
        try
        {
            std::size_t used = 0;
            value = std::stoi(word, &used);
            if (used == word.size() && value > 0)
                return true;
        }
        catch (const std::exception&)
        {
        }
        problem("\"" + word + "\" is not a count above 0");
        return false;
    };
    while (std::getline(lines, line))
    {
        ++number;
        // Drops a comment from the # on. Without one, find returns npos and substr keeps the whole
        // line.
        const std::vector<std::string> words = SplitWords(line.substr(0, line.find('#')));
        if (words.empty())
            continue;
        const std::string& keyword = words[0];
        if (keyword == "layer")
        {
            // The size is tested first so that words[1] exists. The colon must be attached to the
            // name, and at least one library must follow.
            if (words.size() < 3 || words[1].back() != ':')
            {
                problem("a layer line is \"layer <name>: <library> ...\"");
                continue;
            }
            // A layer's number is its index here, so the first layer line of the table is the
            // lowest layer, 0, and the order of the lines is the rule itself.
            table.layerNames.push_back(words[1].substr(0, words[1].size() - 1));
            for (std::size_t i = 2; i < words.size(); ++i)
                if (!table.layerOfLibrary.emplace(words[i], int(table.layerNames.size()) - 1).second)
                    problem(words[i] + " stands in two layers");
        }
        else if (keyword == "folder" && words.size() == 3)
            table.folders.push_back({ words[1], words[2] });
        else if (keyword == "allow" && words.size() == 4)
        {
            // Keeps the line number, so that ReportCounted can point at the exception in the
            // table.
            LayerTable::Allowance allowance{ words[1], words[2], 0, number };
            if (count(words[3], allowance.count))
                table.allowances.push_back(allowance);
        }
        else if (keyword == "managed" && words.size() == 4 && words[2] == "below")
            table.managedRules.push_back({ words[1], words[3], number });
        else if (keyword == "allow-link" && words.size() == 3)
            table.linkAllowances.push_back({ words[1], words[2], number });
        else if (keyword == "allow-weak-entry-includes" && words.size() == 2)
        {
            if (count(words[1], table.weakEntryIncludeCount))
                table.weakEntryTableLine = number;
        }
        else
            problem("unknown line \"" + line + "\"");
    }
    // Checked after the whole table is read, so a folder or a link exception may stand above the
    // layer that lists its library.
    for (const LayerTable::Folder& folder : table.folders)
        if (table.layerOfLibrary.count(folder.library) == 0)
            problems.push_back(tablePath + ": the folder " + folder.path + " names " + folder.library +
                ", which is in no layer");
    for (const LayerTable::LinkAllowance& allowance : table.linkAllowances)
        for (const std::string& library : { allowance.from, allowance.to })
            if (table.layerOfLibrary.count(library) == 0)
                problems.push_back(Where(tablePath, allowance.tableLine) + library + " is in no layer");
    return problems.size() == problemsBefore;
}

// Does not check the table itself and expects one that ReadLayerTable accepted. `tableName` is
// used only in messages, and no file is opened by it.
LayerCheckResult CheckLayers(const std::string& root, const std::string& tableName, const LayerTable& table)
{
    return Checker(root, tableName, table).Run();
}
