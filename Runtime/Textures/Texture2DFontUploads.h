#pragma once
// What a dynamic font needs of its Alpha8 Texture2D: (re)creating the image and uploading the
// rectangles the font packed glyphs into. The font keeps the glyph pixels itself and hands them
// over; the texture decides between a sub-rectangle upload and its pixel copy with a whole upload.

#include <cstdint>

class Object;

// Texture2D::InitTexture(width, height, Alpha8, no mipmaps, one image) and UpdateImageData; false
// when the object is not a Texture2D or the image cannot be made.
bool Texture2DInitAlpha8Image(Object& texture, int width, int height);
// The size the texture's image has, and whether it exists on the device.
bool Texture2DHasAlpha8ImageOfSize(Object& texture, int width, int height);
// Writes width x height Alpha8 pixels (rows of `pitch` bytes) at (x, y) of mip 0.
void Texture2DUploadAlpha8Region(Object& texture, const std::uint8_t* pixels, int pitch, int x, int y, int width,
    int height);
// Applies the pixel copy (after a series of region writes while partial uploads are avoided).
void Texture2DApplyPixelCopy(Object& texture);
