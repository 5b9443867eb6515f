// The layer check on small checkouts written by the tests: what it lets through, what it reports
// (with file and line), and how its counted exceptions behave.

#include <gtest/gtest.h>

#include "Tools/LayerCheck/LayerCheck.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const char* const kTable = R"(# three layers
layer low: lib_low
layer middle: lib_mid lib_side
layer high: lib_high
folder Low lib_low
folder Mid lib_mid
folder Mid/Side.cpp lib_side
folder Side lib_side
folder High lib_high
)";

// A checkout in a folder of its own: the table, sources and CMake files the test writes.
class Checkout
{
public:
    // Must be made inside a running test, as the folder takes its name from the current test and
    // there is none outside one. Two checkouts alive at once in the same test would share a
    // folder, and the second would wipe the first, so the loops below make one per pass and let it
    // go before the next.
    Checkout()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Root = fs::temp_directory_path() / ("orvel-layercheck-" + std::string(test->name()));
        // A run that was cut off never reached the destructor; sources it left behind would add
        // findings of their own.
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
    }
    ~Checkout() { fs::remove_all(m_Root); }

    // Const because only the disk changes, which lets the const checks below write their table
    // through it.
    void Write(const std::string& path, const std::string& text) const
    {
        fs::create_directories((m_Root / path).parent_path());
        // Binary mode keeps the newlines as given. The unnamed stream closes at the end of this
        // statement, so the text is on disk before the checker reads it, and an existing file is
        // replaced, not added to.
        std::ofstream(m_Root / path, std::ios::binary) << text;
    }

    // Reads the table (kTable plus `extra`) and checks the checkout; table problems fail the test.
    LayerCheckResult Check(const std::string& extra = std::string()) const
    {
        // The table is written anew on each call, so a test can check the same sources twice with
        // different extra lines and the first call's lines do not carry over.
        Write("Layers.txt", std::string(kTable) + extra);
        LayerTable table;
        std::vector<std::string> problems;
        // A fatal assertion cannot stand in a function that returns a value, so a refused table is
        // recorded as a failure and the check still runs.
        EXPECT_TRUE(ReadLayerTable((m_Root / "Layers.txt").string(), table, problems));
        for (const std::string& problem : problems)
            ADD_FAILURE() << problem;
        return CheckLayers(m_Root.string(), "Layers.txt", table);
    }

    // The table's problems alone.
    std::vector<std::string> TableProblems(const std::string& text) const
    {
        // kTable is left out here, so the line numbers in the problems count from the first line
        // of the text passed in.
        Write("Layers.txt", text);
        LayerTable table;
        std::vector<std::string> problems;
        EXPECT_FALSE(ReadLayerTable((m_Root / "Layers.txt").string(), table, problems));
        // Each problem opens with the full path of the table in the temporary folder. Cutting up
        // to the file name lets a test compare exact text on any machine. A problem that does not
        // name the file makes substr throw.
        for (std::string& problem : problems)
            problem = problem.substr(problem.find("Layers.txt"));
        return problems;
    }

private:
    // Everything under this folder belongs to the object and is deleted both when it is made and
    // when it ends.
    fs::path m_Root;
};

// Comparing the joined text checks the number, order and wording of the lines in one go, and a
// failure prints them whole. An empty list gives an empty text.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(LayerCheck, IncludesAreJudgedByTheLayersOfTheirLibraries)
{
    const struct
    {
        const char* includer;
        const char* include;
        bool allowed;
    } cases[] = {
        { "Mid/A.cpp", "Low/Base.h", true },       // downward
        { "Mid/A.cpp", "Mid/B.h", true },          // its own library
        { "Mid/A.cpp", "B.h", true },              // beside the file, its own library
        { "High/A.cpp", "Low/Base.h", true },      // two layers down
        { "Low/A.cpp", "Mid/B.h", false },         // upward
        { "Mid/A.cpp", "Side/S.h", false },        // a sibling of the same layer
        { "Mid/Side.cpp", "Mid/B.h", false },      // a file mapped to the sibling by its own line
        { "Mid/A.cpp", "Unmapped/U.h", true },     // outside the map: not judged
        { "Mid/A.cpp", "vector", true },           // not a file of the checkout
    };
    for (const auto& test : cases)
    {
        Checkout checkout;
        // The same four headers exist in every case and include nothing themselves, so a finding
        // can come only from the includer's one line.
        for (const char* header : { "Low/Base.h", "Mid/B.h", "Side/S.h", "Unmapped/U.h" })
            checkout.Write(header, "#pragma once\n");
        // Even "vector" is written in quotes, so that case passes because no such file is in the
        // checkout, not because of angle brackets.
        checkout.Write(test.includer, std::string("// first line\n#include \"") + test.include + "\"\n");
        const LayerCheckResult result = checkout.Check();
        EXPECT_EQ(result.findings.empty(), test.allowed) << test.includer << " -> " << test.include << "\n"
                                                         << Joined(result.findings);
    }
}

TEST(LayerCheck, AFindingNamesTheFileTheLineAndBothLayers)
{
    Checkout checkout;
    checkout.Write("Mid/B.h", "#pragma once\n");
    checkout.Write("Low/A.cpp", "#include <vector>\n\n  #  include \"Mid/B.h\"\n");
    const LayerCheckResult result = checkout.Check();
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0], "Low/A.cpp:3: lib_low (layer low) includes Mid/B.h of lib_mid (layer middle)");
    // The <vector> line is not counted, only the include that leads to a file of the checkout.
    EXPECT_EQ(result.includeLinesChecked, 1u);
}

TEST(LayerCheck, CountedExceptionsAdmitUpToTheirCountAndAreReportedWhenStaleOrExceeded)
{
    const struct
    {
        int upwardIncludes;
        const char* count;
        std::size_t findings;
        std::size_t notes;
    } cases[] = {
        { 2, "2", 0, 0 },  // exactly its count
        { 1, "2", 0, 1 },  // fewer: a note to lower the count
        { 3, "2", 4, 0 },  // more: a finding and the three lines it admits
        { 0, "2", 1, 0 },  // none: stale
    };
    for (const auto& test : cases)
    {
        Checkout checkout;
        checkout.Write("Mid/B.h", "#pragma once\n");
        std::string source;
        for (int i = 0; i < test.upwardIncludes; ++i)
            source += "#include \"Mid/B.h\"\n";
        // With no includes the file is still written, empty, so the stale case is about an unused
        // exception and not about a file that is gone.
        checkout.Write("Low/A.cpp", source);
        const LayerCheckResult result = checkout.Check(std::string("allow Low/A.cpp Mid ") + test.count + "\n");
        EXPECT_EQ(result.findings.size(), test.findings) << test.upwardIncludes << "\n" << Joined(result.findings);
        EXPECT_EQ(result.notes.size(), test.notes) << test.upwardIncludes;
        if (test.findings != 0)
        {
            // The finding about the exception itself comes ahead of those for the include lines,
            // and points at the allow line, the first after kTable's nine. Searching with rfind
            // from position 0 matches only at the start and leaves the rest of the wording free.
            EXPECT_EQ(result.findings[0].rfind("Layers.txt:10: ", 0), 0u) << result.findings[0];
        }
    }
}

TEST(LayerCheck, WeakEntryPointIncludesAreAdmittedOnlyWhereTheTableCountsThem)
{
    Checkout checkout;
    checkout.Write("Mid/Owner.h", "#pragma once\nORVEL_ENTRY_POINT(Owner, void, OwnerCall, ());\n");
    checkout.Write("Mid/Plain.h", "#pragma once\n");
    checkout.Write("Low/Caller.cpp",
        "#include \"Mid/Owner.h\"\n#include \"Mid/Plain.h\"\nORVEL_ENTRY_POINT_WEAK_BINDING(OwnerCall);\n");
    checkout.Write("Low/Strong.cpp", "#include \"Mid/Owner.h\"\n");  // no weak binding: a plain upward include

    // Without the table line the weak binding excuses nothing: both includes of Caller.cpp and the
    // one of Strong.cpp are findings.
    const LayerCheckResult without = checkout.Check();
    EXPECT_EQ(without.findings.size(), 3u) << Joined(without.findings);

    const LayerCheckResult with = checkout.Check("allow-weak-entry-includes 1\n");
    ASSERT_EQ(with.findings.size(), 2u) << Joined(with.findings);
    EXPECT_EQ(with.findings[0].rfind("Low/Caller.cpp:2: ", 0), 0u) << with.findings[0];
    EXPECT_EQ(with.findings[1].rfind("Low/Strong.cpp:1: ", 0), 0u) << with.findings[1];
    EXPECT_EQ(with.exceptionLinesUsed, 1u);
}

TEST(LayerCheck, LinksAreReadFromTheCMakeFilesWithTheirLines)
{
    Checkout checkout;
    checkout.Write("CMakeLists.txt",
        "# lib_low would link upward\n"
        "orvel_library(lib_low DIRS Low\n"
        "    DEPS Threads::Threads lib_mid)\n"
        "orvel_library(lib_mid DIRS Mid DEPS lib_low)\n"
        "orvel_library(lib_side DIRS Side)\n"
        "target_link_libraries(lib_side PUBLIC \"$<LINK_LIBRARY:WHOLE_ARCHIVE,lib_mid>\")\n"
        "target_link_libraries(lib_high PRIVATE lib_side lib_mid orvel_unknown)\n");
    checkout.Write("Tests/CMakeLists.txt", "target_link_libraries(lib_low PRIVATE lib_high)\n");  // tests may link anything
    const LayerCheckResult result = checkout.Check();
    EXPECT_EQ(Joined(result.findings),
        "CMakeLists.txt:3: lib_low (layer low) links lib_mid (layer middle)\n"
        "CMakeLists.txt:6: lib_side (layer middle) links lib_mid (layer middle)\n"
        "CMakeLists.txt:7: lib_high links orvel_unknown, which is in no layer of Layers.txt\n");
    EXPECT_EQ(result.linksChecked, 6u);

    // Only the named pair is excused; the sibling link and the unknown library remain.
    const LayerCheckResult allowed = checkout.Check("allow-link lib_low lib_mid\n");
    EXPECT_EQ(allowed.findings.size(), 2u) << Joined(allowed.findings);
}

TEST(LayerCheck, TheCMakeFilesAndTheFolderLinesMustAgree)
{
    Checkout checkout;
    checkout.Write("CMakeLists.txt",
        "orvel_library(lib_mid DIRS Mid Side)\n"
        "orvel_library(lib_new DIRS New)\n"
        "target_sources(lib_mid PRIVATE ${ORVEL_ROOT}/Mid/Side.cpp)\n"
        "orvel_collect_sources(extra Low)\n"
        "target_sources(lib_high PRIVATE ${extra})\n");
    const LayerCheckResult result = checkout.Check();
    EXPECT_EQ(Joined(result.findings),
        "CMakeLists.txt:1: Side builds into lib_mid, but Layers.txt maps it to lib_side\n"
        "CMakeLists.txt:2: lib_new is in no layer of Layers.txt\n"
        "CMakeLists.txt:2: New builds into lib_new, but Layers.txt maps it to no library\n"
        "CMakeLists.txt:3: Mid/Side.cpp builds into lib_mid, but Layers.txt maps it to lib_side\n"
        "CMakeLists.txt:4: Low builds into lib_high, but Layers.txt maps it to lib_low\n");
}

TEST(LayerCheck, AFaultyTableIsRefusedWithItsLines)
{
    Checkout checkout;
    const std::vector<std::string> problems = checkout.TableProblems(
        "layer low: a\n"
        "layer high: b a\n"
        "folder X c\n"
        "allow X Y many\n"
        "layer broken a\n"
        "anything else\n");
    EXPECT_EQ(Joined(problems),
        "Layers.txt:2: a stands in two layers\n"
        "Layers.txt:4: \"many\" is not a count above 0\n"
        "Layers.txt:5: a layer line is \"layer <name>: <library> ...\"\n"
        "Layers.txt:6: unknown line \"anything else\"\n"
        "Layers.txt: the folder X names c, which is in no layer\n");
}
} // namespace

// The kit's C# sources use no type the game's declare: a use in code is found at its line; the
// same name in a comment or a text, as a member of the kit's own, or declared by the kit itself is
// not a use.
TEST(LayerCheck, AKitSourceUsingATypeOfTheGameIsAFinding)
{
    Checkout checkout;
    // The game declares a class, an enum, a delegate and structs, so each kind of declaration has
    // to be recognised. Shared is declared by the kit as well, which makes its use there no
    // finding.
    checkout.Write("Game/Screens.cs", "public class GameFlow { }\npublic enum GameState { None }\n"
                                      "public delegate void FlowHandler(int state);\npublic struct Shared { }\n"
                                      "class Z { }\n");
    checkout.Write("Kit/Button.cs", "// GameFlow tells the button when to show, as Z\n"
                                    "public class Button\n{\n    string note = \"GameState\";\n"
                                    "    public void Show() { GameFlow.instance.Enter(); }\n}\n");
    checkout.Write(
        "Kit/Shared.cs", "public struct Shared { int GameStateCount; }\npublic class List { FlowHandler done; }\n");
    const LayerCheckResult result = checkout.Check("managed Kit below Game\n");
    // Only the two files under Kit are counted; the game's file is read for its declarations.
    EXPECT_EQ(result.managedFilesChecked, 2u);
    ASSERT_EQ(result.findings.size(), 2u) << Joined(result.findings);
    EXPECT_EQ(result.findings[0].rfind(
                  "Kit/Button.cs:5: uses GameFlow, a type of Game (Game/Screens.cs), which stands above Kit", 0),
        0u)
        << result.findings[0];
    EXPECT_EQ(result.findings[1].rfind("Kit/Shared.cs:2: uses FlowHandler, a type of Game (Game/Screens.cs)", 0), 0u)
        << result.findings[1];
    // Without the rule nothing of the C# sources is read.
    EXPECT_EQ(checkout.Check().managedFilesChecked, 0u);
}
