#pragma once
// The mutation check's pure parts: which lines a change touched, the small faults that can be made
// of one line of C++ or C#, and which build outputs and CTest entries a file feeds. The program
// (Program/MutateMain.cpp) runs git, ninja and CTest and puts each fault into the tree in turn;
// everything here works on text it is given, so the tests can hand it any case.
//
// A mutation is one textual edit of one changed line: a comparison flipped or loosened, an
// arithmetic or logical operator swapped, a boolean flipped, an integer constant off by one, a
// negation dropped, or a call statement removed. Operators are recognised only where the project's
// layout puts them, with a space on each side (`a < b`, not `vector<int>`), and only in code: text
// inside comments, string and character literals and preprocessor lines is never mutated. The
// alternative, a real parser per language, would find a few more sites at the cost of two
// front-ends; the spaced forms are what both languages' code here is written in.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mutate
{

enum class Language
{
    Cpp,
    CSharp,
};

// The language of a project source by its extension, or false for a file the check leaves alone.
bool LanguageOfPath(std::string_view path, Language& language);

// Whether a changed file is the project's own code that the check mutates: sources of the engine,
// the shell, the kit layers, the managed assemblies and the tools, not the tests or benchmarks
// (mutating a test says nothing about the code), not generated or third-party files.
bool IsMutableSource(std::string_view path);

// Per line of a file (0-based), which characters are code: false inside comments (line and block,
// across lines), string and character literals (C# verbatim strings, C++ raw strings) and on
// preprocessor lines.
std::vector<std::vector<bool>> CodeMask(std::string_view text, Language language);

struct LineMutation
{
    int column = 0;           // 0-based column of the edit
    std::string from;         // the text replaced
    std::string to;           // what replaces it
    std::string kind;         // "comparison", "arithmetic", "logical", "boolean", "constant", "negation", "call"
    std::string mutatedLine;  // the whole line after the edit
};

// Every mutation of one line; `mask` is that line's code mask (same length as the line).
std::vector<LineMutation> MutationsOfLine(std::string_view line, const std::vector<bool>& mask, Language language);

// The lines a unified diff (`git diff -U0`) adds or changes, by file (paths as in the diff's
// "+++ b/<path>" lines; 1-based line numbers of the new side). Deleted files are left out.
std::map<std::string, std::set<int>> ChangedLines(std::string_view unifiedDiff);

struct Mutation
{
    std::string path;  // relative to the checkout
    int line = 0;      // 1-based
    LineMutation edit;
};

// All mutations of the changed lines of one file's text.
std::vector<Mutation> MutationsOfFile(const std::string& path, std::string_view text, const std::set<int>& lines);

// A sample of `count` of `all`, the same for the same seed on every machine (its own Fisher-Yates
// over a 64-bit mixer: the standard library's shuffle may differ between library versions).
std::vector<Mutation> Sample(std::vector<Mutation> all, std::size_t count, std::uint64_t seed);

// The text with the line replaced (1-based), keeping every other byte, line endings included.
std::string ReplaceLine(std::string_view text, int line, std::string_view replacement);

// Ninja's "-t query" output: node -> its outputs.
std::map<std::string, std::vector<std::string>> ParseNinjaQuery(std::string_view output);

// Ninja's "-t deps" output: the outputs whose recorded dependencies include `file` (an absolute
// path, as the compiler wrote it).
std::vector<std::string> OutputsDependingOn(std::string_view depsOutput, std::string_view file);

struct TestEntry
{
    std::string name;
    std::vector<std::string> tokens;  // the command, its arguments and environment values
};

// The entries of `ctest --show-only=json-v1`; false with `error` set for text that is no such list.
bool ParseCTestEntries(std::string_view json, std::vector<TestEntry>& entries, std::string& error);

// The entries whose command, arguments or environment name one of the `outputs` (absolute paths),
// in CTest's order.
std::vector<std::string> EntriesUsing(const std::vector<TestEntry>& entries, const std::set<std::string>& outputs);

}  // namespace mutate
