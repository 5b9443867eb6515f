#pragma once

// Player preferences: named integers and strings.
//
// The values are kept in this process's memory for now; they do not yet survive between runs
// (the user-defaults file in the application's library folder is still to come). Safe from any
// thread. No failure is reported.

#include <string>

class PlayerPrefs
{
public:
    // Stores a string under key (replacing any value); returns true.
    static bool SetString(const std::string& key, const std::string& value);
    // The string stored under key, or defaultValue when the key is missing or holds no string.
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());

    // Stores an integer under key (replacing any value); returns true.
    static bool SetInt(const std::string& key, int value);
    // The integer stored under key, or defaultValue when the key is missing or holds no integer.
    static int GetInt(const std::string& key, int defaultValue = 0);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
};
