#pragma once
// Decoding PNG and JPEG files held in memory into textures, and encoding images as PNG.
//
// JPEG goes through libjpeg's 6b interface with a memory source and an error manager of our own;
// PNG through libpng with a memory reader. Both decoders write the file's top row into the
// texture's last row (texture images store their bottom row first), and the encoder writes the
// image's last row first, so decode(encode(image)) gives the image back row for row.
//
// Library errors come back through setjmp/longjmp. The functions that arm a jump buffer hold no
// object with a destructor in their frames: everything that must be released lives in a plain
// state record owned by the caller, which releases it on both roads.
//
// Hostile bytes (downloads, scripts): sizes above 10000 on a side, row sizes that disagree with
// the requested transforms, short reads and textures that could not take the image all fail the
// decoder; DecodeImageIntoTexture then shows the 8 x 8 placeholder (a red question mark on white).
//
// Threads: decoding runs on the main thread (it touches the texture and the device); encoding
// keeps all its state in the call and also runs on the screen-capture writer thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;
class ImageView;

// Decodes the bytes (none: null data or size 0) into the texture, which then takes the image's
// size and format ("RGB24" for JPEG, "ARGB32" for PNG, the mip setting kept) and is uploaded;
// bytes that no decoder accepts leave the engine's 8x8 "RGB24" placeholder image, and the call
// still answers true. With markNonReadable the texture drops its memory copy after the upload and
// is never reloaded from its file. compressionMode asks for the image to be compressed again,
// which needs a device that compresses at run time (neither device here does).
// Bytes given that no decoder takes are logged in one line (the decoders' libraries print
// nothing of their own).
bool DecodeImageIntoTexture(Texture2D& texture, const std::uint8_t* data, std::size_t size, bool markNonReadable,
    int compressionMode);
// The same, telling in `decoded` whether a decoder took the bytes (false: the placeholder shows),
// and then in `failure` why, for the caller's own line; nothing is logged but the warning of a
// damaged JPEG image that still decodes.
bool DecodeImageIntoTextureTelling(Texture2D& texture, const std::uint8_t* data, std::size_t size, bool markNonReadable,
    int compressionMode, bool& decoded, std::string* failure = nullptr);
// "the N bytes are neither a PNG nor a JPEG image that can be decoded (failure); ...".
std::string UndecodableImageText(std::size_t size, const std::string& failure);

// The two decoders: false (texture untouched where the header already fails) when the bytes are
// not an image of their kind or cannot be decoded whole.
bool DecodeJPEGIntoTexture(Texture2D& texture, const std::uint8_t* data, std::size_t size);
bool DecodePNGIntoTexture(Texture2D& texture, const std::uint8_t* data, std::size_t size);

// Appends a PNG file of the image to `output` ("RGB24" and "RGB565" give an RGB file, every other
// format an RGBA one). True only when this call appended a complete file; on failure `output` is
// left as it was.
bool EncodeImageAsPNG(const ImageView& image, dynamic_array<std::uint8_t>& output);
// Encodes and writes the file; nothing is written when encoding fails.
bool EncodeImageAsPNGFile(const ImageView& image, std::string_view path);
