/*
 * Checks what reaches the log when managed code throws: the message, the stack trace and the
 * source line it points to. The first test hands trace texts straight to
 * ExtractFileAndLineFromStackTrace. The others run throwing fixture methods through
 * ScriptingInvocation, whose Invoke logs the exception, and read the result back from a Capture.
 * The Capture has to be created before Invoke so that it is listening when the entry is written.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

using namespace ScriptingTest;

TEST(ScriptingExceptionLog, SourceLocationOfTraces)
{
    // Known only at run time, so the case that needs a path inside this folder is put together
    // here, and the table holds std::string instead of literals.
    const std::string data = FixtureDataFolder();
    struct Case
    {
        std::string trace;
        std::string file;
        int line;
    };
    const Case cases[] = {
        // No entry: untouched.
        { "Fixtures.Calls:Throw ()\n", "", -1 },
        { "Fixtures.Calls:Throw () (at nowhere", "", -1 },
        // A relative first entry is the script's.
        { "Player:Update () (at Assets/Player.cs:42)\n", "Assets/Player.cs", 42 },
        // Backslashes are normalised.
        { "Player:Update () (at Assets\\Sub\\Player.cs:7)\n", "Assets/Sub/Player.cs", 7 },
        // An absolute path inside the data folder stands.
        { "A:B () (at " + data + "/Scripts/A.cs:3)\nC:D () (at Assets/C.cs:4)\n", data + "/Scripts/A.cs", 3 },
        // Outside the data folder: the first relative entry after it.
        { "E:F () (at /build/engine/Engine.cs:100)\nG:H () (at /build/engine/Other.cs:5)\nI:J () (at Assets/I.cs:9)\n",
          "Assets/I.cs", 9 },
        // Outside and nothing relative after it: the first entry stays.
        { "E:F () (at /build/engine/Engine.cs:100)\nG:H () (at /build/engine/Other.cs:5)\n", "/build/engine/Engine.cs", 100 },
    };
    for (const Case& c : cases)
    {
        std::string file;
        // The starting values double as the expected ones for traces without a usable entry: an
        // empty file and -1 show that neither output was written.
        int line = -1;
        ExtractFileAndLineFromStackTrace(c.trace.c_str(), line, file);
        EXPECT_EQ(c.file, file) << c.trace;
        EXPECT_EQ(c.line, line) << c.trace;
    }
}

TEST(ScriptingExceptionLog, ManagedExceptionIsLoggedWithPostprocessedTraceAndScriptLocation)
{
    Capture capture;
    // ThrowPreset takes the message and the trace as arguments, so the logged text can be compared
    // with a trace chosen here.
    ScriptingInvocation invocation(Manager().GetMethodCache().GetMethod("Fixtures", "Calls", "ThrowPreset"));
    invocation.arguments.PushString("preset failure");
    // The engine line is dropped by the postprocessing, the engine source is skipped, the
    // script's relative entry is the location.
    invocation.arguments.PushString(
        "OrvelEngine.Internal.Call:Run () (at Assets/Hidden.cs:1)\n"
        "OrvelEngine.Behaviour:Send () (at /build/engine/Behaviour.cs:77)\n"
        "Player:Update () (at Assets/Scripts/Player.cs:42)\n");
    invocation.Invoke();
    ASSERT_NE(nullptr, invocation.exception);

    ASSERT_EQ(1u, capture.Entries().size());
    const LoggedEntry& entry = capture.Entries()[0];
    EXPECT_EQ("PresetTraceException: preset failure", entry.message);
    EXPECT_EQ(LogType_Exception, entry.type);
    // The dropped line carries a relative path, Assets/Hidden.cs:1, which would win as the first
    // entry. The location below therefore also shows that the trace is filtered before it is
    // searched: Behaviour.cs:77 is then first, lies outside the data folder, and gives way to
    // Player.cs:42.
    EXPECT_EQ(std::string::npos, entry.stackTrace.find("Internal."));
    EXPECT_NE(std::string::npos, entry.stackTrace.find("Player:Update () (at Assets/Scripts/Player.cs:42)"));
    std::string file;
    int line = 0;
    ASSERT_TRUE(capture.FindLocation("PresetTraceException: preset failure", file, line));
    EXPECT_EQ("Assets/Scripts/Player.cs", file);
    EXPECT_EQ(42, line);
}

TEST(ScriptingExceptionLog, RealTracesCarryTheScriptSourceLines)
{
    Capture capture;
    ScriptingInvocation invocation(Manager().GetMethodCache().GetMethod("Fixtures", "Calls", "Throw"));
    invocation.Invoke();
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ("InvalidOperationException: boom", capture.Entries()[0].message);
    // The symbol files beside the assemblies give the frames their file and line.
    EXPECT_NE(std::string::npos, capture.Entries()[0].stackTrace.find("Fixtures.cs:")) << capture.Entries()[0].stackTrace;
    std::string file;
    int line = 0;
    ASSERT_TRUE(capture.FindLocation("InvalidOperationException: boom", file, line));
    // Only the file name and a positive line are checked, since the folder and the exact line vary
    // with where and from what the fixtures were built.
    EXPECT_NE(std::string::npos, file.find("Fixtures.cs"));
    EXPECT_GT(line, 0);
}

TEST(ScriptingExceptionLog, FailureWhileExtractingIsReportedByClassName)
{
    Capture capture;
    ScriptingInvocation invocation(Manager().GetMethodCache().GetMethod("Fixtures", "Calls", "ThrowPreset"));
    invocation.arguments.PushString("fail while extracting");
    invocation.arguments.PushString("");
    invocation.Invoke();
    // Reading the exception's text throws a second one. The entry then gives the class of that
    // second exception in place of a message and trace, and the failure stays inside the logging.
    EXPECT_TRUE(capture.HasEntry("Couldn't extract exception string from exception (another exception of class "
                                 "'ArgumentOutOfRangeException' was thrown while processing the stack trace)"));
}
