/*
 * Builds blank or filled RGBA32 pages and wraps finished texels as a Texture2D's stored fields,
 * with the texels as one JSON binary block.
 */
#include "Tools/DataBuilder/TexturePixels.h"

Rgba32Pixels::Rgba32Pixels(int width, int height, const unsigned char fill[4])
    : m_Width(width), m_Height(height), m_Texels(std::size_t(width) * height * 4, 0)
{
    // The four bytes repeat through the page, so byte 5 takes fill[1]; a null fill keeps the zeros
    // from the initializer list.
    if (fill != nullptr)
        for (std::size_t i = 0; i < m_Texels.size(); ++i)
            m_Texels[i] = fill[i % 4];
}

nlohmann::json Rgba32TextureFields(int width, int height, const std::vector<unsigned char>& texels, int filterMode)
{
    nlohmann::json fields = { { "m_Width", width }, { "m_Height", height }, { "m_CompleteImageSize", width * height * 4 },
        { "m_TextureFormat", kRgba32TextureFormat }, { "m_MipMap", false }, { "m_ImageCount", 1 }, { "m_TextureDimension", 2 } };
    if (filterMode >= 0)
        fields["m_TextureSettings"] = { { "m_FilterMode", filterMode } };
    fields["image data"] = nlohmann::json::binary(nlohmann::json::binary_t::container_type(texels.begin(), texels.end()));
    return fields;
}
