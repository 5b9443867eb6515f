/*
 * Builds a DeviceProfile from a JSON document by starting with the struct's built-in values and
 * overwriting a field only after its new value has passed a check. ReadDeviceProfile drives the
 * work: it loads the document, confirms it is an object, takes the text fields in turn, hands the
 * screens to ReadScreens, and ends with the identifiers and network facts. A rejected value is
 * reported and skipped, so the fields after it are still read. The text tests keep no state and
 * can be called on their own.
 */
#include "External/iOS/DeviceProfile.h"

#include "External/iOS/JsonFields.h"

#include <cctype>

const char* const kDeviceProfileFileName = "DeviceProfile.json";

// digitSeen means that the current component already has a digit, and a dot resets it. So "6.1"
// passes, ".1" and "6..1" fail at a dot that has no digit before it, and "6." fails at the end.
// Components are not converted to numbers, so long ones cannot overflow.
bool IsVersionText(const std::string& text)
{
    if (text.empty() || text.size() > 32)
        return false;
    bool digitSeen = false;
    for (char c : text)
    {
        // The cast matters because std::isdigit is undefined for negative values, which bytes
        // above 0x7f become where char is signed.
        if (std::isdigit(static_cast<unsigned char>(c)))
            digitSeen = true;
        else if (c == '.' && digitSeen)
            digitSeen = false;
        else
            return false;
    }
    return digitSeen;
}

bool IsUUIDText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The dashes follow groups of 8, 4, 4 and 4 digits: 8, then 8+1+4 = 13, 18 and 23.
        // Hexadecimal digits of either case pass.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

namespace
{
// Bytes of multi-byte UTF-8 text fail on either kind of char: signed they are below 0x20, unsigned
// above 0x7e. Length is left to the caller.
bool IsPrintableText(const std::string& text)
{
    for (char c : text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return !text.empty();
}

// The list is built aside and replaces the profile's screens only at the end, so an entry that is
// not an object drops the whole list. A bad number inside a screen costs only that number, which
// keeps the ScreenProfile default.
void ReadScreens(const JsonFields& fields, const std::string& path, DeviceProfile& profile)
{
    if (!fields.Has("screens"))
        return;
    const nlohmann::json& list = fields.Object()["screens"];
    if (!list.is_array() || list.empty() || list.size() > 8)
    {
        fields.Report("screens", "is not a list of one to eight screens; the default is used");
        return;
    }
    std::vector<ScreenProfile> screens;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const std::string name = "screens[" + std::to_string(i) + "]";
        if (!list[i].is_object())
        {
            fields.Report(name.c_str(), "is not an object; the default is used");
            return;
        }
        JsonFields screenFields(list[i], "Device profile", path, name + ".");
        ScreenProfile screen;
        double number = 0;
        if (screenFields.Number("width", number, 1, 16384))
            screen.width = static_cast<float>(number);
        if (screenFields.Number("height", number, 1, 16384))
            screen.height = static_cast<float>(number);
        if (screenFields.Number("scale", number, 0.5, 8))
            screen.scale = static_cast<float>(number);
        if (screenFields.Has("modes"))
        {
            const nlohmann::json& modes = list[i]["modes"];
            bool valid = modes.is_array() && modes.size() <= 16;
            std::vector<ScreenModeProfile> parsed;
            for (size_t m = 0; valid && m < modes.size(); ++m)
            {
                const nlohmann::json& mode = modes[m];
                // The order of the tests matters: shape before indexing, integer kind before get.
                // Values are compared as long long so that one too large for an int cannot wrap
                // into the accepted range before it is narrowed.
                valid = mode.is_array() && mode.size() == 2 && mode[0].is_number_integer() && mode[1].is_number_integer() &&
                    mode[0].get<long long>() >= 1 && mode[0].get<long long>() <= 16384 && mode[1].get<long long>() >= 1 &&
                    mode[1].get<long long>() <= 16384;
                if (valid)
                    parsed.push_back({ mode[0].get<int>(), mode[1].get<int>() });
            }
            // One bad pair discards all modes of this screen but keeps the screen. An empty list
            // is valid and equals the default.
            if (valid)
                screen.modes = std::move(parsed);
            else
                screenFields.Report("modes", "is not a list of [width, height] pixel sizes; the default is used");
        }
        screens.push_back(screen);
    }
    profile.screens = std::move(screens);
}
} // namespace

DeviceProfile ReadDeviceProfile(const std::string& path)
{
    DeviceProfile profile;
    nlohmann::json document;
    std::string problem;
    // Made ahead of the load because a failed load is already reported through it.
    JsonFields fields(document, "Device profile", path);
    if (!ReadJsonFile(path, document, problem))
    {
        fields.ReportFile(problem + "; the built-in profile is used");
        return profile;
    }
    if (!document.is_object())
    {
        fields.ReportFile("is not a JSON object; the built-in profile is used");
        return profile;
    }

    std::string text;
    if (fields.String("model", text, 64))
    {
        if (IsPrintableText(text))
            profile.model = text;
        else
            fields.Report("model", "is empty or holds characters that are not printable; the default is used");
    }
    if (fields.String("systemName", text, 64))
    {
        if (IsPrintableText(text))
            profile.systemName = text;
        else
            fields.Report("systemName", "is empty or holds characters that are not printable; the default is used");
    }
    if (fields.String("systemVersion", text, 32))
    {
        if (IsVersionText(text))
            profile.systemVersion = text;
        else
            fields.Report("systemVersion", "is not numbers separated by dots; the default is used");
    }
    if (fields.String("idiom", text, 16))
    {
        if (text == "phone" || text == "pad")
            profile.padIdiom = text == "pad";
        else
            fields.Report("idiom", "is neither \"phone\" nor \"pad\"; the default is used");
    }
    std::vector<std::string> languages;
    if (fields.StringArray("languages", languages, 32))
    {
        // Unlike the other fields, an empty list is reported and still stored, replacing the
        // default "en".
        if (languages.empty())
            fields.Report("languages", "is empty: the device has no preferred language");
        profile.languages = std::move(languages);
    }
    ReadScreens(fields, path, profile);
    // The first letter of the field name selects the member to fill, so another name in this list
    // needs that selection changed too.
    for (const char* field : { "identifierForVendor", "advertisingIdentifier" })
    {
        if (!fields.String(field, text, 64))
            continue;
        if (!IsUUIDText(text))
        {
            fields.Report(field, "is not a UUID text; none is used");
            continue;
        }
        (field[0] == 'i' ? profile.identifierForVendor : profile.advertisingIdentifier) = text;
    }
    fields.Bool("advertisingTrackingEnabled", profile.advertisingTrackingEnabled);
    long long reachability = 0;
    // The optional stays unset unless a value is read, which keeps "not given" apart from 0,
    // meaning no network.
    if (fields.Int("reachability", reachability, 0, 2))
        profile.reachability = static_cast<int>(reachability);
    return profile;
}
