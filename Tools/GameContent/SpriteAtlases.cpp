/*
 * Checks a table of atlas cells and paints it into one page of RGBA texels. AtlasTableProblems
 * gathers every problem it finds as text and changes nothing; DrawAtlas repeats none of those
 * checks, so a table should pass them first. An "svg" cell is rasterised by RasteriseSvg and
 * copied in, while every other recipe asks Coverage for each pixel and uses the answer to scale
 * the alpha of the cell's one colour.
 */
#include "Tools/GameContent/SpriteAtlases.h"

#include "Tools/DataBuilder/TexturePixels.h"
#include "Tools/GameContent/SvgPictures.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
    // A power of two has a single bit set, and side - 1 sets all the bits below it: 256 & 255 is
    // 0, but 96 & 95 is 64. Zero would pass the bit test, hence the first condition.
    bool PowerOfTwo(int side) { return side > 0 && (side & (side - 1)) == 0; }

    // The recipe's coverage (0 to 1) of the pixel whose centre is (px, py) inside the cell, both
    // from the cell's top left.
    float Coverage(const AtlasCell& cell, float px, float py)
    {
        const float w = float(cell.width), h = float(cell.height);
        if (cell.recipe == "fill")
            return 1;
        // Pixel centres lie at halves, so px < 2 takes 0.5 and 1.5, exactly two columns; in a cell
        // 16 wide the far side takes 14.5 and 15.5.
        if (cell.recipe == "frame")
            return (px < 2 || py < 2 || px > w - 2 || py > h - 2) ? 1.0f : 0.0f;
        if (cell.recipe == "disc")
        {
            const float radius = std::min(w, h) / 2;
            const float distance = std::hypot(px - w / 2, py - h / 2);
            // The edge is a ramp one pixel wide: with radius 8, a distance of 7.5 gives 1, 8 gives
            // 0.5 and 8.5 gives 0.
            return std::clamp(radius - distance + 0.5f, 0.0f, 1.0f);
        }
        if (cell.recipe == "soft")
        {
            const float radius = std::min(w, h) / 2;
            const float t = std::clamp(1 - std::hypot(px - w / 2, py - h / 2) / radius, 0.0f, 1.0f);
            // A smoothstep, flat at both the centre and the rim, so the spot shows no ring where
            // it ends: t = 0.25 gives about 0.16.
            return t * t * (3 - 2 * t);
        }
        if (cell.recipe == "rounded")
        {
            const float r = std::min(w, h) / 4;
            // The nearest point of the rectangle shrunk by r on every side. Beside a straight edge
            // only one coordinate differs, which gives a straight border; in a corner both do,
            // which gives the arc. A 64 x 32 cell has r = 8 and an inner rectangle from 8 to 56
            // across and 8 to 24 down.
            const float cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
            return std::clamp(r - std::hypot(px - cx, py - cy) + 0.5f, 0.0f, 1.0f);
        }
        return 0;
    }
}

const std::vector<std::string>& AtlasRecipeNames()
{
    // Has to agree with the branches of Coverage and DrawAtlas: a name added only here would pass
    // the check and draw a clear cell.
    static const std::vector<std::string> names = { "fill", "disc", "frame", "rounded", "soft", "svg" };
    return names;
}

std::vector<std::string> AtlasTableProblems(const AtlasTable& table)
{
    std::vector<std::string> problems;
    for (const auto& [side, what] : { std::pair<int, const char*>(table.width, "width"), { table.height, "height" } })
        if (!PowerOfTwo(side) || side > kLargestAtlasSide)
            problems.push_back(std::string("the atlas ") + what + " is a power of two up to 2048, not " + std::to_string(side));
    std::set<std::string> names;
    const auto& recipes = AtlasRecipeNames();
    for (std::size_t i = 0; i < table.cells.size(); ++i)
    {
        const AtlasCell& cell = table.cells[i];
        const std::string label = "cell \"" + cell.name + "\"";
        // The insertion fails on the second use of a name, so it is the later cell that is
        // reported.
        if (cell.name.empty() || !names.insert(cell.name).second)
            problems.push_back(label + ": a cell's name is given once and not empty");
        // x + width is one past the last column, so a cell may end exactly at the page's edge: 192
        // + 64 fits a page 256 wide.
        if (cell.width <= 0 || cell.height <= 0 || cell.x < 0 || cell.y < 0 || cell.x + cell.width > table.width
            || cell.y + cell.height > table.height)
            problems.push_back(label + ": its rectangle " + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ", "
                + std::to_string(cell.width) + " x " + std::to_string(cell.height) + " is not inside the "
                + std::to_string(table.width) + " x " + std::to_string(table.height) + " page");
        if (std::find(recipes.begin(), recipes.end(), cell.recipe) == recipes.end())
            problems.push_back(label + ": unknown recipe \"" + cell.recipe + "\"");
        if (cell.recipe == "svg" && (cell.pictures.empty() || std::find(cell.pictures.begin(), cell.pictures.end(), "") != cell.pictures.end()))
            problems.push_back(label + ": an \"svg\" cell names its picture, one SVG file or more");
        if (cell.recipe != "svg" && !cell.pictures.empty())
            problems.push_back(label + ": only an \"svg\" cell has a picture");
        // The negated test also catches a NaN, which fails both comparisons. The break keeps it to
        // one line for each cell.
        for (float c : cell.colour)
            if (!(c >= 0 && c <= 1))
            {
                problems.push_back(label + ": colour components are 0 to 1");
                break;
            }
        // Compares with earlier cells only, so an overlapping pair is reported once, under the
        // later cell.
        for (std::size_t j = 0; j < i; ++j)
        {
            const AtlasCell& other = table.cells[j];
            // The comparisons are strict, so cells that only touch do not overlap: one from 0 to
            // 64 and one starting at 64 are fine.
            if (cell.x < other.x + other.width && other.x < cell.x + cell.width && cell.y < other.y + other.height
                && other.y < cell.y + cell.height)
                problems.push_back(label + ": it overlaps cell \"" + other.name + "\"");
        }
    }
    return problems;
}

std::vector<unsigned char> DrawAtlas(const AtlasTable& table, const std::string& baseFolder, std::vector<std::string>* problems)
{
    Rgba32Pixels page(table.width, table.height);
    for (const AtlasCell& cell : table.cells)
    {
        if (cell.recipe == "svg")
        {
            std::vector<std::string> documents(cell.pictures.size());
            std::vector<unsigned char> picture;
            std::string problem;
            // Stops at the first file that cannot be read, so `problem` names that one and nothing
            // is rasterised.
            for (std::size_t i = 0; i < cell.pictures.size() && problem.empty(); ++i)
                if (!ReadFileToString(baseFolder + "/" + cell.pictures[i], documents[i]))
                    problem = "cell \"" + cell.name + "\": the picture " + cell.pictures[i] + " is missing";
            std::size_t failed = 0;
            // RasteriseSvg reports only a reason and the index of the layer; the cell and file
            // name are put in front of it here.
            if (problem.empty() && !RasteriseSvg(documents, cell.width, cell.height, picture, problem, failed))
                problem = "cell \"" + cell.name + "\": the picture " + cell.pictures[failed] + ": " + problem;
            if (!problem.empty())
            {
                if (problems != nullptr)
                    problems->push_back(problem);
                // A bad picture costs only its own cell, and the remaining cells are still drawn.
                // With no `problems` list the failure goes unreported.
                continue;
            }
            page.ForEachTexel(cell.x, cell.y, cell.width, cell.height, [&](int column, int row, unsigned char* texel) {
                // The picture is tightly packed at four bytes a texel: column 3 of row 2 in a cell
                // 64 wide starts at (2 x 64 + 3) x 4 = 524.
                std::copy_n(&picture[(std::size_t(row) * cell.width + column) * 4], 4, texel);
            });
            continue;
        }
        page.ForEachTexel(cell.x, cell.y, cell.width, cell.height, [&](int column, int row, unsigned char* texel) {
            const float coverage = Coverage(cell, column + 0.5f, row + 0.5f);
            // The colour is written in full even where the coverage is 0, and the shape lives in
            // the alpha alone. Scaling the colour as well would darken the edges when the texture
            // is filtered.
            for (int c = 0; c < 3; ++c)
                texel[c] = static_cast<unsigned char>(std::lround(cell.colour[c] * 255));
            texel[3] = static_cast<unsigned char>(std::lround(cell.colour[3] * coverage * 255));
        });
    }
    return page.Take();
}
