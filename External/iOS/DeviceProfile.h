#pragma once
// The facts of the device this process plays: what the phone's system would tell about its
// hardware, software, screens, languages, identifiers and network. They come from a JSON file in
// the bundle ("DeviceProfile.json"), which the host's command line may replace, and never from
// the environment. Without a file the built-in profile is a 640 x 960 generation-8 phone on
// system 6.1.
//
// File format (every field optional; a missing field keeps the built-in value):
//   "model": "iPhone3,1"            hardware model text, at most 64 printable characters
//   "systemName": "iPhone OS"        "systemVersion": "6.1" (numbers separated by dots)
//   "idiom": "phone" | "pad"         "languages": ["en", ...] (preferred order)
//   "screens": [ { "width": 320, "height": 480, "scale": 2,
//                  "modes": [ [640, 960], ... ] } ]   points, scale, pixel modes; first is main
//   "identifierForVendor": UUID text    "advertisingIdentifier": UUID text
//   "advertisingTrackingEnabled": false
//   "reachability": 0 | 1 | 2        fixed network reachability (absent: the machine's interfaces)
// A field of the wrong kind or an unusable value is reported (file and field) and keeps its
// built-in value; the other fields are still read.

#include <optional>
#include <string>
#include <vector>

struct ScreenModeProfile
{
    int width = 0;  // pixels
    int height = 0;
};

struct ScreenProfile
{
    float width = 320;  // points
    float height = 480;
    float scale = 2;
    std::vector<ScreenModeProfile> modes; // empty: one mode of points x scale
};

struct DeviceProfile
{
    std::string model = "iPhone3,1";
    std::string systemName = "iPhone OS";
    std::string systemVersion = "6.1";
    bool padIdiom = false;
    std::vector<std::string> languages = { "en" };
    std::vector<ScreenProfile> screens = { ScreenProfile() };
    std::string identifierForVendor;   // empty: none given
    std::string advertisingIdentifier; // empty: none given
    bool advertisingTrackingEnabled = false;
    std::optional<int> reachability;   // 0 none, 1 carrier, 2 local network
};

// The profile read from a file: the built-in values for every field that is absent or unusable,
// with one system-log line per problem. A file that cannot be read or parsed gives the built-in
// profile after one line naming it.
DeviceProfile ReadDeviceProfile(const std::string& path);

// File name of the profile inside the bundle.
extern const char* const kDeviceProfileFileName; // "DeviceProfile.json"

// True for "numbers separated by dots" ("6.1", "10.0.2").
bool IsVersionText(const std::string& text);
// True for the 36-character UUID form (8-4-4-4-12 hexadecimal digits).
bool IsUUIDText(const std::string& text);
