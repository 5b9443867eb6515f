// orvel-mutate on a small checkout of its own: a git repository with a CMake project, a library
// changed since the branch left main, a test program that links it and one that does not. The run
// must give each fault the verdict its tests earn, name the entry that killed it, leave the test
// that does not use the library alone, and end with every file as it was.

#include <gtest/gtest.h>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include "TestPaths.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace
{

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

int Shell(const std::string& folder, const std::string& command)
{
    return RunChildProgram("/bin/sh", {"-c", "cd '" + folder + "' && " + command + " >/dev/null 2>&1"}).status;
}

int Count(const std::string& text, const std::string& pattern)
{
    std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

const char* const kMutateProject = R"(cmake_minimum_required(VERSION 3.20)
project(mutate_fixture CXX)
enable_testing()
add_library(numbers Runtime/Numbers.cpp)
add_executable(numbers_tests Tests/NumbersTests.cpp)
target_link_libraries(numbers_tests numbers)
add_test(NAME numbers_tests COMMAND numbers_tests)
set_tests_properties(numbers_tests PROPERTIES TIMEOUT 600)
add_executable(other_tests Tests/OtherTests.cpp)
add_test(NAME other_tests COMMAND other_tests)
)";

// The change: two lines its test pins, one it does not, one whose faults cannot compile, and one
// whose fault makes the test hang.
const char* const kChangedNumbers = R"(int Twice(int v)
{
    return v * 2;
}
bool IsSmall(int v)
{
    return v < 10;
}
static_assert(sizeof(char) == 1, "a char is a byte");
int Step()
{
    return 0;
}
)";

const char* const kNumbersTests = R"(int Twice(int v);
bool IsSmall(int v);
int Step();
int main()
{
    while (Step() != 0)
    {
    }
    return Twice(3) == 6 && IsSmall(3) ? 0 : 1;
}
)";

}  // namespace

TEST(MutateProgram, EachFaultGetsTheVerdictItsTestsEarnAndTheTreeEndsAsItWas)
{
    TemporaryFolder scratch;
    const std::string root = scratch / "checkout";
    WriteText(root + "/CMakeLists.txt", kMutateProject);
    WriteText(root + "/Runtime/Numbers.cpp", "int Twice(int v) { return v; }\nbool IsSmall(int) { return true; }\n");
    WriteText(root + "/Tests/NumbersTests.cpp", kNumbersTests);
    WriteText(root + "/Tests/OtherTests.cpp", "int main() { return 0; }\n");
    WriteText(root + "/.gitignore", "build/\n");
    const std::string git = "git -c user.name=test -c user.email=test@example.invalid";
    ASSERT_EQ(Shell(root, "git init -q -b main . && " + git + " add -A && " + git + " commit -qm base"), 0);
    WriteText(root + "/Runtime/Numbers.cpp", kChangedNumbers);
    ASSERT_EQ(Shell(root, "git checkout -q -b work && " + git + " commit -qam change"), 0);
    // An edit the run must leave exactly as it found it.
    WriteText(root + "/notes.txt", "not committed\n");
    ASSERT_EQ(Shell(root, "cmake -S . -B build -G Ninja && cmake --build build"), 0);

    ChildRun run = RunChildProgram(ORVEL_MUTATE_PATH,
                                   {"--checkout", root, "--build", root + "/build", "--jobs", "2", "--timeout", "5"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;

    // Twice: '*' -> '/' and 2 -> 3 fail its test; IsSmall: '<' -> '<=' and 10 -> 11 pass it; the
    // static_assert's '==' -> '!=' and 1 -> 2 do not compile; Step's 0 -> 1 hangs the test, which
    // is stopped at the time limit and caught.
    EXPECT_EQ(Count(run.output, "\nkilled +\\[\\d/7\\] Runtime/Numbers.cpp:3 .* by numbers_tests"), 2) << run.output;
    EXPECT_EQ(Count(run.output, "\nsurvived +\\[\\d/7\\] Runtime/Numbers.cpp:7 "), 2) << run.output;
    EXPECT_EQ(Count(run.output, "\ndid not build +\\[\\d/7\\] Runtime/Numbers.cpp:9 "), 2) << run.output;
    EXPECT_EQ(Count(run.output, "\nkilled +\\[\\d/7\\] Runtime/Numbers.cpp:12 .* ran past 5 s"), 1) << run.output;
    EXPECT_NE(run.output.find("kill rate 60% (3 of 5)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("git status is as it was"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("other_tests"), std::string::npos) << "ran a test that does not use the library";

    EXPECT_EQ(ReadWholeFile(root + "/Runtime/Numbers.cpp"), kChangedNumbers);
    EXPECT_EQ(ReadWholeFile(root + "/notes.txt"), "not committed\n");

    // A budget spent after the first fault: the other six are counted as not run.
    ChildRun brief = RunChildProgram(ORVEL_MUTATE_PATH, {"--checkout", root, "--build", root + "/build", "--jobs",
                                                         "2", "--timeout", "5", "--budget", "0.0001"});
    ASSERT_EQ(brief.status, 0) << brief.output << brief.errors;
    EXPECT_NE(brief.output.find("the budget is spent; 6 drawn mutations not run"), std::string::npos) << brief.output;
    EXPECT_NE(brief.output.find(", 6 not run"), std::string::npos) << brief.output;
    EXPECT_EQ(ReadWholeFile(root + "/Runtime/Numbers.cpp"), kChangedNumbers);
    EXPECT_FALSE(std::filesystem::exists(root + "/build/orvel-mutate-restore"));
}

TEST(MutateProgram, AFileLeftMutatedByAKilledRunIsRestoredBeforeTheNextRun)
{
    TemporaryFolder scratch;
    const std::string root = scratch / "checkout";
    WriteText(root + "/CMakeLists.txt", "cmake_minimum_required(VERSION 3.20)\nproject(p NONE)\n");
    WriteText(root + "/Runtime/A.cpp", "int A() { return 1; }\n");
    ASSERT_EQ(Shell(root, "git init -q -b main . && git -c user.name=t -c user.email=t@t.invalid add -A && "
                          "git -c user.name=t -c user.email=t@t.invalid commit -qm base && "
                          "cmake -S . -B build -G Ninja"),
              0);
    // What a run killed outright leaves: the fault in the tree and the copy beside the build.
    WriteText(root + "/build/orvel-mutate-restore", "Runtime/A.cpp\nint A() { return 1; }\n");
    WriteText(root + "/Runtime/A.cpp", "int A() { return 2; }\n");

    ChildRun run = RunChildProgram(ORVEL_MUTATE_PATH, {"--checkout", root, "--build", root + "/build", "--list"});
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("Runtime/A.cpp restored"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("HEAD is on main"), std::string::npos) << run.output;
    EXPECT_EQ(ReadWholeFile(root + "/Runtime/A.cpp"), "int A() { return 1; }\n");
    EXPECT_FALSE(std::filesystem::exists(root + "/build/orvel-mutate-restore"));
}

TEST(MutateProgram, AnArgumentWithoutItsValueOrOutOfRangeIsRefusedWithTheUsage)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {{"--base"}, 2},
        {{"--sample", "0"}, 2},
        {{"--budget", "0"}, 2},
        {{"--jobs", "-1"}, 2},
        {{"--frobnicate"}, 2},
        {{"--help"}, 0},
    };
    for (const Case& c : cases)
    {
        ChildRun run = RunChildProgram(ORVEL_MUTATE_PATH, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments[0];
        EXPECT_NE((run.output + run.errors).find("usage: scripts/mutate"), std::string::npos) << c.arguments[0];
    }
    // A budget under a minute is a budget.
    TemporaryFolder scratch;
    const std::string root = scratch / "checkout";
    WriteText(root + "/CMakeLists.txt", "cmake_minimum_required(VERSION 3.20)\nproject(p NONE)\n");
    ASSERT_EQ(Shell(root, "git init -q -b main . && "
                          "git -c user.name=t -c user.email=t@t.invalid commit -q --allow-empty -m base && "
                          "cmake -S . -B build -G Ninja"),
              0);
    ChildRun run = RunChildProgram(ORVEL_MUTATE_PATH,
                                   {"--checkout", root, "--build", root + "/build", "--budget", "0.5", "--list"});
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
}

TEST(MutateProgram, AProgramAnEarlierFaultFedIsBuiltAgainBeforeItRunsForTheNextFault)
{
    // Two libraries, each with one fault its own test catches; --tests runs both tests for every
    // fault. A test program still holding the first fault must not be run for the second.
    TemporaryFolder scratch;
    const std::string root = scratch / "checkout";
    WriteText(root + "/CMakeLists.txt", R"(cmake_minimum_required(VERSION 3.20)
project(two CXX)
enable_testing()
add_library(first Runtime/First.cpp)
add_library(second Runtime/Second.cpp)
add_executable(first_tests Tests/FirstTests.cpp)
target_link_libraries(first_tests first)
add_test(NAME first_tests COMMAND first_tests)
add_executable(second_tests Tests/SecondTests.cpp)
target_link_libraries(second_tests second)
add_test(NAME second_tests COMMAND second_tests)
)");
    WriteText(root + "/Runtime/First.cpp", "int First() { return 0; }\n");
    WriteText(root + "/Runtime/Second.cpp", "int Second() { return 0; }\n");
    WriteText(root + "/Tests/FirstTests.cpp", "int First();\nint main() { return First() == 7 ? 0 : 1; }\n");
    WriteText(root + "/Tests/SecondTests.cpp", "int Second();\nint main() { return Second() >= 7 ? 0 : 1; }\n");
    WriteText(root + "/.gitignore", "build/\n");
    const std::string git = "git -c user.name=test -c user.email=test@example.invalid";
    ASSERT_EQ(Shell(root, "git init -q -b main . && " + git + " add -A && " + git + " commit -qm base"), 0);
    // First's 7 -> 8 fails first_tests; Second's 7 -> 8 passes second_tests.
    WriteText(root + "/Runtime/First.cpp", "int First()\n{\n    return 7;\n}\n");
    WriteText(root + "/Runtime/Second.cpp", "int Second()\n{\n    return 7;\n}\n");
    ASSERT_EQ(Shell(root, "git checkout -q -b work && " + git + " commit -qam change"), 0);
    ASSERT_EQ(Shell(root, "cmake -S . -B build -G Ninja && cmake --build build"), 0);

    for (const char* seed : {"1", "2", "3"})
    {
        ChildRun run = RunChildProgram(ORVEL_MUTATE_PATH, {"--checkout", root, "--build", root + "/build", "--tests",
                                                           "_tests$", "--jobs", "1", "--seed", seed});
        ASSERT_EQ(run.status, 0) << run.output << run.errors;
        EXPECT_EQ(Count(run.output, "\nkilled +\\[\\d/2\\] Runtime/First.cpp:3 .* by first_tests"), 1) << run.output;
        EXPECT_EQ(Count(run.output, "\nsurvived +\\[\\d/2\\] Runtime/Second.cpp:3 "), 1) << run.output;
    }
}
