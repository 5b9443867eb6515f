#pragma once
// The layer check: the engine's libraries stand in layers, and a library may link, and its files
// may include, only what stands below it. The table (Tools/LayerCheck/Layers.txt) is the map:
//
//     layer <name>: <library> <library> ...     lowest layer first
//     folder <path> <library>                   the sources under <path> (a folder or one file)
//                                               build into <library>; the longest path wins
//     allow <from path> <to path> <count>       a named exception: files under <from> may include
//                                               headers under <to>, at most <count> lines (the
//                                               comment lines just above say why)
//     allow-link <library> <library>            a named exception for one link
//     allow-weak-entry-includes <count>         a file that binds an owner's entry points weakly
//                                               may include the owner's header, at most <count>
//                                               lines (Runtime/Utilities/EntryPoint.h)
//     managed <lower folder> below <upper folder>   C# sources under <lower> use no type that a
//                                               source under <upper> declares (the two build into
//                                               one assembly, so the compiler cannot tell)
//
// A file may include a header of its own library or of a library in a lower layer; a library may
// link only libraries of lower layers. Libraries of one layer are siblings and use neither each
// other nor anything above, so the table cannot describe a cycle.
//
// The includes are read from the sources ("#include "..."" lines naming a file of the checkout,
// from the checkout's root or beside the including file); a header that resolves to no mapped
// folder (system headers, generated files) is not checked. The links are read from the CMake files
// outside Tests/ and Benchmarks/: orvel_library(<name> ... DEPS/PUBLIC_DEPS ...),
// target_link_libraries(<name> ...) and target_sources(<name> ... ${ORVEL_ROOT}/<file>), whose file
// must be mapped to <name>, so the folder lines stay true. Every orvel_library must be in a layer.
//
// A managed rule reads the types <upper> declares (class, struct, interface, enum and delegate
// names) and finds each one named as a word in the code of a <lower> source (comments and texts
// left out; a name <lower> declares itself is its own).
//
// Findings name the file and line. An exception that admits more lines than its count is a finding
// too (the count is a ceiling to lower as the exceptions are retired); one that admits nothing is
// reported stale, so the list stays short and true.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct LayerTable
{
    struct Folder
    {
        std::string path;
        std::string library;
    };
    struct Allowance
    {
        std::string from;
        std::string to;
        int count = 0;
        int tableLine = 0;
    };
    struct LinkAllowance
    {
        std::string from;
        std::string to;
        int tableLine = 0;
    };
    struct ManagedRule
    {
        std::string lower;
        std::string upper;
        int tableLine = 0;
    };

    std::vector<std::string> layerNames;
    std::map<std::string, int> layerOfLibrary;  // library -> index into layerNames
    std::vector<Folder> folders;
    std::vector<Allowance> allowances;
    std::vector<LinkAllowance> linkAllowances;
    std::vector<ManagedRule> managedRules;
    int weakEntryIncludeCount = 0;
    int weakEntryTableLine = 0;

    // The library whose folder line is the longest prefix of path (a path relative to the root);
    // empty when no line covers it.
    std::string LibraryOf(const std::string& path) const;
    // True when `from` may use `to`: the same library, or `to` in a lower layer.
    bool MayUse(const std::string& from, const std::string& to) const;
};

// Reads the table. Problems (unknown keyword, a library in two layers, a folder naming a library
// that is in no layer) are appended as "<table>:<line>: ..." and make the result false.
bool ReadLayerTable(const std::string& tablePath, LayerTable& table, std::vector<std::string>& problems);

struct LayerCheckResult
{
    std::vector<std::string> findings;  // "file:line: ..." lines; empty when the checkout is in order
    std::vector<std::string> notes;     // exceptions admitting fewer lines than their count
    std::size_t includeLinesChecked = 0;
    std::size_t linksChecked = 0;
    std::size_t managedFilesChecked = 0;
    std::size_t exceptionLinesUsed = 0;
};

// Checks every source under the table's folders and every CMake file of the checkout at root.
LayerCheckResult CheckLayers(const std::string& root, const std::string& tableName, const LayerTable& table);
