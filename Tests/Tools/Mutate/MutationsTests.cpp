// The mutation check's own parts: which faults one line gives (and that nothing in a comment, a
// string or a template is touched), which lines a diff changed, the seeded sample, the line
// replacement, and the selection of build outputs and CTest entries a file feeds.

#include <gtest/gtest.h>

#include "Tools/Mutate/Mutations.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The mask is computed from this one line alone, so a comment or directive opened on an earlier
// line cannot be expressed here; the CodeMask test covers that through a whole file. Only the
// first mask is used, and at() throws if there is none.
std::vector<std::string> MutatedLines(const std::string& line, mutate::Language language = mutate::Language::Cpp)
{
    std::vector<std::vector<bool>> masks = mutate::CodeMask(line, language);
    std::vector<std::string> lines;
    for (const mutate::LineMutation& m : mutate::MutationsOfLine(line, masks.at(0), language))
        lines.push_back(m.mutatedLine);
    return lines;
}

// The language comes last and has a default, so a C++ row leaves it out and a C# row must name it.
struct LineCase
{
    const char* line;
    std::vector<std::string> expected;  // every mutated line, in any order
    mutate::Language language = mutate::Language::Cpp;
};

// Both sides are sorted copies, so order is ignored but repeats count: a fault reported twice
// fails the row. An empty expected list demands that the line gives no fault at all. EXPECT_EQ
// lets the remaining rows run after a failure, and the message names the line.
template <std::size_t N>
void ExpectMutations(const LineCase (&cases)[N])
{
    for (const LineCase& c : cases)
    {
        std::vector<std::string> got = MutatedLines(c.line, c.language);
        std::vector<std::string> expected = c.expected;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "line: " << c.line;
    }
}

// Each expected line carries exactly one fault. "a > b && c >= d" therefore gives three lines, one
// for each operator, and never a line with two changes.
TEST(MutationsOfLine, EachOperatorKindGivesItsFaultsAndNothingElse)
{
    // Decimal integers go up by one and keep their suffix (7u becomes 8u), while hex and
    // floating-point literals stay. A call is emptied to ";" only when it is the whole statement:
    // a returned value, a call behind an if on the same line or an argument list still open at the
    // line's end is left alone. The other empty rows hold lookalikes of operators: "->", template
    // brackets, and the C# "!" after a value, which negates nothing.
    const LineCase cases[] = {
        {"    if (count < limit)", {"    if (count <= limit)"}},
        {"    if (count <= limit)", {"    if (count < limit)"}},
        {"    if (a > b && c >= d)",
         {"    if (a >= b && c >= d)", "    if (a > b && c > d)", "    if (a > b || c >= d)"}},
        {"    ok = x == y || !done;",
         {"    ok = x != y || !done;", "    ok = x == y && !done;", "    ok = x == y || done;"}},
        {"    total = a + b * c;", {"    total = a - b * c;", "    total = a + b / c;"}},
        {"    total -= step;", {"    total += step;"}},
        {"    return true;", {"    return false;"}},
        {"    frame %= length;", {}},
        {"    int n = 16;", {"    int n = 17;"}},
        {"    float f = 1.5f, g = 0.25;", {}},
        {"    unsigned mask = 0x10u, m = 7u;", {"    unsigned mask = 0x10u, m = 8u;"}},
        {"    node->m_CallIndex = kept;", {}},
        {"    Flush();", {"    ;"}},
        {"    m_Queue.push_back(item);", {"    ;"}},
        {"    gSystem->Release(handle, Mode::kAll);", {"    ;"}},
        {"    Registry::Flush();", {"    ;"}},
        {"    ok = Find()!.Ready;", {}, mutate::Language::CSharp},
        {"    return Flush();", {}},
        {"    if (ready) Flush();", {}},
        {"    Call(a,", {}},
        {"    std::vector<int> items;", {}},
        {"    auto p = static_cast<Foo*>(raw);", {}},
        {"    x = value!.Length;", {}, mutate::Language::CSharp},
        {"    if (!IsReady()) return;", {"    if (IsReady()) return;"}},
    };
    ExpectMutations(cases);
}

// Removing the whole Log statement is allowed although it contains a string, since the fault lies
// in the call; its trailing comment goes with it.
TEST(MutationsOfLine, CommentsStringsAndPreprocessorLinesAreNeverMutated)
{
    // Most rows end in a plain assignment or comparison after the literal or comment. Its fault
    // proves that the mask opens again at the right character, which an empty result could not
    // show. The C# rows contain a backslash or a doubled quote that must not end the string early,
    // and the raw string closes only at its own delimiter, )x".
    const LineCase cases[] = {
        {"    Log(\"a < b && true\"); // count < 3", {"    ;"}},
        {"    /* a < b */ x = 1;", {"    /* a < b */ x = 2;"}},
        {"#if VALUE > 3", {}},
        {"    char c = '<'; bool b = c == d;", {"    char c = '<'; bool b = c != d;"}},
        {"    var s = @\"C:\\dir\"\" < 1\"; y = 2;", {"    var s = @\"C:\\dir\"\" < 1\"; y = 3;"},
         mutate::Language::CSharp},
        {"    auto r = R\"x(a < b)x\"; z = 4;", {"    auto r = R\"x(a < b)x\"; z = 5;"}},
        {"    auto u = u8R\"(a < b)\"; z = 4;", {"    auto u = u8R\"(a < b)\"; z = 5;"}},
        {"    var t = $@\"{a}\"\" < 1\"; y = 2;", {"    var t = $@\"{a}\"\" < 1\"; y = 3;"}, mutate::Language::CSharp},
    };
    ExpectMutations(cases);
}

TEST(CodeMask, ABlockCommentAndAContinuedDirectiveSpanLines)
{
    const std::string text = "x = 1; /* start\n a < b\n end */ y = 2;\n#define MAX(a, b) \\\n  ((a) > (b))\nz = 3;\n";
    // All six lines are passed as wanted, so a line missing from the result was held back by the
    // mask and not by the selection.
    std::vector<mutate::Mutation> found = mutate::MutationsOfFile("Runtime/A.cpp", text, {1, 2, 3, 4, 5, 6});
    std::vector<int> lines;
    for (const mutate::Mutation& m : found)
        lines.push_back(m.line);
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 6}));
}

TEST(ChangedLines, TheNewSideOfEachHunkByFile)
{
    const char* diff = "diff --git a/Runtime/A.cpp b/Runtime/A.cpp\n"
                       "--- a/Runtime/A.cpp\n"
                       "+++ b/Runtime/A.cpp\n"
                       "@@ -10,2 +10,3 @@ void F()\n"
                       "+a\n+b\n+c\n"
                       "@@ -40 +41 @@\n"
                       "+d\n"
                       "@@ -50,3 +52,0 @@\n"
                       "diff --git a/Old.cpp b/Old.cpp\n"
                       "--- a/Old.cpp\n"
                       "+++ /dev/null\n"
                       "@@ -1,5 +0,0 @@\n"
                       "diff --git a/Managed/B.cs b/Managed/B.cs\n"
                       "--- /dev/null\n"
                       "+++ b/Managed/B.cs\n"
                       "@@ -0,0 +1,2 @@\n";
    std::map<std::string, std::set<int>> changed = mutate::ChangedLines(diff);
    // The size is checked first because operator[] on a map inserts a missing key, which would
    // hide an absent file behind an empty set.
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed["Runtime/A.cpp"], (std::set<int>{10, 11, 12, 41}));
    EXPECT_EQ(changed["Managed/B.cs"], (std::set<int>{1, 2}));
}

TEST(MutableSource, TheProjectsOwnCodeButNotItsTestsOrOtherFiles)
{
    EXPECT_TRUE(mutate::IsMutableSource("Runtime/BaseClasses/BehaviourManager.cpp"));
    EXPECT_TRUE(mutate::IsMutableSource("Managed/Game/Services/AtomicFile.cs"));
    EXPECT_TRUE(mutate::IsMutableSource("External/FMOD/FMODSystem.cpp"));
    EXPECT_TRUE(mutate::IsMutableSource("Classes/PlayerSwitches.cpp"));
    // The folder decides as well as the extension: these two are .cpp files but refused, while the
    // next is refused inside Runtime for not being source code.
    EXPECT_FALSE(mutate::IsMutableSource("Tests/Runtime/BaseClasses/BehaviourManagerTests.cpp"));
    EXPECT_FALSE(mutate::IsMutableSource("Benchmarks/Audio/MixerBenchmarks.cpp"));
    EXPECT_FALSE(mutate::IsMutableSource("Runtime/CMakeLists.txt"));
    EXPECT_FALSE(mutate::IsMutableSource("docs/testing.md"));
}

TEST(Sample, TheSameSeedDrawsTheSameMutationsAndAnotherSeedOthers)
{
    // The fifty differ only in their line number, so the line alone identifies a mutation in the
    // checks below.
    std::vector<mutate::Mutation> all;
    for (int i = 1; i <= 50; ++i)
        all.push_back(mutate::Mutation{"Runtime/A.cpp", i, {}});
    std::vector<mutate::Mutation> a = mutate::Sample(all, 10, 7);
    std::vector<mutate::Mutation> b = mutate::Sample(all, 10, 7);
    std::vector<mutate::Mutation> c = mutate::Sample(all, 10, 8);
    ASSERT_EQ(a.size(), 10u);
    auto lines = [](const std::vector<mutate::Mutation>& ms) {
        std::vector<int> out;
        for (const mutate::Mutation& m : ms)
            out.push_back(m.line);
        return out;
    };
    // The lines are compared in the order drawn, so the same seed must repeat the order as well as
    // the choice.
    EXPECT_EQ(lines(a), lines(b));
    EXPECT_NE(lines(a), lines(c));
    // Sorting puts equal lines side by side, where adjacent_find would see them; reaching the end
    // means no repeats.
    std::vector<int> sorted = lines(a);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a mutation drawn twice";
    // Asking for more than there are gives all fifty, without padding or failure.
    EXPECT_EQ(mutate::Sample(all, 80, 7).size(), 50u);
}

TEST(ReplaceLine, OnlyTheLineChangesAndEveryOtherByteStays)
{
    // Lines count from 1 and the replacement brings no line ending of its own. The old ending is
    // kept, be it "\n", "\r\n" or, on a last line, none.
    EXPECT_EQ(mutate::ReplaceLine("a\nb\nc", 2, "B"), "a\nB\nc");
    EXPECT_EQ(mutate::ReplaceLine("a\r\nb\r\nc\r\n", 2, "B"), "a\r\nB\r\nc\r\n");
    EXPECT_EQ(mutate::ReplaceLine("a\nb\n", 1, "A"), "A\nb\n");
    EXPECT_EQ(mutate::ReplaceLine("a\nb", 2, "B"), "a\nB");
}

TEST(BuildGraph, AQueryGivesEachNodesOutputsAndTheDepsLogTheObjectsThatReadAFile)
{
    // Inputs and outputs are indented alike, so only the heading above tells them apart. The
    // second node lists an object as input, which must not appear among its outputs, and the "| "
    // before an output is not part of its path.
    const char* query = "/src/Runtime/A.cpp:\n"
                        "  input: phony\n"
                        "  outputs:\n"
                        "    Runtime/CMakeFiles/orvel_core.dir/A.cpp.o\n"
                        "Runtime/liborvel_core.a:\n"
                        "  input: CXX_STATIC_LIBRARY_LINKER__orvel_core_Release\n"
                        "    Runtime/CMakeFiles/orvel_core.dir/A.cpp.o\n"
                        "  outputs:\n"
                        "    Tests/orvel_core_tests\n"
                        "    | Tests/orvel_other_tests\n";
    std::map<std::string, std::vector<std::string>> outputs = mutate::ParseNinjaQuery(query);
    EXPECT_EQ(outputs["/src/Runtime/A.cpp"], (std::vector<std::string>{"Runtime/CMakeFiles/orvel_core.dir/A.cpp.o"}));
    EXPECT_EQ(outputs["Runtime/liborvel_core.a"],
              (std::vector<std::string>{"Tests/orvel_core_tests", "Tests/orvel_other_tests"}));

    // Each record opens with an unindented object name, followed by the indented files it read.
    const char* deps = "Runtime/CMakeFiles/orvel_core.dir/batch1.cpp.o: #deps 3, deps mtime 1 (VALID)\n"
                       "    /src/Runtime/batch1.cpp\n"
                       "    /src/Runtime/A.cpp\n"
                       "    /src/Runtime/A.h\n"
                       "\n"
                       "Runtime/CMakeFiles/orvel_core.dir/B.cpp.o: #deps 2, deps mtime 1 (VALID)\n"
                       "    /src/Runtime/B.cpp\n"
                       "    /src/Runtime/A.h\n"
                       "\n";
    // The header is in both records, so both objects come back, in log order. A.cpp below is found
    // only through batch1, the object that read it, although no object bears its name.
    EXPECT_EQ(mutate::OutputsDependingOn(deps, "/src/Runtime/A.h"),
              (std::vector<std::string>{"Runtime/CMakeFiles/orvel_core.dir/batch1.cpp.o",
                                        "Runtime/CMakeFiles/orvel_core.dir/B.cpp.o"}));
    EXPECT_EQ(mutate::OutputsDependingOn(deps, "/src/Runtime/A.cpp"),
              (std::vector<std::string>{"Runtime/CMakeFiles/orvel_core.dir/batch1.cpp.o"}));
    EXPECT_TRUE(mutate::OutputsDependingOn(deps, "/src/Runtime/C.cpp").empty());
}

TEST(TestEntries, AnEntryIsChosenByTheOutputsItsCommandOrEnvironmentNames)
{
    // The entries name their outputs in different ways: as the program itself, inside an
    // "--assembly=" argument, and after the "=" of an ENVIRONMENT value. The last entry matches
    // none of the queries below.
    const char* json = R"({"kind": "ctestInfo", "tests": [
        {"name": "orvel_core_tests", "command": ["/b/Tests/orvel_core_tests"]},
        {"name": "managed_Game", "command": ["/b/Tests/runner", "--assembly=/b/Data/Managed/Game.Tests.dll"]},
        {"name": "orvel_player_runs", "command": ["/b/Tests/runs"],
         "properties": [{"name": "ENVIRONMENT", "value": ["ORVEL_PLAYER_PATH=/b/orvel-player", "LANG=C"]}]},
        {"name": "orvel_layer_check", "command": ["/b/Tools/orvel-layer-check", "/src"]}
    ]})";
    std::vector<mutate::TestEntry> entries;
    std::string error;
    ASSERT_TRUE(mutate::ParseCTestEntries(json, entries, error)) << error;
    ASSERT_EQ(entries.size(), 4u);
    // Several outputs select every entry that uses at least one of them.
    EXPECT_EQ(mutate::EntriesUsing(entries, {"/b/Tests/orvel_core_tests", "/b/orvel-player"}),
              (std::vector<std::string>{"orvel_core_tests", "orvel_player_runs"}));
    EXPECT_EQ(mutate::EntriesUsing(entries, {"/b/Data/Managed/Game.Tests.dll"}),
              (std::vector<std::string>{"managed_Game"}));
    EXPECT_TRUE(mutate::EntriesUsing(entries, {"/b/Tests/elsewhere"}).empty());

    // Valid JSON of the wrong shape must be refused by the return value, just like text that is no
    // JSON; an exception would fail the test.
    EXPECT_FALSE(mutate::ParseCTestEntries("{\"tests\": 3}", entries, error));
    EXPECT_FALSE(mutate::ParseCTestEntries("not json", entries, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
