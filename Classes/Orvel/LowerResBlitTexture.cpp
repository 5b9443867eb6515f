/*
 * Builds the engine texture in a fixed order (allocate, register the ID, reset, awake) and lets a
 * later call tie it to a GL name and size.
 */
#include "Classes/Orvel/LowerResBlitTexture.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <algorithm>

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label)
    : Texture(label)
{
}

LowerResBlitTexture::~LowerResBlitTexture()
{
}

void LowerResBlitTexture::SetDataSize(int width, int height)
{
    m_DataWidth = width;
    m_DataHeight = height;
}

LowerResBlitTexture* CreateLowerResBlitTexture(int awakeMode, MemLabelId label)
{
    LowerResBlitTexture* texture = NewObjectWithLabel<LowerResBlitTexture>(label);
    if (texture == nullptr)
        return nullptr;
    AllocateAndRegisterInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(AwakeFromLoadMode(awakeMode));
    return texture;
}

void RegisterExternalRenderTexture(LowerResBlitTexture& texture, std::uint32_t glName, int width, int height)
{
    TextureIdMap::Update(texture.GetTextureID(), glName);
    texture.SetDataSize(width, height);
    // std::max keeps the divisor at 1 or more: width 0 gives a texel size of 1, width 512 gives
    // 1/512.
    texture.SetTexelSize(1.0f / float(std::max(width, 1)), 1.0f / float(std::max(height, 1)));
}
