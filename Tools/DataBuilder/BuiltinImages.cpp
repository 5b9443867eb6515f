#include "Tools/DataBuilder/BuiltinImages.h"

#include "Tools/DataBuilder/TexturePixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
    // `shade` gives the RGBA of the pixel whose centre is (x, y), from the top left.
    nlohmann::json Image(int width, int height, const std::function<void(float x, float y, float rgba[4])>& shade)
    {
        Rgba32Pixels pixels(width, height);
        pixels.ForEachTexel(0, 0, width, height, [&](int column, int row, unsigned char* texel) {
            float rgba[4] = { 0, 0, 0, 0 };
            shade(column + 0.5f, row + 0.5f, rgba);
            for (int c = 0; c < 4; ++c)
                texel[c] = static_cast<unsigned char>(std::lround(std::clamp(rgba[c], 0.0f, 1.0f) * 255));
        });
        return Rgba32TextureFields(width, height, pixels.Texels());
    }

    void Soft(float x, float y, float rgba[4])
    {
        const float distance = std::hypot(x - 32, y - 32) / 32;
        const float t = std::clamp(1 - distance, 0.0f, 1.0f);
        rgba[0] = rgba[1] = rgba[2] = 1;
        rgba[3] = t * t * (3 - 2 * t);
    }

    void Warning(float x, float y, float rgba[4])
    {
        // The triangle's apex at (32, 4), its base at y = 60 from x = 2 to 62.
        const float half = (y - 4) / 56 * 30;
        if (y < 4 || y > 60 || std::fabs(x - 32) > half)
            return;
        const bool mark = std::fabs(x - 32) < 3.5f && ((y > 20 && y < 44) || (y > 48 && y < 55));
        rgba[0] = mark ? 0.15f : 1.0f;
        rgba[1] = mark ? 0.12f : 0.8f;
        rgba[2] = mark ? 0.1f : 0.1f;
        rgba[3] = 1;
    }

    void ExitBar(float x, float y, float rgba[4])
    {
        const float r = 8;
        const float cx = std::clamp(x, r, 256 - r), cy = std::clamp(y, r, 32 - r);
        rgba[3] = 0.6f * std::clamp(r - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
    }
}

nlohmann::json BuiltinImageFields(const char* resourceName)
{
    if (resourceName == nullptr)
        return nlohmann::json();
    if (std::strcmp(resourceName, "Soft.psd") == 0)
        return Image(64, 64, Soft);
    if (std::strcmp(resourceName, "WarningSign.psd") == 0)
        return Image(64, 64, Warning);
    if (std::strcmp(resourceName, "EscToExit_back.png") == 0)
        return Image(256, 32, ExitBar);
    return nlohmann::json();
}
