#include "PlatformDependent/iOS/InputScript.h"
#include "PlatformDependent/iOS/iPhoneInput.h"

#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

TEST(InputScript, ParsesEveryKindOfEvent)
{
    const char* text =
        "# a finger across the screen, then a tilt\n"
        "\n"
        "0.5 touch a began 10 20 taps 2\n"
        "0.5 touch b began 30 40\n"
        "0.6 touch a moved 15.5 20\n"
        "0.7 touch a stationary\n"
        "0.8 touch a ended 16 20\n"
        "0.8 touch b lost\n"
        "1 accel 0 -1 0\n"
        "1 accel-ramp 0 0 0 1 0 0 0.1 20\n"
        "1.05 app memory\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, "walk.txt", script, error)) << error;
    // Nine lines, the ramp as three samples at 1, 1.05 and 1.1.
    ASSERT_EQ(script.events.size(), 11u);
    EXPECT_EQ(script.events[0].finger, "a");
    EXPECT_EQ(script.events[0].taps, 2);
    EXPECT_EQ(script.events[0].line, 3);
    EXPECT_EQ(script.events[1].taps, 1);
    EXPECT_FLOAT_EQ(script.events[2].x, 15.5f);
    EXPECT_EQ(script.events[3].phase, 2);
    EXPECT_EQ(script.events[5].kind, InputScriptEvent::kLostTouch);
    EXPECT_EQ(script.events[6].kind, InputScriptEvent::kAcceleration);
    EXPECT_FLOAT_EQ(script.events[8].x, 0.5f);
    EXPECT_DOUBLE_EQ(script.events[9].time, 1.1);
    EXPECT_FLOAT_EQ(script.events[9].x, 1.0f);
    EXPECT_EQ(script.events[10].application, "memory");
}

TEST(InputScript, RefusesBadLinesNamingFileAndLine)
{
    const struct { const char* text; const char* error; } cases[] = {
        { "0 jump\n", "s.txt:1: unknown event \"jump\"" },
        { "x touch a began 1 1\n", "s.txt:1: the time \"x\" is not a number of seconds" },
        { "nan accel 0 0 0\n", "s.txt:1: the time \"nan\"" },
        { "-1 accel 0 0 0\n", "s.txt:1: the time \"-1\"" },
        { "1 accel 0 0 0\n0.5 accel 0 0 0\n", "s.txt:2: the time goes back" },
        { "0 accel 0 inf 0\n", "s.txt:1: accel takes three finite numbers" },
        { "0 accel 0 1e50 0\n", "s.txt:1: accel takes" },
        { "0 accel 0 0\n", "s.txt:1: accel takes" },
        { "0 accel 0 0 0 0\n", "s.txt:1: accel takes" },
        { "0 touch a moved 1 1\n", "s.txt:1: finger \"a\" moved while not down" },
        { "0 touch a began 1 1\n1 touch a ended 1 1\n2 touch a ended 1 1\n", "s.txt:3: finger \"a\" ended while not down" },
        { "0 touch a began 1 1\n0 touch a began 1 1\n", "s.txt:2: finger \"a\" began twice" },
        { "0 touch a lost\n", "s.txt:1: finger \"a\" is not down" },
        { "0 touch a began 1\n", "s.txt:1: touch began takes two finite coordinates" },
        { "0 touch a began 1 1 taps 0\n", "s.txt:1: unexpected \"taps\"" },
        { "0 touch a began 1 1 taps 1.5\n", "s.txt:1: unexpected \"taps\"" },
        { "0 touch a hover 1 1\n", "s.txt:1: unknown touch phase \"hover\"" },
        { "0 accel-ramp 0 0 0 1 1 1 -1 60\n", "s.txt:1: accel-ramp needs" },
        { "0 accel-ramp 0 0 0 1 1 1 1 0\n", "s.txt:1: accel-ramp needs" },
        { "0 accel-ramp 0 0 0 1 1 1 1e9 1e9\n", "s.txt:1: accel-ramp needs" },
        { "0 app reboot\n", "s.txt:1: unknown application event \"reboot\"" },
        { "0\n", "s.txt:1: an event is missing" },
    };
    for (const auto& c : cases)
    {
        InputScript script;
        script.events.resize(3);
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
        EXPECT_TRUE(script.events.empty()) << c.text;
    }
}

TEST(InputScript, LoadingRefusesUnreadableAndBadFilesWithALogLine)
{
    LogCapture log;
    EXPECT_FALSE(LoadInputScript("/nonexistent/folder/script.txt"));
    EXPECT_EQ(log.CountContaining("/nonexistent/folder/script.txt cannot be read"), 1u);

    const std::string path = ::testing::TempDir() + "orvel_bad_input_script.txt";
    {
        std::ofstream out(path);
        out << "0 touch a began 1 1\n0.5 touch a wobble\n";
    }
    EXPECT_FALSE(LoadInputScript(path.c_str()));
    EXPECT_EQ(log.CountContaining(path + ":2: unknown touch phase \"wobble\""), 1u);
    std::remove(path.c_str());
}
