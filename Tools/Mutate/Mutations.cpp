/*
 * Turns the changed lines of a diff into single small edits of C++ and C# code, and reads build
 * and test listings to tell which tests use a given output. ChangedLines yields line numbers,
 * MutationsOfFile masks the whole text and derives the edits for those lines, Sample picks a
 * repeatable subset, and ReplaceLine puts one edit into the text. On the other side, the readers
 * of Ninja's output give output names, which EntriesUsing matches with the tokens collected by
 * ParseCTestEntries. The functions share no state and work only on the text passed in. Line
 * numbers count from 1, columns from 0.
 */
#include "Tools/Mutate/Mutations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace mutate
{
namespace
{

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: with a suffix longer than the text the unsigned subtraction
    // would wrap and substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool IsIdentifierChar(char c)
{
    // The cast keeps bytes above 127 (UTF-8 text, for example) from reaching isalnum as negative
    // values, which is undefined behaviour.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The lines of a text without their line endings.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    // The views point into the caller's text, so that text must outlive them.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
        {
            // A final newline does not open another line: "a\n" gives one line and "a\n\nb" gives
            // three. Empty text gives none. CodeMask splits with this same function, which keeps
            // its masks in step with the lines.
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The views refer to string literals, so they hold for the whole run. An entry works one way only;
// a pair that should swap in both directions needs two entries.
struct OperatorSwap
{
    std::string_view from;
    std::string_view to;
    std::string_view kind;
};

// Binary operators, each with a space on both sides in this code's layout. The boundary of every
// comparison moves by one (`<` and `<=`), equality flips, and the arithmetic and logical operators
// swap with their partner.
constexpr OperatorSwap kSpacedOperators[] = {
    {"<", "<=", "comparison"},  {"<=", "<", "comparison"},  {">", ">=", "comparison"},
    {">=", ">", "comparison"},  {"==", "!=", "comparison"}, {"!=", "==", "comparison"},
    {"&&", "||", "logical"},    {"||", "&&", "logical"},    {"+", "-", "arithmetic"},
    {"-", "+", "arithmetic"},   {"*", "/", "arithmetic"},   {"/", "*", "arithmetic"},
    {"+=", "-=", "arithmetic"}, {"-=", "+=", "arithmetic"},
};

// Words that begin statements which are not plain calls.
constexpr std::string_view kStatementWords[] = {
    "return", "delete", "throw",  "new",    "yield",  "await", "goto",          "case",   "using",  "typedef",
    "sizeof", "if",     "while",  "for",    "switch", "else",  "do",            "break",  "continue",
    "co_return", "static_assert", "foreach", "lock", "catch", "base", "this", "default", "var", "auto",
};

// True when the whole range is code. A range that runs past the end of the mask counts as not
// code, so callers need no bounds check of their own.
bool AllCode(const std::vector<bool>& mask, std::size_t begin, std::size_t length)
{
    if (begin + length > mask.size())
        return false;
    for (std::size_t i = begin; i < begin + length; ++i)
        if (!mask[i])
            return false;
    return true;
}

// Builds the mutated line from the part before the column, the new text, and the part after the
// old text. For "a < b" at column 2, from "<" to "<=", that is "a " + "<=" + " b". The old text is
// not compared with the line, so the column must be where it really stands.
LineMutation Edit(std::string_view line, std::size_t column, std::string_view from, std::string_view to,
                  std::string_view kind)
{
    LineMutation m;
    m.column = static_cast<int>(column);
    m.from = std::string(from);
    m.to = std::string(to);
    m.kind = std::string(kind);
    m.mutatedLine = std::string(line.substr(0, column));
    m.mutatedLine += to;
    m.mutatedLine += line.substr(column + from.size());
    return m;
}

// A line that is a call and nothing else: `name(...);`, `a.b->c(...);`, `Type::f<T>(...);`, with its
// parentheses balanced and the last one closing the first.
bool IsCallStatement(std::string_view line, const std::vector<bool>& mask, std::size_t& indent)
{
    indent = line.find_first_not_of(" \t");
    if (indent == std::string_view::npos || !mask[indent])
        return false;
    // The statement's last character of code (a comment may follow it).
    std::size_t end = line.size();
    while (end > indent && (!mask[end - 1] || line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    // The decrement leaves end on the semicolon itself, so every later scan bounded by end sees
    // only what stands before it. A call that goes on over several lines fails here or at the
    // parentheses, because a single line of it is not a whole statement.
    if (end == indent || line[--end] != ';')
        return false;
    std::size_t i = indent;
    // The callee: identifiers joined by '.', '->' or '::'.
    std::size_t firstWordEnd = std::string_view::npos;
    // Each round reads one identifier and then a joiner. A space ends the chain, so a declaration
    // such as `Type name(1);` stops after `Type`, finds no parenthesis there and is rejected.
    for (;;)
    {
        if (i >= end || !(std::isalpha(static_cast<unsigned char>(line[i])) || line[i] == '_'))
            return false;
        while (i < end && IsIdentifierChar(line[i]))
            ++i;
        if (firstWordEnd == std::string_view::npos)
            firstWordEnd = i;
        if (line.substr(i, 1) == ".")
            i += 1;
        else if (line.substr(i, 2) == "->" || line.substr(i, 2) == "::")
            i += 2;
        else
            break;
    }
    // Only the first identifier is compared, so `this->f();` is refused while a name such as
    // `returnValue.f();` passes, since whole words are compared and not prefixes.
    std::string_view firstWord = line.substr(indent, firstWordEnd - indent);
    for (std::string_view word : kStatementWords)
        if (firstWord == word)
            return false;
    // Template arguments of the callee.
    if (i < end && line[i] == '<')
    {
        int depth = 0;
        // Counts nested angle brackets: in `f<A<B>>(x);` the depth goes 1, 2, 1, 0, and i ends
        // just past the last one, on the parenthesis. A semicolon or an equals sign means that
        // this is a comparison or an assignment and not a call.
        for (; i < end; ++i)
        {
            if (line[i] == '<')
                ++depth;
            else if (line[i] == '>' && --depth == 0)
            {
                ++i;
                break;
            }
            else if (line[i] == ';' || line[i] == '=')
                return false;
        }
    }
    if (i >= end || line[i] != '(')
        return false;
    int depth = 0;
    std::size_t close = std::string_view::npos;
    for (std::size_t j = i; j < end; ++j)
    {
        // Parentheses inside strings, character literals and comments are skipped; otherwise the
        // text in `f(")");` would close the call too early.
        if (!mask[j])
            continue;
        if (line[j] == '(')
            ++depth;
        else if (line[j] == ')' && --depth == 0)
        {
            close = j;
            break;
        }
    }
    if (close == std::string_view::npos)
        return false;
    // Anything but blanks between the closing parenthesis and the semicolon rejects the line, so a
    // chain such as `f(a).g(b);` is not taken as one call.
    for (std::size_t j = close + 1; j < end; ++j)
        if (line[j] != ' ' && line[j] != '\t')
            return false;
    return true;
}

}  // namespace

// Writes language only when the result is true; on false the caller's variable keeps whatever it
// held, so it must not be read then.
bool LanguageOfPath(std::string_view path, Language& language)
{
    for (std::string_view ext : {".cpp", ".cc", ".c", ".h", ".hpp", ".inc"})
    {
        if (EndsWith(path, ext))
        {
            language = Language::Cpp;
            return true;
        }
    }
    if (EndsWith(path, ".cs"))
    {
        language = Language::CSharp;
        return true;
    }
    return false;
}

// The path must be relative to the root of the checkout and use forward slashes. The slash that
// ends each folder name matters: "Tools/a.cpp" matches, "ToolsOld/a.cpp" does not.
bool IsMutableSource(std::string_view path)
{
    Language language;
    if (!LanguageOfPath(path, language))
        return false;
    for (std::string_view root :
         {"Runtime/", "Classes/", "PlatformDependent/", "External/", "Managed/", "Tools/", "orvel/"})
        if (StartsWith(path, root))
            return true;
    return false;
}

// Gives one mask per line of SplitLines, as long as that line, true where the character is code.
// The text must be whole and start at its beginning, because a block comment or a multi-line
// string opened earlier decides how a later line reads.
std::vector<std::vector<bool>> CodeMask(std::string_view text, Language language)
{
    enum class State
    {
        Code,
        BlockComment,
        String,
        VerbatimString,
        RawString,
    };
    std::vector<std::vector<bool>> masks;
    State state = State::Code;
    std::string rawEnd;  // ")delim\"" that closes a C++ raw string
    bool preprocessorContinues = false;
    for (std::string_view line : SplitLines(text))
    {
        std::vector<bool> mask(line.size(), false);
        std::size_t first = line.find_first_not_of(" \t");
        // A line starting with '#' is a directive only when it begins in code, not inside a
        // comment or a multi-line string. All of it stays false, along with the lines joined to it
        // by a closing backslash, so no edit touches an include or a macro body.
        bool preprocessor = preprocessorContinues ||
                            (state == State::Code && first != std::string_view::npos && line[first] == '#');
        preprocessorContinues = preprocessor && !line.empty() && line.back() == '\\';
        if (preprocessor)
        {
            masks.push_back(std::move(mask));
            continue;
        }
        for (std::size_t i = 0; i < line.size(); ++i)
        {
            char c = line[i];
            switch (state)
            {
            case State::Code:
                if (c == '/' && i + 1 < line.size() && line[i + 1] == '/')
                {
                    // Moving i to the end of the line finishes the loop, and the rest of the mask
                    // keeps its initial false.
                    i = line.size();
                    break;
                }
                if (c == '/' && i + 1 < line.size() && line[i + 1] == '*')
                {
                    state = State::BlockComment;
                    ++i;
                    break;
                }
                if (c == '"')
                {
                    // Both spellings of an interpolated verbatim string count: in `$@"` the
                    // character before the quote is '@', in `@$"` it is '$' with '@' before that.
                    bool verbatim = language == Language::CSharp && i > 0 &&
                                    (line[i - 1] == '@' || (line[i - 1] == '$' && i > 1 && line[i - 2] == '@'));
                    // The character before the R decides whether it is a prefix or the end of a
                    // longer name. Nothing, a non-identifier character, or the end of u8, L, u or
                    // U makes a raw string.
                    bool raw = language == Language::Cpp && i > 0 && line[i - 1] == 'R' &&
                               (i == 1 || !IsIdentifierChar(line[i - 2]) || line[i - 2] == '8' || line[i - 2] == 'L' ||
                                line[i - 2] == 'u' || line[i - 2] == 'U');
                    if (raw)
                    {
                        // For `R"x(` the delimiter is "x" and the closing text becomes `)x"`.
                        // Scanning resumes after the parenthesis, so quotes and backslashes in the
                        // body mean nothing until that text appears.
                        std::size_t open = line.find('(', i + 1);
                        std::string delimiter(line.substr(i + 1, open == std::string_view::npos ? 0 : open - i - 1));
                        rawEnd = ")" + delimiter + "\"";
                        state = State::RawString;
                        if (open != std::string_view::npos)
                            i = open;
                        // The R was marked as code one step earlier, before the quote showed that
                        // it belongs to the literal.
                        if (i > 0)
                            mask[i - 1] = false;
                    }
                    else
                    {
                        state = verbatim ? State::VerbatimString : State::String;
                    }
                    break;
                }
                if (c == '\'')
                {
                    // A digit separator (1'000) is code; a character literal is not.
                    if (language == Language::Cpp && i > 0 && std::isxdigit(static_cast<unsigned char>(line[i - 1])) &&
                        i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1])))
                    {
                        mask[i] = true;
                        break;
                    }
                    std::size_t j = i + 1;
                    // A backslash skips the character after it, so '\'' ends at the right quote.
                    // That step can pass the end of the line, which is why the result is clamped
                    // below.
                    while (j < line.size() && line[j] != '\'')
                        j += line[j] == '\\' ? 2 : 1;
                    i = std::min(j, line.size());
                    break;
                }
                mask[i] = true;
                break;
            case State::BlockComment:
                if (c == '*' && i + 1 < line.size() && line[i + 1] == '/')
                {
                    state = State::Code;
                    ++i;
                }
                break;
            case State::String:
                // Skipping the escaped character keeps `\"` from closing the string, and `\\` from
                // escaping the quote that follows it.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    state = State::Code;
                break;
            case State::VerbatimString:
                if (c == '"')
                {
                    // In a verbatim string a doubled quote is one quote of the text and a
                    // backslash is plain, so only a single quote closes it.
                    if (i + 1 < line.size() && line[i + 1] == '"')
                        ++i;
                    else
                        state = State::Code;
                }
                break;
            case State::RawString:
                if (line.substr(i, rawEnd.size()) == rawEnd)
                {
                    // Leaves i on the closing quote; the loop's own increment then goes to the
                    // first character of code after it.
                    i += rawEnd.size() - 1;
                    state = State::Code;
                }
                break;
            }
        }
        // An ordinary string or character literal ends with its line.
        if (state == State::String)
            state = State::Code;
        masks.push_back(std::move(mask));
    }
    return masks;
}

// Each result is one independent edit of the original line; edits are never combined. The mask
// must come from CodeMask for this same line, and a mask of another length gives no edits.
std::vector<LineMutation> MutationsOfLine(std::string_view line, const std::vector<bool>& mask, Language language)
{
    std::vector<LineMutation> result;
    if (mask.size() != line.size())
        return result;

    for (const OperatorSwap& swap : kSpacedOperators)
    {
        // The search starts at 1 because the character before the match is read next.
        for (std::size_t at = line.find(swap.from, 1); at != std::string_view::npos; at = line.find(swap.from, at + 1))
        {
            // Requiring a space on both sides separates operators that contain each other: in "a
            // <= b" the "<" is followed by "=", so only the "<=" entry matches. It also leaves out
            // template brackets, unary signs and an operator that ends its line.
            std::size_t after = at + swap.from.size();
            if (line[at - 1] != ' ' || after >= line.size() || line[after] != ' ')
                continue;
            if (!AllCode(mask, at, swap.from.size()))
                continue;
            result.push_back(Edit(line, at, swap.from, swap.to, swap.kind));
        }
    }

    for (std::size_t i = 0; i < line.size(); ++i)
    {
        if (!mask[i])
            continue;
        // Words are taken whole and skipped whole, so `trueCount` is not read as `true` and the
        // digit in `x1` is not read as a number.
        bool wordStart = i == 0 || !IsIdentifierChar(line[i - 1]);
        if (wordStart && std::isalpha(static_cast<unsigned char>(line[i])))
        {
            std::size_t end = i;
            while (end < line.size() && IsIdentifierChar(line[end]))
                ++end;
            std::string_view word = line.substr(i, end - i);
            if (word == "true")
                result.push_back(Edit(line, i, "true", "false", "boolean"));
            else if (word == "false")
                result.push_back(Edit(line, i, "false", "true", "boolean"));
            i = end - 1;
            continue;
        }
        if (wordStart && std::isdigit(static_cast<unsigned char>(line[i])) && (i == 0 || line[i - 1] != '.'))
        {
            std::size_t end = i;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
                ++end;
            std::size_t suffixEnd = end;
            while (suffixEnd < line.size() && (line[suffixEnd] == 'u' || line[suffixEnd] == 'U' ||
                                               line[suffixEnd] == 'l' || line[suffixEnd] == 'L'))
                ++suffixEnd;
            // A number followed by a letter, a point or a digit separator is not a plain decimal
            // integer. `0x1F` stops at the x and `1.5` at the point; the 5 is then refused because
            // a point stands before it.
            bool followed = suffixEnd < line.size() &&
                            (IsIdentifierChar(line[suffixEnd]) || line[suffixEnd] == '.' || line[suffixEnd] == '\'');
            // Leading zeros are refused, as C++ reads them as octal. Nine digits at most means the
            // largest value, 999999999, becomes 1000000000, which still fits a 32-bit int.
            bool plainInteger = !followed &&
                                !(line[i] == '0' && end - i > 1) && end - i <= 9;
            if (plainInteger)
            {
                std::string digits(line.substr(i, end - i));
                long long value = std::strtoll(digits.c_str(), nullptr, 10);
                // Only the digits are replaced, so a suffix stays: `10u` becomes `11u`.
                result.push_back(Edit(line, i, digits, std::to_string(value + 1), "constant"));
            }
            i = suffixEnd == i ? i : suffixEnd - 1;
            continue;
        }
        if (line[i] == '!' && (i + 1 >= line.size() || line[i + 1] != '='))
        {
            // Not C#'s postfix null-forgiving operator (`value!.x`).
            bool postfix = i > 0 && (IsIdentifierChar(line[i - 1]) || line[i - 1] == ')' || line[i - 1] == ']');
            if (!postfix)
                result.push_back(Edit(line, i, "!", "", "negation"));
        }
    }

    std::size_t indent = 0;
    if (IsCallStatement(line, mask, indent))
    {
        LineMutation m;
        m.column = static_cast<int>(indent);
        m.from = std::string(line.substr(indent));
        // The semicolon stays behind as an empty statement, so a call that is the whole body of an
        // `if` or a loop still leaves that statement complete. A comment after the call goes with
        // it.
        m.to = ";";
        m.kind = "call";
        m.mutatedLine = std::string(line.substr(0, indent)) + ";";
        result.push_back(std::move(m));
    }
    (void)language;
    return result;
}

// Maps each new path to its line numbers in the new version. The whole new range of a hunk counts,
// context lines included, so only a diff made without context gives exactly the changed lines.
std::map<std::string, std::set<int>> ChangedLines(std::string_view unifiedDiff)
{
    std::map<std::string, std::set<int>> changed;
    std::string current;
    bool afterOldName = false;  // a file's "+++" line follows its "---" line; an added "++ x" does not
    for (std::string_view line : SplitLines(unifiedDiff))
    {
        bool oldName = StartsWith(line, "--- ");
        bool newName = afterOldName && StartsWith(line, "+++ ");
        afterOldName = oldName;
        if (newName)
        {
            std::string_view path = line.substr(4);
            // A deleted file has no new version; with the name cleared, its hunks are passed over.
            if (path == "/dev/null")
                current.clear();
            else
                current = std::string(StartsWith(path, "b/") ? path.substr(2) : path);
            continue;
        }
        if (!StartsWith(line, "@@ ") || current.empty())
            continue;
        std::size_t plus = line.find(" +");
        if (plus == std::string_view::npos)
            continue;
        std::string range(line.substr(plus + 2));
        range = range.substr(0, range.find(' '));
        int start = std::atoi(range.c_str());
        int count = 1;
        std::size_t comma = range.find(',');
        if (comma != std::string::npos)
            count = std::atoi(range.c_str() + comma + 1);
        for (int i = 0; i < count; ++i)
            changed[current].insert(start + i);
    }
    for (auto it = changed.begin(); it != changed.end();)
        it = it->second.empty() ? changed.erase(it) : std::next(it);
    return changed;
}

// The text must be the version the line numbers refer to. Numbers outside it are skipped, and a
// path of no known language gives an empty result. Edits come in line order, as the set is sorted.
std::vector<Mutation> MutationsOfFile(const std::string& path, std::string_view text, const std::set<int>& lines)
{
    std::vector<Mutation> result;
    Language language;
    if (!LanguageOfPath(path, language))
        return result;
    std::vector<std::string_view> split = SplitLines(text);
    // The mask is made from the whole text, not from the wanted lines alone, so that a line inside
    // a long comment is known as such.
    std::vector<std::vector<bool>> masks = CodeMask(text, language);
    for (int number : lines)
    {
        if (number < 1 || number > static_cast<int>(split.size()))
            continue;
        for (LineMutation& edit : MutationsOfLine(split[number - 1], masks[number - 1], language))
            result.push_back(Mutation{path, number, std::move(edit)});
    }
    return result;
}

// The result depends only on the input order, the count and the seed. The unsigned 64-bit
// arithmetic wraps the same way everywhere, while std::shuffle may order items differently from
// one standard library to another.
std::vector<Mutation> Sample(std::vector<Mutation> all, std::size_t count, std::uint64_t seed)
{
    std::uint64_t state = seed;
    auto next = [&state]() {
        state += 0x9e3779b97f4a7c15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    // Swaps each place, from the last down, with one at or before it. The full shuffle runs before
    // the cut, so for one seed and input a sample of 10 is the start of a sample of 20.
    for (std::size_t i = all.size(); i > 1; --i)
        std::swap(all[i - 1], all[next() % i]);
    if (all.size() > count)
        all.resize(count);
    return all;
}

std::string ReplaceLine(std::string_view text, int line, std::string_view replacement)
{
    std::size_t start = 0;
    for (int i = 1; i < line; ++i)
    {
        start = text.find('\n', start);
        if (start == std::string_view::npos)
            return std::string(text);
        ++start;
    }
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
        end = text.size();
    if (end > start && text[end - 1] == '\r')
        --end;
    return std::string(text.substr(0, start)) + std::string(replacement) + std::string(text.substr(end));
}

// Reads blocks by their indentation: a node's name at column 0, section headings at 2 spaces, and
// the entries of a section at 4 or more.
std::map<std::string, std::vector<std::string>> ParseNinjaQuery(std::string_view output)
{
    std::map<std::string, std::vector<std::string>> outputs;
    std::string node;
    bool inOutputs = false;
    for (std::string_view line : SplitLines(output))
    {
        if (line.empty())
            continue;
        if (line[0] != ' ' && EndsWith(line, ":"))
        {
            node = std::string(line.substr(0, line.size() - 1));
            // Creates the entry at once, so a node without outputs is in the map with an empty
            // list and can be told from one that was not reported.
            outputs[node];
            inOutputs = false;
            continue;
        }
        std::size_t indent = line.find_first_not_of(' ');
        if (indent == 2)
        {
            // Any other heading at this depth turns the flag off, which keeps a node's inputs,
            // indented just like its outputs, out of the list.
            inOutputs = line.substr(2) == "outputs:";
            continue;
        }
        if (inOutputs && indent >= 4 && !node.empty())
        {
            std::string_view out = line.substr(indent);
            // "| x" and "|| x" mark implicit and order-only outputs in newer versions.
            while (!out.empty() && (out[0] == '|' || out[0] == ' '))
                out.remove_prefix(1);
            outputs[node].emplace_back(out);
        }
    }
    return outputs;
}

// Reads blocks of an output's header line followed by its indented dependencies, and collects the
// outputs that list the file. Paths are compared as text, so the file must be spelled just as the
// listing spells it.
std::vector<std::string> OutputsDependingOn(std::string_view depsOutput, std::string_view file)
{
    std::vector<std::string> result;
    std::string_view current;
    bool taken = false;
    for (std::string_view line : SplitLines(depsOutput))
    {
        if (line.empty())
            continue;
        if (line[0] != ' ')
        {
            std::size_t colon = line.find(": #deps");
            // A header without the "#deps" mark clears the name, so the lines below it are ignored
            // until the next header.
            current = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
            taken = false;
            continue;
        }
        if (taken || current.empty())
            continue;
        std::size_t indent = line.find_first_not_of(' ');
        if (line.substr(indent) == file)
        {
            result.emplace_back(current);
            taken = true;
        }
    }
    return result;
}

// Entries are cleared first, so they are empty on failure; error is written only then. A test
// without a name is left out, while one without a command is kept with no tokens from it.
bool ParseCTestEntries(std::string_view json, std::vector<TestEntry>& entries, std::string& error)
{
    entries.clear();
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // check below turns into an error.
    nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("tests") ||
        !document["tests"].is_array())
    {
        error = "CTest's list of tests is not the JSON it should be";
        return false;
    }
    // Keeps the whole value and also what follows its first '=', so "--tool=bin/a" can be matched
    // as "bin/a". Environment entries of the form NAME=path work the same way.
    auto addTokens = [](TestEntry& entry, const std::string& value) {
        entry.tokens.push_back(value);
        std::size_t equals = value.find('=');
        if (equals != std::string::npos)
            entry.tokens.push_back(value.substr(equals + 1));
    };
    for (const nlohmann::json& test : document["tests"])
    {
        if (!test.is_object() || !test.contains("name") || !test["name"].is_string())
            continue;
        TestEntry entry;
        entry.name = test["name"].get<std::string>();
        if (test.contains("command") && test["command"].is_array())
            for (const nlohmann::json& part : test["command"])
                if (part.is_string())
                    addTokens(entry, part.get<std::string>());
        if (test.contains("properties") && test["properties"].is_array())
        {
            for (const nlohmann::json& property : test["properties"])
            {
                if (!property.is_object() || property.value("name", "") != "ENVIRONMENT" || !property.contains("value"))
                    continue;
                const nlohmann::json& value = property["value"];
                if (value.is_array())
                {
                    for (const nlohmann::json& item : value)
                        if (item.is_string())
                            addTokens(entry, item.get<std::string>());
                }
                else if (value.is_string())
                {
                    addTokens(entry, value.get<std::string>());
                }
            }
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// Names each entry at most once, in the order of the list, when one of its tokens equals an
// output. Nothing is normalized, so outputs must be spelled as the tokens are: an absolute path
// does not match a relative one.
std::vector<std::string> EntriesUsing(const std::vector<TestEntry>& entries, const std::set<std::string>& outputs)
{
    std::vector<std::string> names;
    for (const TestEntry& entry : entries)
    {
        for (const std::string& token : entry.tokens)
        {
            if (outputs.count(token))
            {
                names.push_back(entry.name);
                break;
            }
        }
    }
    return names;
}

}  // namespace mutate
