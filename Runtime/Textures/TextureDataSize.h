#pragma once
// The pixel size of a texture's data, for code outside the texture library (a font converts its
// stored pixel scale by its texture's width).

#include "Runtime/Utilities/EntryPoint.h"

class Object;

// Texture::GetDataWidth / GetDataHeight of a texture object.
ORVEL_ENTRY_POINT(Texture, int, TextureGetDataWidth, (Object& texture));
ORVEL_ENTRY_POINT(Texture, int, TextureGetDataHeight, (Object& texture));
