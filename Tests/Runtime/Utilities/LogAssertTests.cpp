/*
 * Follows log entries from the call to the places they reach: the console hook, standard output
 * and the log callback. The first tests check the mapping from mode bits and the exact text
 * layout; the LogCallbackTest fixture covers re-entry, threads and the preprocess hook; the last
 * test covers splitting of long text. The hooks are global, so captures are scoped objects and the
 * fixture clears the callbacks after each test. The recording functions leave what they saw in
 * file-level variables, which the tests read after the logging call returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <string>
#include <vector>
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"
#include "Tests/Common/LogCapture.h"

namespace
{
    struct ModeCase
    {
        int mode;
        LogType type;
        int level;
    };

    TEST(LogAssert, ModeSelectsLogTypeAndConsoleLevel)
    {
        // Type and level are worked out separately. 0x4 is a plain log at level 3; adding 0x40
        // turns the type into an error but leaves the level at 3. In the same way 0x20000 makes an
        // exception of both 0x20104 and 0x20001, whose levels stay 3 and 0. With no bits set the
        // result is a log at level 0.
        const ModeCase cases[] = {
            {0x1, LogType_Error, 0},        {0x11, LogType_Error, 0},      {0x8011, LogType_Error, 0},
            {0x40001, LogType_Error, 0},    {0x2, LogType_Assert, 1},      {0x4, LogType_Log, 3},
            {0x44, LogType_Error, 3},       {0x804, LogType_Error, 3},     {0x200, LogType_Warning, 2},
            {0x4400, LogType_Log, 3},       {0x4200, LogType_Warning, 2},  {0x4100, LogType_Error, 0},
            {0x20104, LogType_Exception, 3}, {0x20001, LogType_Exception, 0}, {0, LogType_Log, 0},
            {0x1000, LogType_Warning, 0},   {0x100000, LogType_Error, 0},  {0x80, LogType_Warning, 2},
        };
        for (const ModeCase& c : cases)
        {
            EXPECT_EQ(c.type, LogTypeFromMode(c.mode)) << std::hex << "mode 0x" << c.mode;
            EXPECT_EQ(c.level, ConsoleLevelFromMode(c.mode)) << std::hex << "mode 0x" << c.mode;
        }
    }

    // One console line as both the hook and standard output receive it.
    struct PrintedEntry
    {
        std::vector<CapturedConsoleLine> hookLines;
        std::string stdoutText;
    };

    template<class F>
    PrintedEntry CapturePrinted(F print)
    {
        PrintedEntry entry;
        ConsoleCapture console;
        {
            StdoutCapture out;
            print();
            entry.stdoutText = out.Stop();
        }
        entry.hookLines = console.GetLines();
        return entry;
    }

    struct FormatCase
    {
        const char* message;
        // Null and empty differ: an empty trace still gives the layout with separate lines, while
        // null allows the one-line form.
        const char* consoleStackTrace; // null: the exception logger's form
        int errorNumber;
        const char* file;
        int line;
        const char* expected;
    };

    TEST(LogAssert, ConsoleFormatsWithAndWithoutErrorNumber)
    {
        const FormatCase cases[] = {
            // Entries through LogMessage always carry an (empty) console stack trace.
            {"hello", "", 0, "", 42, "hello\n \n(Filename:  Line: 42)\n\n"},
            {"hello", "", 7, "a.cpp", 3, "hello\n \n(Error: 7 Filename: a.cpp Line: 3)\n\n"},
            {"boom", "at Foo()", 0, "f.cs", 9, "boom\nat Foo() \n(Filename: f.cs Line: 9)\n\n"},
            {"boom", "at Foo()", -2, "f.cs", 9, "boom\nat Foo() \n(Error: -2 Filename: f.cs Line: 9)\n\n"},
            // Without a console stack trace a message without a line break gets the one-line form.
            {"boom", nullptr, 0, "f.cs", -1, "boom (Filename: f.cs Line: -1)\n"},
            {"boom", nullptr, 5, "f.cs", -1, "boom (Error: 5 Filename: f.cs Line: -1)\n"},
            {"a\nb", nullptr, 0, "f.cs", 1, "a\nb \n(Filename: f.cs Line: 1)\n\n"},
            {"a\nb", nullptr, 5, "f.cs", 1, "a\nb \n(Error: 5 Filename: f.cs Line: 1)\n\n"},
        };
        // Each row must arrive as one single hook call, however many line breaks its text has, and
        // standard output must get the same text.
        for (const FormatCase& c : cases)
        {
            PrintedEntry printed = CapturePrinted([&] {
                // The mode is the same for all rows, which is why level 0 is expected each time;
                // only the text varies.
                EmitLogMessage(c.message, "", c.consoleStackTrace, c.errorNumber, c.file, c.line, LogModeError, 0, 0);
            });
            ASSERT_EQ(1u, printed.hookLines.size()) << c.expected;
            EXPECT_EQ(c.expected, printed.hookLines[0].text);
            EXPECT_EQ(0, printed.hookLines[0].level);
            EXPECT_EQ(c.expected, printed.stdoutText);
        }

        // The same layout through the public entry point, where the assert mode shows up as level
        // 1.
        PrintedEntry logged = CapturePrinted([] { LogMessage("hello", 0, "", 42, LogModeAssert); });
        ASSERT_EQ(1u, logged.hookLines.size());
        EXPECT_EQ("hello\n \n(Filename:  Line: 42)\n\n", logged.hookLines[0].text);
        EXPECT_EQ(1, logged.hookLines[0].level);
    }

    TEST(LogAssert, HookAndStreamEachGetTheWholeText)
    {
        // The argument list is handed to the hook and then to the stream: each needs its own copy.
        PrintedEntry printed = CapturePrinted([] { PrintConsole("%s-%d-%s|%f", "abc", 42, "xyz", 2.5); });
        ASSERT_EQ(1u, printed.hookLines.size());
        EXPECT_EQ("abc-42-xyz|2.500000", printed.hookLines[0].text);
        // Text printed directly has no log mode to take a level from, so it carries the plain
        // level.
        EXPECT_EQ(kConsoleLevelPlain, printed.hookLines[0].level);
        EXPECT_EQ("abc-42-xyz|2.500000", printed.stdoutText);
    }

    // Atomic because the callback may run on a worker thread. The vectors have no lock of their
    // own, so a test may only look at them once the logging thread has finished.
    std::atomic<int> s_CallbackCalls{0};
    std::vector<std::string> s_CallbackMessages;
    std::vector<std::string> s_CallbackStackTraces;
    std::vector<LogType> s_CallbackTypes;

    // Stores the texts as std::string, so the checks do not depend on the pointers staying valid
    // after the call.
    void RecordingCallback(const char* message, const char* stackTrace, LogType type)
    {
        ++s_CallbackCalls;
        s_CallbackMessages.push_back(message);
        s_CallbackStackTraces.push_back(stackTrace);
        s_CallbackTypes.push_back(type);
    }

    // Records before it logs again, so the count shows how often the log came back in. If the
    // nested entry were not dropped, this would call itself without end.
    void ReenteringCallback(const char* message, const char* stackTrace, LogType type)
    {
        RecordingCallback(message, stackTrace, type);
        LogMessage("from inside the callback", 0, "", 1, LogModeError);
    }

    // Looks at the format string and leaves the argument list unread. The word Filename is part of
    // the layout of a log entry, so only such entries set off the nested message.
    void ReenteringConsoleHook(int, const char* format, va_list)
    {
        if (std::strstr(format, "Filename"))
            LogMessage("from inside the hook", 0, "", 1, LogModeError);
    }

    // Gives each callback test empty records and takes the callbacks out again at the end, since
    // they are global and would otherwise still be called by later tests.
    class LogCallbackTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Makes the current thread count as the main one; a callback set for the main thread
            // only depends on this.
            Thread::RecordMainThread();
            s_CallbackCalls = 0;
            s_CallbackMessages.clear();
            s_CallbackStackTraces.clear();
            s_CallbackTypes.clear();
        }
        void TearDown() override
        {
            SetLogCallback(nullptr);
            SetLogPreprocessCallback(nullptr);
        }
    };

    TEST_F(LogCallbackTest, EntryLoggedFromInsideTheLogIsDropped)
    {
        SetLogCallback(ReenteringCallback, false);
        PrintedEntry printed = CapturePrinted([] { LogMessage("outer", 0, "", 5, LogModeWarning); });
        // One call and one console line: the outer entry goes through whole, and the one logged
        // inside the callback reaches neither output.
        EXPECT_EQ(1, s_CallbackCalls.load());
        ASSERT_EQ(1u, printed.hookLines.size());
        EXPECT_EQ("outer\n \n(Filename:  Line: 5)\n\n", printed.hookLines[0].text);
        EXPECT_EQ("outer\n \n(Filename:  Line: 5)\n\n", printed.stdoutText);
        EXPECT_EQ(LogType_Warning, s_CallbackTypes[0]);

        // A console hook that logs: its entry vanishes too, and the log keeps working afterwards.
        SetLogCallback(nullptr);
        // SetConsoleCallback replaces the hook, so the present one is kept and put back before the
        // text is checked.
        ConsoleCallback previous = GetConsoleCallback();
        std::string text;
        {
            StdoutCapture out;
            SetConsoleCallback(ReenteringConsoleHook);
            LogMessage("first", 0, "", 1, LogModeError);
            // The second entry shows that the block on nested entries is lifted again once the
            // first is done.
            LogMessage("second", 0, "", 2, LogModeError);
            SetConsoleCallback(previous);
            text = out.Stop();
        }
        // The hook prints nothing itself, so standard output holds just the two outer entries.
        EXPECT_EQ("first\n \n(Filename:  Line: 1)\n\nsecond\n \n(Filename:  Line: 2)\n\n", text);
    }

    void* LogFromWorker(void*)
    {
        LogMessage("from the worker", 0, "", 8, LogModeLog);
        return nullptr;
    }

    TEST_F(LogCallbackTest, CallbackSeesOtherThreadsOnlyWhenThreaded)
    {
        // The same worker entry is logged under both settings, and only the callback count may
        // differ.
        for (bool anyThread : {false, true})
        {
            s_CallbackCalls = 0;
            SetLogCallback(RecordingCallback, anyThread);
            EXPECT_EQ(anyThread, GetLogCallbackAnyThread());
            {
                // A capture put in place for a while hands back the hook for the same threads.
                LogCapture capture;
                // The capture listens on all threads, whichever setting this round has chosen.
                EXPECT_TRUE(GetLogCallbackAnyThread());
            }
            EXPECT_EQ(&RecordingCallback, GetLogCallback());
            EXPECT_EQ(anyThread, GetLogCallbackAnyThread());
            ConsoleCapture console;
            StdoutCapture out;
            Thread worker;
            worker.Run(LogFromWorker, nullptr);
            // The count is checked only after the worker has ended, so a late callback cannot be
            // missed.
            worker.WaitForExit(false);
            out.Stop();
            // The thread setting limits the callback alone; the console gets the worker's entry in
            // both rounds.
            EXPECT_TRUE(console.Contains("from the worker"));
            EXPECT_EQ(anyThread ? 1 : 0, s_CallbackCalls.load()) << "anyThread " << anyThread;
        }

        s_CallbackCalls = 0;
        // The counterpart to the first round: a callback for the main thread only does run when
        // that thread logs.
        SetLogCallback(RecordingCallback, false);
        StdoutCapture out;
        LogMessage("on the main thread", 0, "", 1, LogModeException | LogModeError);
        out.Stop();
        ASSERT_EQ(1, s_CallbackCalls.load());
        EXPECT_EQ("on the main thread", s_CallbackMessages.back());
        // Both mode bits are set, and exception wins over error.
        EXPECT_EQ(LogType_Exception, s_CallbackTypes.back());
    }

    int s_PreprocessInstanceID = 0;
    int s_PreprocessMode = 0;

    // Changes the entry through its reference parameters before it goes out. The two traces get
    // different texts, so a test can tell which output uses which. Mode and instance ID cannot be
    // changed here and are saved for the tests to read.
    void RewritingPreprocess(const std::string& message, std::string& stackTrace, std::string& consoleStackTrace,
        int errorNumber, std::string& file, int& line, int mode, int instanceID)
    {
        stackTrace = "managed trace of " + message;
        consoleStackTrace = "console trace";
        file = file + ".cs";
        line = line + 100 + errorNumber;
        s_PreprocessMode = mode;
        s_PreprocessInstanceID = instanceID;
    }

    TEST_F(LogCallbackTest, PreprocessHookFillsTracesAndRewritesLocation)
    {
        SetLogCallback(RecordingCallback, false);
        SetLogPreprocessCallback(RewritingPreprocess);
        PrintedEntry printed = CapturePrinted([] { LogMessage("msg", 0, "Script", 1, LogModeError, -12); });
        ASSERT_EQ(1u, printed.hookLines.size());
        EXPECT_EQ("msg\nconsole trace \n(Filename: Script.cs Line: 101)\n\n", printed.hookLines[0].text);
        ASSERT_EQ(1, s_CallbackCalls.load());
        EXPECT_EQ("msg", s_CallbackMessages[0]);
        // The callback gets the other trace, while the message itself is unchanged.
        EXPECT_EQ("managed trace of msg", s_CallbackStackTraces[0]);
        EXPECT_EQ(-12, s_PreprocessInstanceID);
    }

    // Stands in for an engine object; GetInstanceID is all that the object forms need from it
    // here.
    struct FakeObject
    {
        int GetInstanceID() const { return 1234; }
    };

    TEST_F(LogCallbackTest, ConvenienceFormsPassModeAndObject)
    {
        SetLogPreprocessCallback(RewritingPreprocess);
        FakeObject object;
        // A typed null pointer: the object form must accept it and report instance ID 0.
        const FakeObject* none = nullptr;
        std::string text = "a string";
        struct Expectation
        {
            int mode;
            int instanceID;
        };
        std::vector<Expectation> seen;
        StdoutCapture out;
        ConsoleCapture console;
        // Copies what the preprocess hook saved last, so it has to run straight after each call. A
        // call that logged nothing would repeat the pair before it.
        auto note = [&] { seen.push_back({s_PreprocessMode, s_PreprocessInstanceID}); };
        ErrorString("e"); note();
        WarningString(text); note();
        LogString("l"); note();
        AssertString("a"); note();
        ErrorStringObject("o", &object); note();
        WarningStringObject("o", -20); note();
        LogStringObject("o", none); note();
        // The two checks have opposite senses: AssertIf logs when its condition is true,
        // DebugAssert when it is false. Both lines here are meant to log.
        AssertIf(1 + 1 == 2); note();
        DebugAssert(1 + 1 == 3); note();
        out.Stop();

        // In the order of the calls above. Object 1234 and the plain number -20 both arrive as
        // instance IDs.
        const Expectation expected[] = {
            {LogModeError, 0}, {LogModeWarning, 0}, {LogModeLog, 0}, {LogModeAssert, 0},
            {LogModeError, 1234}, {LogModeWarning, -20}, {LogModeLog, 0}, {LogModeAssert, 0}, {LogModeAssert, 0},
        };
        // Stops the test on a different length, so the loop below cannot index past either list.
        ASSERT_EQ(std::size(expected), seen.size());
        for (size_t i = 0; i < seen.size(); ++i)
        {
            EXPECT_EQ(expected[i].mode, seen[i].mode) << i;
            EXPECT_EQ(expected[i].instanceID, seen[i].instanceID) << i;
        }
        EXPECT_TRUE(console.Contains("a string\nconsole trace"));
        // The message quotes the source text of the expression, not its value.
        EXPECT_TRUE(console.Contains("Assertion failed on expression: '1 + 1 == 2'"));
        EXPECT_TRUE(console.Contains("Assertion failed on expression: '1 + 1 == 3'"));

        // Checks that hold log nothing.
        ConsoleCapture quiet;
        StdoutCapture silent;
        AssertIf(1 + 1 == 3);
        DebugAssert(1 + 1 == 2);
        ErrorIf(false);
        AssertMsg(true, "never");
        EXPECT_EQ("", silent.Stop());
        EXPECT_TRUE(quiet.GetLines().empty());
    }

    struct LongTextCase
    {
        std::string text;
        // Longest piece in characters; -1 leaves the choice to the function.
        int width;
        std::vector<size_t> chunkLengths; // when not empty, checked in place of chunks
        std::vector<std::string> chunks;
    };

    TEST(LogAssert, LongTextIsSplitIntoConsoleLines)
    {
        // Either kind of line break ends a piece, and empty lines vanish. With width 5, abcdefghij
        // gives two pieces of five and no empty one before xy. Without a width, 3000 characters
        // come out as 1023 + 1023 + 954. Empty text prints nothing.
        const LongTextCase cases[] = {
            {"a\r\n\r\nb", -1, {}, {"a", "b"}},
            {"\n\r\nfirst\nsecond\n\n", -1, {}, {"first", "second"}},
            {"abcdefghij\nxy", 5, {}, {"abcde", "fghij", "xy"}},
            {"abcdefg", 3, {}, {"abc", "def", "g"}},
            {std::string(3000, 'x'), -1, {1023, 1023, 954}, {}},
            {"", -1, {}, {}},
        };
        for (const LongTextCase& c : cases)
        {
            ConsoleCapture console;
            StdoutCapture out;
            PrintConsoleLongText(c.text.c_str(), c.width);
            out.Stop();
            std::vector<CapturedConsoleLine> lines = console.GetLines();
            size_t expectedCount = c.chunkLengths.empty() ? c.chunks.size() : c.chunkLengths.size();
            // Has to stop the test on a mismatch, because the loop uses the line number as an
            // index into the expected pieces.
            ASSERT_EQ(expectedCount, lines.size()) << c.text.substr(0, 20);
            for (size_t i = 0; i < lines.size(); ++i)
            {
                const std::string& line = lines[i].text;
                // Must come first: back() and the size minus one below need at least one
                // character.
                ASSERT_FALSE(line.empty());
                EXPECT_EQ('\n', line.back());
                // Each piece is printed with a line break of its own, which the expected values
                // leave out.
                std::string chunk = line.substr(0, line.size() - 1);
                if (c.chunkLengths.empty())
                    EXPECT_EQ(c.chunks[i], chunk);
                else
                    EXPECT_EQ(c.chunkLengths[i], chunk.size());
            }
        }
    }
}
