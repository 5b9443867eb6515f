/*
 * Turns the text of an input script into a list of events and a list of accelerometer samples, or
 * into one error message. ParseInputScript feeds the lines in order to a single Parser, which
 * reads the time and the event word and hands the rest of the line to the method for that event.
 * The parser remembers the fingers that are down, the connected controllers and the last line's
 * time, so a contradictory sequence is refused before anything is played. The first failure ends
 * the parse and empties both lists. Nothing is sorted here: InputFeeder orders both lists by time.
 */
#include "PlatformDependent/iOS/InputScript.h"

#include "External/iOS/JsonFields.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <map>
#include <sstream>

namespace
{
    // A name's position becomes event.phase, which the feeder casts to UITouchPhase, so the order
    // must match that enumeration. Touch also tests the positions as numbers.
    const char* const kPhaseNames[] = { "began", "moved", "stationary", "ended", "cancelled" };
    const char* const kApplicationEvents[] = { "resign", "active", "background", "foreground", "memory", "terminate" };
    // A ramp of more samples than this is refused rather than flooding the run loop.
    const double kMaxRampSamples = 100000;

    // Takes one whitespace-delimited word and accepts it only if strtod uses it up: "1.5" passes,
    // "1.5s" fails at the "s". The finite test refuses "nan", "inf" and overflowing text such as
    // "1e999".
    bool ReadNumber(std::istringstream& in, double& value)
    {
        std::string word;
        if (!(in >> word))
            return false;
        char* end = nullptr;
        value = std::strtod(word.c_str(), &end);
        return end != word.c_str() && *end == '\0' && std::isfinite(value);
    }

    bool ReadFloats(std::istringstream& in, float* values, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            double value;
            // The bound keeps the narrowing to float in range, and also the differences a ramp
            // forms between two of these values.
            if (!ReadNumber(in, value) || std::fabs(value) > 1e30)
                return false;
            values[i] = static_cast<float>(value);
        }
        return true;
    }

    // Consumes a word when there is one, so it has to be the last read of a line. A carriage
    // return left by a CRLF file counts as white space and does not fail the test.
    bool AtEnd(std::istringstream& in)
    {
        std::string rest;
        return !(in >> rest);
    }

    // Holds references to the caller's script and error text, which must outlive it. Its state
    // runs from line to line, so one parser serves one script.
    class Parser
    {
    public:
        Parser(const std::string& fileName, InputScript& script, std::string& error)
            : m_File(fileName), m_Script(script), m_Error(error) {}

        // After a line: within the cap, or refused.
        bool WithinCap() { return Expanded() <= kMaxInputScriptEvents || TooMany(); }

        // Reads one line and returns false once the error text is set. Blank lines and lines whose
        // first word starts with "#" succeed without adding anything.
        bool Line(const std::string& text, int line)
        {
            m_Line = line;
            std::istringstream in(text);
            std::string first;
            if (!(in >> first) || first[0] == '#')
                return true;
            std::istringstream timeIn(first);
            double time;
            if (!ReadNumber(timeIn, time) || time < 0)
                return Fail("the time \"" + first + "\" is not a number of seconds");
            // Equal times are allowed, which lets several touches share one moment. Only the time
            // written on the line counts: a ramp from 1 to 3 seconds may be followed by a line at
            // 1.5.
            if (time < m_LastTime)
                return Fail("the time goes back");
            m_LastTime = time;

            InputScriptEvent event;
            event.line = line;
            event.time = time;
            std::string kind;
            if (!(in >> kind))
                return Fail("an event is missing");
            if (kind == "touch")
                return Touch(in, event);
            if (kind == "accel")
            {
                float v[3];
                if (!ReadFloats(in, v, 3) || !AtEnd(in))
                    return Fail("accel takes three finite numbers");
                // The line number goes with the sample because the feeder uses it to interleave
                // events and samples of the same time in script order.
                m_Script.samples.push_back({ time, v[0], v[1], v[2], line });
                return true;
            }
            if (kind == "accel-ramp")
                return Ramp(in, event);
            if (kind == "app")
            {
                std::string name;
                in >> name;
                for (const char* known : kApplicationEvents)
                {
                    // AtEnd runs only after the name has matched, so the stream is not consumed
                    // while other names are being tried.
                    if (name == known && AtEnd(in))
                    {
                        event.kind = InputScriptEvent::kApplication;
                        event.application = name;
                        m_Script.events.push_back(event);
                        return true;
                    }
                }
                return Fail("unknown application event \"" + name + "\"");
            }
            if (kind == "keyboard")
                return Keyboard(in, event);
            if (kind == "controller")
                return Controller(in, event);
            if (kind == "location")
                return Location(in, event);
            if (kind == "heading")
                return Heading(in, event);
            if (kind == "location-failure")
            {
                if (!AtEnd(in))
                    return Fail("location-failure takes nothing more");
                event.kind = InputScriptEvent::kLocationFailure;
                m_Script.events.push_back(event);
                return true;
            }
            return Fail("unknown event \"" + kind + "\"");
        }

    private:
        std::size_t Expanded() const { return m_Script.events.size() + m_Script.samples.size(); }

        bool TooMany()
        {
            return Fail("the script expands to more than " + std::to_string(kMaxInputScriptEvents) +
                " events and samples; split it or lower its ramps' rates");
        }

        // Composes "file:line: what" and returns false, so that a caller can report and refuse in
        // one return statement.
        bool Fail(const std::string& what)
        {
            m_Error = m_File + ":" + std::to_string(m_Line) + ": " + what;
            return false;
        }

        bool Touch(std::istringstream& in, InputScriptEvent& event)
        {
            std::string phase;
            if (!(in >> event.finger >> phase))
                return Fail("touch takes a finger and a phase");
            // An unseen finger is entered here as not down, so its first phase has to be "began".
            // The reference stays valid in a std::map, and the assignments below update the stored
            // state.
            bool& down = m_Down[event.finger];
            if (phase == "lost")
            {
                if (!down || !AtEnd(in))
                    return Fail("finger \"" + event.finger + "\" is not down");
                // The finger is free to begin again after this, just as after "ended" or
                // "cancelled".
                down = false;
                event.kind = InputScriptEvent::kLostTouch;
                m_Script.events.push_back(event);
                return true;
            }
            int index = -1;
            for (int i = 0; i < 5; ++i)
                index = phase == kPhaseNames[i] ? i : index;
            if (index < 0)
                return Fail("unknown touch phase \"" + phase + "\"");
            event.phase = index;
            if (index == 0 && down)
                return Fail("finger \"" + event.finger + "\" began twice");
            if (index != 0 && !down)
                return Fail("finger \"" + event.finger + "\" " + phase + " while not down");
            // Began, moved and ended carry a position. For stationary and cancelled none is read,
            // so a number after them is refused as an unexpected word.
            const bool located = index == 0 || index == 1 || index == 3;
            if (located)
            {
                float at[2];
                if (!ReadFloats(in, at, 2))
                    return Fail("touch " + phase + " takes two finite coordinates");
                event.x = at[0], event.y = at[1];
            }
            std::string word;
            if (in >> word)
            {
                double taps;
                // The one suffix accepted is "taps" with a whole number from 1 to 1000, and only
                // on "began". The range is checked before the conversion to int.
                if (index != 0 || word != "taps" || !ReadNumber(in, taps) || taps < 1 || taps > 1000 ||
                    taps != std::floor(taps) || !AtEnd(in))
                    return Fail("unexpected \"" + word + "\" after the touch");
                event.taps = static_cast<int>(taps);
            }
            // Began, moved and stationary (0 to 2) leave the finger down; ended and cancelled (3
            // and 4) lift it.
            down = index < 3;
            m_Script.events.push_back(event);
            return true;
        }

        bool Keyboard(std::istringstream& in, InputScriptEvent& event)
        {
            event.kind = InputScriptEvent::kKeyboard;
            if (!(in >> event.action))
                return Fail("keyboard takes an action");
            if (event.action == "type")
            {
                // The text is the rest of the line after one separating space.
                std::string rest;
                std::getline(in, rest);
                // Just one separator goes, so further leading spaces belong to the typed text: two
                // spaces before "hi" type " hi". The carriage return of a CRLF line is dropped
                // below, since getline splits at the line feed only.
                if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t'))
                    rest.erase(0, 1);
                if (!rest.empty() && rest.back() == '\r')
                    rest.pop_back();
                if (rest.empty())
                    return Fail("keyboard type takes a text");
                if (!IsValidUTF8(rest))
                    return Fail("keyboard text is not valid UTF-8");
                event.text = rest;
            }
            else if (event.action != "return" && event.action != "done" && event.action != "cancel" &&
                     event.action != "offscreen")
                return Fail("unknown keyboard action \"" + event.action + "\"");
            else if (!AtEnd(in))
                return Fail("keyboard " + event.action + " takes nothing more");
            m_Script.events.push_back(event);
            return true;
        }

        // Follows connections as the script would make them, so a button or stick line is accepted
        // only between that controller's connect and disconnect. The name travels in event.finger,
        // the key the feeder looks controllers up by.
        bool Controller(std::istringstream& in, InputScriptEvent& event)
        {
            event.kind = InputScriptEvent::kController;
            if (!(in >> event.finger >> event.action))
                return Fail("controller takes a name and an action");
            const auto found = m_Controllers.find(event.finger);
            const bool connected = found != m_Controllers.end();
            if (event.action == "connect")
            {
                if (!(in >> event.text) || (event.text != "extended" && event.text != "standard") || !AtEnd(in))
                    return Fail("controller connect takes extended or standard");
                if (connected)
                    return Fail("controller \"" + event.finger + "\" is connected already");
                // The limit is on controllers connected at the same time; a disconnect erases its
                // entry and makes room for another.
                if (m_Controllers.size() >= 4)
                    return Fail("at most four controllers are connected");
                m_Controllers[event.finger] = event.text == "extended";
                m_Script.events.push_back(event);
                return true;
            }
            if (!connected)
                return Fail("controller \"" + event.finger + "\" is not connected");
            // Copied out of the map entry, which the disconnect branch erases.
            const bool extended = found->second;
            if (event.action == "disconnect" || event.action == "pause")
            {
                if (!AtEnd(in))
                    return Fail("controller " + event.action + " takes nothing more");
                if (event.action == "disconnect")
                    m_Controllers.erase(found);
                m_Script.events.push_back(event);
                return true;
            }
            if (event.action == "button")
            {
                static const char* const kButtons[] = { "a", "b", "x", "y", "l1", "r1", "l2", "r2" };
                std::string state;
                if (!(in >> event.text >> state) || (state != "down" && state != "up") || !AtEnd(in) ||
                    std::find(std::begin(kButtons), std::end(kButtons), event.text) == std::end(kButtons))
                    return Fail("controller button takes a|b|x|y|l1|r1|l2|r2 and down or up");
                if (!extended && (event.text == "l2" || event.text == "r2"))
                    return Fail("button " + event.text + " needs the extended profile");
                event.pressed = state == "down";
                m_Script.events.push_back(event);
                return true;
            }
            if (event.action == "dpad" || event.action == "left-stick" || event.action == "right-stick")
            {
                float at[2];
                if (!ReadFloats(in, at, 2) || !AtEnd(in) || std::fabs(at[0]) > 1 || std::fabs(at[1]) > 1)
                    return Fail("controller " + event.action + " takes x and y in [-1, 1]");
                if (!extended && event.action != "dpad")
                    return Fail(event.action + " needs the extended profile");
                event.x = at[0], event.y = at[1];
                m_Script.events.push_back(event);
                return true;
            }
            return Fail("unknown controller action \"" + event.action + "\"");
        }

        bool ReadDoubles(std::istringstream& in, double* values, int count)
        {
            for (int i = 0; i < count; ++i)
                if (!ReadNumber(in, values[i]))
                    return false;
            // The numbers must also end the line, unlike with ReadFloats, whose callers test that
            // themselves because a touch may go on with "taps".
            return AtEnd(in);
        }

        bool Location(std::istringstream& in, InputScriptEvent& event)
        {
            event.kind = InputScriptEvent::kLocation;
            double* v = event.values;
            // The numbers are read straight into event.values, whose order the feeder relies on:
            // latitude, longitude, altitude, horizontal and vertical accuracy. The range tests run
            // only once five numbers have been read.
            if (!ReadDoubles(in, v, 5) || std::fabs(v[0]) > 90 || std::fabs(v[1]) > 180 || std::fabs(v[2]) > 1e6 ||
                v[3] < 0 || v[4] < 0 || v[3] > 1e7 || v[4] > 1e7)
                return Fail("location takes a latitude, a longitude, an altitude and two accuracies of 0 or more");
            m_Script.events.push_back(event);
            return true;
        }

        bool Heading(std::istringstream& in, InputScriptEvent& event)
        {
            event.kind = InputScriptEvent::kHeading;
            double* v = event.values;
            // The two headings come first and the vector after them, as the feeder unpacks them. 0
            // is accepted and 360 is not.
            if (!ReadDoubles(in, v, 5) || v[0] < 0 || v[0] >= 360 || v[1] < 0 || v[1] >= 360 ||
                std::fabs(v[2]) > 1e6 || std::fabs(v[3]) > 1e6 || std::fabs(v[4]) > 1e6)
                return Fail("heading takes magnetic and true headings in [0, 360) and a vector");
            m_Script.events.push_back(event);
            return true;
        }

        // Expands one line into evenly spaced samples going linearly from the first three values
        // to the last three.
        bool Ramp(std::istringstream& in, InputScriptEvent& event)
        {
            float v[6];
            double duration, rate;
            if (!ReadFloats(in, v, 6) || !ReadNumber(in, duration) || !ReadNumber(in, rate) || !AtEnd(in))
                return Fail("accel-ramp takes six finite numbers, a duration and a rate");
            if (duration < 0 || rate <= 0 || duration * rate > kMaxRampSamples)
                return Fail("accel-ramp needs a duration of 0 or more and a rate above 0 (at most 100000 samples)");
            // The small addition keeps rounding from losing a step: 0.29 seconds at 100 per second
            // multiplies to just under 29, which floor alone would make 28.
            const long count = static_cast<long>(std::floor(duration * rate + 1e-9));
            // Checked before the memory is reserved and filled; WithinCap looks only after the
            // line is done. The extra one is there because both ends of the ramp are samples.
            if (Expanded() + static_cast<std::size_t>(count) + 1 > kMaxInputScriptEvents)
                return TooMany();
            m_Script.samples.reserve(m_Script.samples.size() + static_cast<std::size_t>(count) + 1);
            for (long k = 0; k <= count; ++k)
            {
                // With no full step the single sample takes the end values. Otherwise the last
                // sample reaches them, even if the duration is no whole number of steps: 0.25
                // seconds at 10 per second gives samples at 0, 0.1 and 0.2, with t at 0, 0.5 and
                // 1.
                const float t = count > 0 ? static_cast<float>(k) / static_cast<float>(count) : 1.0f;
                // The time is computed from the start for each k instead of being summed, so
                // rounding errors do not build up along a ramp.
                m_Script.samples.push_back({ event.time + static_cast<double>(k) / rate, v[0] + (v[3] - v[0]) * t,
                    v[1] + (v[4] - v[1]) * t, v[2] + (v[5] - v[2]) * t, event.line });
            }
            return true;
        }

        std::string m_File;
        InputScript& m_Script;
        std::string& m_Error;
        int m_Line = 0;
        double m_LastTime = 0;
        // Whether a finger, by its name in the script, is down after the lines read so far.
        std::map<std::string, bool> m_Down;
        // Connected controllers by name: extended profile or not.
        std::map<std::string, bool> m_Controllers;
    };
}

// Replaces whatever the script held. On failure both lists are empty and error describes the first
// bad line; on success error is left untouched. A text without events succeeds with empty lists.
bool ParseInputScript(const std::string& text, const std::string& fileName, InputScript& script, std::string& error)
{
    script.events.clear();
    script.samples.clear();
    Parser parser(fileName, script, error);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        // Blank and comment lines are counted too, so the number matches the file. The cap is
        // tested only after a line has succeeded, so it cannot overwrite that line's own error.
        if (!parser.Line(line, ++number) || !parser.WithinCap())
        {
            script.events.clear();
            script.samples.clear();
            return false;
        }
    }
    return true;
}
