/*
 * Turns the recipes and file references of a JSON game description into plain asset data, working
 * on the description in place. ExpandSceneFiles goes first: it replaces level entries that name
 * files or packs and merges the assets and prefabs of separate content files into their owners.
 * ExpandGeneratedContent then walks the asset lists and replaces sound, atlas, text and font
 * recipes with a class and its fields. Problems go into a shared BuildErrors instead of stopping
 * the run, and a step judges its own success by whether the problem count has grown.
 * ContentOrigins remembers which file an item came from, so that WithContentFile can add that file
 * to a problem line.
 */
#include "Tools/GameContent/GeneratedContent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "Runtime/Utilities/FileUtilities.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/TexturePixels.h"
#include "Tools/GameContent/AnimationClips.h"
#include "Tools/GameContent/BitmapFonts.h"
#include "Tools/GameContent/GameMeshes.h"
#include "Tools/GameContent/GroceryTable.h"
#include "Tools/GameContent/LevelTable.h"
#include "Tools/GameContent/SoundSynthesis.h"
#include "Tools/GameContent/SpriteAtlases.h"

namespace
{
    // FMOD's file type and sample format numbers, as an AudioClip stores them.
    constexpr int kWavFileType = 20;
    constexpr int kPcm16Format = 2;

    // Checks the whole recipe before making anything, so that one run reports all its problems,
    // and changes the asset only once none was found. On failure the asset still holds its "sound"
    // recipe and the function returns false.
    bool ExpandSound(nlohmann::json& asset, const JsonPath& at, BuildErrors& errors)
    {
        // The list may already hold problems of other assets, so a rise above this count, not an
        // empty list, tells whether this recipe is good.
        const std::size_t problems = errors.Count();
        const nlohmann::json& recipe = asset["sound"];
        const JsonPath where = at.Key("sound");
        if (!recipe.is_object())
        {
            errors.Add(where, std::string("wrong kind of value: a sound recipe is an object, not ") + recipe.type_name());
            return false;
        }
        // Optional keys fall back to defaults when absent, so a misspelt "loop" or "stream" would
        // go unnoticed if unknown keys were let through.
        for (auto item = recipe.begin(); item != recipe.end(); ++item)
            if (item.key() != "voice" && item.key() != "seconds" && item.key() != "stream" && item.key() != "3D"
                && item.key() != "loop")
                errors.Add(where.Key(item.key()), "unknown key \"" + item.key() + "\"");

        SoundRecipe made;
        const auto voice = recipe.find("voice");
        if (voice == recipe.end() || !voice->is_string())
            errors.Add(where.Key("voice"), "a sound recipe needs a voice (a string)");
        else if (!IsSoundVoice(voice->get<std::string>()))
        {
            std::string known;
            // The known voices are listed in the message, with a separator before each name but
            // the first.
            for (const std::string& name : SoundVoiceNames())
                known += (known.empty() ? "" : ", ") + name;
            errors.Add(where.Key("voice"), "unknown voice \"" + voice->get<std::string>() + "\" (voices: " + known + ")");
        }
        else
            made.voice = voice->get<std::string>();

        const auto seconds = recipe.find("seconds");
        if (seconds == recipe.end() || !seconds->is_number())
            errors.Add(where.Key("seconds"), "a sound recipe needs its length in seconds (a number)");
        else if (!(seconds->get<double>() > 0 && seconds->get<double>() <= kLongestGeneratedSound))
            errors.Add(where.Key("seconds"), "a sound lasts more than 0 and at most 60 seconds, not " + seconds->dump());
        else
            made.seconds = seconds->get<double>();

        int stream = 0;
        if (const auto found = recipe.find("stream"); found != recipe.end())
        {
            // The type is tested first because get<int>() throws on a value that is not a number.
            // A recipe without "stream" keeps mode 0.
            if (!found->is_number_integer() || found->get<int>() < 0 || found->get<int>() > 2)
                errors.Add(where.Key("stream"), "a clip's load mode is 0, 1 or 2, not " + found->dump());
            else
                stream = found->get<int>();
        }
        bool positional = false;
        if (const auto found = recipe.find("3D"); found != recipe.end())
        {
            if (!found->is_boolean())
                errors.Add(where.Key("3D"), std::string("wrong kind of value: \"3D\" takes true or false, not ") + found->type_name());
            else
                positional = found->get<bool>();
        }

        if (const auto found = recipe.find("loop"); found != recipe.end())
        {
            if (!found->is_boolean())
                errors.Add(where.Key("loop"), std::string("wrong kind of value: \"loop\" takes true or false, not ") + found->type_name());
            else
                made.loop = found->get<bool>();
        }

        // A class is optional here because it is set below; one that is written must already
        // agree, or the description would say one thing and the build another.
        if (const auto cls = asset.find("class"); cls != asset.end() && *cls != "AudioClip")
            errors.Add(at.Key("class"), "an asset with a sound recipe is an AudioClip, not " + cls->dump());
        // Sound data written by hand would be lost when the recipe's own is stored, so having both
        // is a problem. The other fields set below, such as m_Stream and m_3D, simply replace what
        // the asset wrote.
        if (const auto fields = asset.find("fields"); fields != asset.end() && fields->is_object() && fields->contains("m_AudioData"))
            errors.Add(at.Key("fields").Key("m_AudioData"), "the clip's data is made by its sound recipe");
        if (!asset.contains("path"))
            errors.Add(at, "an asset with a sound recipe needs its path (the seed of its sound)");
        if (errors.Count() != problems)
            return false;

        // The seed comes from the asset's path as JSON text, quotes included. The same path
        // therefore gives the same seed in each build, and renaming an asset changes the seed of
        // its sound.
        made.seed = SoundSeedFromText(asset["path"].dump());
        const std::vector<unsigned char> wav = EncodeWavPcm16(SynthesiseSamples(made));
        // operator[] adds a null member when the asset has no "fields"; it becomes an object here,
        // while fields that are already there are kept and added to.
        nlohmann::json& fields = asset["fields"];
        if (fields.is_null())
            fields = nlohmann::json::object();
        fields["m_Type"] = kWavFileType;
        fields["m_Format"] = kPcm16Format;
        fields["m_Stream"] = stream;
        fields["m_3D"] = positional;
        fields["m_UseHardware"] = false;
        // A vector of bytes is stored as a JSON array of numbers, one for each byte of the WAV
        // file.
        fields["m_AudioData"] = wav;
        asset["class"] = "AudioClip";
        // This ends the life of `recipe`, which refers into the asset, so nothing may read it
        // after this line. The values still needed were copied into `made`, `stream` and
        // `positional`.
        asset.erase("sound");
        return true;
    }

    // Puts the text of a file into the asset's m_Script field. Pack files and language lists come
    // through here too, after their own key has been renamed to "textFile", so their path and read
    // problems are also reported at "textFile". The asset is changed only after the file has been
    // read.
    bool ExpandTextFile(nlohmann::json& asset, const JsonPath& at, const std::string& baseFolder, BuildErrors& errors)
    {
        const nlohmann::json& file = asset["textFile"];
        // The order of the tests matters: get<std::string>() throws on a value that is not a
        // string, and front() needs a string that is not empty.
        if (!file.is_string() || file.get<std::string>().empty() || file.get<std::string>().front() == '/')
        {
            errors.Add(at.Key("textFile"), "a text file is named by a path relative to the description's folder, not " + file.dump());
            return false;
        }
        if (const auto cls = asset.find("class"); cls != asset.end() && *cls != "TextAsset" && *cls != "Shader")
        {
            errors.Add(at.Key("class"), "an asset with a text file is a TextAsset or a Shader, not " + cls->dump());
            return false;
        }
        std::string text;
        if (!ReadFileToString(baseFolder + "/" + file.get<std::string>(), text))
        {
            errors.Add(at.Key("textFile"), "cannot read " + file.get<std::string>());
            return false;
        }
        // A Shader keeps its class; only an asset without one becomes a TextAsset. Both carry
        // their text in the same field.
        if (!asset.contains("class"))
            asset["class"] = "TextAsset";
        // Creates "fields" if it is missing and leaves its other members alone; an m_Script that
        // was already there is replaced.
        asset["fields"]["m_Script"] = text;
        asset.erase("textFile");
        return true;
    }

    bool AllDigits(const std::string& text)
    {
        // True for "0" and "12"; false for "", "-1", "+3", "1.5" and " 3". The length is not
        // limited, so this says nothing about whether the number fits an integer type.
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    }

    // A level pack's text as the game's pack parser reads it: the pack's name, then "[scene]"
    // lines opening levels and "key=value" lines. What the parser would stop at or skip is a
    // problem here: a pack number or requirement that is not a plain whole number (spaces
    // included), a key it does not know, a level text before the first level, an empty scene.
    void CheckPackText(const std::string& text, const JsonPath& where, BuildErrors& errors)
    {
        static const char* const kKeys[] = { "label", "info", "pack", "stars", "bonus", "third" };
        bool inLevel = false;
        const std::vector<std::string> lines = PackTextLines(text);
        for (std::size_t index = 0; index < lines.size(); ++index)
        {
            const std::string& line = lines[index];
            // Blank lines are skipped but still counted, so the number in a problem is the one a
            // text editor shows. A text that ends in a line break has one more, empty, line at its
            // end, which passes without a problem.
            const std::size_t number = index + 1;
            const std::string at = "line " + std::to_string(number) + ": ";
            if (number == 1)
            {
                if (line.empty())
                    errors.Add(where, at + "a pack text starts with the pack's name");
                continue;
            }
            if (line.empty())
                continue;
            if (line.front() == '[')
            {
                // "[a]" is the shortest level line; "[]" has no scene name. PackSceneNames uses
                // the same three conditions, so a line refused here gives no scene there, and the
                // two have to be changed together.
                if (line.back() != ']' || line.size() < 3)
                    errors.Add(where, at + "a level line is \"[<scene>]\", not \"" + line + "\"");
                // Set for a malformed level line too, so that the "label" and "info" lines after
                // it do not each bring a further problem about standing before the first level.
                inLevel = true;
                continue;
            }
            const std::size_t equals = line.find('=');
            // Exactly one equals sign is allowed: "stars=3" passes, while "stars" and "label=a=b"
            // are refused.
            if (equals == std::string::npos || line.find('=', equals + 1) != std::string::npos)
            {
                errors.Add(where, at + "not a \"key=value\" line: \"" + line + "\"");
                continue;
            }
            const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
            bool known = false;
            for (const char* name : kKeys)
                known = known || key == name;
            if (!known)
                errors.Add(where, at + "unknown key \"" + key + "\"");
            else if ((key == "label" || key == "info") && !inLevel)
                errors.Add(where, at + "\"" + key + "\" comes before the first level");
            else if (key != "label" && key != "info" && !AllDigits(value))
                errors.Add(where, at + "\"" + key + "\" takes a whole number without spaces, not \"" + value + "\"");
            // Kept apart from the chain above so that a "pack" line can be reported both for a bad
            // number and for its place. "stars", "bonus" and "third" are accepted before and after
            // the first level alike.
            if (key == "pack" && inLevel)
                errors.Add(where, at + "the pack number comes before the first level");
        }
    }

    // The contents of every <tag> element of a document, in order.
    std::vector<std::string> ElementTexts(const std::string& document, const std::string& tag)
    {
        // Finds the tags by plain text search, so a tag with attributes or inner spaces is not
        // matched, and an element without its closing tag ends the search. The contents are
        // returned as they stand, with entities such as "&amp;" not decoded, unlike in
        // SheetValueTexts.
        std::vector<std::string> found;
        const std::string open = "<" + tag + ">", close = "</" + tag + ">";
        for (std::size_t at = document.find(open); at != std::string::npos; at = document.find(open, at))
        {
            const std::size_t start = at + open.size();
            const std::size_t end = document.find(close, start);
            if (end == std::string::npos)
                break;
            found.push_back(document.substr(start, end - start));
            // Goes on behind the closing tag, so the next search cannot find an opening tag inside
            // the element just taken.
            at = end + close.size();
        }
        return found;
    }

    // Changes the bytes A to Z only and does not depend on the locale. The bytes of multi-byte
    // UTF-8 characters lie outside that range and pass through unchanged, so "É" and "é" stay
    // different.
    std::string LowerCaseAscii(std::string text)
    {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return text;
    }

    // A text asset of the list being expanded: its place and its text.
    struct TextAssetEntry
    {
        // The place of the sheet's own "textFile" entry, so that a problem with a sheet's keys
        // points to the sheet and not to the language list that names it.
        JsonPath where;
        std::string text;
    };

    // Keeps empty parts and returns at least one: "a;;b" gives "a", "" and "b", and "" gives one
    // empty string. Callers that want empty fields dropped do so themselves.
    std::vector<std::string> SplitOn(const std::string& text, char separator)
    {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start))
        {
            parts.push_back(text.substr(start, at - start));
            start = at + 1;
        }
        parts.push_back(text.substr(start));
        return parts;
    }

    // The language list as the text table's loader reads it ("sheet;language;marker" lines, empty
    // fields dropped), and the sheets it names as the text table indexes them: every line has its
    // three fields, names a language of the picker and a sheet asset of this list; every sheet's
    // keys are unique and every sheet holds every key of the others.
    void CheckLanguageList(const std::string& text, const nlohmann::json& recipe, const JsonPath& where,
        const std::map<std::string, TextAssetEntry>& texts, BuildErrors& errors)
    {
        // Read without checks because ReadLanguageListRecipe has already made sure that both
        // members exist and are strings.
        const std::string folder = recipe["sheetFolder"].get<std::string>();
        std::vector<std::string> languages;
        for (const std::string& language : SplitOn(recipe["languages"].get<std::string>(), ';'))
            if (!language.empty())
                languages.push_back(language);
        std::string known;
        for (const std::string& language : languages)
            known += (known.empty() ? "" : ", ") + language;

        // The sheets named, in list order, with the keys of each.
        std::vector<std::pair<std::string, const TextAssetEntry*>> sheets;
        const std::vector<std::string> lines = PackTextLines(text);
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i].empty())
                continue;
            const std::string at = "line " + std::to_string(i + 1) + ": ";
            std::vector<std::string> fields;
            // Empty fields vanish before the count, so "en;;English;x" reads as three fields while
            // "en;;English" has only two and is refused. Fields after the third are ignored.
            for (const std::string& field : SplitOn(lines[i], ';'))
                if (!field.empty())
                    fields.push_back(field);
            if (fields.size() < 3)
            {
                errors.Add(where, at + "a language line is \"<sheet>;<language>;<marker>\" with three fields, not \"" + lines[i] + "\"");
                continue;
            }
            if (std::find(languages.begin(), languages.end(), fields[1]) == languages.end())
                errors.Add(where, at + "the language \"" + fields[1] + "\" is not one of the language picker's (" + known + ")");
            // Folder and sheet name are joined as they stand. A sheet at "Texts/en" is found with
            // the folder "Texts/", slash included, and not with "Texts".
            const auto sheet = texts.find(folder + fields[0]);
            if (sheet == texts.end())
                errors.Add(where, at + "no text-file asset \"" + folder + fields[0] + "\" holds the sheet \"" + fields[0] + "\"");
            else
                sheets.emplace_back(fields[0], &sheet->second);
        }

        std::map<std::string, std::string> allKeys;   // lower-cased -> as first written
        // Runs parallel to `sheets`: keysOf[i] holds the lower-cased keys of sheets[i].
        std::vector<std::set<std::string>> keysOf;
        for (const auto& [name, sheet] : sheets)
        {
            std::set<std::string> keys;
            for (const std::string& key : ElementTexts(sheet->text, "key"))
            {
                // insert() reports whether the key was new. Comparing in lower case makes "Start"
                // and "START" the same key, so a sheet holding both has a duplicate.
                if (!keys.insert(LowerCaseAscii(key)).second)
                    errors.Add(sheet->where, "the sheet \"" + name + "\" holds the text key \"" + key
                        + "\" twice (keys are unique within a sheet, in any case)");
                // emplace() does nothing for a key that is already known, so messages show the
                // spelling of the first sheet that has it.
                allKeys.emplace(LowerCaseAscii(key), key);
            }
            keysOf.push_back(std::move(keys));
        }
        // Each sheet is compared with the keys of all sheets together and not with a leading one.
        // If one holds A and B and another B and C, the first is reported for C and the second for
        // A.
        for (std::size_t i = 0; i < sheets.size(); ++i)
            for (const auto& [lower, key] : allKeys)
                if (keysOf[i].count(lower) == 0)
                    errors.Add(sheets[i].second->where, "the sheet \"" + sheets[i].first + "\" has no text for the key \"" + key
                        + "\", which another language's sheet has");
    }

    // Turns a language list into an ordinary text-file asset and hands the recipe back for the
    // check that follows once all texts are read. The recipe is copied, because erasing the member
    // would destroy it. On failure the asset stays as it was.
    bool ReadLanguageListRecipe(nlohmann::json& asset, const JsonPath& at, BuildErrors& errors, nlohmann::json& recipe)
    {
        recipe = asset["languageList"];
        const JsonPath where = at.Key("languageList");
        // Three members with these three names leave no room for an unknown one. contains() comes
        // before operator[], which would add a missing member to this non-const recipe. "file" may
        // be of any kind here, as ExpandTextFile checks it.
        if (!recipe.is_object() || recipe.size() != 3 || !recipe.contains("file") || !recipe.contains("sheetFolder")
            || !recipe.contains("languages") || !recipe["sheetFolder"].is_string() || !recipe["languages"].is_string())
        {
            errors.Add(where, "a language list is { \"file\": <text file>, \"sheetFolder\": <resource folder of the sheets>, "
                "\"languages\": <the picker's languages, \";\" between> }");
            return false;
        }
        asset["textFile"] = recipe["file"];
        asset.erase("languageList");
        return true;
    }

    // Encodes one code point as one to four bytes, the lead byte carrying the top bits and the
    // bytes after it six bits each. U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9; U+20AC
    // gives E2 82 AC. The value is not checked for being a valid code point.
    std::string Utf8Of(char32_t c)
    {
        std::string out;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        else
        {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        return out;
    }

    // The asset's font and its page texture, to be appended after the list.
    bool ExpandBitmapFont(nlohmann::json& asset, const JsonPath& at, const std::map<std::string, std::string>& texts,
        std::vector<nlohmann::json>& extra, BuildErrors& errors)
    {
        // Nothing is rendered while the recipe has problems; the checks below gather them all and
        // compare with this count at the end.
        const std::size_t problems = errors.Count();
        const nlohmann::json& recipe = asset["bitmapFont"];
        const JsonPath where = at.Key("bitmapFont");
        if (!recipe.is_object())
        {
            errors.Add(where, std::string("wrong kind of value: a bitmap font recipe is an object, not ") + recipe.type_name());
            return false;
        }
        for (auto item = recipe.begin(); item != recipe.end(); ++item)
            if (item.key() != "face" && item.key() != "size" && item.key() != "characters" && item.key() != "charactersOf"
                && item.key() != "shader")
                errors.Add(where.Key(item.key()), "unknown key \"" + item.key() + "\"");
        BitmapFontRecipe made;
        if (!recipe.contains("face") || !recipe["face"].is_string())
            errors.Add(where.Key("face"), "a bitmap font needs its face (a font file name)");
        else
            made.face = recipe["face"].get<std::string>();
        if (!recipe.contains("size") || !recipe["size"].is_number_integer())
            errors.Add(where.Key("size"), "a bitmap font needs its size in pixels (an integer)");
        else
            made.size = recipe["size"].get<int>();
        if (recipe.contains("characters"))
        {
            if (!recipe["characters"].is_string())
                errors.Add(where.Key("characters"), "a bitmap font's characters are a string");
            else
                made.characters = CodePointsOfUtf8(recipe["characters"].get<std::string>());
        }
        // Which sheet text needs which character, for the problem of a missing glyph.
        std::map<char32_t, std::string> neededBy;
        if (recipe.contains("charactersOf"))
        {
            const nlohmann::json& sources = recipe["charactersOf"];
            for (std::size_t i = 0; sources.is_array() && i < sources.size(); ++i)
            {
                // Sources are looked up among the text-file assets of the same list that have been
                // read, by their exact path. A sheet of another owner, or one whose file could not
                // be read, is therefore reported as missing here.
                const auto found = sources[i].is_string() ? texts.find(sources[i].get<std::string>()) : texts.end();
                if (found == texts.end())
                {
                    errors.Add(where.Key("charactersOf").Index(i), "no text-file asset " + sources[i].dump() + " in this list");
                    continue;
                }
                for (const std::string& value : SheetValueTexts(found->second))
                    for (char32_t c : CodePointsOfUtf8(value))
                        for (char32_t shown : { c, UpperCaseOf(c) })
                            if (shown != U'\n' && shown != U'\r' && shown != U'\t')
                            {
                                made.characters.push_back(shown);
                                // Keeps the first text that needs the character, which is enough
                                // to find it in a message.
                                neededBy.emplace(shown, found->first + ": \"" + value + "\"");
                            }
            }
            if (!sources.is_array())
                errors.Add(where.Key("charactersOf"), "a bitmap font's text sources are an array of asset paths");
        }
        if (recipe.contains("shader") && !recipe["shader"].is_string())
            errors.Add(where.Key("shader"), "a bitmap font's material names its shader by the shader asset's path");
        if (!asset.contains("path") || !asset["path"].is_string())
            errors.Add(at, "an asset with a bitmap font needs its path");
        if (const auto cls = asset.find("class"); cls != asset.end() && *cls != "TextAsset")
            errors.Add(at.Key("class"), "an asset with a bitmap font is a TextAsset, not " + cls->dump());
        if (errors.Count() != problems)
            return false;

        const std::string path = asset["path"].get<std::string>();
        // Without a "name" the last part of the path serves: "Fonts/Big" gives "Big". For a path
        // without a slash rfind() returns npos, and npos + 1 wraps to 0, so the whole path is
        // taken.
        const std::string name = asset.value("name", path.substr(path.rfind('/') + 1));
        BitmapFontPage page;
        std::string problem;
        if (!RenderBitmapFont(made, name, page, problem))
        {
            errors.Add(where, problem);
            return false;
        }
        // Reports all missing glyphs at once and then gives up, leaving the asset unexpanded. A
        // character that was asked for only by "characters" has no entry in neededBy, so its
        // message names no text.
        for (char32_t c : page.missing)
        {
            const auto need = neededBy.find(c);
            errors.Add(where, "the face " + made.face + " has no glyph for \"" + Utf8Of(c) + "\" (U+" + [&] {
                char code[16];
                // Pads to at least four hex digits, as code points are usually written: U+0041,
                // but U+1F600 in full. The buffer has room for the eight digits of any 32-bit
                // value.
                std::snprintf(code, sizeof(code), "%04X", unsigned(c));
                return std::string(code);
            }() + ")" + (need != neededBy.end() ? ", which " + need->second + " needs" : ""));
        }
        if (!page.missing.empty())
            return false;

        // Copied out because the recipe is erased before the material is made; a null stands for a
        // recipe without a shader.
        const nlohmann::json shader = recipe.value("shader", nlohmann::json());
        asset["class"] = "TextAsset";
        asset["name"] = name;
        asset["fields"]["m_Script"] = page.definition;
        asset.erase("bitmapFont");   // `recipe` is gone from here on
        // Collected in `extra` and not pushed onto the asset list here: growing that array could
        // move its elements and leave the caller's and this function's reference to the asset
        // dangling.
        extra.push_back({ { "path", path + " Texture" }, { "class", "Texture2D" }, { "name", name + " Texture" },
            { "fields", Rgba32TextureFields(page.width, page.height, page.rgba) } });
        // Without a shader there is a texture but no material. The material refers to the texture
        // by path, so the "ref" below has to stay the same text as the "path" given to the texture
        // above.
        if (!shader.is_null())
            extra.push_back({ { "path", path + " Material" }, { "class", "Material" }, { "name", name + " Material" },
                { "fields",
                    { { "m_Shader", { { "ref", shader } } },
                        { "m_SavedProperties",
                            { { "m_TexEnvs", nlohmann::json::array({ { { "first", { { "name", "_MainTex" } } },
                                  { "second", { { "m_Texture", { { "ref", path + " Texture" } } }, { "m_Scale", { 1, 1 } }, { "m_Offset", { 0, 0 } } } } } }) } } } } } });
        return true;
    }

    // An atlas recipe's cells read into a table; false after reporting a cell of the wrong form.
    bool ExpandAtlas(nlohmann::json& asset, const JsonPath& at, const std::string& baseFolder, BuildErrors& errors)
    {
        const std::size_t problems = errors.Count();
        const nlohmann::json& recipe = asset["atlas"];
        const JsonPath where = at.Key("atlas");
        AtlasTable table;
        if (!recipe.is_object() || !recipe.contains("width") || !recipe.contains("height") || !recipe["width"].is_number_integer()
            || !recipe["height"].is_number_integer() || !recipe.contains("cells") || !recipe["cells"].is_array())
        {
            errors.Add(where, "an atlas recipe is { \"width\", \"height\", \"cells\": [ ... ] }");
            return false;
        }
        table.width = recipe["width"].get<int>();
        table.height = recipe["height"].get<int>();
        for (std::size_t i = 0; i < recipe["cells"].size(); ++i)
        {
            const nlohmann::json& item = recipe["cells"][i];
            const nlohmann::json rect = item.value("rect", nlohmann::json());
            // A cell may leave its colour out, which then is four ones.
            const nlohmann::json colour = item.value("colour", nlohmann::json::array({ 1, 1, 1, 1 }));
            // A plate is drawn by its recipe ("draw") in one colour; a picture is an SVG file ("svg").
            const bool picture = item.is_object() && item.contains("svg");
            // A picture cell needs "svg" and must not have "draw"; a plate needs "draw". The tests
            // on members come after the test for an object and stop at the first that fails, so
            // the later ones can rely on the earlier.
            bool wellFormed = item.is_object() && item.contains("name") && item["name"].is_string() && rect.is_array() && rect.size() == 4
                && colour.is_array() && colour.size() == 4
                && (picture ? !item.contains("draw") && (item["svg"].is_string() || item["svg"].is_array())
                            : item.contains("draw") && item["draw"].is_string());
            // A list of files must hold strings only. `wellFormed` stands in the loop conditions,
            // so the elements are not looked at once something was found wrong, when rect or
            // colour may not even have four of them.
            for (std::size_t k = 0; wellFormed && picture && item["svg"].is_array() && k < item["svg"].size(); ++k)
                wellFormed = item["svg"][k].is_string();
            for (std::size_t k = 0; wellFormed && k < 4; ++k)
                wellFormed = rect[k].is_number_integer() && colour[k].is_number();
            if (!wellFormed)
            {
                errors.Add(where.Key("cells").Index(i), picture
                        ? "a picture cell is { \"name\", \"rect\": [x, y, width, height], \"svg\": file or [files] }, without \"draw\""
                        : "a cell is { \"name\", \"rect\": [x, y, width, height], \"draw\", \"colour\": [r, g, b, a] }");
                // Goes on with the next cell so that all malformed ones are reported in one run.
                // The table then lacks this cell, but it is never drawn, because the problem count
                // has grown.
                continue;
            }
            AtlasCell cell;
            cell.name = item["name"].get<std::string>();
            cell.x = rect[0].get<int>();
            cell.y = rect[1].get<int>();
            cell.width = rect[2].get<int>();
            cell.height = rect[3].get<int>();
            // Picture cells get the recipe name "svg" and carry their files in `pictures`, whether
            // one string or a list was given, so the drawing side sees one form.
            cell.recipe = picture ? "svg" : item["draw"].get<std::string>();
            if (picture && item["svg"].is_string())
                cell.pictures.push_back(item["svg"].get<std::string>());
            else if (picture)
                for (const nlohmann::json& file : item["svg"])
                    cell.pictures.push_back(file.get<std::string>());
            for (int k = 0; k < 4; ++k)
                cell.colour[k] = colour[k].get<float>();
            table.cells.push_back(cell);
        }
        // Run on the cells that were well formed, even if others were not, so problems of form and
        // of the table as a whole appear together.
        for (const std::string& problem : AtlasTableProblems(table))
            errors.Add(where, problem);
        if (const auto cls = asset.find("class"); cls != asset.end() && *cls != "Texture2D")
            errors.Add(at.Key("class"), "an asset with an atlas recipe is a Texture2D, not " + cls->dump());
        if (errors.Count() != problems)
            return false;
        // DrawAtlas reports through a list of texts; they are collected here and added at the
        // recipe's place in the description. With any such problem the texels are thrown away and
        // the asset stays unexpanded.
        std::vector<std::string> pictureProblems;
        std::vector<unsigned char> texels = DrawAtlas(table, baseFolder, &pictureProblems);
        for (const std::string& problem : pictureProblems)
            errors.Add(where, problem);
        if (!pictureProblems.empty())
            return false;
        asset["class"] = "Texture2D";
        // Replaces the whole "fields" object, unlike the sound and text recipes, which add to the
        // fields the asset already has.
        asset["fields"] = Rgba32TextureFields(table.width, table.height, texels);
        asset.erase("atlas");
        return true;
    }

    // The level of a pack's scene, as the pack scenes are named (ExpandSceneFiles).
    std::string PackSceneLevelName(const std::string& scene) { return "Levels/" + scene + ".level"; }

    // Expands one owner's asset list in passes: first each asset's own files and recipes, then the
    // language lists, then the fonts, and at last the textures and materials the fonts made are
    // appended. Sheets may thus stand before or after the list or font that uses them. The texts
    // are known within this owner only. A null `levelNames` turns off the check of pack scenes
    // against the levels.
    void ExpandAssets(nlohmann::json& owner, const JsonPath& at, const std::string& baseFolder, const std::set<std::string>* levelNames,
        BuildErrors& errors)
    {
        if (!owner.is_object())
            return;
        const auto assets = owner.find("assets");
        if (assets == owner.end() || !assets->is_array())
            return;
        // Text files first: the fonts read the texts they hold, the language list its sheets.
        std::map<std::string, std::string> texts;
        std::map<std::string, TextAssetEntry> textAssets;
        std::vector<std::pair<std::size_t, nlohmann::json>> languageLists;
        for (std::size_t i = 0; i < assets->size(); ++i)
        {
            nlohmann::json& asset = (*assets)[i];
            if (asset.is_object() && asset.contains("languageList"))
            {
                nlohmann::json recipe;
                if (!ReadLanguageListRecipe(asset, at.Key("assets").Index(i), errors, recipe))
                    continue;
                // Kept with the asset's index for the pass after this loop, as the sheets it names
                // may stand further down. The asset itself now has a "textFile" and is read below
                // like other text files.
                languageLists.emplace_back(i, std::move(recipe));
            }
            // The results of this and the next two calls are not needed: a failure is already in
            // `errors`, and the other assets are still worked through to find their problems.
            if (asset.is_object() && asset.contains("sound"))
                ExpandSound(asset, at.Key("assets").Index(i), errors);
            if (asset.is_object() && asset.contains("atlas"))
                ExpandAtlas(asset, at.Key("assets").Index(i), baseFolder, errors);
            if (asset.is_object() && asset.contains("clip"))
                ExpandAnimationClip(asset, at.Key("assets").Index(i), errors);
            if (asset.is_object() && asset.contains("packFile"))
            {
                // Renamed so that ExpandTextFile can read the pack like any other text file; the
                // checks of its contents are still reported at "packFile".
                asset["textFile"] = asset["packFile"];
                asset.erase("packFile");
                const std::size_t problems = errors.Count();
                if (ExpandTextFile(asset, at.Key("assets").Index(i), baseFolder, errors))
                {
                    const std::string& text = asset["fields"]["m_Script"].get_ref<const std::string&>();
                    CheckPackText(text, at.Key("assets").Index(i).Key("packFile"), errors);
                    // The game loads a pack's level by its scene's name: it must be a level of the build.
                    for (const std::string& scene : levelNames != nullptr ? PackSceneNames(text) : std::vector<std::string>())
                        if (levelNames->count(PackSceneLevelName(scene)) == 0)
                            errors.Add(at.Key("assets").Index(i).Key("packFile"), "the level \"" + scene + "\" has no scene in the "
                                "description's levels (no level \"" + PackSceneLevelName(scene) + "\")");
                }
                // When the file could not be read, "textFile" is still in the asset, and going on
                // would try it again below and report the same problem twice. When all went well
                // the key is gone, so a pack's text does not enter `texts` and is not available to
                // a font's "charactersOf".
                if (errors.Count() != problems)
                    continue;
            }
            if (asset.is_object() && asset.contains("textFile") && ExpandTextFile(asset, at.Key("assets").Index(i), baseFolder, errors)
                && asset.contains("path") && asset["path"].is_string())
            {
                // Stores a copy under the asset's path for the passes below. If two assets share a
                // path, the later one's text replaces the earlier one's.
                texts[asset["path"].get<std::string>()] = asset["fields"]["m_Script"].get<std::string>();
                textAssets[asset["path"].get<std::string>()] = { at.Key("assets").Index(i).Key("textFile"), texts[asset["path"].get<std::string>()] };
            }
        }
        for (const auto& [index, recipe] : languageLists)
        {
            const nlohmann::json& asset = (*assets)[index];
            // A list whose file could not be read has already been reported and normally has no
            // m_Script, so there is nothing to check.
            if (asset.contains("fields") && asset["fields"].contains("m_Script"))
                CheckLanguageList(asset["fields"]["m_Script"].get<std::string>(), recipe, at.Key("assets").Index(index).Key("languageList"),
                    textAssets, errors);
        }
        std::vector<nlohmann::json> extra;
        for (std::size_t i = 0; i < assets->size(); ++i)
        {
            nlohmann::json& asset = (*assets)[i];
            if (asset.is_object() && asset.contains("bitmapFont"))
                ExpandBitmapFont(asset, at.Key("assets").Index(i), texts, extra, errors);
        }
        // Appended after the loop over the fonts, when no reference into the array is in use any
        // more.
        for (nlohmann::json& added : extra)
            assets->push_back(std::move(added));
    }

    // Does for a list of owners, such as the levels, what the resources get directly. The place of
    // a problem starts with the key and the owner's index, as in "/levels/2/assets/5". A missing
    // list, or one that is not an array, is passed over.
    void ExpandEach(nlohmann::json& description, const char* key, const std::string& baseFolder, const std::set<std::string>* levelNames,
        BuildErrors& errors)
    {
        const auto list = description.find(key);
        if (list == description.end() || !list->is_array())
            return;
        for (std::size_t i = 0; i < list->size(); ++i)
            ExpandAssets((*list)[i], JsonPath().Key(key).Index(i), baseFolder, levelNames, errors);
    }
}

// Returns true if this call added no problem, whatever `errors` held before. On false the
// description may be partly expanded, because the assets without problems have been changed
// already. The file references of ExpandSceneFiles are not followed here, so recipes in such files
// are reached only if that function has run first.
bool ExpandGeneratedContent(nlohmann::json& description, BuildErrors& errors, const std::string& baseFolder)
{
    const std::size_t problems = errors.Count();
    if (!description.is_object())
        return true;   // the builder reports a description of the wrong kind
    // A level table's scenes keep only the assets and prefabs they use (LevelTable.h).
    DropUnusedLevelContent(description);
    // The gameplay's meshes read the atlas recipes before those become textures (GameMeshes.h).
    ExpandGameplayContent(description, errors);
    // The levels a pack's scenes are checked against (a description without levels is refused by
    // the builder anyway, and one whose levels are still given by file is checked once they are read).
    std::set<std::string> names;
    // Stays null while the level names are not fully known, which tells ExpandAssets to leave the
    // pack scenes unchecked.
    const std::set<std::string>* levelNames = nullptr;
    if (const auto levels = description.find("levels"); levels != description.end() && levels->is_array())
    {
        // Only once every level is named: levels still given by file are not known yet.
        bool named = true;
        for (const nlohmann::json& level : *levels)
            if (level.is_object() && level.contains("name") && level["name"].is_string())
                names.insert(level["name"].get<std::string>());
            else
                named = false;
        // An empty level list counts as fully named, so a pack's scenes are then all reported as
        // having no level.
        if (named)
            levelNames = &names;
    }
    if (const auto resources = description.find("resources"); resources != description.end())
        ExpandAssets(*resources, JsonPath().Key("resources"), baseFolder, levelNames, errors);
    ExpandEach(description, "levels", baseFolder, levelNames, errors);
    ExpandEach(description, "assetBundles", baseFolder, levelNames, errors);
    return errors.Count() == problems;
}

// Splits at line feeds and drops one carriage return before each, so texts with either kind of
// line end give the same lines. The result has at least one line, which lets CheckPackText report
// an empty text as lacking the pack's name.
std::vector<std::string> PackTextLines(const std::string& packText)
{
    std::vector<std::string> lines;
    // The test is <= so that the empty line after a final line feed counts. "A\n" has size 2: the
    // first round takes "A" and moves to 2, the second takes "" and moves to 3, which ends the
    // loop.
    for (std::size_t start = 0; start <= packText.size();)
    {
        std::size_t end = packText.find('\n', start);
        if (end == std::string::npos)
            end = packText.size();
        std::string line = packText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Returns the scenes in the order of the text, with repeats kept, so that ExpandSceneFiles can
// notice them. Malformed level lines are passed over silently; reporting them is left to
// CheckPackText. "[L1]" gives "L1".
std::vector<std::string> PackSceneNames(const std::string& packText)
{
    std::vector<std::string> scenes;
    const std::vector<std::string> lines = PackTextLines(packText);
    // The first line is the pack's name.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].size() >= 3 && lines[i].front() == '[' && lines[i].back() == ']')
            scenes.push_back(lines[i].substr(1, lines[i].size() - 2));
    return scenes;
}

namespace
{
    bool ReadSceneFile(const nlohmann::json& file, const JsonPath& at, const std::string& baseFolder, nlohmann::json& level,
        BuildErrors& errors)
    {
        return ReadContentObject(file, at, baseFolder, "a scene file", level, errors);
    }
}

namespace
{
    // The reference tokens of a JSON pointer ("/levels/0/a~1b": "levels", "0", "a/b").
    std::vector<std::string> PointerTokens(const std::string& pointer)
    {
        std::vector<std::string> tokens;
        // Text that does not start with a slash gives no tokens, and neither does the empty
        // pointer, which means the whole document. "/a/" gives "a" and an empty token.
        for (std::size_t at = 0; at < pointer.size() && pointer[at] == '/';)
        {
            // find() returns npos for the last token, which min() turns into the end of the text.
            const std::size_t end = std::min(pointer.find('/', at + 1), pointer.size());
            std::string token;
            for (std::size_t i = at + 1; i < end; ++i)
            {
                // Escapes are resolved in one pass from the left, and ++i steps over the second
                // character. "~01" therefore becomes "~1" and not "/", as it would if "~0" were
                // replaced first and "~1" after it. A tilde that starts no escape is kept.
                if (pointer[i] == '~' && i + 1 < end && (pointer[i + 1] == '0' || pointer[i + 1] == '1'))
                    token += pointer[++i] == '0' ? '~' : '/';
                else
                    token += pointer[i];
            }
            tokens.push_back(std::move(token));
            at = end;
        }
        return tokens;
    }

    bool IsIndex(const std::string& token)
    {
        // At most nine digits, so the largest value is 999999999 and std::stoul can neither throw
        // nor overflow on a token that passes.
        return !token.empty() && token.size() < 10
            && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // An object's "path", or a level's "name": what it is known by in its list.
    std::string ItemKey(const nlohmann::json& item)
    {
        // The path goes first because an asset may have both and its name need not be unique. An
        // item with neither gives an empty string, which callers take as having no key.
        for (const char* key : { "path", "name" })
            if (item.is_object() && item.contains(key) && item[key].is_string())
                return item[key].get<std::string>();
        return std::string();
    }
}

// Notes the file of a list item by its position, while the lists are being put together. A
// position holds only as long as nothing is added or removed before it, so KeyByPath has to turn
// it into a key before that happens. A second note for the same position replaces the first.
void ContentOrigins::Add(const JsonPath& list, std::size_t index, const std::string& file)
{
    m_ByIndex[list.Text()][index] = file;
}

// Swaps the positions noted by Add for the items' paths or names, which survive the removal or
// appending of items. It has to see the lists in the order they had when the positions were noted.
// Items without a key, and lists or positions no longer there, are forgotten.
void ContentOrigins::KeyByPath(const nlohmann::json& description)
{
    for (const auto& [list, files] : m_ByIndex)
    {
        const nlohmann::json* items = &description;
        for (const std::string& token : PointerTokens(list))
        {
            // The description is const, so operator[] cannot add a missing member and must not be
            // used on one; contains() guards against that.
            if (items->is_object() && items->contains(token))
                items = &(*items)[token];
            else if (items->is_array() && IsIndex(token) && std::stoul(token) < items->size())
                items = &(*items)[std::stoul(token)];
            else
            {
                items = nullptr;
                break;
            }
        }
        if (items == nullptr || !items->is_array())
            continue;
        for (const auto& [index, file] : files)
            if (index < items->size() && !ItemKey((*items)[index]).empty())
                m_ByPath[list].emplace(ItemKey((*items)[index]), file);
    }
    // The positions may soon be out of date, so they are dropped once the keys have been taken.
    m_ByIndex.clear();
}

// For "/levels/2/assets/5/fields" the file of level 2 is found first, and a file known for asset 5
// then takes its place. The walk stops at the first part that does not exist and returns what it
// has. Nested lists are kept under their pointer, here "/levels/2/assets", so the levels must not
// change their order between KeyByPath and this call.
std::string ContentOrigins::FileAt(const nlohmann::json& description, const std::string& at) const
{
    // Down the pointer, the file of each list item met that is known; the deepest one holds the value.
    std::string file, list;
    const nlohmann::json* value = &description;
    for (const std::string& token : PointerTokens(at))
    {
        if (value->is_object() && value->contains(token))
            value = &(*value)[token];
        else if (value->is_array() && IsIndex(token) && std::stoul(token) < value->size())
        {
            value = &(*value)[std::stoul(token)];
            if (const auto known = m_ByPath.find(list); known != m_ByPath.end())
                // A placed prefab's objects are below its path ("Bag/Shadow" of "Bag").
                for (std::string key = ItemKey(*value); !key.empty();
                     key = key.substr(0, std::min(key.rfind('/'), key.size())))
                {
                    if (const auto found = known->second.find(key); found != known->second.end())
                    {
                        // An empty name is what ExpandSceneFiles notes for a level without a file.
                        // It ends the search for this item but leaves a file found further up in
                        // place.
                        if (!found->second.empty())
                            file = found->second;
                        break;
                    }
                    // Needed to end the loop: without a slash, min() gives the full length, and
                    // the key would stay the same for ever.
                    if (key.find('/') == std::string::npos)
                        break;
                }
        }
        else
            break;
        // Rebuilds the pointer of the list met next, token by token. It has to come out as the
        // same text that JsonPath::Text() gave when the origin was added, which is why the token
        // is escaped again through JsonPath.
        list += JsonPath().Key(token).Text();
    }
    return file;
}

// Puts the file behind the place in a problem line. With the label "error" and the file "a.json",
// "error: /levels/0/name: missing" becomes "error: /levels/0/name (in a.json): missing". Lines of
// another form, or whose place has no known file, come back unchanged.
std::string WithContentFile(const std::string& line, const std::string& label, const nlohmann::json& description,
    const ContentOrigins& origins)
{
    const std::string start = label + ": /";
    if (line.compare(0, start.size(), start) != 0)
        return line;
    const std::size_t colon = line.find(": ", start.size());
    if (colon == std::string::npos)
        return line;
    // The prefix in `start` ends with the slash that begins the pointer, so the cut starts one
    // character before its end and is one longer.
    const std::string file = origins.FileAt(description, line.substr(start.size() - 1, colon - start.size() + 1));
    return file.empty() ? line : line.substr(0, colon) + " (in " + file + ")" + line.substr(colon);
}

// Reads a file named in the description, relative to `baseFolder`. `what` opens the message about
// a bad name, so it should read as the start of a sentence, such as "a scene file".
bool ReadContentFile(const nlohmann::json& file, const JsonPath& at, const std::string& baseFolder, const char* what,
    std::string& text, BuildErrors& errors)
{
    if (!file.is_string() || file.get<std::string>().empty() || file.get<std::string>().front() == '/')
    {
        errors.Add(at, std::string(what) + " is named by a path relative to the description's folder, not " + file.dump());
        return false;
    }
    if (!ReadFileToString(baseFolder + "/" + file.get<std::string>(), text))
    {
        errors.Add(at, "cannot read " + file.get<std::string>());
        return false;
    }
    return true;
}

// Reads and parses a content file whose top level must be an object. `object` may already hold a
// parsed value of another kind when this returns false, so it is meant for use after true only.
bool ReadContentObject(const nlohmann::json& file, const JsonPath& at, const std::string& baseFolder, const char* what,
    nlohmann::json& object, BuildErrors& errors)
{
    std::string text;
    if (!ReadContentFile(file, at, baseFolder, what, text, errors))
        return false;
    // Parsing reports into a list of its own, whose places are those inside the file. Each line is
    // then added at the place that names the file, with the file's name in front.
    BuildErrors parsing;
    if (!ParseDescription(text, object, parsing))
    {
        for (const std::string& line : parsing.Lines())
            errors.Add(at, file.get<std::string>() + ": " + line);
        return false;
    }
    if (!object.is_object())
    {
        errors.Add(at, file.get<std::string>() + " holds no object");
        return false;
    }
    return true;
}

namespace
{
    // One list of a content file: its main "assets", "prefabs" or "gameObjects", or the same list
    // of one of its named parts; placed once, by a marker of the owner or after the owner's own.
    struct FileList
    {
        std::string file;
        std::string part; // "" for the file's main lists
        // Points into the parsed file kept in the `read` map of MergeContentFiles, so that content
        // must neither change nor go away while the list is in use.
        const nlohmann::json* items;
        bool placed = false;
    };

    // Joins the names for a message: two give "a" and "b", three give "a", "b" and "c", each in
    // quotes.
    std::string ListNames(const std::vector<std::string>& lists)
    {
        std::string text;
        for (std::size_t i = 0; i < lists.size(); ++i)
            text += (i == 0 ? "" : i + 1 == lists.size() ? " and " : ", ") + ("\"" + lists[i] + "\"");
        return text;
    }

    // The lists of a file (or of one of its parts) by name; any other member is a problem.
    void CollectFileLists(const nlohmann::json& content, const std::string& file, const std::string& part,
        const std::vector<std::string>& lists, const JsonPath& at, std::map<std::string, std::vector<FileList>>& found,
        BuildErrors& errors)
    {
        const std::string owner = part.empty() ? file : file + " part \"" + part + "\"";
        for (auto item = content.begin(); item != content.end(); ++item)
        {
            // "parts" is looked into at the file's top level only; inside a part it counts as an
            // unknown member, so parts cannot be nested. A "parts" that is not an object falls
            // through to the problem below.
            if (part.empty() && item.key() == "parts" && item->is_object())
            {
                for (auto named = item->begin(); named != item->end(); ++named)
                {
                    // A part without a name is refused because the empty name already stands for
                    // the file's main lists.
                    if (!named->is_object() || named.key().empty())
                        errors.Add(at, file + ": a part is an object of lists, named");
                    else
                        CollectFileLists(*named, file, named.key(), lists, at, found, errors);
                }
                continue;
            }
            if (std::find(lists.begin(), lists.end(), item.key()) == lists.end() || !item->is_array())
            {
                errors.Add(at, owner + ": holds " + ListNames(lists) + " arrays, not \"" + item.key() + "\"");
                continue;
            }
            // Stores the address of the array and not a copy of it; pieces of the same name line
            // up in the order in which the files are gone through.
            found[item.key()].push_back({ file, part, &*item });
        }
    }
}

// Merges the lists of an owner's "files" into the owner's lists of the same name. A list [x,
// marker, y] with the marked file holding p and q becomes [x, p, q, y]. `read` keeps parsed files
// by name, so a caller that passes the same map again saves reading and expanding them a second
// time. `origins` may be null. Without "files" nothing changes and the result is true.
bool MergeContentFiles(nlohmann::json& owner, const JsonPath& where, const std::string& baseFolder, const ContentFileOwner& kind,
    std::map<std::string, nlohmann::json>& read, BuildErrors& errors, ContentOrigins* origins)
{
    const std::size_t problems = errors.Count();
    if (!owner.is_object() || !owner.contains("files"))
        return true;
    // A copy, because the member is erased on the next line and the names are needed to the end.
    const nlohmann::json files = owner["files"];
    owner.erase("files");
    const JsonPath at = where.Key("files");
    if (!files.is_array())
    {
        errors.Add(at, std::string(kind.owners) + " files are an array of paths relative to the description's folder");
        return false;
    }
    std::map<std::string, std::vector<FileList>> found;
    for (std::size_t k = 0; k < files.size(); ++k)
    {
        const std::string file = files[k].is_string() ? files[k].get<std::string>() : std::string();
        // An entry that is empty or not a string is not looked up but goes on to
        // ReadContentObject, which reports it.
        auto known = file.empty() ? read.end() : read.find(file);
        if (known == read.end())
        {
            nlohmann::json content;
            if (!ReadContentObject(files[k], at.Index(k), baseFolder, kind.file, content, errors))
                continue;
            // The items a grocery table makes are the file's own (GroceryTable.h).
            ExpandGroceryKinds(content, at.Index(k), baseFolder, errors, origins);
            // The content is moved into the map before CollectFileLists takes addresses within it.
            // A std::map does not move its elements when others are added, so the addresses stay
            // good for the files that follow.
            known = read.emplace(file, std::move(content)).first;
        }
        CollectFileLists(known->second, file, std::string(), kind.lists, at.Index(k), found, errors);
    }
    for (const std::string& name : kind.lists)
    {
        // A list no file has gives an empty set of pieces. The owner still gets an array for each
        // name in kind.lists, empty if neither it nor a file has anything for it.
        std::vector<FileList>& pieces = found[name];
        nlohmann::json& list = owner[name];
        if (list.is_null())
            list = nlohmann::json::array();
        if (!list.is_array())
            continue; // the builder reports a list that is not one
        // The owner's markers { "fromFile": F, "part": P } stand where those lists go.
        nlohmann::json merged = nlohmann::json::array();
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const nlohmann::json& entry = list[i];
            if (!entry.is_object() || !entry.contains("fromFile"))
            {
                merged.push_back(entry);
                continue;
            }
            const JsonPath markerAt = where.Key(name).Index(i);
            const nlohmann::json& file = entry["fromFile"];
            const nlohmann::json part = entry.value("part", nlohmann::json(""));
            // The size check refuses extra members. A marker without "part" means the main lists,
            // the same as with an empty one.
            if (!file.is_string() || !part.is_string() || entry.size() != (entry.contains("part") ? 2u : 1u))
            {
                errors.Add(markerAt, "a place for a file's objects is { \"fromFile\": <one of the files>, \"part\": <its part> }");
                continue;
            }
            auto piece = std::find_if(pieces.begin(), pieces.end(),
                [&](const FileList& p) { return p.file == file.get<std::string>() && p.part == part.get<std::string>(); });
            const std::string named = file.get<std::string>() +
                (part.get<std::string>().empty() ? std::string() : " part \"" + part.get<std::string>() + "\"");
            if (piece == pieces.end())
            {
                // Tells two mistakes apart: a file that is listed but has no such list or part,
                // and a file that is not among the owner's files at all.
                const bool listed = std::find(files.begin(), files.end(), file) != files.end();
                errors.Add(markerAt, listed ? named + " holds no \"" + name + "\"" : file.get<std::string>() + " is not one of the files");
                continue;
            }
            if (piece->placed)
            {
                errors.Add(markerAt, named + " is placed twice");
                continue;
            }
            piece->placed = true;
            for (const nlohmann::json& item : *piece->items)
            {
                // The position is taken before the item is pushed, so it is the index the item is
                // about to get. The owner's own items are not noted, which leaves them to the
                // origin of the owner itself.
                if (origins != nullptr)
                    origins->Add(where.Key(name), merged.size(), piece->file);
                merged.push_back(item);
            }
        }
        // What no marker placed follows the owner's own, in the order of the files.
        for (FileList& piece : pieces)
            if (!piece.placed)
                for (const nlohmann::json& item : *piece.items)
                {
                    if (origins != nullptr)
                        origins->Add(where.Key(name), merged.size(), piece.file);
                    merged.push_back(item);
                }
        // The list is replaced only now, since the loop above reads its entries by reference.
        list = std::move(merged);
    }
    return errors.Count() == problems;
}

// Runs the steps that read files: level tables, scene files and pack scenes, then the files of the
// resources and of the levels. The level list is complete before the last step, so levels that
// came from a file or a pack can have files of their own. Recipes are left as they are for
// ExpandGeneratedContent. Returns true if no problem was added.
bool ExpandSceneFiles(
    nlohmann::json& description, BuildErrors& errors, const std::string& baseFolder, ContentOrigins* origins)
{
    const std::size_t problems = errors.Count();
    if (!description.is_object() || !description.contains("levels") || !description["levels"].is_array())
        return true;   // the builder reports a description without levels
    std::vector<std::string> templates;
    ExpandLevelTables(description, errors, baseFolder, &templates);
    nlohmann::json expanded = nlohmann::json::array();
    // Runs parallel to `expanded`: one entry for each level added, empty for a level with no file
    // to name. Both have to be pushed together, or origins would point to the wrong levels.
    std::vector<std::string> files;
    std::set<std::string> packScenes;
    const nlohmann::json& levels = description["levels"];
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        const nlohmann::json& entry = levels[i];
        const JsonPath at = JsonPath().Key("levels").Index(i);
        // A reference to a file stands alone in its entry. If "sceneFile" comes with other
        // members, the entry is taken as an ordinary level and passed on as it is.
        if (entry.is_object() && entry.size() == 1 && entry.contains("sceneFile"))
        {
            nlohmann::json level;
            if (!ReadSceneFile(entry["sceneFile"], at.Key("sceneFile"), baseFolder, level, errors))
                continue;
            // The level is added all the same, so that problems further on are still found; the
            // result is false in any case.
            if (!level.contains("name"))
                errors.Add(at.Key("sceneFile"), entry["sceneFile"].get<std::string>() + ": a level needs its \"name\"");
            expanded.push_back(std::move(level));
            files.push_back(entry["sceneFile"].get<std::string>());
        }
        else if (entry.is_object() && entry.size() == 1 && entry.contains("packScenes"))
        {
            const nlohmann::json& recipe = entry["packScenes"];
            const JsonPath where = at.Key("packScenes");
            if (!recipe.is_object() || recipe.size() != 2 || !recipe.contains("template") || !recipe.contains("packFiles")
                || !recipe["packFiles"].is_array())
            {
                errors.Add(where, "pack scenes are { \"template\": <scene file>, \"packFiles\": [ <pack text files> ] }");
                continue;
            }
            nlohmann::json level;
            if (!ReadSceneFile(recipe["template"], where.Key("template"), baseFolder, level, errors))
                continue;
            // Many levels are made from one template, so a name in it could not be right for all
            // of them.
            if (level.contains("name"))
            {
                errors.Add(where.Key("template"), "a pack scene template takes its name from the pack, not \"name\"");
                continue;
            }
            for (std::size_t k = 0; k < recipe["packFiles"].size(); ++k)
            {
                const nlohmann::json& file = recipe["packFiles"][k];
                std::string text;
                if (!file.is_string() || !ReadFileToString(baseFolder + "/" + file.get<std::string>(), text))
                {
                    errors.Add(where.Key("packFiles").Index(k), "cannot read the pack text " + file.dump());
                    continue;
                }
                for (const std::string& scene : PackSceneNames(text))
                {
                    // The set covers all packs of the description, not just this recipe's. The
                    // first level for a scene stays, and a repeat is reported at the pack file
                    // that brings it.
                    if (!packScenes.insert(scene).second)
                    {
                        errors.Add(where.Key("packFiles").Index(k), "the scene \"" + scene + "\" is in more than one level");
                        continue;
                    }
                    // Each scene gets its own copy of the template, as the name is written into
                    // it.
                    nlohmann::json made = level;
                    made["name"] = PackSceneLevelName(scene);
                    expanded.push_back(std::move(made));
                    // The template counts as the level's file: apart from the name, what the level
                    // holds was written there and not in the pack's text.
                    files.push_back(recipe["template"].get<std::string>());
                }
            }
        }
        else
        {
            expanded.push_back(entry);
            // The names from the level tables are used only if there is one for each level, since
            // otherwise the indices would not match.
            files.push_back(i < templates.size() && templates.size() == levels.size() ? templates[i] : std::string());
        }
    }
    // Assigned after the loop, because `levels` and `entry` refer to the old list until then.
    description["levels"] = std::move(expanded);
    if (origins != nullptr)
        for (std::size_t i = 0; i < files.size(); ++i)
            origins->Add(JsonPath().Key("levels"), i, files[i]);

    // The resources' files: each adds its assets and prefabs after the description's own.
    if (auto resources = description.find("resources"); resources != description.end())
    {
        // The results of this merge and of the level files are not looked at; the problem count at
        // the end covers them.
        std::map<std::string, nlohmann::json> read;
        MergeContentFiles(*resources, JsonPath().Key("resources"), baseFolder, kResourcesFiles, read, errors, origins);
    }
    // The levels' own files (GameMeshes.h).
    ExpandLevelFiles(description, errors, baseFolder, origins);
    return errors.Count() == problems;
}

// Returns the texts of the <value> elements in order, decoded, for a font to collect its
// characters from. The named entities in the table are replaced; others, such as numeric ones,
// stay as written. An element that is not closed ends the search.
std::vector<std::string> SheetValueTexts(const std::string& document)
{
    static const std::pair<const char*, const char*> kEntities[] = {
        { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" }, { "&apos;", "'" }, { "&amp;", "&" } };
    std::vector<std::string> values;
    const std::string open = "<value>", close = "</value>";
    for (std::size_t at = document.find(open); at != std::string::npos; at = document.find(open, at))
    {
        const std::size_t start = at + open.size();
        const std::size_t end = document.find(close, start);
        if (end == std::string::npos)
            break;
        std::string value = document.substr(start, end - start);
        std::string decoded;
        // Decodes in one pass and does not look at its own output again: "&amp;lt;" gives the text
        // "&lt;" and not "<". Replacing one entity after the other over the whole text would make
        // that depend on their order.
        for (std::size_t i = 0; i < value.size();)
        {
            bool replaced = false;
            for (const auto& [entity, text] : kEntities)
                if (value.compare(i, std::strlen(entity), entity) == 0)
                {
                    decoded += text;
                    i += std::strlen(entity);
                    replaced = true;
                    break;
                }
            if (!replaced)
                decoded += value[i++];
        }
        values.push_back(decoded);
        at = end + close.size();
    }
    return values;
}

// Checks that the paths in `gameNames` lead to a resource, ignoring the case of ASCII letters. It
// sees the assets and prefabs standing in the description at the time, so content files have to be
// merged in before. Without resources, all the path constants are reported.
bool CheckResourcePathConstants(const nlohmann::json& description, const std::map<std::string, std::string>& gameNames, BuildErrors& errors)
{
    const std::size_t problems = errors.Count();
    std::set<std::string> paths;
    if (const auto resources = description.find("resources"); resources != description.end() && resources->is_object())
        for (const char* list : { "assets", "prefabs" })
            if (const auto items = resources->find(list); items != resources->end() && items->is_array())
                for (const nlohmann::json& item : *items)
                    if (item.is_object() && item.contains("path") && item["path"].is_string())
                        paths.insert(LowerCaseAscii(item["path"].get<std::string>()));
    const std::string suffix = "Path";
    for (const auto& [constant, path] : gameNames)
        if (constant.size() > suffix.size() && constant.compare(constant.size() - suffix.size(), suffix.size(), suffix) == 0
            && paths.count(LowerCaseAscii(path)) == 0)
            errors.Add(JsonPath().Key("resources"), "no resource at the game's resource path " + constant + " (\"" + path
                + "\"): the game loads it by that path");
    return errors.Count() == problems;
}
