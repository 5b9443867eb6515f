#pragma once
// The grocery table: the kinds of grocery, one row a kind (Prefabs/Groceries.txt), and the content
// made from its rows. A table is a text file of lines:
//
//   # a comment; blank lines are skipped
//   kind 1 name=apple picture=Art/grocery_apple.svg colour=0.85,0.2,0.2 cell=224,128 brokenCell=224,256
//          reservedValue=10 minWeight=3 maxWeight=5 crushLoad=12 warnLoad=9
//
// (one line each; shown wrapped here). The kinds are numbered from 1 up without a gap, each named
// by its shape in GameMeshes.cpp (which has a shape for every kind); every row gives every key
// below, once. The number of kinds is the game's (CheckGroceryTypeCount):
//
//   name            the shape's name (GetGroceryShape)
//   picture         the SVG file of its atlas cells (relative to Tools/GameContent/)
//   colour          r,g,b from 0 to 1
//   cell, brokenCell   x,y: the top left pixel of the grocery's and its broken replacement's atlas
//                   cells, which are kGroceryCellPixels a footprint square
//   reservedValue, minWeight, maxWeight, crushLoad, warnLoad   numbers: the record's and the
//                   fragility's values
//
// In a content file (GeneratedContent.h, "files"), an item of any list
//
//   { "forEachGrocery": "Prefabs/Groceries.txt", "item": <template> }
//   { "forEachGrocery": "Prefabs/Groceries.txt", "items": [ <template>, ... ] }
//
// stands for the template made once for every kind, in the table's order ("items": every template
// for the first kind, then for the next). In a template, "{N}" in a text is the kind's number and
// "{NN}" the same in two digits; { "groceryValue": "<key>" } is the row's value of a key, or of
// "type" (the number), "colour" (r, g, b, 1), "brokenColour" (the colour at 0.6, rounded to three
// places, and 1), "cellRect" and "brokenCellRect" (x, y, width, height). A table or an entry that
// breaks these rules is a problem at the entry, naming the table's line.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Tools/DataBuilder/BuildErrors.h"

class ContentOrigins;

// Pixels of a grocery's atlas cell for each square of its footprint.
constexpr int kGroceryCellPixels = 32;

struct GroceryKind
{
    int type = 0;
    int line = 0;
    nlohmann::json values = nlohmann::json::object(); // by key, numbers and texts as the table gives them
};

// The kinds of a table's text. False (with the problems, at `where` and the line) when a row breaks
// the rules above; `kinds` then holds the rows read.
bool ParseGroceryTable(
    const std::string& text, const JsonPath& where, std::vector<GroceryKind>& kinds, BuildErrors& errors);

// Replaces every "forEachGrocery" item of the lists in `content` (a content file's object, at `at`)
// by what it makes; tables are read relative to `baseFolder`. With `origins`, each table read and
// its count of kinds. False with the problems.
bool ExpandGroceryKinds(nlohmann::json& content, const JsonPath& at, const std::string& baseFolder, BuildErrors& errors,
    ContentOrigins* origins = nullptr);

// The game's count of grocery types, the constant GroceryRecord.TypeCount (type 0, no grocery, and
// one a kind), must be the table's kinds and one: the assembly that holds GroceryRecord is refused
// otherwise, naming the table. False with the problem; true when no assembly holds the constant.
bool CheckGroceryTypeCount(const std::string& table, std::size_t kinds, const std::vector<std::string>& assemblies,
    BuildErrors& errors);
