#pragma once
// Helpers for tests of the platform layer: a scratch folder removed afterwards, the system-log
// lines written meanwhile, and a device profile installed for one test.

#include "External/iOS/NSLog.h"
#include "External/iOS/UIDevice.h"
#include "External/iOS/UIScreen.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace iostest
{
class ScratchFolder
{
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/orvel-ios-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Path = made ? made : "/tmp";
    }
    ~ScratchFolder()
    {
        const std::string command = "rm -rf '" + m_Path + "'";
        if (m_Path.rfind("/tmp/orvel-ios-", 0) == 0)
            (void)std::system(command.c_str());
    }
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }

private:
    std::string m_Path;
};

class SystemLogCapture
{
public:
    SystemLogCapture()
    {
        m_Previous = SetNSLogCaptureForTesting([this](const std::string& line) { m_Lines.push_back(line); });
    }
    ~SystemLogCapture() { SetNSLogCaptureForTesting(m_Previous); }
    const std::vector<std::string>& Lines() const { return m_Lines; }
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : m_Lines)
            text += line + "\n";
        return text;
    }

private:
    std::vector<std::string> m_Lines;
    NSLogCapture m_Previous;
};

// Plays the given profile for the life of the object (screens are rebuilt from it), then the
// built-in one again.
class ProfileScope
{
public:
    explicit ProfileScope(const DeviceProfile& profile)
    {
        UIDevice::setProfileForTesting(profile);
        UIScreen::resetScreensForTesting();
    }
    ~ProfileScope()
    {
        UIDevice::setProfileForTesting(DeviceProfile());
        UIScreen::resetScreensForTesting();
    }
};
} // namespace iostest
