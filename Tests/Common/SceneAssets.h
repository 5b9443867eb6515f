#pragma once
// The pieces of a data-folder description that the scene tests write for the data-folder builder:
// a shader asset, an uncompressed RGBA32 texture, a sprite material over the shader at
// "Shaders/Sprite", the texels of an atlas of colour cells, a block font (every glyph a solid
// block of its texture), a text asset, the camera of one world unit per pixel of the 480 × 320
// screen, that phone's device profile and a data folder of one level. Each returns the JSON the
// builder reads; a test adds its own objects and scripts around them.
//
// The descriptions are plain JSON values rather than a builder object, so a test can still change
// any field of what it is given before it writes the file.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace SceneAssets
{
    // A reference to the asset or object at a path of the description.
    inline nlohmann::json AssetRef(const std::string& path) { return { { "ref", path } }; }

    inline nlohmann::json ShaderAsset(const char* path, const char* source)
    {
        return { { "path", path }, { "class", "Shader" }, { "fields", { { "m_Script", source } } } };
    }

    // An RGBA32 texture without mip maps and with point filtering; `texels` bottom row first.
    inline nlohmann::json TextureAsset(const std::string& path, int width, int height, nlohmann::json texels)
    {
        return { { "path", path }, { "class", "Texture2D" },
            { "fields", { { "m_Width", width }, { "m_Height", height }, { "m_CompleteImageSize", width * height * 4 },
                            { "m_TextureFormat", 4 }, { "m_MipMap", false }, { "m_ImageCount", 1 }, { "m_TextureDimension", 2 },
                            { "m_TextureSettings", { { "m_FilterMode", 0 } } }, { "image data", std::move(texels) } } } };
    }

    inline nlohmann::json::array_t WhiteTexels(int width, int height)
    {
        return nlohmann::json::array_t(std::size_t(width) * std::size_t(height) * 4, 255);
    }

    // Opaque texels of square cells of `cell` texels, bottom row first; `colourOf(column, row)`,
    // rows counted from the top, gives each cell's colour (anything with r, g and b).
    template <typename ColourOf>
    nlohmann::json::array_t CellTexels(int width, int height, int cell, ColourOf colourOf)
    {
        nlohmann::json::array_t bytes;
        bytes.reserve(std::size_t(width) * std::size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto c = colourOf(x / cell, (height - 1 - y) / cell);
                bytes.insert(bytes.end(), { c.r, c.g, c.b, 255 });
            }
        return bytes;
    }

    // A material of the shader at "Shaders/Sprite" whose main texture is `texture` (a reference,
    // or null for none).
    inline nlohmann::json SpriteMaterial(const std::string& path, nlohmann::json texture)
    {
        return { { "path", path }, { "class", "Material" },
            { "fields",
                { { "m_Shader", { { "ref", "Shaders/Sprite" } } },
                    { "m_SavedProperties",
                        { { "m_TexEnvs", nlohmann::json::array({ { { "first", { { "name", "_MainTex" } } },
                              { "second", { { "m_Texture", std::move(texture) }, { "m_Scale", { 1, 1 } }, { "m_Offset", { 0, 0 } } } } } }) } } } } } };
    }

    inline nlohmann::json TextAsset(const std::string& path, const std::string& name, const std::string& content)
    {
        return { { "path", path }, { "class", "TextAsset" }, { "name", name }, { "fields", { { "m_Script", content } } } };
    }

    // One glyph of the block font: its character, its column in the font texture's top row of 8
    // texels, its width and its advance.
    struct BlockGlyph
    {
        int id, x, width, advance;
    };

    // Glyphs 6 texels wide with an advance of 7, 8 texels apart, for the given characters.
    inline std::vector<BlockGlyph> BlockGlyphs(const std::string& characters)
    {
        std::vector<BlockGlyph> glyphs;
        for (std::size_t i = 0; i < characters.size(); ++i)
            glyphs.push_back({ int(characters[i]), int(8 * i), 6, 7 });
        return glyphs;
    }

    // The definition of the font "Block" over a 64 × 16 texture "block.png", glyphs 8 high.
    inline std::string BlockFontDefinition(const std::vector<BlockGlyph>& glyphs)
    {
        std::string d = "info face=\"Block\" size=8 bold=0\ncommon lineHeight=10 base=8 scaleW=64 scaleH=16 pages=1\n"
                        "page id=0 file=\"block.png\"\nchars count=" + std::to_string(glyphs.size()) + "\n";
        for (const BlockGlyph& g : glyphs)
            d += "char id=" + std::to_string(g.id) + " x=" + std::to_string(g.x) + " y=0 width=" + std::to_string(g.width) +
                 " height=8 xoffset=0 yoffset=0 xadvance=" + std::to_string(g.advance) + " page=0\n";
        return d;
    }

    // The camera tagged "MainCamera" ten units in front of the origin, orthographic over the
    // 320 rows of the screen, clearing to black (`background` 0) or white (1).
    inline nlohmann::json MainCamera(int background = 0)
    {
        return { { "path", "Main Camera" }, { "tag", "MainCamera" },
            { "components",
                { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 0, 0, -10 } } } } },
                    { { "class", "Camera" },
                        { "fields", { { "m_ClearFlags", 2 },
                                        { "m_BackGroundColor", { { "r", background }, { "g", background }, { "b", background }, { "a", 1 } } },
                                        { "orthographic", true }, { "orthographic size", 160.0f } } } } } } };
    }

    // A phone of a 480 × 320 screen at scale 1, in English.
    inline nlohmann::json PhoneDeviceProfile()
    {
        return { { "model", "iPhone3,1" }, { "systemName", "iPhone OS" }, { "systemVersion", "6.1" }, { "idiom", "phone" },
            { "languages", { "en" } },
            { "screens", { { { "width", 480 }, { "height", 320 }, { "scale", 1 }, { "modes", { { 480, 320 } } } } } } };
    }

    // A data folder of one level on the phone, with the managed assemblies it loads.
    inline nlohmann::json OneLevelScene(const char* level, nlohmann::json objects, nlohmann::json assets, nlohmann::json assemblies)
    {
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = std::move(assemblies);
        scene["levels"] = { { { "name", level }, { "gameObjects", std::move(objects) }, { "assets", std::move(assets) } } };
        scene["deviceProfile"] = PhoneDeviceProfile();
        return scene;
    }
}
