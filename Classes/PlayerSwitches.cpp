// The player's own switches, described once: the table below makes the parser, the usage line and
// the --help text, and README.md's table of switches is checked against it by a test.

#include "Classes/PlayerHost.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace
{
    // An empty path is refused without asking the system. stat follows symbolic links, so a link
    // to a folder counts as a folder, and any failure of stat reads the same as a missing folder.
    bool IsFolder(const std::string& path)
    {
        struct stat info;
        return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // A whole non-negative decimal number that fits.
    bool ParseCount(const char* text, long long& value)
    {
        // strtoll on an empty text leaves end at the terminator and errno at 0, so without this
        // test an empty value would pass as 0.
        if (!text || !*text)
            return false;
        // strtoll itself would take leading blanks and a sign, so "+5", " 5" and "-1" are refused
        // here. Once the text is digits alone, overflow is the one failure left.
        for (const char* c = text; *c; ++c)
            if (*c < '0' || *c > '9')
                return false;
        // strtoll sets errno on overflow but does not clear it on success, so an old error would
        // otherwise be read as this call's.
        errno = 0;
        char* end = nullptr;
        value = std::strtoll(text, &end, 10);
        return errno == 0 && end && *end == '\0';
    }

    // Reads frame numbers from 1 separated by commas. For "1,60" the first pass takes "1" and
    // moves start to 2, the second finds no comma, takes "60" and leaves the loop. Duplicates fall
    // together in the set. Nothing is cleared first, so numbers add to those already in the set,
    // and those before a bad item stay in it.
    bool ParseFrameList(const std::string& text, std::set<long long>& frames)
    {
        size_t start = 0;
        // start may equal the size: "1," leaves start at 2, substr gives an empty item and
        // ParseCount refuses it. With a plain less-than, a trailing comma would be accepted.
        while (start <= text.size())
        {
            const size_t comma = text.find(',', start);
            const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            long long frame = 0;
            if (!ParseCount(item.c_str(), frame) || frame < 1)
                return false;
            frames.insert(frame);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return !frames.empty();
    }

    // A relative path joined to the working folder; false when that folder cannot be told.
    bool MakeAbsolute(std::string& path)
    {
        if (path.empty() || path.front() == '/')
            return true;
        // getcwd fails when the folder's name does not fit the buffer. The path is then left as it
        // was, so the callers can still quote it in their message.
        char here[4096];
        if (getcwd(here, sizeof(here)) == nullptr)
            return false;
        // The two are joined as text and not tidied: "../b" in /work/a becomes /work/a/../b.
        path = std::string(here) + "/" + path;
        return true;
    }

    // What the switches have said so far, beyond the options themselves: the checks after the
    // last switch need to know which were given.
    struct SwitchesGiven
    {
        // A reference, so each handler writes straight into the caller's options, which must
        // outlive this object.
        PlayerHostOptions& options;
        // Tells an explicit --frames from none, so that --frames 0 is not replaced by the default
        // bundle's 300.
        bool frames = false;
        bool captureList = false;
        // Serves the conflict check with --window alone; the options get nothing from --headless.
        bool headless = false;
    };

    // Takes the switch's value (empty for a switch without one); false with the reason when the
    // value is refused.
    using ApplySwitch = bool (*)(SwitchesGiven& given, const std::string& value, std::string& error);

    // One switch: what is printed about it and what it does. A null argument in the description
    // means that the switch takes no value, and the parser then leaves the next word alone. The
    // handlers capture nothing, which is what lets a lambda stand here as a plain function
    // pointer.
    struct SwitchRow
    {
        PlayerSwitch described;
        ApplySwitch apply;
    };

    // In the order of the usage line and README's table.
    const SwitchRow kSwitchRows[] = {
        { { "--bundle", nullptr, "DIR", "plays the bundle in DIR (the folder holding `Data/`)" },
            [](SwitchesGiven& given, const std::string& value, std::string&) {
                // The folder is not looked at yet; CheckSwitchesTogether does that after the last
                // switch. When the switch is repeated, the last value stays.
                given.options.bundle = value;
                return true;
            } },
        { { "--frames", nullptr, "N",
              "quits after N engine frames (0: until quit; without `--bundle` the default is 300)" },
            [](SwitchesGiven& given, const std::string& value, std::string& error) {
                if (!ParseCount(value.c_str(), given.options.frames))
                {
                    error = "--frames takes a whole number of 0 or more, not '" + value + "'";
                    return false;
                }
                given.frames = true;
                return true;
            } },
        { { "--realtime", nullptr, nullptr,
              "paces frames by the clock instead of the virtual 60 Hz display (which steps without waiting)" },
            [](SwitchesGiven& given, const std::string&, std::string&) {
                given.options.realtime = true;
                return true;
            } },
        { { "--window", nullptr, nullptr,
              "plays in a window of the desktop, with sound out of the speakers (refused without a display)" },
            [](SwitchesGiven& given, const std::string&, std::string&) {
                given.options.window = true;
                return true;
            } },
        { { "--headless", nullptr, nullptr, "plays with no window (the default)" },
            [](SwitchesGiven& given, const std::string&, std::string&) {
                given.headless = true;
                return true;
            } },
        { { "--window-scale", nullptr, "F",
              "the window's size as a multiple of the phone's screen (above 0, at most 16; default 1)" },
            [](SwitchesGiven& given, const std::string& value, std::string& error) {
                char* end = nullptr;
                const double scale = std::strtod(value.c_str(), &end);
                // end still at the start means no number at all, and text left after the number,
                // as in "2x", is refused too. The test is written as !(scale > 0) so that "nan",
                // which compares false with everything, is refused; "inf" fails the upper limit.
                if (end == value.c_str() || *end != '\0' || !(scale > 0) || scale > 16)
                {
                    error = "--window-scale takes a number above 0 and at most 16, not '" + value + "'";
                    return false;
                }
                given.options.windowScale = static_cast<float>(scale);
                return true;
            } },
        { { "--audio-out", nullptr, nullptr, "sound through the speakers in a headless run too" },
            [](SwitchesGiven& given, const std::string&, std::string&) {
                given.options.audioOut = true;
                return true;
            } },
        { { "--audio-wav", nullptr, "FILE",
              "writes the mix to FILE as a WAV (stereo 32-bit float, 44 100 Hz) in step with the frame clock, "
              "in place of the speakers" },
            [](SwitchesGiven& given, const std::string& value, std::string&) {
                given.options.audioWav = value;
                return true;
            } },
        { { "--profile", nullptr, "FILE",
              "the device profile to play: the phone's model, screen and system, not a profiler "
              "(default: the bundle's `DeviceProfile.json`)" },
            [](SwitchesGiven& given, const std::string& value, std::string&) {
                given.options.profile = value;
                return true;
            } },
        { { "--input-script", nullptr, "FILE",
              "plays timed touches, tilt, keys and controllers (see `docs/input-scripts.md`)" },
            [](SwitchesGiven& given, const std::string& value, std::string&) {
                given.options.inputScript = value;
                return true;
            } },
        { { "--capture-dir", nullptr, "DIR", "with `--capture-frames`: the folder the captures are written into" },
            [](SwitchesGiven& given, const std::string& value, std::string&) {
                given.options.captureDir = value;
                return true;
            } },
        { { "--capture-frames", nullptr, "1,60",
              "with `--capture-dir`: writes those frames' presented images as `frame<n>.png` (frames from 1)" },
            [](SwitchesGiven& given, const std::string& value, std::string& error) {
                // The set is shared by repeated switches, so --capture-frames 1 followed by
                // --capture-frames 60 asks for both frames.
                if (!ParseFrameList(value, given.options.captureFrames))
                {
                    error = "--capture-frames takes frame numbers from 1, separated by commas, not '" + value + "'";
                    return false;
                }
                given.captureList = true;
                return true;
            } },
        { { "--help", "-h", nullptr, "prints the usage with one line per switch, and exits 0" },
            [](SwitchesGiven& given, const std::string&, std::string&) {
                given.options.help = true;
                return true;
            } },
    };

    // Compares the whole argument, so "--frames=5" matches no row and the parser refuses it as
    // unknown. The pointer returned is into the static table and stays valid; null means no match.
    const SwitchRow* FindSwitch(const std::string& argument)
    {
        for (const SwitchRow& row : kSwitchRows)
            if (argument == row.described.name || (row.described.alias && argument == row.described.alias))
                return &row;
        return nullptr;
    }

    // The checks that need every switch: the bundle, the folders made absolute, the pairs.
    bool CheckSwitchesTogether(SwitchesGiven& given, const std::string& defaultBundle, std::string& error)
    {
        PlayerHostOptions& options = given.options;
        if (options.bundle.empty())
        {
            // An empty bundle means --bundle was not given, since the parser refuses empty values.
            // This run gets the default folder and, unless --frames was given, an end after 300
            // frames.
            options.bundle = defaultBundle;
            if (!given.frames)
                options.frames = 300;
            // Tested apart from the general check below because the user never typed this folder
            // and needs a different message.
            if (!IsFolder(options.bundle))
            {
                error = "the default bundle " + options.bundle + " is missing (the build writes it)";
                return false;
            }
        }
        if (!IsFolder(options.bundle))
        {
            error = "no bundle folder " + options.bundle;
            return false;
        }
        // The engine reads its data below the bundle, and captures are written, after start-up
        // has moved on from the working folder, so relative folders are made absolute here.
        if (!MakeAbsolute(options.bundle))
        {
            error = "cannot tell the working folder for the bundle " + options.bundle;
            return false;
        }
        if (!options.captureDir.empty() && !MakeAbsolute(options.captureDir))
        {
            error = "cannot tell the working folder for the capture folder " + options.captureDir;
            return false;
        }
        if (options.window && given.headless)
        {
            error = "--window and --headless exclude each other";
            return false;
        }
        // Both sides are truth values, so they differ exactly when one of the two switches came
        // without the other.
        if (given.captureList != !options.captureDir.empty())
        {
            error = "--capture-dir and --capture-frames go together";
            return false;
        }
        // The capture folder must exist already; it is not created here.
        if (!options.captureDir.empty() && !IsFolder(options.captureDir))
        {
            error = "no capture folder " + options.captureDir;
            return false;
        }
        return true;
    }

    // Gives "--frames N" for a switch with a value and the bare name for one without. The usage
    // line and the help both build on it, so they show a switch alike.
    std::string SwitchWithArgument(const PlayerSwitch& described)
    {
        std::string text = described.name;
        if (described.argument)
            text += std::string(" ") + described.argument;
        return text;
    }
}

// Copies the descriptions in table order and leaves the handlers out.
std::vector<PlayerSwitch> PlayerSwitches()
{
    std::vector<PlayerSwitch> switches;
    for (const SwitchRow& row : kSwitchRows)
        switches.push_back(row.described);
    return switches;
}

std::string PlayerUsage()
{
    // Wrapped below 100 columns, the continuation lines indented under the first switch.
    const std::string start = "usage: orvel-player";
    // As wide as the opening words, 19 characters; the blank that add puts before each item then
    // lines up the first switch of every line.
    const std::string indent(start.size(), ' ');
    std::string usage = start;
    size_t lineStart = 0;
    auto add = [&](const std::string& item) {
        // The line's length so far, one blank and the item must come to 99 at most. "[--bundle
        // DIR]" has 14 characters, so after the 19 of the opening the line stands at 34.
        if (usage.size() - lineStart + 1 + item.size() > 99)
        {
            usage += "\n";
            // Taken after the line break and before the indent, so that the indent counts towards
            // the new line's length.
            lineStart = usage.size();
            usage += indent;
        }
        usage += " " + item;
    };
    for (const SwitchRow& row : kSwitchRows)
        add("[" + SwitchWithArgument(row.described) + "]");
    add("[engine switches such as -batchmode -automated]");
    return usage + "\n";
}

std::string PlayerHelp()
{
    // Two passes: the first builds the names and finds the widest, the second pads to it. The
    // widest is "--capture-frames 1,60" with 21 characters, so "--help, -h" with 10 gets 13 blanks
    // before its text and the widest gets 2.
    size_t width = 0;
    std::vector<std::string> names;
    for (const SwitchRow& row : kSwitchRows)
    {
        std::string name = SwitchWithArgument(row.described);
        if (row.described.alias)
            name += std::string(", ") + row.described.alias;
        width = std::max(width, name.size());
        names.push_back(name);
    }
    std::string help = PlayerUsage() + "\n";
    for (size_t i = 0; i < names.size(); ++i)
    {
        // The help lines are README's cells: their code quotes read as plain text here.
        std::string line;
        for (const char* c = kSwitchRows[i].described.help; *c; ++c)
            if (*c != '`')
                line += *c;
        help += "  " + names[i] + std::string(width - names[i].size() + 2, ' ') + line + "\n";
    }
    help += "\nThe engine's own switches (those with one dash, such as -batchmode) pass through with their values.\n";
    return help;
}

// Walks the arguments once and stops at the first refusal, with the reason in error and the
// options filled as far as it came. The caller must look at options.help after a true result,
// because a request for help returns before the bundle and the pairs are checked.
bool ParsePlayerHostArguments(int argc, const char* const* argv, const std::string& defaultBundle,
    PlayerHostOptions& options, std::string& error)
{
    // Starts from fresh options, so nothing of an earlier parse stays, the set of capture frames
    // included.
    options = PlayerHostOptions();
    // The engine's list begins with the program's name, as argv does.
    options.engineArguments.push_back(argc > 0 && argv[0] ? argv[0] : "orvel-player");
    SwitchesGiven given{ options };
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i] ? argv[i] : "";
        if (const SwitchRow* row = FindSwitch(argument))
        {
            std::string value;
            if (row->described.argument)
            {
                // An empty value is refused like a missing one, which lets the later checks read
                // an empty bundle or capture folder as not given. A value may start with a dash:
                // "--bundle --frames" takes "--frames" as the folder.
                if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1])
                {
                    error = argument + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            if (!row->apply(given, value, error))
                return false;
            // Asking for the help asks for nothing else: the rest is not checked.
            if (options.help)
                return true;
        }
        else if (argument.rfind("--", 0) == 0 || argument.empty() || argument[0] != '-')
        {
            // Reached by an unknown switch with two dashes, an empty or null argument, and a bare
            // word that no engine switch before it has taken.
            error = "unknown switch '" + argument + "'";
            return false;
        }
        else
        {
            // An engine switch, with the values that follow it.
            options.engineArguments.push_back(argument);
            // Takes words up to the next one with a dash: "-batchmode a b --frames 5" passes on
            // three words and leaves --frames to the loop. A value such as "-1" ends this run, but
            // the next turn passes it on as an engine switch, so the order is kept.
            while (i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-')
                options.engineArguments.push_back(argv[++i]);
        }
    }
    return CheckSwitchesTogether(given, defaultBundle, error);
}
