// The language sheets against what the game looks up in them: every sheet holds the same texts
// and styles with the same placeholders, and every key the managed code and the content look up
// is in every sheet, in the form the lookup needs.
//
// The code's keys are gathered by a scan of the managed game sources (Managed/Game/**/*.cs) for
// the lookup forms the game uses (kLookupForms below); the content's keys by a walk of the
// content as the build reads it (its scenes in, its names resolved, its generated levels made).
// A key added to either without a text in every sheet fails here.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/Tools/GameContent/LanguageSheet.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptMessages.h"
#include "Tools/GameContent/BitmapFonts.h"
#include "Tools/GameContent/GeneratedContent.h"

namespace
{
    const std::string kTextBundlePath = ORVEL_GAME_BUNDLE;

    std::string LowerCase(std::string text)
    {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    // How a key is looked up. A text: the sheet's texts by key, ignoring case (TextTable.GetText,
    // Lookup). An entry: a text shown with the style of the same name (TextTable.ApplyTo), both
    // found by the exact key; it needs one of the two. A style: the styles by exact name
    // (TextTable.ApplyStyle); a key the game also shows as a text may do without one (the
    // sprite keeps the sheet's font), any other needs its style.
    enum class Need { Text, Entry, Style };

    const char* NeedName(Need need) { return need == Need::Text ? "text" : need == Need::Entry ? "text or style" : "style"; }

    // The placeholders a text carries for the code to fill: {…} items ("{0}", "{SCORE!}",
    // "{count}"), bracketed words other than the line break ("[detail]", "[link]") and
    // percent-marked words ("%TARGET", "%TIME%").
    std::multiset<std::string> Placeholders(const std::string& text)
    {
        std::multiset<std::string> found;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            const char close = text[i] == '{' ? '}' : text[i] == '[' ? ']' : 0;
            if (close != 0)
            {
                const std::size_t end = text.find(close, i + 1);
                if (end != std::string::npos && text.find(text[i], i + 1) > end)
                {
                    const std::string item = text.substr(i, end - i + 1);
                    if (item != "[br]")
                        found.insert(item);
                    i = end;
                }
            }
            else if (text[i] == '%' && i + 1 < text.size() && std::isupper(static_cast<unsigned char>(text[i + 1])))
            {
                std::size_t end = i + 1;
                while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                    ++end;
                if (end < text.size() && text[end] == '%')
                    ++end;
                found.insert(text.substr(i, end - i));
                i = end - 1;
            }
        }
        return found;
    }

    // ---- The content --------------------------------------------------------------------------

    struct Wanted
    {
        std::map<std::pair<std::string, Need>, std::set<std::string>> keys;   // (key, need) -> where it is looked up

        void Add(const std::string& key, Need need, const std::string& where)
        {
            if (!key.empty())
                keys[{ key, need }].insert(where);
        }
    };

    void AddStrings(const nlohmann::json& value, Need need, const std::string& where, Wanted& wanted)
    {
        if (value.is_string())
            wanted.Add(value.get<std::string>(), need, where);
        else if (value.is_array())
            for (const nlohmann::json& item : value)
                AddStrings(item, need, where, wanted);
    }

    // The key fields of the content's script components, at any depth of their fields (a rule's
    // captions, a catalogue's pack definitions, a theme library's themes):
    //   LocalizedText textKey (entry), styleKey (style); LocalizedLabel key (text);
    //   LevelListItem and themes nameKey (entry: shown through ApplyTo); styleKey (style);
    //   labelKey, messageKey, textKey, tipKeysA, tipKeysB, groupTextKeys elsewhere (text);
    //   LeaderboardScreen fixedEntries' names (entry: the rows show them as text keys).
    // and every grocery type the content makes (grocery records' groceryType).
    void WalkFields(const nlohmann::json& fields, const std::string& script, const std::string& where, Wanted& wanted,
        std::set<int>& groceryTypes)
    {
        if (fields.is_array())
        {
            for (const nlohmann::json& item : fields)
                WalkFields(item, script, where, wanted, groceryTypes);
            return;
        }
        if (!fields.is_object())
            return;
        for (const auto& [name, value] : fields.items())
        {
            if (name == "groceryType" && value.is_number_integer())
                groceryTypes.insert(value.get<int>());
            else if (name == "styleKey")
                AddStrings(value, Need::Style, where, wanted);
            else if (name == "textKey")
                AddStrings(value, script == "LocalizedText" ? Need::Entry : Need::Text, where, wanted);
            else if (name == "nameKey")
                AddStrings(value, Need::Entry, where, wanted);
            else if (name == "key" && script == "LocalizedLabel")
                AddStrings(value, Need::Text, where, wanted);
            else if (name == "labelKey" || name == "messageKey" || name == "tipKeysA" || name == "tipKeysB" || name == "groupTextKeys")
                AddStrings(value, Need::Text, where, wanted);
            else if (name == "fixedEntries" && script == "LeaderboardScreen" && value.is_array())
                for (const nlohmann::json& entry : value)
                    if (entry.is_object() && entry.contains("name"))
                        AddStrings(entry["name"], Need::Entry, where, wanted);
            WalkFields(value, script, where, wanted, groceryTypes);
        }
    }

    void WalkContent(const nlohmann::json& value, const std::string& where, Wanted& wanted, std::set<int>& groceryTypes,
        std::set<std::string>& achievementIds)
    {
        if (value.is_array())
        {
            for (const nlohmann::json& item : value)
                WalkContent(item, where, wanted, groceryTypes, achievementIds);
            return;
        }
        if (!value.is_object())
            return;
        const std::string here = value.contains("path") && value["path"].is_string() ? value["path"].get<std::string>() : where;
        if (value.contains("script") && value["script"].is_string() && value.contains("fields"))
        {
            const std::string script = value["script"].get<std::string>();
            WalkFields(value["fields"], script, here + " (" + script + ")", wanted, groceryTypes);
            // Achievements the scene configures keep their ids' texts too.
            if (script == "AchievementManager" && value["fields"].is_object())
                for (const auto& [field, achievement] : value["fields"].items())
                    if (achievement.is_object() && achievement.contains("id") && achievement["id"].is_string())
                        achievementIds.insert(achievement["id"].get<std::string>());
        }
        for (const auto& [name, child] : value.items())
            WalkContent(child, here, wanted, groceryTypes, achievementIds);
    }

    // ---- The managed sources ------------------------------------------------------------------

    // A C# source without its comments; string and character literals are kept as written.
    std::string WithoutComments(const std::string& source)
    {
        std::string kept;
        for (std::size_t i = 0; i < source.size();)
        {
            if (source.compare(i, 2, "//") == 0)
                i = std::min(source.find('\n', i), source.size());
            else if (source.compare(i, 2, "/*") == 0)
                i = std::min(source.find("*/", i + 2), source.size() - 2) + 2;
            else if (source[i] == '"' || source[i] == '\'')
            {
                const bool verbatim = i > 0 && source[i - 1] == '@';
                std::size_t end = i + 1;
                while (end < source.size() && source[end] != source[i])
                    end += !verbatim && source[end] == '\\' ? 2 : 1;
                kept += source.substr(i, end + 1 - i);
                i = end + 1;
            }
            else
                kept += source[i++];
        }
        return kept;
    }

    // The end of the literal or bracketed group starting at `at` (one past it).
    std::size_t SkipGroup(const std::string& text, std::size_t at)
    {
        if (text[at] == '"' || text[at] == '\'')
        {
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != text[at])
                end += text[end] == '\\' ? 2 : 1;
            return end + 1;
        }
        int depth = 0;
        for (std::size_t i = at; i < text.size();)
        {
            const char c = text[i];
            if (c == '"' || c == '\'')
            {
                i = SkipGroup(text, i);
                continue;
            }
            if (c == '(' || c == '[' || c == '{')
                ++depth;
            else if ((c == ')' || c == ']' || c == '}') && --depth == 0)
                return i + 1;
            ++i;
        }
        return text.size();
    }

    // The top-level arguments of the call whose '(' is at `open`.
    std::vector<std::string> Arguments(const std::string& text, std::size_t open)
    {
        std::vector<std::string> arguments;
        std::size_t start = open + 1;
        for (std::size_t i = open + 1; i < text.size();)
        {
            const char c = text[i];
            if (c == '"' || c == '\'' || c == '(' || c == '[' || c == '{')
            {
                i = SkipGroup(text, i);
                continue;
            }
            if (c == ',' || c == ')')
            {
                arguments.push_back(text.substr(start, i - start));
                if (c == ')')
                    break;
                start = i + 1;
            }
            ++i;
        }
        return arguments;
    }

    // The expression's top-level operands of '+' (one operand when it has no '+').
    std::vector<std::string> Summands(const std::string& expression)
    {
        std::vector<std::string> operands;
        std::size_t start = 0;
        for (std::size_t i = 0; i < expression.size();)
        {
            const char c = expression[i];
            if (c == '"' || c == '\'' || c == '(' || c == '[' || c == '{')
            {
                i = SkipGroup(expression, i);
                continue;
            }
            if (c == '+')
            {
                operands.push_back(expression.substr(start, i - start));
                start = i + 1;
            }
            ++i;
        }
        operands.push_back(expression.substr(start));
        return operands;
    }

    struct Sources
    {
        std::map<std::string, std::string> files;                               // relative path -> source
        std::map<std::string, std::string> classFile;                           // class or struct -> its file
        std::map<std::pair<std::string, std::string>, std::vector<std::string>> constants;   // (file, name) -> expressions

        // The strings an expression of `file` can stand for: its string literals, and the values
        // of the string constants, string-array constants and (in the same file) variables it
        // names, followed through their own expressions. A sum is a key only when each of its
        // operands has one value (constants joined); any other sum is a key made at run time and
        // stands for none (the prefixed keys are checked on their own).
        std::set<std::string> Resolve(const std::string& file, const std::string& expression, std::set<std::pair<std::string, std::string>> seen = {},
            int depth = 0) const
        {
            std::set<std::string> values;
            if (depth > 5)
                return values;
            const std::vector<std::string> summands = Summands(expression);
            if (summands.size() > 1)
            {
                std::string joined;
                for (const std::string& operand : summands)
                {
                    const std::set<std::string> one = Resolve(file, operand, seen, depth + 1);
                    if (one.size() != 1)
                        return {};
                    joined += *one.begin();
                }
                return { joined };
            }
            for (std::size_t i = 0; i < expression.size();)
            {
                const char c = expression[i];
                if (c == '"')
                {
                    const std::size_t end = SkipGroup(expression, i);
                    values.insert(expression.substr(i + 1, end - i - 2));
                    i = end;
                    continue;
                }
                if (c == '\'')
                {
                    i = SkipGroup(expression, i);
                    continue;
                }
                if (!IsWordCharacter(c) || std::isdigit(static_cast<unsigned char>(c)))
                {
                    ++i;
                    continue;
                }
                std::size_t end = i;
                while (end < expression.size() && (IsWordCharacter(expression[end]) || expression[end] == '.'))
                    ++end;
                std::vector<std::string> segments;
                std::stringstream chain(expression.substr(i, end - i));
                for (std::string segment; std::getline(chain, segment, '.');)
                    segments.push_back(segment);
                i = end;
                std::string owner;
                if (segments.size() == 1)
                    owner = file;
                else if (const auto found = classFile.find(segments[segments.size() - 2]); found != classFile.end())
                    owner = found->second;
                else
                    continue;
                const std::pair<std::string, std::string> name{ owner, segments.back() };
                if (!seen.insert(name).second)
                    continue;
                if (const auto constant = constants.find(name); constant != constants.end())
                {
                    for (const std::string& value : constant->second)
                        for (const std::string& resolved : Resolve(owner, value, seen, depth + 1))
                            values.insert(resolved);
                }
                else if (owner == file)
                    for (const std::string& value : Assignments(file, name.second))
                        for (const std::string& resolved : Resolve(owner, value, seen, depth + 1))
                            values.insert(resolved);
            }
            return values;
        }

        // The right-hand sides of `name = …;` in the file (declarations with initialisers too).
        std::vector<std::string> Assignments(const std::string& file, const std::string& name) const
        {
            std::vector<std::string> found;
            const std::string& text = files.at(file);
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
            {
                if (at > 0 && (IsWordCharacter(text[at - 1]) || text[at - 1] == '.'))
                    continue;
                std::size_t i = at + name.size();
                while (i < text.size() && text[i] == ' ')
                    ++i;
                if (i + 1 >= text.size() || text[i] != '=' || text[i + 1] == '=')
                    continue;
                const std::size_t end = text.find(';', i);
                found.push_back(text.substr(i + 1, end - i - 1));
            }
            return found;
        }
    };

    Sources ReadSources(const std::string& folder)
    {
        Sources sources;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".cs")
                sources.files[std::filesystem::relative(entry.path(), folder).string()] = WithoutComments(ReadWholeFile(entry.path().string()));
        for (const auto& [file, text] : sources.files)
        {
            std::istringstream words(text);
            for (std::string word, previous; words >> word; previous = word)
                if (previous == "class" || previous == "struct")
                {
                    std::size_t end = 0;
                    while (end < word.size() && IsWordCharacter(word[end]))
                        ++end;
                    sources.classFile.emplace(word.substr(0, end), file);
                }
            // `const string Name = …;` and `static readonly string[] Name = { … };`
            for (const std::string& form : { std::string("const string "), std::string("readonly string[] ") })
                for (std::size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 1))
                {
                    std::size_t i = at + form.size();
                    const std::size_t nameStart = i;
                    while (i < text.size() && IsWordCharacter(text[i]))
                        ++i;
                    const std::string name = text.substr(nameStart, i - nameStart);
                    const std::size_t equals = text.find('=', i), end = text.find(';', i);
                    if (!name.empty() && equals < end)
                        sources.constants[{ file, name }].push_back(text.substr(equals + 1, end - equals - 1));
                }
        }
        return sources;
    }

    // The lookup forms of the game's code: a call (or `new`) and the argument holding the key.
    // The TextTable calls themselves, and the game's own helpers that pass their key on to them:
    // Text and FormatSheetText (the dialogs' and goals' GetText; the pack list's ApplyTo),
    // StyledKeys and Style (ApplyStyle), ApplyLabel (a LocalizedLabel's key), OpenShop (the
    // shop's message, a LocalizedText's key) and the rating prompt's texts (the message is
    // looked up; the titles are not shown).
    struct LookupForm { const char* call; std::size_t argument; Need need; };
    const LookupForm kLookupForms[] = {
        { "TextTable.GetText", 0, Need::Text }, { "TextTable.Lookup", 0, Need::Text }, { "TextTable.GetTextInLanguage", 0, Need::Text },
        { "TextTable.ApplyTo", 0, Need::Entry }, { "TextTable.ApplyStyle", 0, Need::Style },
        { "Text", 0, Need::Text }, { "FormatSheetText", 0, Need::Text }, { "StyledKeys", 0, Need::Style }, { "Style", 0, Need::Style },
        { "ApplyLabel", 1, Need::Text }, { "OpenShop", 0, Need::Entry }, { "new RatingText", 1, Need::Text },
    };
    // Assignments that hand a key to a localised component or a caption: a LocalizedText's
    // textKey, a LocalizedLabel's key, and a rule's or widget's default caption.
    struct AssignmentForm { const char* lead; const char* end; Need need; };
    const AssignmentForm kAssignmentForms[] = {
        { ".textKey =", ";", Need::Entry }, { ".key =", ";", Need::Text }, { "DefaultLabel { get { return", ";", Need::Text },
    };

    bool IsDefinition(const std::string& argument)
    {
        std::istringstream words(argument);
        std::string type, name, more;
        return (words >> type >> name) && !(words >> more) && (type == "string" || type == "string[]");
    }

    void ScanSources(const Sources& sources, Wanted& wanted, std::size_t& forms)
    {
        for (const auto& [file, text] : sources.files)
        {
            for (const LookupForm& form : kLookupForms)
            {
                const std::string call = form.call;
                for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1))
                {
                    if (at > 0 && (IsWordCharacter(text[at - 1]) || text[at - 1] == '.'))
                        continue;
                    std::size_t open = at + call.size();
                    while (open < text.size() && text[open] == ' ')
                        ++open;
                    if (open >= text.size() || text[open] != '(')
                        continue;
                    const std::vector<std::string> arguments = Arguments(text, open);
                    if (arguments.size() <= form.argument || IsDefinition(arguments[0]))
                        continue;
                    ++forms;
                    for (const std::string& key : sources.Resolve(file, arguments[form.argument]))
                        wanted.Add(key, form.need, file);
                }
            }
            for (const AssignmentForm& form : kAssignmentForms)
                for (std::size_t at = text.find(form.lead); at != std::string::npos; at = text.find(form.lead, at + 1))
                {
                    const std::size_t start = at + std::strlen(form.lead);
                    if (start < text.size() && text[start] == '=')
                        continue;
                    ++forms;
                    for (const std::string& key : sources.Resolve(file, text.substr(start, text.find(form.end, start) - start)))
                        wanted.Add(key, form.need, file);
                }
        }
    }

    // One value of a constant, or a failure naming it.
    std::string OneValue(const Sources& sources, const std::string& qualified)
    {
        const std::set<std::string> values = sources.Resolve(sources.files.begin()->first, qualified);
        EXPECT_EQ(values.size(), 1u) << qualified << " is no string constant of the game's code";
        return values.empty() ? "" : *values.begin();
    }

    // The ids the code gives its achievements: `new Achievement…("id", …)`.
    std::set<std::string> CodeAchievementIds(const Sources& sources)
    {
        std::set<std::string> ids;
        for (const auto& [file, text] : sources.files)
            for (std::size_t at = text.find("new Achievement"); at != std::string::npos; at = text.find("new Achievement", at + 1))
            {
                const std::size_t open = text.find('(', at);
                const std::vector<std::string> arguments = open != std::string::npos ? Arguments(text, open) : std::vector<std::string>();
                const std::string first = arguments.empty() ? "" : arguments[0];
                const std::size_t quote = first.find('"');
                if (quote != std::string::npos)
                    ids.insert(first.substr(quote + 1, first.rfind('"') - quote - 1));
            }
        return ids;
    }

    std::vector<LanguageSheet> GameSheets()
    {
        // The sheets are the content's text files in the text table's sheet folder.
        const std::map<std::string, std::string> names = GameNameTable();
        const nlohmann::json content = BuiltGameContent(false);
        std::vector<LanguageSheet> sheets;
        const auto folder = names.find("SheetFolder");
        EXPECT_TRUE(folder != names.end());
        for (const nlohmann::json& asset : content["resources"]["assets"])
            if (folder != names.end() && asset.contains("textFile") && asset["path"].is_string()
                && asset["path"].get<std::string>().rfind(folder->second, 0) == 0)
                sheets.push_back(ReadSheet(GameContentFolder() + "/" + asset["textFile"].get<std::string>()));
        return sheets;
    }

    // The names of `from` that `in` lacks, one text.
    std::string Difference(const std::set<std::string>& from, const std::set<std::string>& in)
    {
        std::string lacking;
        for (const std::string& name : from)
            if (in.count(name) == 0)
                lacking += (lacking.empty() ? "" : " ") + name;
        return lacking;
    }

    // Every sheet holds the texts and styles of every other: the same keys (none twice, also not
    // in another case, which the lookups ignore), the same style names, and in each text the
    // same placeholders as in the other sheets' text of its key, so no translation loses a value
    // the code fills in.
    TEST(GameTexts, EverySheetHoldsTheSameTextsAndStylesWithTheSamePlaceholders)
    {
        const std::vector<LanguageSheet> sheets = GameSheets();
        ASSERT_GE(sheets.size(), 2u);
        std::map<std::string, std::multiset<std::string>> firstPlaceholders;
        std::set<std::string> firstKeys, firstStyles;
        for (std::size_t s = 0; s < sheets.size(); ++s)
        {
            const LanguageSheet& sheet = sheets[s];
            SCOPED_TRACE(sheet.file);
            EXPECT_GT(sheet.texts.size(), 100u);
            std::set<std::string> keys, lowered, styles;
            for (const auto& [key, value] : sheet.texts)
            {
                EXPECT_FALSE(key.empty());
                EXPECT_TRUE(lowered.insert(LowerCase(key)).second) << "the key " << key << " is there twice";
                keys.insert(key);
                if (s == 0)
                    firstPlaceholders[key] = Placeholders(value);
                else if (const auto first = firstPlaceholders.find(key); first != firstPlaceholders.end())
                {
                    EXPECT_EQ(Placeholders(value), first->second) << key << ": \"" << value << "\"";
                }
            }
            for (const std::string& style : sheet.styles)
                EXPECT_TRUE(styles.insert(style).second) << "the style " << style << " is there twice";
            if (s == 0)
            {
                firstKeys = keys;
                firstStyles = styles;
                continue;
            }
            EXPECT_EQ(Difference(firstKeys, keys), "") << "texts of " << sheets[0].file << " missing here";
            EXPECT_EQ(Difference(keys, firstKeys), "") << "texts missing from " << sheets[0].file;
            EXPECT_EQ(Difference(firstStyles, styles), "") << "styles of " << sheets[0].file << " missing here";
            EXPECT_EQ(Difference(styles, firstStyles), "") << "styles missing from " << sheets[0].file;
        }
    }

    // Every key the game's code and content look up is in every sheet in the form its lookup
    // needs: texts by key in any case, shown entries and styles by their exact names. The keys
    // made at run time are checked for every value the game makes them of: the achievements'
    // title and description (the prefix, an achievement id of the code or the content, the
    // suffix) and the grocery names (the prefix and each grocery type of the content). A level's
    // label is a caption shown as it is (a number such as "3-12") unless it has letters, when it
    // is a key.
    TEST(GameTexts, EveryKeyTheCodeAndTheContentLookUpIsInEverySheet)
    {
        const Sources sources = ReadSources(std::string(ORVEL_SOURCE_DIR) + "/Managed/Game");
        ASSERT_GT(sources.files.size(), 50u);
        Wanted wanted;
        std::size_t forms = 0;
        ScanSources(sources, wanted, forms);
        EXPECT_GT(forms, 100u);

        std::set<int> groceryTypes;
        std::set<std::string> achievementIds = CodeAchievementIds(sources);
        EXPECT_GE(achievementIds.size(), 30u);
        WalkContent(BuiltGameContent(true), "content", wanted, groceryTypes, achievementIds);
        EXPECT_GE(groceryTypes.size(), 10u);

        const std::string titlePrefix = OneValue(sources, "Achievement.TextKeyPrefix");
        for (const std::string& id : achievementIds)
            for (const char* suffix : { "Achievement.TitleSuffix", "Achievement.DescriptionSuffix" })
                wanted.Add(titlePrefix + id + OneValue(sources, suffix), Need::Text, "achievement " + id);
        for (int type : groceryTypes)
            wanted.Add(OneValue(sources, "GroceryRecord.DisplayNameKeyPrefix") + std::to_string(type), Need::Text, "grocery type " + std::to_string(type));

        // The levels' labels, from the pack files of the content.
        std::size_t labels = 0;
        const nlohmann::json content = BuiltGameContent(false);
        for (const nlohmann::json& asset : content["resources"]["assets"])
            if (asset.contains("packFile") && asset["packFile"].is_string())
            {
                std::istringstream lines(ReadWholeFile(GameContentFolder() + "/" + asset["packFile"].get<std::string>()));
                for (std::string line; std::getline(lines, line);)
                    if (line.rfind("label=", 0) == 0)
                    {
                        const std::string label = line.substr(6);
                        ++labels;
                        if (std::any_of(label.begin(), label.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
                            wanted.Add(label, Need::Text, asset["packFile"].get<std::string>());
                    }
            }
        EXPECT_GE(labels, 100u);
        EXPECT_GT(wanted.keys.size(), 150u);

        // Keys the game shows as texts, by which a style of the same name is optional.
        std::set<std::string> shown;
        for (const auto& [wantedKey, where] : wanted.keys)
            if (wantedKey.second != Need::Style)
                shown.insert(wantedKey.first);

        const std::vector<LanguageSheet> sheets = GameSheets();
        ASSERT_GE(sheets.size(), 2u);
        for (const LanguageSheet& sheet : sheets)
        {
            std::set<std::string> exactTexts, loweredTexts, styles(sheet.styles.begin(), sheet.styles.end());
            for (const auto& [key, value] : sheet.texts)
            {
                exactTexts.insert(key);
                loweredTexts.insert(LowerCase(key));
            }
            for (const auto& [wantedKey, where] : wanted.keys)
            {
                const auto& [key, need] = wantedKey;
                const bool present = need == Need::Text ? loweredTexts.count(LowerCase(key)) != 0
                    : need == Need::Entry ? exactTexts.count(key) != 0 || styles.count(key) != 0
                    : styles.count(key) != 0 || shown.count(key) != 0;
                EXPECT_TRUE(present) << sheet.file << " has no " << NeedName(need) << " \"" << key << "\", looked up in "
                                     << *where.begin() << (where.size() > 1 ? " and elsewhere" : "");
            }
        }
    }
}

namespace
{
    // The achievement table (AchievementManager's achievements, as many as its Count): each one's
    // title and description, "achievement_<id>_title" and "_description" looked up ignoring case,
    // stand in both sheets as ACHIEVEMENT_<ID>_TITLE and ACHIEVEMENT_<ID>_DESCRIPTION with a text.
    TEST(GameTexts, EveryAchievementHasItsTitleAndDescriptionInBothLanguages)
    {
        const Sources sources = ReadSources(std::string(ORVEL_SOURCE_DIR) + "/Managed/Game");
        const std::set<std::string> ids = CodeAchievementIds(sources);
        std::map<std::string, std::int32_t> constants;
        std::string error;
        ASSERT_TRUE(AssemblyConstantInts(
            std::string(ORVEL_MANAGED_FOLDER) + "/Assembly-Game.dll", "AchievementManager", constants, error))
            << error;
        ASSERT_EQ(constants.count("Count"), 1u);
        EXPECT_EQ(ids.size(), std::size_t(constants["Count"]))
            << "the achievements the code makes are AchievementManager.Count";
        const std::vector<LanguageSheet> sheets = GameSheets();
        ASSERT_EQ(sheets.size(), 2u);
        for (const LanguageSheet& sheet : sheets)
            for (const std::string& id : ids)
                for (const char* suffix : { "_TITLE", "_DESCRIPTION" })
                {
                    std::string key = "ACHIEVEMENT_" + id + suffix;
                    std::transform(
                        key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::toupper(c)); });
                    const auto text = std::find_if(sheet.texts.begin(), sheet.texts.end(),
                        [&](const std::pair<std::string, std::string>& entry) { return entry.first == key; });
                    EXPECT_TRUE(text != sheet.texts.end() && !text->second.empty())
                        << sheet.file << " has no text " << key;
                }
    }
}

namespace
{
    // A word of a text as lower-case code points, and the same without its accents but the last
    // vowel's.
    struct FrenchWord { std::u32string word, bare; };

    char32_t LowerLetter(char32_t c)
    {
        if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            return c + 0x20;
        return c == 0x152 ? 0x153 : c;
    }

    std::u32string Bare(const std::u32string& word)
    {
        static const std::pair<const char32_t*, char32_t> kBases[] = { { U"àâä", U'a' }, { U"ç", U'c' }, { U"éèêë", U'e' },
            { U"îï", U'i' }, { U"ôö", U'o' }, { U"ùûü", U'u' }, { U"ÿ", U'y' } };
        std::u32string bare;
        for (char32_t c : word)
        {
            if (c == 0x153)
            {
                bare += U"oe";
                continue;
            }
            char32_t base = c;
            for (const auto& [accented, plain] : kBases)
                if (std::u32string(accented).find(c) != std::u32string::npos)
                    base = plain;
            bare += base;
        }
        return bare;
    }

    // The words of a text, split at everything but letters (an apostrophe ends a word).
    std::vector<FrenchWord> FrenchWords(const std::string& text)
    {
        std::vector<FrenchWord> words;
        std::u32string word;
        const auto flush = [&]() {
            if (!word.empty())
            {
                // The last vowel keeps its accent: "note" and "noté" are two words.
                const std::size_t tail = word.size() - (word.size() > 1 && word.back() == U's' ? 2 : 1);
                words.push_back({ word, Bare(word.substr(0, tail)) + word.substr(tail) });
            }
            word.clear();
        };
        for (char32_t c : CodePointsOfUtf8(text))
        {
            if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x250))
                word += LowerLetter(c);
            else
                flush();
        }
        flush();
        return words;
    }

    std::string Utf8(const std::u32string& text)
    {
        std::string out;
        for (char32_t c : text)
        {
            if (c < 0x80)
                out += char(c);
            else if (c < 0x800)
                out += { char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F)) };
            else
                out += { char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F)) };
        }
        return out;
    }

    // The French sheet reads as French: a word is spelt with the same accents wherever it stands
    // (no "theme" beside "thème", words of two letters
    // aside); the adjectives and participles French puts after the noun never
    // open a text ahead of one ("Plein sac" for "Sac plein"); and after a plural noun they agree
    // ("Magasins terminés").
    TEST(GameTexts, TheFrenchSheetSpellsEachWordOneWayAndPutsItsAdjectivesAfterTheNoun)
    {
        const LanguageSheet sheet = ReadSheet(GameContentFolder() + "/Text/French.xml");
        ASSERT_GT(sheet.texts.size(), 100u);
        // Stems of the adjectives and participles that follow the noun they qualify.
        const std::vector<std::u32string> after = { U"plein", U"lourd", U"rapide", U"parfait", U"noté", U"écrasé", U"termin", U"fini",
            U"formé", U"spécial" };
        const auto isAfter = [&](const std::u32string& word) {
            for (const std::u32string& stem : after)
                if (word.rfind(stem, 0) == 0 && word.size() <= stem.size() + 3)
                    return true;
            return false;
        };
        std::map<std::u32string, std::set<std::u32string>> spellings;
        std::map<std::u32string, std::string> keyOf;
        for (const auto& [key, value] : sheet.texts)
        {
            const std::vector<FrenchWord> words = FrenchWords(value);
            for (const FrenchWord& w : words)
            {
                spellings[w.bare].insert(w.word);
                keyOf.emplace(w.word, key);
            }
            if (words.size() >= 2 && isAfter(words[0].word) && !isAfter(words[1].word) && words[1].word.size() > 2)
                ADD_FAILURE() << key << ": \"" << value << "\" puts \"" << Utf8(words[0].word) << "\" before its noun";
            for (std::size_t i = 0; i + 1 < words.size(); ++i)
            {
                const std::u32string& noun = words[i].word;
                const std::u32string& qualifier = words[i + 1].word;
                const bool plural = noun.size() > 3 && (noun.back() == U's' || noun.back() == U'x');
                if (plural && isAfter(qualifier) && qualifier.back() != U's')
                    ADD_FAILURE() << key << ": \"" << value << "\": \"" << Utf8(qualifier) << "\" does not agree with \"" << Utf8(noun) << "\"";
            }
        }
        // Two-letter words such as "a" and "à" are different words.
        for (const auto& [bare, forms] : spellings)
            if (forms.size() > 1 && bare.size() > 2)
            {
                std::string listed;
                for (const std::u32string& form : forms)
                    listed += (listed.empty() ? "" : ", ") + Utf8(form) + " (" + keyOf[form] + ")";
                ADD_FAILURE() << "one word spelt " << forms.size() << " ways: " << listed;
            }
    }
}
