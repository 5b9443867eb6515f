#pragma once
// The pixels of the textures the builders draw by code (built-in images, the skin's images,
// sprite atlases, bitmap-font pages): RGBA32 texels stored bottom row first, as a Texture2D
// keeps them, while every drawing here thinks from the top left. One place turns the one into
// the other and writes the texture's stored fields, so every drawn texture is stored alike.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <vector>

// The texture format number of RGBA32.
constexpr int kRgba32TextureFormat = 4;

class Rgba32Pixels
{
public:
    // A clear page, or one filled with `fill`.
    Rgba32Pixels(int width, int height, const unsigned char fill[4] = nullptr);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // The texel at column `x` of row `y` counted from the top.
    unsigned char* At(int x, int y) { return &m_Texels[Offset(x, y)]; }

    // Calls draw(column, row, texel) for every texel of the rectangle whose top left is (x, y),
    // column and row counted from the rectangle's own top left.
    template<class Draw>
    void ForEachTexel(int x, int y, int width, int height, Draw draw)
    {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                draw(column, row, At(x + column, y + row));
    }

    const std::vector<unsigned char>& Texels() const { return m_Texels; }
    std::vector<unsigned char> Take() { return std::move(m_Texels); }

private:
    std::size_t Offset(int x, int y) const { return (std::size_t(m_Height - 1 - y) * m_Width + x) * 4; }

    int m_Width;
    int m_Height;
    std::vector<unsigned char> m_Texels;
};

// The stored fields of a Texture2D holding `texels` (RGBA32, bottom row first): one image, no
// mipmaps; with `filterMode` >= 0 its filter mode (1 bilinear) is written too.
nlohmann::json Rgba32TextureFields(int width, int height, const std::vector<unsigned char>& texels, int filterMode = 1);
