/*
 * Turns the rows of a grocery table into checked GroceryKind records and writes content items from
 * them. ExpandGroceryKinds walks a content file in place down to its lists, reads each table it
 * meets through ParseGroceryTable, and has MakeForKind fill a copy of each template for each kind,
 * with KindValue supplying the values. KindValue reads colours and cells without testing for them,
 * so its kinds must come from a table that parsed without a problem. Problems gather in the
 * caller's BuildErrors, and success is the count not having grown. CheckGroceryTypeCount stands
 * apart and compares a number of kinds with a constant in the game's assemblies.
 */
#include "Tools/GameContent/GroceryTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <iterator>
#include <sstream>

#include "Tools/DataBuilder/ScriptMessages.h"
#include "Tools/GameContent/GameMeshes.h"
#include "Tools/GameContent/GeneratedContent.h"
#include "Tools/GameContent/LevelTable.h"

namespace
{
    // A row must give all of these and nothing else, so a key added here is at once required of
    // every row.
    const char* const kKeys[] = { "name", "picture", "colour", "cell", "brokenCell", "reservedValue", "minWeight",
        "maxWeight", "crushLoad", "warnLoad" };
    // The keys whose value must be one JSON number. The colour and the cells have checks of their
    // own, and name and picture stay text.
    const char* const kNumberKeys[] = { "reservedValue", "minWeight", "maxWeight", "crushLoad", "warnLoad" };

    bool IsKey(const std::string& key, const char* const* keys, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            if (key == keys[i])
                return true;
        return false;
    }

    // A number as the JSON reader reads one, so a value means the same in the table as in a description.
    bool ParseNumber(const std::string& text, nlohmann::json& number)
    {
        // With exceptions turned off, a bad text gives a discarded value and no throw. The JSON
        // grammar is strict: 12 and 0.5 pass, while .5, +3 and 07 do not.
        number = nlohmann::json::parse(text, nullptr, false);
        return !number.is_discarded() && number.is_number();
    }

    // The numbers of "a,b,c": false unless there are exactly `count`.
    bool ParseNumbers(const std::string& text, std::size_t count, nlohmann::json& numbers)
    {
        numbers = nlohmann::json::array();
        std::stringstream parts(text);
        for (std::string part; std::getline(parts, part, ',');)
        {
            nlohmann::json number;
            if (!ParseNumber(part, number))
                return false;
            numbers.push_back(number);
        }
        // getline yields no empty part behind a last comma, so "1,2," would pass for two numbers
        // without the look at the last character.
        return numbers.size() == count && text.back() != ',';
    }

    std::string TwoDigits(int type)
    {
        char text[16];
        // Pads to at least two digits: 7 gives 07, 12 stays 12 and 100 stays 100.
        std::snprintf(text, sizeof text, "%02d", type);
        return text;
    }

    void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
    {
        // The search goes on behind the text just put in, so a replacement that contained `from`
        // would not be replaced again without end.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

    // The row's value of `key` in a template (GroceryTable.h); false for a key there is none of.
    bool KindValue(const GroceryKind& kind, const std::string& key, nlohmann::json& value)
    {
        if (key == "type")
            value = kind.type;
        else if (key == "colour" || key == "brokenColour")
        {
            // A colour part of 0.85 gives 0.85 * 0.6 = 0.51 when broken, and 0.333 gives 0.1998,
            // which is rounded to 0.2.
            value = nlohmann::json::array();
            for (const nlohmann::json& c : kind.values["colour"])
                value.push_back(key == "colour" ? c : nlohmann::json(std::round(c.get<double>() * 0.6 * 1000) / 1000));
            value.push_back(1);
        }
        else if (key == "cellRect" || key == "brokenCellRect")
        {
            // Only the corner comes from the row. A footprint of 2 by 1 with cell=224,128 gives
            // 224, 128, 64, 32.
            int width = 0, height = 0;
            GroceryFootprint(kind.type, width, height);
            const nlohmann::json& corner = kind.values[key == "cellRect" ? "cell" : "brokenCell"];
            value = { corner[0], corner[1], width * kGroceryCellPixels, height * kGroceryCellPixels };
        }
        else if (kind.values.contains(key))
            value = kind.values[key];
        else
            return false;
        return true;
    }

    // The template made for one kind: its texts' "{N}" and "{NN}" and its { "groceryValue": key } put in.
    bool MakeForKind(const nlohmann::json& item, const GroceryKind& kind, const JsonPath& at, nlohmann::json& made,
        BuildErrors& errors)
    {
        bool fine = true;
        // Returns true when the value is settled, which keeps PutRowInTemplate from going into it.
        // An unknown key also counts as settled: it clears `fine` and the walk goes on, so one
        // pass can report several bad values.
        const auto put = [&](nlohmann::json& value, const JsonPath* place) {
            if (value.is_string())
            {
                std::string text = value.get<std::string>();
                ReplaceAll(text, "{NN}", TwoDigits(kind.type));
                ReplaceAll(text, "{N}", std::to_string(kind.type));
                value = text;
                return true;
            }
            if (!value.is_object() || value.size() != 1 || !value.contains("groceryValue"))
                return false;
            nlohmann::json found;
            if (value["groceryValue"].is_string() && KindValue(kind, value["groceryValue"].get<std::string>(), found))
            {
                value = std::move(found);
                return true;
            }
            // `place` is not null here, because the walk starts with the address of `at` and
            // passes a path on at each level.
            errors.Add(*place,
                "a grocery value names a key of the grocery table, \"type\", \"colour\", \"brokenColour\", "
                "\"cellRect\" or \"brokenCellRect\", not "
                    + value["groceryValue"].dump());
            fine = false;
            return true;
        };
        made = item;
        PutRowInTemplate(made, &at, put);
        return fine;
    }
}

bool ParseGroceryTable(
    const std::string& text, const JsonPath& where, std::vector<GroceryKind>& kinds, BuildErrors& errors)
{
    const std::size_t problems = errors.Count();
    for (const TableLine& row : TableLines(text))
    {
        const std::string line = "line " + std::to_string(row.number) + ": ";
        if (row.words[0] != "kind" || row.words.size() < 2)
        {
            errors.Add(where, line + "a row is \"kind <type> <key>=<value> ...\"");
            continue;
        }
        const std::string& number = row.words[1];
        GroceryKind kind;
        kind.line = row.number;
        nlohmann::json type;
        // The type due is one more than the rows kept so far. A row refused here is not kept, so
        // with the types 1, 3, 4 both 3 and 4 are told that 2 is due.
        if (!ParseNumber(number, type) || !type.is_number_integer() || type.get<int>() != int(kinds.size()) + 1)
        {
            errors.Add(where,
                line + "the kind's type is " + std::to_string(kinds.size() + 1)
                    + " (the kinds are numbered from 1 up, "
                      "in order), not \""
                    + number + "\"");
            continue;
        }
        kind.type = type.get<int>();
        for (std::size_t cell = 2; cell < row.words.size(); ++cell)
        {
            std::string key, value;
            // The result is not used, since the checks below have their own messages for an
            // unknown key and a missing value.
            SplitTableCell(row.words[cell], key, value);
            // Filled by the number checks below. For name and picture it stays null, which tells
            // the last branch to keep the text.
            nlohmann::json parsed;
            // The first check that fails reports the cell and keeps it out of the values. Parsed
            // parts are looked at only after ParseNumbers has confirmed how many there are.
            if (!IsKey(key, kKeys, std::size(kKeys)))
                errors.Add(where, line + "a grocery kind has no \"" + key + "\"");
            else if (kind.values.contains(key))
                errors.Add(where, line + "\"" + key + "\" is given twice");
            else if (value.empty())
                errors.Add(where, line + "\"" + key + "\" has no value");
            else if (IsKey(key, kNumberKeys, std::size(kNumberKeys)) && !ParseNumber(value, parsed))
                errors.Add(where, line + "\"" + key + "\" is a number, not \"" + value + "\"");
            else if (key == "colour" && (!ParseNumbers(value, 3, parsed)
                || std::any_of(parsed.begin(), parsed.end(), [](const nlohmann::json& c) { return c < 0 || c > 1; })))
                errors.Add(where, line + "\"colour\" is r,g,b from 0 to 1, not \"" + value + "\"");
            else if ((key == "cell" || key == "brokenCell")
                && (!ParseNumbers(value, 2, parsed) || !parsed[0].is_number_unsigned()
                    || !parsed[1].is_number_unsigned()))
                errors.Add(where, line + "\"" + key + "\" is the cell's top left pixel x,y, not \"" + value + "\"");
            else
                kind.values[key] = parsed.is_null() ? nlohmann::json(value) : parsed;
        }
        // Finds the keys that were not given and also those whose cell was refused above.
        for (const char* key : kKeys)
            if (!kind.values.contains(key))
                errors.Add(where, line + "the kind has no \"" + key + "\"");
        // Comes first so that GetGroceryShape is asked only for a type that has a shape.
        if (kind.type > kGroceryTypeCount)
            errors.Add(where,
                line + "there is no shape for grocery type " + std::to_string(kind.type) + " (GameMeshes.cpp has "
                    + std::to_string(kGroceryTypeCount) + ")");
        else if (kind.values.contains("name") && kind.values["name"] != GetGroceryShape(kind.type).name)
            errors.Add(where,
                line + "grocery type " + std::to_string(kind.type) + " is the shape \""
                    + GetGroceryShape(kind.type).name + "\" (GameMeshes.cpp), not " + kind.values["name"].dump());
        // A row with bad cells is kept as well, so that the number due for the next row still
        // counts it.
        kinds.push_back(std::move(kind));
    }
    return errors.Count() == problems;
}

bool ExpandGroceryKinds(nlohmann::json& content, const JsonPath& at, const std::string& baseFolder, BuildErrors& errors,
    ContentOrigins* origins)
{
    const std::size_t problems = errors.Count();
    if (content.is_object())
    {
        // An object is only a way down. An entry is replaced just where it is an item of a list,
        // since one item may become many.
        for (auto member = content.begin(); member != content.end(); ++member)
            ExpandGroceryKinds(member.value(), at.Key(member.key()), baseFolder, errors, origins);
        return errors.Count() == problems;
    }
    if (!content.is_array())
        return true;
    // Built beside the old list because an entry changes its length: 2 templates and 8 kinds make
    // 16 items.
    nlohmann::json expanded = nlohmann::json::array();
    for (std::size_t i = 0; i < content.size(); ++i)
    {
        nlohmann::json& item = content[i];
        const JsonPath where = at.Index(i);
        if (!item.is_object() || !item.contains("forEachGrocery"))
        {
            // An ordinary item may hold lists with entries further down. Items made from templates
            // are not searched again.
            ExpandGroceryKinds(item, where, baseFolder, errors, origins);
            expanded.push_back(std::move(item));
            continue;
        }
        const bool one = item.contains("item");
        if (item.size() != 2 || !(one || (item.contains("items") && item["items"].is_array())))
        {
            errors.Add(where, "a grocery table's items are { \"forEachGrocery\": <table>, \"item\": <template> } or "
                              "{ \"forEachGrocery\": <table>, \"items\": [ <templates> ] }");
            continue;
        }
        std::string text;
        std::vector<GroceryKind> kinds;
        if (!ReadContentFile(
                item["forEachGrocery"], where.Key("forEachGrocery"), baseFolder, "a grocery table", text, errors))
            continue;
        // The table's problems are gathered apart, at an empty path, so that each can be reported
        // at the entry with the table's name in front.
        BuildErrors table;
        if (!ParseGroceryTable(text, JsonPath(), kinds, table))
        {
            // "<table>: line <n>: ..." at the entry.
            for (const std::string& line : table.Lines())
                errors.Add(where.Key("forEachGrocery"), item["forEachGrocery"].get<std::string>() + line.substr(1));
            continue;
        }
        if (origins != nullptr)
            origins->AddGroceryTable(item["forEachGrocery"].get<std::string>(), kinds.size());
        // A single template becomes a list of one, so both forms share the loops below, while the
        // path still names the member that was given.
        const nlohmann::json templates = one ? nlohmann::json::array({ item["item"] }) : item["items"];
        for (const GroceryKind& kind : kinds)
            for (std::size_t k = 0; k < templates.size(); ++k)
            {
                nlohmann::json made;
                if (MakeForKind(
                        templates[k], kind, one ? where.Key("item") : where.Key("items").Index(k), made, errors))
                    expanded.push_back(std::move(made));
            }
    }
    // Put in place even after problems, without the items that failed, so the content is complete
    // only when the result is true.
    content = std::move(expanded);
    return errors.Count() == problems;
}

bool CheckGroceryTypeCount(const std::string& table, std::size_t kinds, const std::vector<std::string>& assemblies,
    BuildErrors& errors)
{
    for (const std::string& assembly : assemblies)
    {
        std::map<std::string, std::int32_t> constants;
        std::string error;
        if (!AssemblyConstantInts(assembly, "GroceryRecord", constants, error))
        {
            errors.AddGeneral(error);
            return false;
        }
        const auto count = constants.find("TypeCount");
        // TypeCount includes type 0, so a table of 8 kinds needs 9. An assembly without the
        // constant is passed over.
        if (count == constants.end() || count->second == std::int32_t(kinds + 1))
            continue;
        // Without a slash rfind gives npos, and npos + 1 is 0, so a bare file name is shown whole.
        errors.AddGeneral(table + ": the grocery table has " + std::to_string(kinds) + " kinds (types 1 to "
            + std::to_string(kinds) + ") and " + assembly.substr(assembly.rfind('/') + 1) + " counts "
            + std::to_string(count->second - 1) + " (GroceryRecord.TypeCount " + std::to_string(count->second)
            + ", with type 0): a kind is a row of the table and "
              "a type of the game");
        return false;
    }
    return true;
}
