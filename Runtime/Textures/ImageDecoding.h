#pragma once
// Decoding PNG and JPEG files into textures.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/EntryPoint.h"

class Texture2D;

// Decodes the bytes (none: null data or size 0) into the texture, which then takes the image's
// size and format; bytes that no decoder accepts leave the engine's 8x8 placeholder image. With
// markNonReadable the texture is marked not readable before its upload. compressionMode 0 keeps
// the decoded pixels, 2 compresses them again. False when no image was decoded.
ORVEL_ENTRY_POINT(ImageDecoding, bool, DecodeImageIntoTexture,
    (Texture2D& texture, const std::uint8_t* data, std::size_t size, bool markNonReadable, int compressionMode));
