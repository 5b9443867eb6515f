// Arbitrary bytes as the three small files a start reads: the user-defaults store, the device
// profile and the bundle's property list. Each reader takes what it can and reports the rest
// (one line each, taken by a capture here); nothing may crash or read out of bounds. The store
// then keeps its promise: what it holds after reading, once written and read again from its file,
// is the same set of keys with the same kinds and values, and a store it could not parse was moved
// aside rather than overwritten.

#include "External/iOS/DeviceProfile.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSLog.h"
#include "External/iOS/NSUserDefaults.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    void Check(bool condition)
    {
        if (!condition)
            std::abort();
    }

    std::string& Folder()
    {
        static std::string folder;
        return folder;
    }

    void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }

    // The store's content as comparable text: every key with its kind and value.
    std::string Content(NSUserDefaults& store)
    {
        std::string text;
        for (const std::string& key : store.allKeys())
        {
            text += key + "\n";
            std::string value;
            std::int64_t integer = 0;
            double number = 0;
            switch (store.kindForKey(key))
            {
                case NSUserDefaults::kString: store.stringForKey(key, value); text += "s " + value; break;
                case NSUserDefaults::kInteger: store.integerForKey(key, integer); text += "i " + std::to_string(integer); break;
                case NSUserDefaults::kFloat:
                {
                    store.floatForKey(key, number);
                    Check(std::isfinite(number));
                    char digits[64];
                    std::snprintf(digits, sizeof(digits), "f %.17g", number);
                    text += digits;
                    break;
                }
                default: Check(false);
            }
            text += "\n";
        }
        return text;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/orvel-fuzz-defaults-XXXXXX";
    const char* made = mkdtemp(pattern);
    Check(made != nullptr);
    Folder() = made;
    SetNSLogCaptureForTesting([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string folder = Folder();
    const std::string store = folder + "/prefs.json";
    std::remove(store.c_str());
    std::remove((store + ".corrupt").c_str());
    WriteFile(store, data, size);
    {
        NSUserDefaults defaults(store);
        const std::string read = Content(defaults);
        // Moved aside when unreadable: the user's bytes are never lost.
        std::ifstream aside(store + ".corrupt", std::ios::binary);
        if (aside)
        {
            const std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
            Check(kept == std::string(reinterpret_cast<const char*>(data), size));
            Check(read.empty());
        }
        // A change forces a write; written and read back, the store is what it was.
        defaults.setInteger("fuzz.written", 1);
        Check(defaults.synchronize());
        const std::string written = Content(defaults);
        NSUserDefaults again(store);
        Check(Content(again) == written);
    }

    const std::string profile = folder + "/DeviceProfile.json";
    WriteFile(profile, data, size);
    const DeviceProfile device = ReadDeviceProfile(profile);
    Check(!device.screens.empty());

    WriteFile(folder + "/" + NSBundle::kInfoFileName, data, size);
    NSBundle& bundle = NSBundle::mainBundle();
    bundle.setBundlePath(folder + "/");
    bundle.reloadInfoForTesting();
    bool flag = false;
    long long number = 0;
    std::string text;
    std::vector<std::string> list;
    bundle.infoBool("UIStatusBarHidden", flag);
    bundle.infoInt("Orvel_LoadingActivityIndicatorStyle", number);
    bundle.infoString("UIStatusBarStyle", text);
    bundle.infoStringArray("UISupportedInterfaceOrientations", list);
    return 0;
}
