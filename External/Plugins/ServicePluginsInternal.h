#pragma once
// What the plug-ins of this library share: the journal, the answers through the engine's queued
// messages, text results and the scripted state. Not for callers outside External/Plugins.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "External/Plugins/ServicePlugins.h"

namespace ServicePlugins
{
    // One argument as it crossed.
    struct Argument
    {
        enum Kind { kText, kFlag, kInt32, kInt64, kUInt64, kFloat, kDouble };

        Argument(const char* text) : kind(kText), text(text) {}
        Argument(std::int32_t value) : kind(kInt32), integer(value) {}
        Argument(std::int64_t value) : kind(kInt64), integer(value) {}
        Argument(std::uint64_t value) : kind(kUInt64), unsignedInteger(value) {}
        Argument(float value) : kind(kFloat), real(value) {}
        Argument(double value) : kind(kDouble), real(value) {}
        static Argument Flag(unsigned char value)
        {
            Argument argument(static_cast<std::int32_t>(value));
            argument.kind = kFlag;
            return argument;
        }

        Kind kind;
        const char* text = nullptr;
        std::int64_t integer = 0;
        std::uint64_t unsignedInteger = 0;
        double real = 0;
    };

    // Reads the state file ORVEL_SERVICE_STATE names, if it names one (the first plug-in call
    // does, once).
    void LoadScriptedStateOfEnvironment();

    // Writes the call to the journal when it is on (one relaxed load when it is off).
    void Record(const char* name, std::initializer_list<Argument> arguments = {});

    // Sends the plug-in's answer to the manager object, delivered in a later frame; dropped when
    // the engine's message queue is not part of the program.
    void Answer(const char* objectName, const char* methodName, const std::string& text);
    // Resumes the engine that showing an interstitial paused, without answering a dismissal.
    void ResumeEngineAfterInterstitial();

    // A heap copy for a text result; null for no text.
    char* CopyResult(const std::string* text);

    // The text of a crossed argument: null as the empty text.
    inline std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

    // Escapes a text as a JSON string (with its quotes).
    std::string JsonString(const std::string& text);

    struct Score
    {
        std::string playerId;
        std::string category;
        std::int64_t value = 0;
        std::uint64_t context = 0;
        double date = 0;
    };

    struct Achievement
    {
        std::string identifier;
        std::string title;
        float percentComplete = 0;
        double lastReportedDate = 0;
    };

    struct State
    {
        // The game service.
        bool gameServiceAuthenticated = false;
        // Available but not signed in yet: the next sign-in request signs the player in.
        bool gameServiceSignsIn = false;
        // So many sign-in requests are cancelled by the player before one signs in.
        int gameServiceRefusals = 0;
        std::string alias;
        std::string playerId;
        std::vector<std::pair<std::string, std::string>> leaderboards;  // (title, identifier)
        std::vector<std::pair<std::string, std::string>> friends;       // (player identifier, alias)
        std::vector<Score> scores;
        std::vector<Achievement> achievements;

        // Interstitials.
        bool interstitialCached = false;
        bool interstitialShown = false;
        std::string shownLocation;

        // The social network.
        bool socialLoggedIn = false;
        std::string accessToken;
        std::string permissionsJson;
        bool socialLoginOpens = false;
        std::string loginAccessToken;
        std::string loginPermissionsJson;
        bool reauthorizationGrants = false;

        // Push notifications and the installation.
        bool hasPushToken = false;
        std::string pushToken;
        std::string pushListener;
        bool installationIdGenerated = false;
        std::string installationId;
    };

    // The state under its lock; keep the lock only while reading or changing it (never while
    // answering: the message queue has its own lock, the engine's pause calls scripts).
    std::mutex& StateMutex();
    State& GetState();
    // A copy of the state, taken under the lock, for answers made without it.
    State Snapshot();

    // Seconds since 1970 now, for the dates the game service reports.
    double SecondsSince1970();
}

// The manager objects the plug-ins answer.
inline constexpr char kChartBoostManager[] = "ChartBoostManager";
inline constexpr char kFlurryManager[] = "FlurryManager";
inline constexpr char kGameCenterManager[] = "GameCenterManager";
inline constexpr char kFacebookManager[] = "FacebookManager";
inline constexpr char kTwitterManager[] = "TwitterManager";
inline constexpr char kSharingManager[] = "SharingManager";
