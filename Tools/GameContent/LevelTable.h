#pragma once
// The level table: how every level of the catalogue is played, one row per level, and the level
// scenes made from its rows (ExpandLevelTables, called by ExpandSceneFiles, GeneratedContent.h).
//
// A level table is a text file of lines:
//
//   # a comment; blank lines are skipped
//   tuning gentle beltMode=0 prefillBelt=true killAreaOn=false startPause=1 spawnInterval=2
//          startSpeed=2 speedUpDelay=20 speedUpRate=0.05 beltMaxSpeed=4 blockedPause=0.5
//   level Pack01_Level01 mode=D tuning=gentle goal=LevelGoalC objective=clock
//          thresholds=1,2,10 timeLimit=40 deliver=1,2,3,4 bonus1=FullBagRule,threshold:50
//          bonus2=ReleaseCountRule,target:4
//
// (one line each; shown wrapped here). A "tuning" line names a set of the ten belt and spawner
// values; a "level" line gives one scene its values, each "key=value" with no spaces:
//
//   mode          B, C, D (GameModeB, GameModeC, GameModeD) or Bagging (BaggingMode)
//   tuning        a tuning set named above the row; any of its ten values may follow on the
//                 row itself and wins (beltMode, prefillBelt, killAreaOn, startPause,
//                 spawnInterval, startSpeed, speedUpDelay, speedUpRate, beltMaxSpeed,
//                 blockedPause); without a set the row gives all ten
//   goal          the level goal's class (LevelGoalA ... LevelGoalH, LevelGoalCommon)
//   objective     the objective widget: meter, counter, timer or clock
//   thresholds    its three star thresholds, ascending, the first above 0
//   bonus1/bonus2 the level's two bonus rules: "<rule class>[,<field>:<value>]..."
//   bonus1Label/bonus2Label   the text key of a bonus rule's caption (default: the sheets' caption
//                 of its rule class, BONUS_FULL_BAG and the others of BonusCaptionKeys in
//                 LevelTable.cpp, else the rule's own)
//   rule          a further rule the mode checks during play (repeatable), same form
//   timeLimit     seconds of the level's time limit (the level timer rule), above 0
//   timeOut       what the time limit does when it runs out: end (the stars decide, the default)
//                 or fail (the level is failed)
//   deliver       the delivery's groceries, in order: grocery type numbers (1 to kGroceryTypeCount), or a name the
//                 template's "groceryPrefabs" gives a prefab (the critter: "critter")
//   deliverLoop, deliverRandom   the delivery's loop and random-order flags (true or false)
//   coins, killZone, watcher, shaker, tutorial   optional parts of the template (below), kept when
//                 set (tutorial: the hint that shows how to bag, faded in as play starts)
//   mode.<field>, goal.<field>, objective.<field>   a field of that component, as it stands
//
// Values are numbers, true or false, or text. A row that breaks a rule (an unknown key, a key
// given twice, a missing value, thresholds not ascending, an unknown mode, goal, objective,
// rule class or tuning set, a grocery type of no kind) is reported at its line.
//
// The template is a level description without "name" (a scene file, Scenes/PackLevel.json) in
// which the row's values are put:
//   - the object at path "Mode" gets the mode, its settings (TuningData), the goal and the list
//     of rule objects; "LevelSetup" the objective widget and the level set-up with the two bonus
//     rules (objects "LevelSetup/Bonus1" and "LevelSetup/Bonus2", each with its labels); the
//     rules the mode checks are objects "Rules/TimeLimit" and "Rules/Rule<n>";
//     "RandomEvents/Delivery" (a delivery trigger in the template) gets the groceries;
//   - a game object with "levelOption": "<key>" is kept only when the row sets that key to
//     something other than false or 0 (the key is removed);
//   - { "levelValue": "<key>", "default": <value> } anywhere stands for the row's value of the
//     key (or the default; without one the key is required);
//   - the template's "groceryPrefabs": { "<type>": "<prefab path>", ... } names each grocery
//     type's prefab (and each named delivery's) (a prefab of the level, from the files the template lists); of those files'
//     assets and prefabs each scene keeps only what it uses (DropUnusedLevelContent).

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Tools/DataBuilder/BuildErrors.h"

// A line of a table's text (this one's, the grocery table's) that holds a row: its number from 1,
// its text without the line end and its words, split at white space. Blank lines and comments (a
// first word that starts with "#") hold none.
struct TableLine
{
    int number = 0;
    std::string text;
    std::vector<std::string> words;
};

std::vector<TableLine> TableLines(const std::string& text);

// A cell "key=value", split at its first "=" (the whole cell is the key when it has none). False
// unless both the key and the value are there.
bool SplitTableCell(const std::string& cell, std::string& key, std::string& value);

// Puts a table's row into a template in place, depth first: every value is offered to `replace`
// first, and one it takes (true) is walked no further; every item of a list is then asked of
// `keep` (which may change it), and an item it refuses is removed. With `at`, the callbacks get
// each value's place below it, else null.
using TemplateReplace = std::function<bool(nlohmann::json& value, const JsonPath* at)>;
using TemplateKeep = std::function<bool(nlohmann::json& item)>;
void PutRowInTemplate(nlohmann::json& value, const JsonPath* at, const TemplateReplace& replace,
    const TemplateKeep& keep = nullptr);

struct LevelRow
{
    std::string scene;
    int line = 0;
    // Every "key=value" but the repeated rules, in the row's order of keys.
    std::map<std::string, std::string> values;
    std::vector<std::string> rules;
};

struct LevelTable
{
    std::map<std::string, std::map<std::string, std::string>> tunings;
    std::vector<LevelRow> rows;
};

// The ten belt and spawner values, in their stored order.
const std::vector<std::string>& TuningKeys();

// Reads a level table; every problem is added at `where` with its line. False when any. Besides
// the keys above a row may give `templateKeys` (those the template's stand-ins and options name).
bool ParseLevelTable(const std::string& text, const JsonPath& where, LevelTable& table, BuildErrors& errors,
    const std::set<std::string>& templateKeys = {});

// The row keys a template's stand-ins and options name.
std::set<std::string> TemplateKeys(const nlohmann::json& templateLevel);

// The scene of one row from the template (a level without a name): named "Levels/<scene>.level".
// False (with the problems, at `where` and the row's line) when the row cannot be played.
bool MakeLevelScene(const nlohmann::json& templateLevel, const LevelRow& row, const LevelTable& table, const JsonPath& where,
    nlohmann::json& level, BuildErrors& errors);

// Replaces every { "levelTable": { "template", "packFiles", "table" } } entry of the description's
// levels with the scenes it makes, all of them in the packs' order at the place of the first such
// entry. Every scene of the packs named is made by exactly one entry: by the entry whose table has
// its row (or, for an entry without a table, every scene of its packs not claimed by another).
// The template may also be given per entry as "scenes": [ names ] to make only those. False (with
// the problems) when a file cannot be read, a row is refused, a scene has no row or two. With
// `levelFiles`, the template each level of the result was made from ("" for the other levels),
// when the description has a level table.
bool ExpandLevelTables(nlohmann::json& description, BuildErrors& errors, const std::string& baseFolder,
    std::vector<std::string>* levelFiles = nullptr);

// The scenes made from a level table's rows keep only the assets and prefabs their objects reach: a string
// anywhere in a kept object or item that is an item's path (or a path below it) keeps that item.
// The files a template lists (the gameplay prefabs) are shared by every level; each level writes
// only its own share of them. Called once the game's names are resolved; other levels are left
// as they are.
void DropUnusedLevelContent(nlohmann::json& description);
