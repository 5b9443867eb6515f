// The scripted state of a state file (LoadScriptedState), and the file a player run names in
// ORVEL_SERVICE_STATE. The file is checked whole before anything of it is applied, so a faulty
// one leaves the services as they were, unreachable in a player run, with one logged error.

#include "External/Plugins/ServicePluginsInternal.h"
#include "Runtime/Utilities/LogAssert.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

using namespace ServicePlugins;

namespace
{
    // Texts of the file longer than this are refused (an identifier, an alias, a title).
    constexpr std::size_t kMaxText = 256;
    // So many friends, leaderboards or scores of one player at most.
    constexpr std::size_t kMaxEntries = 1000;

    // Gathers what the file says while it is still being checked. Nothing here reaches the shared
    // state until ReadState has returned without a fault, so a fault halfway through only discards
    // this local object. The initial values are what an omitted optional field means: signed in,
    // no refused sign-ins, empty lists.
    struct Scripted
    {
        bool hasGameService = false;
        bool hasSocialSession = false;
        std::string accessToken;
        std::string permissionsJson;
        bool signedIn = true;
        // ReadState admits only 0 to 1000, so the later narrowing to int loses nothing.
        long long refusedSignIns = 0;
        std::string alias;
        std::string playerId;
        std::vector<std::pair<std::string, std::string>> leaderboards;
        std::vector<std::pair<std::string, std::string>> friends;
        // The local player's scores and those of the friends share this one list and are told
        // apart by their playerId.
        std::vector<Score> scores;
    };

    // Each reader returns the fault of the value (empty when it is good), naming the field.
    std::string ReadText(const nlohmann::json& object, const std::string& where, const char* field, std::string& value, bool required)
    {
        // `where` is a prefix that ends in a dot, so "gameService." and "alias" give the fault
        // text: has no "gameService.alias". When an optional field is absent, `value` keeps what
        // it held before.
        auto found = object.find(field);
        if (found == object.end())
            return required ? "has no \"" + where + field + "\"" : "";
        if (!found->is_string())
            return "field \"" + where + field + "\" is not a text";
        // get_ref throws when the value has another type, so the is_string check has to stay in
        // front of it.
        const std::string& text = found->get_ref<const std::string&>();
        // The size counts UTF-8 bytes, not characters: a title of 100 three-byte characters takes
        // 300 bytes and is refused.
        if (text.empty() || text.size() > kMaxText)
            return "field \"" + where + field + "\" is empty or longer than " + std::to_string(kMaxText) + " bytes";
        value = text;
        return "";
    }

    // Appends one score for each leaderboard named in the player's "scores" object. The caller
    // must have read the player's identifier already, because it is copied into each score. An
    // absent object is no fault and adds nothing.
    std::string ReadScores(const nlohmann::json& player, const std::string& where, const std::string& playerId, Scripted& scripted)
    {
        auto found = player.find("scores");
        if (found == player.end())
            return "";
        if (!found->is_object() || found->size() > kMaxEntries)
            return "field \"" + where + "scores\" is not an object of at most " + std::to_string(kMaxEntries) + " scores";
        for (const auto& [board, value] : found->items())
        {
            if (board.empty() || board.size() > kMaxText)
                return "field \"" + where + "scores\" names an empty or overlong leaderboard";
            // A number written with a fraction, such as 3.0, is parsed as a floating-point value
            // and is refused. So is an integer too large for 64 bits, because the parser falls
            // back to floating point for it.
            if (!value.is_number_integer())
                return "field \"" + where + "scores." + board + "\" is not a whole number";
            Score score;
            score.playerId = playerId;
            score.category = board;
            // The parser keeps non-negative integers as unsigned, so a value can exceed the signed
            // range. Such a value is clamped: 18446744073709551615 becomes 9223372036854775807
            // instead of wrapping to -1.
            score.value = value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                ? std::numeric_limits<std::int64_t>::max() : value.get<std::int64_t>();
            // The file carries no dates, so a score counts as made at the moment it is loaded.
            score.date = SecondsSince1970();
            scripted.scores.push_back(score);
        }
        return "";
    }

    // Hands back a pointer into the parsed document, valid only while that document lives. Null
    // means the field is absent, which is no fault, so callers test for null before looping; an
    // empty list gives a non-null pointer of size 0.
    std::string ReadArray(const nlohmann::json& object, const char* field, const nlohmann::json*& array)
    {
        array = nullptr;
        auto found = object.find(field);
        if (found == object.end())
            return "";
        if (!found->is_array() || found->size() > kMaxEntries)
            return "field \"gameService." + std::string(field) + "\" is not a list of at most " + std::to_string(kMaxEntries) + " entries";
        array = &*found;
        return "";
    }

    // "socialSession": { "accessToken": text, "permissions": [texts] }: the social network's
    // session is open with that token and those permissions.
    std::string ReadSocialSession(const nlohmann::json& root, Scripted& scripted)
    {
        auto session = root.find("socialSession");
        if (session == root.end())
            return "";
        if (!session->is_object())
            return "field \"socialSession\" is not an object";
        std::string fault;
        if (!(fault = ReadText(*session, "socialSession.", "accessToken", scripted.accessToken, true)).empty())
            return fault;
        // Starting from an empty array means that omitted permissions are stored as the text []
        // and not as an empty text.
        nlohmann::json permissions = nlohmann::json::array();
        auto found = session->find("permissions");
        if (found != session->end())
        {
            if (!found->is_array() || found->size() > kMaxEntries)
                return "field \"socialSession.permissions\" is not a list of at most " + std::to_string(kMaxEntries) + " texts";
            for (const nlohmann::json& permission : *found)
                if (!permission.is_string() || permission.get_ref<const std::string&>().empty()
                    || permission.get_ref<const std::string&>().size() > kMaxText)
                    return "field \"socialSession.permissions\" holds something other than a text of 1 to "
                        + std::to_string(kMaxText) + " bytes";
            permissions = *found;
        }
        // The checked list is stored as compact JSON text, for example ["email","user_likes"], the
        // form in which the state keeps permissions.
        scripted.permissionsJson = permissions.dump();
        scripted.hasSocialSession = true;
        return "";
    }

    // Checks the sections in turn and returns the first fault found. The order matters inside
    // "gameService": the local playerId has to be known before the scores and friends are read,
    // since both use it.
    std::string ReadState(const nlohmann::json& root, Scripted& scripted)
    {
        if (!root.is_object())
            return "is not a JSON object";
        // Without this a file whose only section name is misspelled would load successfully and
        // change nothing.
        if (root.find("gameService") == root.end() && root.find("socialSession") == root.end())
            return "has neither \"gameService\" nor \"socialSession\"";
        std::string fault = ReadSocialSession(root, scripted);
        if (!fault.empty())
            return fault;
        auto service = root.find("gameService");
        if (service == root.end())
            return "";
        if (!service->is_object())
            return "field \"gameService\" is not an object";
        scripted.hasGameService = true;
        auto signedIn = service->find("signedIn");
        if (signedIn != service->end())
        {
            if (!signedIn->is_boolean())
                return "field \"gameService.signedIn\" is not true or false";
            scripted.signedIn = signedIn->get<bool>();
        }
        auto refused = service->find("refusedSignIns");
        if (refused != service->end())
        {
            // An unsigned value above the signed range turns negative in get<long long>, so
            // 18446744073709551615 reads as -1 and the lower bound refuses it.
            if (!refused->is_number_integer() || refused->get<long long>() < 0 || refused->get<long long>() > 1000)
                return "field \"gameService.refusedSignIns\" is not a whole number from 0 to 1000";
            scripted.refusedSignIns = refused->get<long long>();
        }
        // The || chain runs the readers from left to right and stops at the first fault, which
        // stays in `fault`. ReadScores therefore runs only after playerId has been filled.
        if (!(fault = ReadText(*service, "gameService.", "alias", scripted.alias, true)).empty()
            || !(fault = ReadText(*service, "gameService.", "playerId", scripted.playerId, true)).empty()
            || !(fault = ReadScores(*service, "gameService.", scripted.playerId, scripted)).empty())
            return fault;
        const nlohmann::json* leaderboards;
        if (!(fault = ReadArray(*service, "leaderboards", leaderboards)).empty())
            return fault;
        for (std::size_t i = 0; leaderboards != nullptr && i < leaderboards->size(); ++i)
        {
            const nlohmann::json& entry = (*leaderboards)[i];
            const std::string where = "gameService.leaderboards[" + std::to_string(i) + "].";
            // Dropping the final dot turns "gameService.leaderboards[2]." into the name of the
            // entry itself.
            if (!entry.is_object())
                return "field \"" + where.substr(0, where.size() - 1) + "\" is not an object";
            std::string title, identifier;
            if (!(fault = ReadText(entry, where, "title", title, true)).empty()
                || !(fault = ReadText(entry, where, "identifier", identifier, true)).empty())
                return fault;
            // The title comes first in this pair, whereas the friends' pairs below start with the
            // identifier.
            scripted.leaderboards.emplace_back(title, identifier);
        }
        const nlohmann::json* friends;
        if (!(fault = ReadArray(*service, "friends", friends)).empty())
            return fault;
        for (std::size_t i = 0; friends != nullptr && i < friends->size(); ++i)
        {
            const nlohmann::json& entry = (*friends)[i];
            const std::string where = "gameService.friends[" + std::to_string(i) + "].";
            if (!entry.is_object())
                return "field \"" + where.substr(0, where.size() - 1) + "\" is not an object";
            std::string id, alias;
            if (!(fault = ReadText(entry, where, "playerId", id, true)).empty()
                || !(fault = ReadText(entry, where, "alias", alias, true)).empty())
                return fault;
            // Scores are told apart by playerId alone, so a friend with the local player's
            // identifier would mix both players' scores.
            if (id == scripted.playerId)
                return "field \"" + where + "playerId\" is the local player's";
            // A plain scan is enough here: with at most 1000 friends it makes fewer than 500,000
            // comparisons.
            for (const auto& known : scripted.friends)
                if (known.first == id)
                    return "field \"" + where + "playerId\" repeats the friend \"" + id + "\"";
            if (!(fault = ReadScores(entry, where, id, scripted)).empty())
                return fault;
            scripted.friends.emplace_back(id, alias);
        }
        return "";
    }
}

namespace ServicePlugins
{
    // Reads, parses and checks the file into a local object, then copies it into the shared state
    // in one locked step. It takes StateMutex itself, so the caller must not hold it.
    bool LoadScriptedState(const std::string& path)
    {
        std::string fault;
        Scripted scripted;
        std::ifstream stream(path, std::ios::binary);
        std::stringstream text;
        // An empty file sets the failure flag on `text`, not on `stream`, so it passes the read
        // check below and is reported as invalid JSON.
        if (stream)
            text << stream.rdbuf();
        if (!stream || stream.bad())
            fault = "cannot be read";
        else
        {
            // The last argument turns exceptions off; a syntax error gives a discarded value,
            // tested on the next line.
            const nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
            fault = root.is_discarded() ? "is not valid JSON" : ReadState(root, scripted);
        }
        if (!fault.empty())
        {
            ErrorString("Service plug-ins: the scripted state \"" + path + "\" " + fault + "; nothing of it is used");
            return false;
        }
        // The lock is taken only after the file work, so other threads wait for the copying and
        // not for the disk.
        std::lock_guard<std::mutex> lock(StateMutex());
        State& state = GetState();
        if (scripted.hasGameService)
        {
            // The two flags are always opposites after a load. Refusals count only for a player
            // who is not signed in: "signedIn": true with "refusedSignIns": 3 stores 0.
            state.gameServiceAuthenticated = scripted.signedIn;
            state.gameServiceSignsIn = !scripted.signedIn;
            state.gameServiceRefusals = scripted.signedIn ? 0 : static_cast<int>(scripted.refusedSignIns);
            state.alias = scripted.alias;
            state.playerId = scripted.playerId;
            // The lists replace earlier ones instead of adding to them. Achievements have no place
            // in the file and stay as they were.
            state.leaderboards = std::move(scripted.leaderboards);
            state.friends = std::move(scripted.friends);
            state.scores = std::move(scripted.scores);
        }
        // The sections are applied independently, so a file with only one of them leaves the other
        // service untouched.
        if (scripted.hasSocialSession)
        {
            state.socialLoggedIn = true;
            state.accessToken = scripted.accessToken;
            state.permissionsJson = scripted.permissionsJson;
        }
        return true;
    }

    void LoadScriptedStateOfEnvironment()
    {
        const char* path = std::getenv("ORVEL_SERVICE_STATE");
        // An empty variable counts as unset. The result can be ignored because a failed load has
        // already logged its error.
        if (path != nullptr && path[0] != '\0')
            LoadScriptedState(path);
    }
}
