#pragma once
// The game's sprite atlases, drawn by code from a table of cells: each cell a named rectangle of
// the page (x and y from the page's top left, in pixels) and a drawing recipe in one colour.
//
// Recipes: "fill" the whole rectangle; "disc" the largest circle inside it, its edge smoothed over
// one pixel; "frame" a two-pixel outline; "rounded" the rectangle with corners rounded by a
// quarter of its shorter side; "soft" a spot fading smoothly from opaque at its centre to clear at
// the largest circle inside it (particles); "svg" the cell's picture, SVG files of the game's
// art (SvgPictures.h) drawn one over another (a plate, then its icon) at the cell's pixel size,
// its colour unused. Outside what a
// recipe draws a cell is clear, and so is the page outside every cell.

#include <string>
#include <vector>

struct AtlasCell
{
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    std::string recipe;
    float colour[4] = { 1, 1, 1, 1 };
    std::vector<std::string> pictures;   // "svg": SVG files drawn one over another, relative to the description's folder
};

struct AtlasTable
{
    int width = 0;
    int height = 0;
    std::vector<AtlasCell> cells;
};

constexpr int kLargestAtlasSide = 2048;

// The recipes a cell may name.
const std::vector<std::string>& AtlasRecipeNames();

// The problems of a table, each a line naming the cell: sides that are not powers of two up to
// 2048, a cell outside the page or of no area, two cells that overlap, a repeated name, an unknown
// recipe, a colour outside 0 to 1, an "svg" cell without a picture or a picture on another recipe.
std::vector<std::string> AtlasTableProblems(const AtlasTable& table);

// The page as RGBA32 texels, bottom row first (as a Texture2D stores them). Pictures are read
// from `baseFolder`; a picture that cannot be read or does not parse leaves its cell clear and
// adds a line naming the cell and the file to `problems`.
std::vector<unsigned char> DrawAtlas(const AtlasTable& table, const std::string& baseFolder = ".",
    std::vector<std::string>* problems = nullptr);
