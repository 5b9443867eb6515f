#pragma once
// The pixel size of a texture's data, for code outside the texture library (a font converts its
// stored pixel scale by its texture's width).

class Object;

// Texture::GetDataWidth / GetDataHeight of a texture object.
int TextureGetDataWidth(Object& texture);
int TextureGetDataHeight(Object& texture);
