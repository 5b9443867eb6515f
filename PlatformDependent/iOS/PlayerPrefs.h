#pragma once

// Player preferences: named texts, integers and floats that survive between runs, kept in the
// platform's user-defaults store (a file of the application's library folder:
// "Preferences/<bundle identifier>.json", "orvel-player" when the bundle names none).
//
// Every "@" of a key is stored as "_", so "a@b" and "a_b" name the same preference. Reads answer
// only entries of their own kind: GetInt only integers, GetString only texts, GetFloat floats and
// integers; anything else gives the caller's default. Values are written to the file by Sync (and
// by the store's owner when the player pauses). Safe from any thread: the store locks itself.

#include <string>

class PlayerPrefs
{
public:
    // Stores a text under key. False when the store refuses it (a key or text that is not valid
    // UTF-8). The empty key names one entry like any other.
    static bool SetString(const std::string& key, const std::string& value);
    // The text stored under key, or defaultValue when the key is missing or holds another kind.
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());

    static bool SetInt(const std::string& key, int value);
    // The integer stored under key (its low 32 bits), or defaultValue when the key is missing or
    // holds a float or a text.
    static int GetInt(const std::string& key, int defaultValue = 0);

    // False also for values that are not finite.
    static bool SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);

    // True for an entry of any kind.
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes pending changes to the store's file. False when it cannot be written (the store's log
    // line for the first of a run of failures, and one when writing works again); the values stay
    // and a later Sync tries again.
    static bool Sync();

    // The stored form of a key: every "@" replaced by "_".
    static std::string EscapeKey(const std::string& key);
    // Path of the store's file (empty while the library folder cannot be named).
    static std::string GetStorePath();
};
