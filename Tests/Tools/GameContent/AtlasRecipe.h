#pragma once
// An atlas recipe of the game's descriptions ({ "width", "height", "cells": [ { "name", "rect",
// "draw" | "svg", "colour" } ] }) as the table the atlas drawer takes, for tests that draw the
// game's own atlases.

#include <nlohmann/json.hpp>

#include "Tools/GameContent/SpriteAtlases.h"

inline AtlasTable AtlasTableOfRecipe(const nlohmann::json& recipe)
{
    AtlasTable table{ recipe["width"].get<int>(), recipe["height"].get<int>(), {} };
    for (const nlohmann::json& item : recipe["cells"])
    {
        AtlasCell cell;
        cell.name = item["name"].get<std::string>();
        cell.x = item["rect"][0].get<int>();
        cell.y = item["rect"][1].get<int>();
        cell.width = item["rect"][2].get<int>();
        cell.height = item["rect"][3].get<int>();
        cell.recipe = item.contains("svg") ? "svg" : item["draw"].get<std::string>();
        if (item.contains("svg"))
            for (const nlohmann::json& file : item["svg"].is_array() ? item["svg"] : nlohmann::json::array({ item["svg"] }))
                cell.pictures.push_back(file.get<std::string>());
        const nlohmann::json colour = item.value("colour", nlohmann::json::array({ 1, 1, 1, 1 }));
        for (int k = 0; k < 4; ++k)
            cell.colour[k] = colour[k].get<float>();
        table.cells.push_back(cell);
    }
    return table;
}
