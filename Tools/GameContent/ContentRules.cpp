#include "Tools/GameContent/ContentRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Tools/DataBuilder/ScriptComponents.h"
#include "Tools/DataBuilder/TypeTreeFields.h"
#include "Tools/GameContent/GeneratedContent.h"

namespace
{
    // The level grid shows at most sixteen levels of a pack, four to a row.
    constexpr int kGridLevels = 16;
    constexpr int kGridRowLength = 4;

    const char* const kTipFirstText = "the theme card's first tips read entries up to this index";

    const std::vector<ContentRuleRow> kRules = {
        // Star thresholds: the fill of the first star divides by the first threshold, and the rating
        // walks them upwards.
        // (The counter's row covers the timer, which derives from it.)
        { "HudCounter", "threshold", ContentRule::kThresholds, 0, "star fills divide by the first threshold and ratings read them upwards" },
        { "HudMeter", "threshold", ContentRule::kThresholds, 0, "star fills divide by the first threshold and ratings read them upwards" },
        { "HudStars", "threshold", ContentRule::kClockThresholds, 0, "ascending clock thresholds fill the first star by dividing by the first" },
        // The theme card: its first tip reads pool A's second key or pool B's fourth, and the
        // picture pool is drawn from without a check.
        { "ThemeScreen", "tipKeysA", ContentRule::kLengthAtLeast, 2, kTipFirstText },
        { "ThemeScreen", "tipKeysB", ContentRule::kLengthAtLeast, 4, kTipFirstText },
        { "ThemeScreen", "tipObjects", ContentRule::kLengthAtLeast, 1, "the picture tips are drawn from this pool, which may not be empty" },
        { "ThemeScreen", "tipHolder", ContentRule::kRequired, 0, "every tip scales it" },
        { "ThemeScreen", "tipText", ContentRule::kRequired, 0, "every text tip is written to it" },
        { "ThemeScreen", "playButton", ContentRule::kRequired, 0, "opening the card places it at the screen's edge" },
        { "ThemeScreen", "backButton", ContentRule::kRequired, 0, "opening the card places it at the screen's edge" },
        // The theme spin draws a theme different from the previous one.
        { "LevelManager", "themes", ContentRule::kDistinctIdsAtLeast, 2, "the theme spin draws a theme other than the previous one" },
        // The game root's start-up makes its services from these library entries without a check,
        // and the screen controller makes its fader from its prefab the same way.
        { "PrefabLibrary", "guiInputPrefab", ContentRule::kRequired, 0, "the game root makes the input router from it" },
        { "PrefabLibrary", "screensPrefab", ContentRule::kRequired, 0, "the game root makes the screen controller from it" },
        { "PrefabLibrary", "draggingPrefab", ContentRule::kRequired, 0, "the game root makes the drag controller from it" },
        { "PrefabLibrary", "levelManagerPrefab", ContentRule::kRequired, 0, "the game root makes the level manager from it" },
        { "PrefabLibrary", "sceneAnchorPrefab", ContentRule::kRequired, 0, "the game root makes the scene anchor from it when no scene has one" },
        { "PrefabLibrary", "startupPrefab", ContentRule::kRequired, 0, "the game root makes its start-up object from it" },
        { "ScreenController", "faderPrefab", ContentRule::kRequired, 0, "every screen fade is drawn by the fader made from it" },
        // The level grid.
        { "PackSelectScreen", "backButton", ContentRule::kRequired, 0, "the grid's start-up wires its handler" },
        { "LevelCatalogue", "definitions", ContentRule::kRowModels, 0, "the level grid places a row's model behind each of its tiles" },
        { "LevelCatalogue", "bonus", ContentRule::kRowModels, 0, "the level grid places a row's model behind each of its tiles" },
        // The grid's backdrop: the grid opens or locks rows 0 to 3 by their covers, and each strip
        // scrolls at the speed of its index.
        { "ProgressBar", "rowCovers", ContentRule::kLengthAtLeast, 4, "the level grid opens or locks its rows 0 to 3 by these covers" },
        { "ProgressBar", "stripSpeeds", ContentRule::kAtLeastAsLongAs, 0, "each strip scrolls at the speed of its index", "strips" },
        // The libraries: every floating world text is made from the world-text prefab, and every
        // level makes its overlay, results and pause screens from the interface library.
        { "PrefabLibrary", "feedbackPrefab", ContentRule::kRequired, 0, "every floating world text is made from it" },
        { "UIPrefabLibrary", "overlayPrefab", ContentRule::kRequired, 0, "every level makes its overlay from it" },
        { "UIPrefabLibrary", "resultsScreenPrefab", ContentRule::kRequired, 0, "every level makes its results screen from it" },
        { "UIPrefabLibrary", "pauseScreenPrefab", ContentRule::kRequired, 0, "every level makes its pause screen from it" },
        // Panels: every in and out transition keeps taps away from the controls while they move.
        { "UIPanelBase", "lockInputDuring", ContentRule::kAllTrue, 4, "a panel's four transitions lock the input while they run" },
        // The reward box: the lid is the part the finger drags, found by its collider, and the
        // drag's progress is the distance pulled over the lid's downward travel.
        { "PopupWide", "lidSprite", ContentRule::kRequired, 0, "the box keeps the lid's home and moves the lid with every drag" },
        { "PopupWide", "lidCollider", ContentRule::kRequired, 0, "a touch starts a drag only on the lid's collider" },
        { "PopupWide", "lidTravel", ContentRule::kNonZeroMember, 0, "the drag's progress divides by the lid's downward travel", "y" },
        // The results: six lights flash on a won level, and the count-up lights one star (and pops
        // the next threshold text) per star of the score.
        { "ResultsScreen", "flashSprites", ContentRule::kLengthAtLeast, 6, "a won level flashes six lights" },
        { "ResultsScreen", "stars", ContentRule::kLengthExactly, 3, "the count-up lights one star per star of the score" },
        { "ResultsScreen", "thresholdTexts", ContentRule::kLengthExactly, 3, "each star has its threshold text under it" },
        { "ResultsScreen", "starFrames", ContentRule::kLengthExactly, 3, "its length bounds which threshold text a lit star pops in" },
    };

    std::string Lower(std::string text)
    {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    bool IsNull(const nlohmann::json& value) { return value.is_null(); }

    double Number(const nlohmann::json& value) { return value.is_number() ? value.get<double>() : 0.0; }

    // The text of the TextAsset a stored reference names; false when it names none.
    bool TextOfReference(const nlohmann::json& reference, std::string& text)
    {
        if (!reference.is_object() || !reference.contains("instanceID"))
            return false;
        Object* asset = Object::IDToPointer(reference["instanceID"].get<SInt32>());
        nlohmann::json fields;
        if (asset == nullptr || !ReadStoredFields(*asset, fields) || !fields.contains("m_Script") || !fields["m_Script"].is_string())
            return false;
        text = fields["m_Script"].get<std::string>();
        return true;
    }

    // One pack definition's row models, against the rows its pack text gives.
    void CheckRowModels(const nlohmann::json& definition, const JsonPath& where, const ContentRuleRow& row, BuildErrors& errors)
    {
        if (!definition.is_object())
            return;
        std::string text;
        if (!TextOfReference(definition.value("description", nlohmann::json()), text))
            return;   // a definition without its pack text holds no levels to show
        const int levels = std::min(kGridLevels, int(PackSceneNames(text).size()));
        const int rows = (levels + kGridRowLength - 1) / kGridRowLength;
        const nlohmann::json given = definition.value("groupIcons", nlohmann::json::array());
        const nlohmann::json models = given.is_array() ? given : nlohmann::json::array();
        for (int i = 0; i < rows; ++i)
            if (std::size_t(i) >= models.size() || IsNull(models[std::size_t(i)]))
                errors.Add(where.Key("groupIcons"), "row " + std::to_string(i + 1) + " of " + std::to_string(rows)
                    + " has no model: " + row.reason);
    }

    void Apply(const ContentRuleRow& row, const nlohmann::json& fields, const JsonPath& at, BuildErrors& errors)
    {
        const std::string prefix = std::string(row.scriptClass) + " ";
        const JsonPath where = at.Key("fields").Key(row.field);
        const nlohmann::json value = fields.value(row.field, nlohmann::json());
        switch (row.rule)
        {
        case ContentRule::kRequired:
            if (IsNull(value))
                errors.Add(where, prefix + "needs its \"" + row.field + "\" (it is none): " + row.reason);
            return;
        case ContentRule::kLengthAtLeast:
        case ContentRule::kAllTrue:
        {
            const std::size_t length = value.is_array() ? value.size() : 0;
            if (length < std::size_t(row.number))
            {
                errors.Add(where, prefix + "\"" + row.field + "\" holds " + std::to_string(length) + " of the at least "
                    + std::to_string(row.number) + " entries it needs: " + row.reason);
                return;
            }
            if (row.rule == ContentRule::kAllTrue)
                for (int i = 0; i < row.number; ++i)
                    if (value[std::size_t(i)] != true)
                        errors.Add(where.Index(std::size_t(i)), prefix + "\"" + row.field + "\" entry " + std::to_string(i)
                            + " is false: " + row.reason);
            return;
        }
        case ContentRule::kThresholds:
        case ContentRule::kClockThresholds:
        {
            const std::string name = row.field;
            const double t0 = Number(fields.value(name + "1", nlohmann::json()));
            const double t1 = Number(fields.value(name + "2", nlohmann::json()));
            const double t2 = Number(fields.value(name + "3", nlohmann::json()));
            const std::string shown = std::to_string(t0) + ", " + std::to_string(t1) + ", " + std::to_string(t2);
            const bool ascending = t0 < t1 && t1 < t2;
            if (row.rule == ContentRule::kClockThresholds)
            {
                if (ascending && !(t0 > 0))
                    errors.Add(at.Key("fields").Key(name + "1"), prefix + "thresholds " + shown + " rise from " + std::to_string(t0)
                        + ", not from above 0: " + row.reason);
                return;
            }
            if (!(t0 > 0))
                errors.Add(at.Key("fields").Key(name + "1"), prefix + "thresholds " + shown + " start at or below 0: " + row.reason);
            // Reported at the first threshold below the one before it.
            if (!(t0 <= t1 && t1 <= t2))
                errors.Add(at.Key("fields").Key(name + (t0 > t1 ? "2" : "3")), prefix + "thresholds " + shown + " are not ascending: "
                    + row.reason);
            return;
        }
        case ContentRule::kDistinctIdsAtLeast:
        {
            std::set<std::string> ids;
            for (const nlohmann::json& item : value.is_array() ? value : nlohmann::json::array())
                if (item.is_object() && item.value("id", nlohmann::json()).is_string())
                    ids.insert(Lower(item["id"].get<std::string>()));
            if (ids.size() < std::size_t(row.number))
                errors.Add(where, prefix + "\"" + row.field + "\" holds " + std::to_string(ids.size()) + " distinct ids (of "
                    + std::to_string(value.is_array() ? value.size() : 0) + " entries), fewer than "
                    + std::to_string(row.number) + ": " + row.reason);
            return;
        }
        case ContentRule::kAtLeastAsLongAs:
        {
            const nlohmann::json other = fields.value(row.other, nlohmann::json());
            const std::size_t length = value.is_array() ? value.size() : 0, needed = other.is_array() ? other.size() : 0;
            if (length < needed)
                errors.Add(where, prefix + "\"" + row.field + "\" holds " + std::to_string(length) + " entries, fewer than the "
                    + std::to_string(needed) + " of \"" + row.other + "\": " + row.reason);
            return;
        }
        case ContentRule::kLengthExactly:
        {
            const std::size_t length = value.is_array() ? value.size() : 0;
            if (length != std::size_t(row.number))
                errors.Add(where, prefix + "\"" + row.field + "\" holds " + std::to_string(length) + " entries, not the "
                    + std::to_string(row.number) + " it needs: " + row.reason);
            return;
        }
        case ContentRule::kNonZeroMember:
        {
            // A vector reads as an object of its members or as an array of them.
            const std::string member = row.other;
            const std::size_t index = member == "x" ? 0 : member == "y" ? 1 : 2;
            nlohmann::json component;
            if (value.is_object())
                component = value.value(member, nlohmann::json());
            else if (value.is_array() && value.size() > index)
                component = value[index];
            if (!component.is_number() || component.get<double>() == 0.0)
                errors.Add(where, prefix + "\"" + row.field + "\" has " + member + " " + (component.is_number()
                    ? std::to_string(component.get<double>()) : std::string("missing")) + ", not a non-zero value: " + row.reason);
            return;
        }
        case ContentRule::kRowModels:
            if (value.is_array())
                for (std::size_t i = 0; i < value.size(); ++i)
                    CheckRowModels(value[i], where.Index(i), row, errors);
            else
                CheckRowModels(value, where, row, errors);
            return;
        }
    }
}

const std::vector<ContentRuleRow>& GameContentRules() { return kRules; }

void CheckGameContentRules(Object& object, const JsonPath& where, BuildErrors& errors)
{
    nlohmann::json fields;
    bool read = false;
    for (const ContentRuleRow& row : kRules)
    {
        if (!IsObjectOfScriptClass(object, row.scriptClass))
            continue;
        if (!read)
        {
            if (!ReadStoredFields(object, fields))
            {
                errors.Add(where, "the stored fields of this script cannot be read back for the game's content rules");
                return;
            }
            read = true;
        }
        Apply(row, fields, where, errors);
    }
}
