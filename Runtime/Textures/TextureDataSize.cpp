// The size of a texture's data for code outside this library.

#include "Runtime/Textures/TextureDataSize.h"

#include "Runtime/Textures/Texture.h"

int TextureGetDataWidth(Object& object)
{
    Texture* texture = DynamicCastByClassID<Texture>(&object);
    return texture != nullptr ? texture->GetDataWidth() : 0;
}

int TextureGetDataHeight(Object& object)
{
    Texture* texture = DynamicCastByClassID<Texture>(&object);
    return texture != nullptr ? texture->GetDataHeight() : 0;
}
