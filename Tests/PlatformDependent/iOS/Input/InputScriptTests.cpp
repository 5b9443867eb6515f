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
    // Seven lines of events; the accel line and the ramp's three samples (at 1, 1.05 and 1.1) as
    // samples.
    ASSERT_EQ(script.events.size(), 7u);
    ASSERT_EQ(script.samples.size(), 4u);
    EXPECT_EQ(script.events[0].finger, "a");
    EXPECT_EQ(script.events[0].taps, 2);
    EXPECT_EQ(script.events[0].line, 3);
    EXPECT_EQ(script.events[1].taps, 1);
    EXPECT_FLOAT_EQ(script.events[2].x, 15.5f);
    EXPECT_EQ(script.events[3].phase, 2);
    EXPECT_EQ(script.events[5].kind, InputScriptEvent::kLostTouch);
    EXPECT_FLOAT_EQ(script.samples[0].y, -1.0f);
    EXPECT_EQ(script.samples[0].line, 9);
    EXPECT_FLOAT_EQ(script.samples[2].x, 0.5f);
    EXPECT_DOUBLE_EQ(script.samples[3].time, 1.1);
    EXPECT_FLOAT_EQ(script.samples[3].x, 1.0f);
    EXPECT_EQ(script.samples[3].line, 10);
    EXPECT_EQ(script.events[6].application, "memory");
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
        { "0 keyboard\n", "s.txt:1: keyboard takes an action" },
        { "0 keyboard type\n", "s.txt:1: keyboard type takes a text" },
        { "0 keyboard type caf\xc3\n", "s.txt:1: keyboard text is not valid UTF-8" },
        { "0 keyboard type \xed\xa0\x80\n", "s.txt:1: keyboard text is not valid UTF-8" },
        { "0 keyboard press\n", "s.txt:1: unknown keyboard action \"press\"" },
        { "0 keyboard done now\n", "s.txt:1: keyboard done takes nothing more" },
        { "0 controller p button a down\n", "s.txt:1: controller \"p\" is not connected" },
        { "0 controller p connect fancy\n", "s.txt:1: controller connect takes extended or standard" },
        { "0 controller p connect standard\n0 controller p connect standard\n", "s.txt:2: controller \"p\" is connected already" },
        { "0 controller a connect standard\n0 controller b connect standard\n0 controller c connect standard\n"
          "0 controller d connect standard\n0 controller e connect standard\n", "s.txt:5: at most four controllers" },
        { "0 controller p connect standard\n0 controller p button l2 down\n", "s.txt:2: button l2 needs the extended profile" },
        { "0 controller p connect standard\n0 controller p left-stick 0 1\n", "s.txt:2: left-stick needs the extended profile" },
        { "0 controller p connect extended\n0 controller p button z down\n", "s.txt:2: controller button takes" },
        { "0 controller p connect extended\n0 controller p dpad 0 1.5\n", "s.txt:2: controller dpad takes x and y in [-1, 1]" },
        { "0 controller p connect extended\n0 controller p disconnect\n0 controller p pause\n", "s.txt:3: controller \"p\" is not connected" },
        { "0 controller p connect extended\n0 controller p wiggle\n", "s.txt:2: unknown controller action \"wiggle\"" },
        { "0 location 91 0 0 1 1\n", "s.txt:1: location takes" },
        { "0 location 0 0 0 -1 1\n", "s.txt:1: location takes" },
        { "0 location 0 0 nan 1 1\n", "s.txt:1: location takes" },
        { "0 location 0 0 0 1\n", "s.txt:1: location takes" },
        { "0 heading 360 0 0 0 0\n", "s.txt:1: heading takes" },
        { "0 heading 10 10 0 0 0 0\n", "s.txt:1: heading takes" },
        { "0 location-failure now\n", "s.txt:1: location-failure takes nothing more" },
    };
    for (const auto& c : cases)
    {
        InputScript script;
        script.events.resize(3);
        script.samples.resize(3);
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "s.txt", script, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
        EXPECT_TRUE(script.events.empty()) << c.text;
        EXPECT_TRUE(script.samples.empty()) << c.text;
    }
}

// Short lines can ask for many samples each: the whole script is capped, not only each ramp, and
// the line that goes past the cap is named.
TEST(InputScript, TheWholeScriptsExpansionIsCapped)
{
    const std::string ramp = " accel-ramp 0 -1 0 -1 0 0 1000 100\n"; // 100 001 samples
    const struct { std::string text; bool accepted; std::string error; } cases[] = {
        { "0" + ramp, true, "" },
        { "0" + ramp + "2000" + ramp, false, "s.txt:2: the script expands to more than 200000 events" },
        { "0" + ramp + "1 accel-ramp 0 0 0 1 1 1 99998 1\n", true, "" },
        { "0" + ramp + "1 accel-ramp 0 0 0 1 1 1 99998 1\n2000 accel 0 0 0\n", false, "s.txt:3: the script expands" },
        { "0" + ramp + "1 accel-ramp 0 0 0 1 1 1 99998 1\n2000 app memory\n", false, "s.txt:3: the script expands" },
    };
    for (const auto& c : cases)
    {
        InputScript script;
        std::string error;
        EXPECT_EQ(ParseInputScript(c.text, "s.txt", script, error), c.accepted) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
        if (c.accepted)
        {
            EXPECT_LE(script.events.size() + script.samples.size(), kMaxInputScriptEvents);
        }
    }
    // A sample keeps only its time, values and line.
    static_assert(sizeof(InputScriptSample) <= 24, "a ramp's sample stays compact");
}

TEST(InputScript, ParsesKeyboardControllerAndLocationLines)
{
    const char* text =
        "0 keyboard type h\xc3\xa9llo  world \r\n"
        "0 keyboard done\n"
        "0.1 keyboard offscreen\n"
        "0.2 controller pad connect extended\n"
        "0.2 controller pad button r2 down\n"
        "0.2 controller pad left-stick -0.5 1\n"
        "0.3 controller pad button r2 up\n"
        "0.3 controller pad pause\n"
        "0.4 controller pad disconnect\n"
        "0.4 controller pad connect standard\n"
        "0.5 location 59.33 18.06 28 65 10\n"
        "0.5 heading 10 12.5 1 2 3\n"
        "0.6 location-failure\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, "k.txt", script, error)) << error;
    ASSERT_EQ(script.events.size(), 13u);
    EXPECT_EQ(script.events[0].kind, InputScriptEvent::kKeyboard);
    EXPECT_EQ(script.events[0].action, "type");
    // The rest of the line after one space, its inner and trailing spaces kept, without the CR.
    EXPECT_EQ(script.events[0].text, "h\xc3\xa9llo  world ");
    EXPECT_EQ(script.events[2].action, "offscreen");
    EXPECT_EQ(script.events[3].kind, InputScriptEvent::kController);
    EXPECT_EQ(script.events[3].finger, "pad");
    EXPECT_EQ(script.events[3].text, "extended");
    EXPECT_EQ(script.events[4].text, "r2");
    EXPECT_TRUE(script.events[4].pressed);
    EXPECT_FLOAT_EQ(script.events[5].x, -0.5f);
    EXPECT_FLOAT_EQ(script.events[5].y, 1.0f);
    EXPECT_FALSE(script.events[6].pressed);
    EXPECT_EQ(script.events[7].action, "pause");
    EXPECT_EQ(script.events[9].text, "standard");
    EXPECT_EQ(script.events[10].kind, InputScriptEvent::kLocation);
    EXPECT_DOUBLE_EQ(script.events[10].values[0], 59.33);
    EXPECT_DOUBLE_EQ(script.events[10].values[4], 10);
    EXPECT_EQ(script.events[11].kind, InputScriptEvent::kHeading);
    EXPECT_DOUBLE_EQ(script.events[11].values[1], 12.5);
    EXPECT_DOUBLE_EQ(script.events[11].values[4], 3);
    EXPECT_EQ(script.events[12].kind, InputScriptEvent::kLocationFailure);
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

    // A folder opens as a stream and reads as nothing: it is refused, not played as an empty script.
    const std::string folder = ::testing::TempDir();
    EXPECT_FALSE(LoadInputScript(folder.c_str()));
    EXPECT_EQ(log.CountContaining("Input script " + folder + " cannot be read"), 1u);
}
