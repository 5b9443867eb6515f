#pragma once
// The game's content that is made by code rather than written out in its description: a
// description's asset may carry a generator key in place of the fields the generator fills, and
// ExpandGeneratedContent turns it into a plain asset of the data-folder builder (DataFolderBuilder.h)
// before the build.
//
//   { "path": "Sounds/Interface/ui_click", "sound": { "voice": "click", "seconds": 0.06,
//                                                     "stream": 0 } }
//       an AudioClip: a WAV file (mono, 16-bit PCM, 44.1 kHz) synthesised by the voice
//       (SoundSynthesis.h) for that length, seeded by the asset's path so every path sounds
//       different; "stream" is the clip's load mode (0 decompressed on load, the default; 1 kept
//       compressed in memory, for music; 2 streamed); "3D" (default false) its positional flag.
//
//   { "path": "Text/Sheets/english", "textFile": "Text/English.xml" }
//       a TextAsset holding that file of the repository (relative to the description's folder)
//       as it stands; with "class": "Shader", a shader whose source is that file.
//
//   { "path": "Levels/Pack01", "packFile": "Levels/Pack01.txt" }
//       a TextAsset holding a level pack's text, checked line by line as the game's pack parser
//       reads it (GeneratedContent.cpp, CheckPackText): a problem names the line. Each of its
//       levels must be a level of the description ("Levels/<scene>.level"), which the game loads.
//
//   { "path": "Text/LanguageList", "languageList": { "file": "Text/LanguageList.txt",
//       "sheetFolder": "Text/Sheets/", "languages": "English;French;German" } }
//       a TextAsset holding the text table's language list ("<sheet>;<language>;<marker>" lines),
//       checked as the text table reads it together with the sheets it names (text-file assets of
//       the same list at "<sheetFolder><sheet>"): every line has its three fields and a language of
//       the picker ("languages", ";" between), every sheet named exists, no sheet holds a key twice
//       (in any case) and every sheet holds every key of the others.
//
//   { "path": "Fonts/Title", "bitmapFont": { "face": "DejaVuSans-Bold.ttf", "size": 32,
//                                            "charactersOf": ["Text/Sheets/english"],
//                                            "characters": "0123456789" } }
//       a TextAsset holding the font text of the face at that size (BitmapFonts.h), and beside it
//       a Texture2D "<path> Texture" (RGBA32, no mipmaps, bilinear) with its glyph page and, with
//       "shader": "<shader asset path>", a Material "<path> Material" drawing the page. Its
//       characters: those given, and every character of the texts (the <value> elements) of the
//       text-file assets named, in both the sheet's and the upper-case form the kit shows. A
//       character the face has no glyph for is a problem.
//
//   { "path": "Atlases/HUD", "atlas": { "width": 256, "height": 128, "cells": [
//       { "name": "coin", "rect": [0, 0, 32, 32], "draw": "disc", "colour": [1, 0.8, 0.2, 1] } ] } }
//       a Texture2D (RGBA32, no mipmaps, bilinear) drawn from the cell table (SpriteAtlases.h); a
//       table that breaks its rules is refused with one problem per broken rule.
//
//   { "path": "Animations/Mascot/MascotShow", "clip": { "wrap": "once", "curves": [ ... ],
//                                                       "events": [ ... ] } }
//       a legacy AnimationClip from its key tables (AnimationClips.h).
//
// Levels may come from files of their own (ExpandSceneFiles, before the game's names are resolved):
//
//   { "sceneFile": "Scenes/Menu.json" }
//       the level that file describes (an object with its "name"), in place.
//
//   { "packScenes": { "template": "Scenes/PackLevel.json", "packFiles": [ "Levels/Pack01.txt" ] } }
//       one level for every "[<scene>]" line of the packs, in pack order: the template's level
//       (without a name) named "Levels/<scene>.level". A scene named twice is a problem.
//
//   { "levelTable": { "template": "Scenes/PackLevel.json", "table": "LevelTables/LevelTable.txt",
//                     "packFiles": [ "Levels/Pack01.txt" ] } }
//       one level for every catalogue scene, made from its row of the level table (LevelTable.h).
//
//   "resources": { "files": [ "Scenes/Libraries.json" ], ... }
//       each file's "assets" and "prefabs" merged into the resources' own (MergeContentFiles).
//
// The assets of the resources, of every level and of every asset bundle are expanded. A recipe
// with an unknown key, voice or load mode, a length outside (0, 60] seconds, or an asset that
// names another class or sets the clip's data itself is reported at its JSON path.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "Tools/DataBuilder/BuildErrors.h"

// The longest generated sound, in seconds.
constexpr double kLongestGeneratedSound = 60.0;

// Expands every generator key of the description in place. False (with the problems in
// `errors`) when a recipe is refused; the description is then partly expanded.
// `baseFolder` is the folder text files are read from.
bool ExpandGeneratedContent(nlohmann::json& description, BuildErrors& errors, const std::string& baseFolder = ".");

// The files the levels and the objects of a description came from: a level's scene file, and the
// file of a level or of the resources ("files") that held an asset, a prefab or a game object, so
// that a problem at an object's JSON path names the file to open. The objects are known by their
// list and their "path" (a level by its "name"), which later expansions keep while they reorder,
// drop and add objects; a placed prefab's objects, below its "path", are known by it.
class ContentOrigins
{
public:
    // The item `index` of the list at `list` ("/levels/2/gameObjects", or "/levels" for a level)
    // came from `file`.
    void Add(const JsonPath& list, std::size_t index, const std::string& file);
    // Keys the items added so far by their "path" (or "name") as `description` now holds them:
    // called once the game's names are resolved, before anything reorders the lists.
    void KeyByPath(const nlohmann::json& description);
    // The file holding the value at the JSON pointer `at` of `description` (the deepest object
    // known), "" when it was written in the description itself.
    std::string FileAt(const nlohmann::json& description, const std::string& at) const;

    // The grocery tables the content was made from (GroceryTable.h), with their counts of kinds.
    void AddGroceryTable(const std::string& table, std::size_t kinds) { m_GroceryTables[table] = kinds; }
    const std::map<std::string, std::size_t>& GroceryTables() const { return m_GroceryTables; }

private:
    std::map<std::string, std::size_t> m_GroceryTables;
    std::map<std::string, std::map<std::size_t, std::string>> m_ByIndex;
    std::map<std::string, std::map<std::string, std::string>> m_ByPath;
};

// Replaces the levels given by file or by pack (above) with the levels they describe. False (with
// the problems in `errors`) when a file cannot be read or parsed or a pack names a scene twice.
// With `origins`, the file each level of the result and each object merged from a file came from.
bool ExpandSceneFiles(nlohmann::json& description, BuildErrors& errors, const std::string& baseFolder = ".",
    ContentOrigins* origins = nullptr);

// A problem line "<label>: <JSON path>: ..." at a value that came from a file, with that file
// named after the JSON path ("... (in Scenes/Menu/Settings.json)"); other lines as they are.
std::string WithContentFile(const std::string& line, const std::string& label, const nlohmann::json& description,
    const ContentOrigins& origins);

// A file of the content named in a description (`what`: "a scene file", "a file", ...), by a path
// relative to the description's folder: its text, or false with the problem added at `at`.
bool ReadContentFile(const nlohmann::json& file, const JsonPath& at, const std::string& baseFolder, const char* what,
    std::string& text, BuildErrors& errors);
// The same file read as a description: a JSON object (parse problems are added under its name).
bool ReadContentObject(const nlohmann::json& file, const JsonPath& at, const std::string& baseFolder, const char* what,
    nlohmann::json& object, BuildErrors& errors);
// What may name content files ("files"), and which lists those files may hold.
struct ContentFileOwner
{
    const char* owners; // "the resources'": whose files, in problems
    const char* file; // "a resources file": what one file is, in problems
    std::vector<std::string> lists;
};
inline const ContentFileOwner kResourcesFiles{ "the resources'", "a resources file", { "assets", "prefabs" } };
inline const ContentFileOwner kLevelFiles{ "a level's", "a level's file", { "assets", "prefabs", "gameObjects" } };

// Merges the files that `owner` (at `where`) names in its "files" into its lists, and removes
// "files" (docs/content.md, "Scenes in several files"): each file's lists and its named parts' go
// where a marker of the owner's list places them, else after the owner's own, in the order of the
// files. `read` keeps the files read, one read per file however many owners name it. False with
// the problems (a file that cannot be read, a member that is not one of `kind.lists`, a marker
// naming what no file holds or what another marker placed).
// With `origins`, the file of each merged item.
bool MergeContentFiles(nlohmann::json& owner, const JsonPath& where, const std::string& baseFolder, const ContentFileOwner& kind,
    std::map<std::string, nlohmann::json>& read, BuildErrors& errors, ContentOrigins* origins = nullptr);

// The lines of a level pack's text, without their line ends ("\n" or "\r\n"); a text ending in
// a line end has an empty last line.
std::vector<std::string> PackTextLines(const std::string& packText);

// The scenes of a level pack's text, in order: the names inside its "[<scene>]" lines.
std::vector<std::string> PackSceneNames(const std::string& packText);

// The texts of a language sheet document: the contents of its <value> elements, with the XML
// character entities decoded.
std::vector<std::string> SheetValueTexts(const std::string& document);

// Every constant of the game's names (`gameNames`, by constant name) whose name ends in "Path" is
// a resource path the game loads: the description's resources must hold it (compared in lower
// case, as loading looks it up). False after reporting each one missing.
bool CheckResourcePathConstants(const nlohmann::json& description, const std::map<std::string, std::string>& gameNames,
    BuildErrors& errors);
