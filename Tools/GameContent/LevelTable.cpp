/*
 * Builds level scenes from template scenes and the rows of text tables, inside the "levels" list
 * of a build description. ExpandLevelTables reads the levelTable entries, has ParseLevelTable turn
 * their tables into rows, settles which entry makes each scene of the packs, and calls
 * MakeLevelScene for a scene with a row. PutRowInTemplate is the walk that fills template markers
 * here and for the groceries, whose table also shares TableLines and SplitTableCell.
 * DropUnusedLevelContent belongs after the expansion, because it acts only on scenes that carry
 * the mark MakeLevelScene leaves.
 */
#include "Tools/GameContent/LevelTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "Runtime/Utilities/FileUtilities.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/GameContent/GameMeshes.h"
#include "Tools/GameContent/GeneratedContent.h"

namespace
{
    // Marks a scene made from a table until its unused content is dropped.
    const char* const kMadeFromTable = "madeFromLevelTable";

    // From a row's mode name to the script class put on the Mode object. The message for an
    // unknown mode in MakeLevelScene lists the names by hand, so a mode added here has to be added
    // there too.
    const std::map<std::string, std::string>& ModeClasses()
    {
        static const std::map<std::string, std::string> modes = { { "B", "GameModeB" }, { "C", "GameModeC" }, { "D", "GameModeD" },
            { "Bagging", "BaggingMode" } };
        return modes;
    }

    // From a row's objective to the component put on LevelSetup. The short name also decides which
    // way the thresholds run and whether they are written as whole numbers.
    const std::map<std::string, std::string>& ObjectiveClasses()
    {
        static const std::map<std::string, std::string> kinds = { { "meter", "HudMeter" }, { "counter", "HudCounter" },
            { "timer", "HudTimer" }, { "clock", "HudStars" } };
        return kinds;
    }

    // A row names its goal by the class itself, so this set serves only to catch a name that is
    // not one.
    const std::set<std::string>& GoalClasses()
    {
        static const std::set<std::string> goals = { "LevelGoalCommon", "LevelGoalA", "LevelGoalB", "LevelGoalC", "LevelGoalD",
            "LevelGoalE", "LevelGoalF", "LevelGoalG", "LevelGoalH" };
        return goals;
    }

    const std::set<std::string>& RuleClasses()
    {
        static const std::set<std::string> rules = { "AverageFillRule", "ExactBagRule", "LevelEventRule", "CrushTypeCountRule",
            "ClearBeltRule", "GoalCounterRule", "CritterChainRule", "ReleaseCountRule", "TriggerCountRuleA", "TriggerCountRuleB",
            "TriggerCountRuleC", "ThemeRule", "FullBagRule", "QuickCrushRule", "GoalTrackerRule", "HintRule" };
        return rules;
    }

    // The caption of a bonus rule the row names no caption for: a text key of the sheets per rule
    // class. A class without one keeps the rule's own caption.
    const std::map<std::string, std::string>& BonusCaptionKeys()
    {
        static const std::map<std::string, std::string> keys = { { "AverageFillRule", "BONUS_AVERAGE_FILL" },
            { "ClearBeltRule", "BONUS_CLEAR_BELT" }, { "FullBagRule", "BONUS_FULL_BAG" }, { "LevelEventRule", "BONUS_FEW_BAGS" },
            { "ReleaseCountRule", "BONUS_RELEASE_COUNT" } };
        return keys;
    }

    // The keys of a level row besides the tuning keys, the template's own keys and the dotted
    // ones. "rule" is not here because ParseLevelTable takes it before it looks a key up.
    const std::set<std::string>& RowKeys()
    {
        static const std::set<std::string> keys = { "mode", "tuning", "goal", "objective", "thresholds", "bonus1", "bonus2",
            "bonus1Label", "bonus2Label", "timeLimit", "timeOut", "deliver", "deliverLoop", "deliverRandom", "coins", "killZone",
            "watcher", "shaker", "tutorial" };
        return keys;
    }

    bool IsNumber(const std::string& text, double& value)
    {
        if (text.empty())
            return false;
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        // strtod stops at the first character it cannot use, so 12s fails because the end was not
        // reached. isfinite refuses inf, nan and numbers too large for a double.
        return end != nullptr && *end == '\0' && std::isfinite(value);
    }

    // A cell's value as JSON: a whole number, a number, true or false, else the text.
    nlohmann::json Typed(const std::string& text)
    {
        if (text == "true")
            return true;
        if (text == "false")
            return false;
        double number = 0;
        if (IsNumber(text, number))
        {
            // 3 becomes a whole number, while 3.0 and 1e3 stay floating point because of how they
            // are written. 3000000000 does not fit an int, so it stays a double and the cast is
            // kept in range.
            if (text.find_first_of(".eE") == std::string::npos && std::abs(number) < 2147483648.0)
                return int(number);
            return number;
        }
        return text;
    }

    // Just an empty text, false and 0 count as off, so a levelOption is on for any other value, be
    // it a number or a name.
    bool Truthy(const std::string& text) { return !text.empty() && text != "false" && text != "0"; }

    std::vector<std::string> Split(const std::string& text, char separator)
    {
        std::vector<std::string> parts;
        std::string part;
        std::istringstream in(text);
        while (std::getline(in, part, separator))
            parts.push_back(part);
        // getline gives no empty part behind a last separator. Adding it lets the callers see the
        // stray comma in "10,20,30," as a part that is no number.
        if (!text.empty() && text.back() == separator)
            parts.push_back("");
        return parts;
    }

    std::vector<std::string> Words(const std::string& line)
    {
        std::vector<std::string> words;
        std::istringstream in(line);
        std::string word;
        while (in >> word)
            words.push_back(word);
        return words;
    }

    const std::string& ValueOr(const std::map<std::string, std::string>& values, const std::string& key, const std::string& fallback)
    {
        const auto found = values.find(key);
        return found != values.end() ? found->second : fallback;
    }

    // The problems of one row, at the table's place with the row's line and scene.
    struct RowProblems
    {
        // These are references, so the object must not outlive the path, row and errors it was
        // made with.
        const JsonPath& where;
        const LevelRow& row;
        BuildErrors& errors;
        std::size_t before;

        RowProblems(const JsonPath& at, const LevelRow& r, BuildErrors& e) : where(at), row(r), errors(e), before(e.Count()) {}
        void Add(const std::string& message)
        {
            errors.Add(where, "line " + std::to_string(row.line) + " (" + row.scene + "): " + message);
        }
        // Looks only at problems added since this object was made, because `errors` also holds
        // those of other rows and tables.
        bool Clean() const { return errors.Count() == before; }
    };

    // "<class>[,<field>:<value>]..." as a script component, or null after reporting.
    nlohmann::json RuleComponent(const std::string& spec, const std::string& key, RowProblems& problems)
    {
        // "LevelEventRule,limit:3" gives the script LevelEventRule with a field "limit" of 3. A
        // comma starts a new setting, so a value cannot contain one.
        const std::vector<std::string> parts = Split(spec, ',');
        if (parts.empty() || RuleClasses().count(parts[0]) == 0)
        {
            problems.Add("\"" + key + "\" names no rule class: \"" + (parts.empty() ? spec : parts[0]) + "\"");
            // The null does not get into a scene, since MakeLevelScene stops at the reported
            // problem before it uses its rules.
            return nullptr;
        }
        nlohmann::json fields = nlohmann::json::object();
        for (std::size_t i = 1; i < parts.size(); ++i)
        {
            // Only the first colon divides, so a value may contain more of them. A setting without
            // a field name or without a value is refused.
            const std::size_t colon = parts[i].find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == parts[i].size())
            {
                problems.Add("\"" + key + "\": a rule's setting is \"<field>:<value>\", not \"" + parts[i] + "\"");
                return nullptr;
            }
            fields[parts[i].substr(0, colon)] = Typed(parts[i].substr(colon + 1));
        }
        return { { "script", parts[0] }, { "fields", fields } };
    }

    nlohmann::json TableRef(const std::string& path) { return { { "ref", path } }; }
    nlohmann::json ScriptRef(const std::string& path, const std::string& script) { return { { "ref", path }, { "script", script } }; }

    // Gives the first object with that path, or null when the level has no such list or object.
    // The pointer leads into the list itself and may go stale once an object is added there.
    nlohmann::json* FindObject(nlohmann::json& level, const std::string& path)
    {
        if (!level.contains("gameObjects") || !level["gameObjects"].is_array())
            return nullptr;
        for (nlohmann::json& object : level["gameObjects"])
            if (object.is_object() && object.value("path", nlohmann::json()) == path)
                return &object;
        return nullptr;
    }

    void AddComponent(nlohmann::json& object, nlohmann::json component)
    {
        if (!object.contains("components"))
            object["components"] = nlohmann::json::array();
        object["components"].push_back(std::move(component));
    }

    // Fields "<prefix>.<field>" of the row.
    nlohmann::json PrefixedFields(const LevelRow& row, const std::string& prefix)
    {
        nlohmann::json fields = nlohmann::json::object();
        // For the prefix "mode", the cell mode.speed=2 gives a field "speed" of 2. The length test
        // leaves out a key that ends at the dot and so names no field.
        for (const auto& [key, value] : row.values)
            if (key.size() > prefix.size() + 1 && key.compare(0, prefix.size() + 1, prefix + ".") == 0)
                fields[key.substr(prefix.size() + 1)] = Typed(value);
        return fields;
    }

    // The template's levelOption objects and levelValue stand-ins, for one row.
    void ApplyTemplateMarkers(nlohmann::json& level, const LevelRow& row, RowProblems& problems)
    {
        // The row's value wins, then the template's default, and with neither a problem is added.
        // Returning true ends the walk at this value, so what was put in is not searched for
        // markers.
        const auto standIn = [&](nlohmann::json& value, const JsonPath*) {
            if (!value.is_object() || !value.contains("levelValue"))
                return false;
            const nlohmann::json key = value["levelValue"];
            const auto found = key.is_string() ? row.values.find(key.get<std::string>()) : row.values.end();
            if (found != row.values.end())
                value = Typed(found->second);
            else if (value.contains("default"))
                value = value["default"];
            else
                problems.Add("the template needs the row's \"" + key.dump() + "\"");
            return true;
        };
        // Asked of list items only, before the walk goes into them. An object dropped here
        // therefore needs no row values for the markers inside it, and a kept one loses its marker
        // so that it does not stay in the scene.
        const auto option = [&](nlohmann::json& item) {
            if (!item.is_object() || !item.contains("levelOption"))
                return true;
            const nlohmann::json key = item["levelOption"];
            if (!key.is_string() || !Truthy(ValueOr(row.values, key.get<std::string>(), "")))
                return false;
            item.erase("levelOption");
            return true;
        };
        PutRowInTemplate(level, nullptr, standIn, option);
    }
}

std::vector<TableLine> TableLines(const std::string& text)
{
    std::vector<TableLine> lines;
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in a message is the line's place in
    // the file.
    for (int number = 1; std::getline(in, line); ++number)
    {
        // getline leaves the carriage return of a Windows line end, which would otherwise turn up
        // in messages that quote the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> words = Words(line);
        // Only a # at the start of the first word makes a comment; further along it belongs to a
        // cell. No line without words gets through, so callers may read words[0] untested.
        if (words.empty() || words[0].front() == '#')
            continue;
        lines.push_back({ number, line, std::move(words) });
    }
    return lines;
}

bool SplitTableCell(const std::string& cell, std::string& key, std::string& value)
{
    // Splits at the first equals sign, so a=b=c has the value b=c. Without one the whole cell is
    // the key and the value is empty. Both are filled in even when the result is false, and the
    // grocery table's reader uses them then.
    const std::size_t equals = cell.find('=');
    key = cell.substr(0, equals);
    value = equals == std::string::npos ? "" : cell.substr(equals + 1);
    return !key.empty() && !value.empty();
}

void PutRowInTemplate(
    nlohmann::json& value, const JsonPath* at, const TemplateReplace& replace, const TemplateKeep& keep)
{
    // Asked before anything else, so that a marker object is replaced whole and neither its
    // members nor the new value are walked into.
    if (replace(value, at))
        return;
    if (value.is_object())
    {
        for (auto member = value.begin(); member != value.end(); ++member)
        {
            // A null path means that the caller wants no places, and it stays null all the way
            // down.
            const JsonPath below = at != nullptr ? at->Key(member.key()) : JsonPath();
            PutRowInTemplate(member.value(), at != nullptr ? &below : nullptr, replace, keep);
        }
        return;
    }
    if (!value.is_array())
        return;
    // Items may drop out, so the list is built anew and the kept ones are moved over in their
    // order.
    nlohmann::json kept = nlohmann::json::array();
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        nlohmann::json& item = value[i];
        if (keep && !keep(item))
            continue;
        // `i` counts dropped items as well, so the path names the item's place in the template as
        // it was written.
        const JsonPath below = at != nullptr ? at->Index(i) : JsonPath();
        PutRowInTemplate(item, at != nullptr ? &below : nullptr, replace, keep);
        kept.push_back(std::move(item));
    }
    value = std::move(kept);
}

// The one list of belt and spawner values. ParseLevelTable accepts them on both kinds of line and
// MakeLevelScene demands every one, so a key added here must be given for each row, by its tuning
// set or by the row.
const std::vector<std::string>& TuningKeys()
{
    static const std::vector<std::string> keys = { "beltMode", "prefillBelt", "killAreaOn", "startPause", "spawnInterval", "startSpeed",
        "speedUpDelay", "speedUpRate", "beltMaxSpeed", "blockedPause" };
    return keys;
}

namespace
{
    // Also goes into defaults and optional objects, so a key counts however deep its marker sits.
    void CollectTemplateKeys(const nlohmann::json& value, std::set<std::string>& keys)
    {
        if (value.is_object())
            for (const char* marker : { "levelValue", "levelOption" })
                if (value.contains(marker) && value[marker].is_string())
                    keys.insert(value[marker].get<std::string>());
        if (value.is_object() || value.is_array())
            for (const nlohmann::json& item : value)
                CollectTemplateKeys(item, keys);
    }
}

// ParseLevelTable takes the result to tell a key that the template asks for from a misspelt one.
std::set<std::string> TemplateKeys(const nlohmann::json& templateLevel)
{
    std::set<std::string> keys;
    CollectTemplateKeys(templateLevel, keys);
    return keys;
}

bool ParseLevelTable(const std::string& text, const JsonPath& where, LevelTable& table, BuildErrors& errors,
    const std::set<std::string>& templateKeys)
{
    const std::size_t before = errors.Count();
    std::set<std::string> scenes;
    const std::set<std::string> tuningKeys(TuningKeys().begin(), TuningKeys().end());
    for (const TableLine& line : TableLines(text))
    {
        const std::vector<std::string>& words = line.words;
        const std::string at = "line " + std::to_string(line.number) + ": ";
        // An equals sign in the second word means that the name was left out. In "level mode=B"
        // the cell would otherwise be taken for the scene.
        if ((words[0] != "tuning" && words[0] != "level") || words.size() < 2 || words[1].find('=') != std::string::npos)
        {
            errors.Add(where,
                at + "a line is \"tuning <name> key=value ...\" or \"level <scene> key=value ...\", not \"" + line.text
                    + "\"");
            continue;
        }
        // Serves both kinds of line; on a tuning line `scene` holds the name of the set.
        LevelRow row;
        row.scene = words[1];
        row.line = line.number;
        for (std::size_t i = 2; i < words.size(); ++i)
        {
            std::string key, value;
            if (!SplitTableCell(words[i], key, value))
            {
                errors.Add(where, at + "not a \"key=value\" cell: \"" + words[i] + "\"");
                continue;
            }
            // A level may have several rules, so these cells go to a list of their own, past the
            // test for a key given twice. On a tuning line "rule" is an unknown key.
            if (words[0] == "level" && key == "rule")
            {
                row.rules.push_back(value);
                continue;
            }
            // Keys that begin with mode., goal. or objective. are taken whatever follows the dot,
            // since they become fields of script components and there is no list of those here.
            const bool known = words[0] == "tuning"
                ? tuningKeys.count(key) != 0
                : RowKeys().count(key) != 0 || tuningKeys.count(key) != 0 || templateKeys.count(key) != 0 || key.rfind("mode.", 0) == 0
                    || key.rfind("goal.", 0) == 0
                    || key.rfind("objective.", 0) == 0;
            if (!known)
                errors.Add(where, at + "unknown key \"" + key + "\"");
            else if (!row.values.emplace(key, value).second)
                errors.Add(where, at + "\"" + key + "\" is given twice");
        }
        if (words[0] == "tuning")
        {
            // Sets are looked up only when a scene is made, so a tuning line may stand below the
            // levels that use it. Of two sets with one name the first is kept.
            if (!table.tunings.emplace(row.scene, row.values).second)
                errors.Add(where, at + "the tuning set \"" + row.scene + "\" is named twice");
            continue;
        }
        if (!scenes.insert(row.scene).second)
            errors.Add(where, at + "the scene \"" + row.scene + "\" has a row already");
        table.rows.push_back(std::move(row));
    }
    return errors.Count() == before;
}

bool MakeLevelScene(const nlohmann::json& templateLevel, const LevelRow& row, const LevelTable& table, const JsonPath& where,
    nlohmann::json& level, BuildErrors& errors)
{
    RowProblems problems(where, row, errors);
    // The empty fallback for ValueOr, which returns a reference to it. As a local of the whole
    // function it stays valid for the references taken with it below.
    const std::string none;
    // Reports a missing value here and returns the empty text, which the checks after it pass
    // over. The function goes on, so one run can show several problems of a row.
    const auto required = [&](const std::string& key) -> const std::string& {
        const std::string& value = ValueOr(row.values, key, none);
        if (value.empty())
            problems.Add("the row needs \"" + key + "\"");
        return value;
    };

    const std::string& mode = required("mode");
    const auto modeClass = ModeClasses().find(mode);
    if (!mode.empty() && modeClass == ModeClasses().end())
        problems.Add("unknown mode \"" + mode + "\" (modes: B, C, D, Bagging)");
    const std::string& goal = required("goal");
    if (!goal.empty() && GoalClasses().count(goal) == 0)
        problems.Add("unknown goal \"" + goal + "\"");
    const std::string& objective = required("objective");
    const auto objectiveClass = ObjectiveClasses().find(objective);
    if (!objective.empty() && objectiveClass == ObjectiveClasses().end())
        problems.Add("unknown objective \"" + objective + "\" (objectives: meter, counter, timer, clock)");

    // 10,20,30 suits a meter, a counter or a timer, and 90,60,45 suits a clock. A part that is no
    // number clears the list, which keeps the order checks from reporting the same cell again.
    std::vector<double> thresholds;
    if (const std::string& text = required("thresholds"); !text.empty())
    {
        for (const std::string& part : Split(text, ','))
        {
            double value = 0;
            if (!IsNumber(part, value))
            {
                problems.Add("thresholds are three numbers, not \"" + text + "\"");
                thresholds.clear();
                break;
            }
            thresholds.push_back(value);
        }
        // The clock's thresholds are times, and a faster finish rates higher: from the slowest
        // time to the fastest. Every other objective counts up to its thresholds.
        if (objective == "clock")
        {
            if (!thresholds.empty() && (thresholds.size() != 3 || !(thresholds[2] > 0) || !(thresholds[0] > thresholds[1])
                                           || !(thresholds[1] > thresholds[2])))
                problems.Add("a clock's thresholds are three times from the slowest to the fastest, the last above 0, not \"" + text
                    + "\"");
        }
        else if (!thresholds.empty() && (thresholds.size() != 3 || !(thresholds[0] > 0) || !(thresholds[0] < thresholds[1])
                                            || !(thresholds[1] < thresholds[2])))
            problems.Add("thresholds are three ascending numbers, the first above 0, not \"" + text + "\"");
    }

    // The belt and spawner values: the tuning set's, then the row's own.
    std::map<std::string, std::string> tuning;
    // The set is copied, so the row's own values put over it below do not reach other rows that
    // use the same set.
    if (const std::string& name = ValueOr(row.values, "tuning", none); !name.empty())
    {
        const auto set = table.tunings.find(name);
        if (set == table.tunings.end())
            problems.Add("no tuning set \"" + name + "\"");
        else
            tuning = set->second;
    }
    nlohmann::json tuningFields = nlohmann::json::object();
    for (const std::string& key : TuningKeys())
    {
        // With startSpeed=2 in the set and startSpeed=3 in the row, the scene gets 3.
        if (const auto own = row.values.find(key); own != row.values.end())
            tuning[key] = own->second;
        const auto value = tuning.find(key);
        if (value == tuning.end())
        {
            problems.Add("the row has no tuning value \"" + key + "\" (from its tuning set or its own)");
            continue;
        }
        double number = 0;
        // These two are switches and must be spelt true or false. The other values are numbers
        // from 0 up, with 0 itself allowed.
        const bool flag = key == "prefillBelt" || key == "killAreaOn";
        if (flag ? (value->second != "true" && value->second != "false") : !IsNumber(value->second, number))
            problems.Add("\"" + key + "\" takes " + (flag ? "true or false" : "a number") + ", not \"" + value->second + "\"");
        else if (!flag && number < 0)
            problems.Add("\"" + key + "\" is not below 0, not \"" + value->second + "\"");
        tuningFields[key] = Typed(value->second);
    }

    // Stays 0 when the row has no limit, and the rule further down is added only above 0. A limit
    // given as 0 is refused, so the two cases cannot be confused.
    double timeLimit = 0;
    const std::string& limitText = ValueOr(row.values, "timeLimit", none);
    if (!limitText.empty() && (!IsNumber(limitText, timeLimit) || !(timeLimit > 0)))
        problems.Add("\"timeLimit\" takes seconds above 0, not \"" + limitText + "\"");
    const std::string& timeOut = ValueOr(row.values, "timeOut", "end");
    if (timeOut != "end" && timeOut != "fail")
        problems.Add("\"timeOut\" is end or fail, not \"" + timeOut + "\"");
    else if (row.values.count("timeOut") != 0 && limitText.empty())
        problems.Add("\"timeOut\" needs a \"timeLimit\"");

    // The delivery's groceries by type, each named by the template's grocery prefabs.
    const nlohmann::json prefabsByType = templateLevel.value("groceryPrefabs", nlohmann::json::object());
    // Keeps the order and the repeats of the list: deliver=1,1,3 gives three references, the first
    // two alike.
    nlohmann::json items = nlohmann::json::array();
    if (const std::string& text = ValueOr(row.values, "deliver", none); !text.empty())
        for (const std::string& part : Split(text, ','))
        {
            // A grocery type, or another delivered thing the template names (the critter).
            double type = 0;
            // A word counts only if the template's groceryPrefabs has it. A number has to be whole
            // and in range first, and is then looked up by the text just as the row writes it.
            const bool named = !IsNumber(part, type) && prefabsByType.contains(part);
            if (!named && (!IsNumber(part, type) || type != std::floor(type) || type < 1 || type > kGroceryTypeCount))
                problems.Add("\"deliver\" lists grocery types 1 to " + std::to_string(kGroceryTypeCount) + ", not \""
                    + part + "\" (nor a delivery the template names)");
            else if (!prefabsByType.contains(part))
                problems.Add("the template names no prefab for grocery type " + part);
            else
                items.push_back({ { "ref", prefabsByType[part] } });
        }
    for (const char* flag : { "deliverLoop", "deliverRandom" })
        if (const std::string& value = ValueOr(row.values, flag, "false"); value != "true" && value != "false")
            problems.Add(std::string("\"") + flag + "\" takes true or false, not \"" + value + "\"");

    nlohmann::json bonus[2];
    for (int i = 0; i < 2; ++i)
    {
        const std::string key = "bonus" + std::to_string(i + 1);
        if (const std::string& spec = required(key); !spec.empty())
            bonus[i] = RuleComponent(spec, key, problems);
    }
    std::vector<nlohmann::json> rules;
    for (const std::string& spec : row.rules)
        rules.push_back(RuleComponent(spec, "rule", problems));

    // Works on a copy, because one template serves many rows. groceryPrefabs was needed only for
    // the delivery above and does not go into the scene.
    level = templateLevel;
    level.erase("groceryPrefabs");
    ApplyTemplateMarkers(level, row, problems);
    // Looked up after the markers are applied, because a levelOption may have dropped one of these
    // objects.
    nlohmann::json* modeObject = FindObject(level, "Mode");
    nlohmann::json* setupObject = FindObject(level, "LevelSetup");
    nlohmann::json* deliveryObject = FindObject(level, "RandomEvents/Delivery");
    if (modeObject == nullptr || setupObject == nullptr || deliveryObject == nullptr)
        problems.Add("the template needs the objects \"Mode\", \"LevelSetup\" and \"RandomEvents/Delivery\"");
    // The last check before the scene is put together. Past it the mode and objective lookups have
    // found their class, there are exactly three thresholds, no rule is null and the three objects
    // exist. On false, `level` is left half made and the caller throws it away.
    if (!problems.Clean())
        return false;

    // The rules the mode checks: the time limit first, then the row's own.
    nlohmann::json ruleObjects = nlohmann::json::array();
    if (timeLimit > 0)
    {
        level["gameObjects"].push_back({ { "path", "Rules/TimeLimit" },
            { "components", { { { "script", "HintRule" }, { "fields", { { "timeLimit", timeLimit }, { "triggerAction", 2 },
                                                                       { "kind", timeOut == "fail" ? 1 : 0 } } } } } } });
        ruleObjects.push_back(TableRef("Rules/TimeLimit"));
    }
    for (std::size_t i = 0; i < rules.size(); ++i)
    {
        // Numbered from 1 in the order of the row's cells, so the second "rule" becomes
        // Rules/Rule2.
        const std::string path = "Rules/Rule" + std::to_string(i + 1);
        level["gameObjects"].push_back({ { "path", path }, { "components", { rules[i] } } });
        ruleObjects.push_back(TableRef(path));
    }
    // Gives the paths below "Rules" their parent, unless the template brings one or the scene has
    // no rules at all.
    if (!ruleObjects.empty() && FindObject(level, "Rules") == nullptr)
        level["gameObjects"].push_back({ { "path", "Rules" } });

    // The list of objects has grown: the places found above are looked up again.
    modeObject = FindObject(level, "Mode");
    nlohmann::json modeFields = PrefixedFields(row, "mode");
    // Set after the row's own fields, so that a mode.ruleObjects cell cannot replace the list.
    modeFields["ruleObjects"] = ruleObjects;
    AddComponent(*modeObject, { { "script", modeClass->second }, { "fields", modeFields } });
    AddComponent(*modeObject, { { "script", "TuningData" }, { "fields", tuningFields } });
    AddComponent(*modeObject, { { "script", goal }, { "fields", PrefixedFields(row, "goal") } });

    setupObject = FindObject(level, "LevelSetup");
    nlohmann::json objectiveFields = PrefixedFields(row, "objective");
    // A threshold of 12 is written as the whole number 12 for a counter or a timer, and as a
    // floating point number for a meter or a clock.
    for (int i = 0; i < 3; ++i)
        objectiveFields["threshold" + std::to_string(i + 1)] = objective == "counter" || objective == "timer"
            ? nlohmann::json(int(thresholds[i])) : nlohmann::json(thresholds[i]);
    AddComponent(*setupObject, { { "script", objectiveClass->second }, { "fields", objectiveFields } });
    nlohmann::json bonusObjects = nlohmann::json::array();
    for (int i = 0; i < 2; ++i)
    {
        const std::string path = "LevelSetup/Bonus" + std::to_string(i + 1);
        nlohmann::json rule = bonus[i];
        // The caption's key is the row's bonus1Label or bonus2Label if given, else the one for the
        // rule's class. With neither, the rule gets no labelKey.
        const auto caption = BonusCaptionKeys().find(rule.value("script", ""));
        const std::string labelKey = ValueOr(row.values, "bonus" + std::to_string(i + 1) + "Label",
            caption != BonusCaptionKeys().end() ? caption->second : none);
        // The captions are a second component on the bonus's own object, so the rule refers to
        // them by its own path and the script's name. This replaces any "labels" setting from the
        // row.
        rule["fields"]["labels"] = ScriptRef(path, "RuleLabels");
        if (!labelKey.empty())
            rule["fields"]["labelKey"] = labelKey;
        nlohmann::json labels = { { "script", "RuleLabels" },
            { "fields", { { "labels", nlohmann::json::array({ { { "textKey", labelKey } } }) } } } };
        nlohmann::json object = { { "path", path } };
        object["components"] = nlohmann::json::array({ labels, rule });
        level["gameObjects"].push_back(std::move(object));
        bonusObjects.push_back(TableRef(path));
    }
    // Two bonus objects have just been added to the list, which may have moved its items, so both
    // pointers are fetched again before they are used.
    setupObject = FindObject(level, "LevelSetup");
    deliveryObject = FindObject(level, "RandomEvents/Delivery");
    AddComponent(*setupObject, { { "script", "LevelSetup" },
        { "fields", { { "objective", ScriptRef("LevelSetup", objectiveClass->second) }, { "ruleObjects", bonusObjects } } } });

    nlohmann::json* trigger = nullptr;
    for (nlohmann::json& component : (*deliveryObject)["components"])
        if (component.value("script", "") == "RandomEventTrigger")
            trigger = &component;
    // The template may bring a trigger with settings of its own, and then only items, loop and
    // randomOrder are overwritten. Without one, a bare trigger is added to hold them.
    if (trigger == nullptr)
    {
        AddComponent(*deliveryObject, { { "script", "RandomEventTrigger" } });
        trigger = &(*deliveryObject)["components"].back();
    }
    (*trigger)["fields"]["items"] = items;
    (*trigger)["fields"]["loop"] = ValueOr(row.values, "deliverLoop", "false") == "true";
    (*trigger)["fields"]["randomOrder"] = ValueOr(row.values, "deliverRandom", "false") == "true";

    // A row for the scene L12 is named Levels/L12.level, whatever template it came from.
    level["name"] = "Levels/" + row.scene + ".level";
    // DropUnusedLevelContent looks for this mark and takes it out again. A scene made without a
    // row does not get it.
    level[kMadeFromTable] = true;
    return true;
}

bool ExpandLevelTables(nlohmann::json& description, BuildErrors& errors, const std::string& baseFolder,
    std::vector<std::string>* levelFiles)
{
    const std::size_t before = errors.Count();
    if (!description.is_object() || !description.contains("levels") || !description["levels"].is_array())
        return true;
    nlohmann::json& levels = description["levels"];

    // Every entry's template, table and scenes, and the packs' scenes in order.
    struct Entry
    {
        JsonPath where;
        // Handed out through levelFiles for each scene this entry makes.
        std::string templateFile;
        nlohmann::json level;
        LevelTable table;
        bool hasTable = false;
        std::set<std::string> packScenes;
        std::set<std::string> chosen;
        // Tells an empty "scenes" list, which chooses nothing, from a missing one, which sets no
        // limit.
        bool hasChosen = false;
    };
    std::vector<Entry> entries;
    // The scenes in the order in which the packs first name them, each once, across the entries.
    // The made levels follow this order and not that of the table rows.
    std::vector<std::string> order;
    // Holds an index into `entries`, not into the levels, since refused entries are not kept and
    // the two run apart.
    std::map<std::string, std::size_t> claimedBy;
    // The place of the first level table, where the made scenes go in. It starts past the end so
    // that std::min takes the first one found, even one that is refused below.
    std::size_t firstAt = levels.size();
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        const nlohmann::json& item = levels[i];
        if (!item.is_object() || item.size() != 1 || !item.contains("levelTable"))
            continue;
        firstAt = std::min(firstAt, i);
        const nlohmann::json& recipe = item["levelTable"];
        Entry entry;
        entry.where = JsonPath().Key("levels").Index(i).Key("levelTable");
        // An unknown member makes the entry malformed, so that a misspelt "table" or "scenes" is
        // reported and does not pass for one left out.
        bool wellFormed = recipe.is_object() && recipe.contains("template") && recipe.contains("packFiles") && recipe["packFiles"].is_array();
        for (auto key = recipe.begin(); wellFormed && key != recipe.end(); ++key)
            wellFormed = key.key() == "template" || key.key() == "packFiles" || key.key() == "table" || key.key() == "scenes";
        if (!wellFormed)
        {
            errors.Add(entry.where, "a level table is { \"template\": <scene file>, \"packFiles\": [ <pack texts> ], \"table\": <level table>, "
                                    "\"scenes\": [ <scene names> ] } (the last two optional)");
            continue;
        }
        if (!ReadContentObject(recipe["template"], entry.where.Key("template"), baseFolder, "a file", entry.level, errors))
            continue;
        entry.templateFile = recipe["template"].get<std::string>();
        if (entry.level.contains("name"))
        {
            errors.Add(entry.where.Key("template"), "a level template takes its name from its row, not \"name\"");
            continue;
        }
        if (recipe.contains("table"))
        {
            std::string text;
            if (!ReadContentFile(recipe["table"], entry.where.Key("table"), baseFolder, "a file", text, errors))
                continue;
            entry.hasTable = true;
            // The result is not needed, as the problems are in `errors`. The rows that could be
            // read stay in use, so the checks that follow can report on them as well.
            ParseLevelTable(text, entry.where.Key("table"), entry.table, errors, TemplateKeys(entry.level));
        }
        if (recipe.contains("scenes"))
        {
            entry.hasChosen = true;
            for (const nlohmann::json& scene : recipe["scenes"])
                if (scene.is_string())
                    entry.chosen.insert(scene.get<std::string>());
        }
        // A pack that cannot be read is skipped and the entry kept, while a template or table that
        // cannot be read ends the entry.
        for (std::size_t k = 0; k < recipe["packFiles"].size(); ++k)
        {
            std::string text;
            if (!ReadContentFile(recipe["packFiles"][k], entry.where.Key("packFiles").Index(k), baseFolder, "a file", text, errors))
                continue;
            for (const std::string& scene : PackSceneNames(text))
            {
                entry.packScenes.insert(scene);
                if (std::find(order.begin(), order.end(), scene) == order.end())
                    order.push_back(scene);
            }
        }
        entries.push_back(std::move(entry));
    }
    // Without a usable entry the levels stay as they are and levelFiles is not written.
    if (entries.empty())
        return errors.Count() == before;

    // Which entry makes each scene: a table row or a chosen name claims it; an entry with
    // neither takes its packs' scenes that no other entry claims.
    for (std::size_t e = 0; e < entries.size(); ++e)
    {
        Entry& entry = entries[e];
        std::set<std::string> claims = entry.chosen;
        // With a "scenes" list, rows outside it claim nothing, so two entries can read the same
        // table and each make its own part. Every row must still name a scene of the entry's
        // packs.
        for (const LevelRow& row : entry.table.rows)
        {
            if (entry.packScenes.count(row.scene) == 0)
                errors.Add(entry.where.Key("table"), "line " + std::to_string(row.line) + ": the scene \"" + row.scene
                    + "\" is in none of the entry's packs");
            else if (!entry.hasChosen || entry.chosen.count(row.scene) != 0)
                claims.insert(row.scene);
        }
        for (const std::string& scene : claims)
        {
            if (entry.packScenes.count(scene) == 0)
                continue;
            // emplace keeps the first claim, so a later entry that wants the same scene finds the
            // other's index and is reported.
            const auto [at, fresh] = claimedBy.emplace(scene, e);
            if (!fresh && at->second != e)
                errors.Add(entry.where, "the scene \"" + scene + "\" is made by two level tables");
        }
    }
    // Runs once all claims are in, and emplace does not displace them. If the packs name A, B and
    // C and another entry has a row for B, an entry with neither table nor scenes gets A and C.
    for (std::size_t e = 0; e < entries.size(); ++e)
        if (!entries[e].hasTable && !entries[e].hasChosen)
            for (const std::string& scene : entries[e].packScenes)
                claimedBy.emplace(scene, e);

    nlohmann::json made = nlohmann::json::array();
    std::vector<std::string> madeFrom;
    for (const std::string& scene : order)
    {
        const auto owner = claimedBy.find(scene);
        if (owner == claimedBy.end())
        {
            errors.Add(entries.front().where, "the catalogue's scene \"" + scene + "\" has no row in any level table");
            continue;
        }
        Entry& entry = entries[owner->second];
        // Stays null for a scene that was chosen by name or left over and has no row.
        const LevelRow* row = nullptr;
        for (const LevelRow& candidate : entry.table.rows)
            if (candidate.scene == scene)
                row = &candidate;
        nlohmann::json level;
        if (row != nullptr)
        {
            if (!MakeLevelScene(entry.level, *row, entry.table, entry.where.Key("table"), level, errors))
                continue;
        }
        else
        {
            // Without a row each levelValue needs a default, and list items with a levelOption are
            // dropped. As the scene is not marked, DropUnusedLevelContent leaves its assets and
            // prefabs alone.
            level = entry.level;
            level.erase("groceryPrefabs");
            LevelRow plain;
            plain.scene = scene;
            RowProblems problems(entry.where, plain, errors);
            ApplyTemplateMarkers(level, plain, problems);
            level["name"] = "Levels/" + scene + ".level";
        }
        made.push_back(std::move(level));
        madeFrom.push_back(entry.templateFile);
    }

    // The made scenes all go where the first level table stood, and the table entries themselves
    // vanish. Level A, a table that makes S1 and S2, level B and a second table end as A, S1, S2,
    // B, with the second table's scenes among those in the middle.
    nlohmann::json expanded = nlohmann::json::array();
    // Runs beside `expanded` with one text for each level, empty for a level that was not made
    // from a template. Both lists must grow together to stay in step.
    std::vector<std::string> files;
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        if (i == firstAt)
            for (std::size_t k = 0; k < made.size(); ++k)
            {
                expanded.push_back(std::move(made[k]));
                files.push_back(madeFrom[k]);
            }
        const nlohmann::json& item = levels[i];
        if (!(item.is_object() && item.size() == 1 && item.contains("levelTable")))
        {
            expanded.push_back(item);
            files.emplace_back();
        }
    }
    // Replaces the list even after problems, with the failed scenes left out, so the description
    // is complete only when the result is true.
    levels = std::move(expanded);
    if (levelFiles != nullptr)
        *levelFiles = std::move(files);
    return errors.Count() == before;
}

namespace
{
    // Gathers the text values at any depth, but not the names of members.
    void CollectStrings(const nlohmann::json& value, std::vector<std::string>& strings)
    {
        if (value.is_string())
            strings.push_back(value.get<std::string>());
        else if (value.is_object() || value.is_array())
            for (const nlohmann::json& item : value)
                CollectStrings(item, strings);
    }
}

void DropUnusedLevelContent(nlohmann::json& description)
{
    if (!description.is_object() || !description.contains("levels") || !description["levels"].is_array())
        return;
    for (nlohmann::json& level : description["levels"])
    {
        if (!level.is_object() || !level.contains(kMadeFromTable))
            continue;
        level.erase(kMadeFromTable);
        // Every item by its path; the level's objects are what is used to begin with.
        std::map<std::string, std::pair<const char*, std::size_t>> items;
        for (const char* list : { "assets", "prefabs" })
            if (level.contains(list) && level[list].is_array())
                for (std::size_t i = 0; i < level[list].size(); ++i)
                    if (level[list][i].is_object() && level[list][i].value("path", nlohmann::json()).is_string())
                        items.emplace(level[list][i]["path"].get<std::string>(), std::make_pair(list, i));
        // Texts still to be followed. Any text may be a reference, so one that merely happens to
        // match an item's path keeps that item too.
        std::vector<std::string> pending;
        CollectStrings(level.value("gameObjects", nlohmann::json::array()), pending);
        std::set<std::string> used;
        while (!pending.empty())
        {
            std::string text = pending.back();
            pending.pop_back();
            // The item itself or the item whose path the text goes below.
            for (std::size_t cut = text.size(); cut != std::string::npos && cut > 0; cut = text.rfind('/', cut - 1))
            {
                // "Art/Box/Lid" is tried whole, then as "Art/Box", then as "Art". The longest path
                // that belongs to an item wins, and the shorter ones are not marked by this text.
                const auto found = items.find(text.substr(0, cut));
                if (found != items.end())
                {
                    // An item's own texts are followed only the first time it is used, so items
                    // that name each other do not keep the loop running.
                    if (used.insert(found->first).second)
                        CollectStrings(level[found->second.first][found->second.second], pending);
                    break;
                }
                if (cut == 0)
                    break;
            }
        }
        for (const char* list : { "assets", "prefabs" })
        {
            if (!level.contains(list) || !level[list].is_array())
                continue;
            // Items without a text as path are kept, because the search above goes by path and
            // could not have found them.
            nlohmann::json kept = nlohmann::json::array();
            for (nlohmann::json& item : level[list])
                if (!item.is_object() || !item.value("path", nlohmann::json()).is_string() || used.count(item["path"].get<std::string>()) != 0)
                    kept.push_back(std::move(item));
            level[list] = std::move(kept);
        }
    }
}
