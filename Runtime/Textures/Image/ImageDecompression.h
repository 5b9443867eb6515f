#pragma once
// Software decoding of block-compressed images the device cannot sample: PVRTC (2 and 4 bits per
// pixel) and the ETC2 family (RGB, RGB with punch-through alpha, RGBA with EAC alpha). Output is
// 4 bytes per pixel (R, G, B, A), rows from the first row.
//
// Decoders work block by block in local storage and write straight into the destination; they
// allocate nothing. The caller provides the whole level (ImageByteSize of the format, which
// counts whole blocks) and a destination of 4 bytes per pixel:
//   PVRTC: width x height pixels; both sides must be powers of two (others are refused, since
//          their block grid cannot be addressed). Small images still read a 2 x 2 block grid.
//   ETC2:  paddedWidth x paddedHeight pixels (multiples of 4); every block is written, clipped
//          to the padded size, at a row stride of paddedWidth x 4.
// Every other format (DXT, ETC1, ATC, ...) returns false and writes nothing.

#include <cstdint>

bool DecompressCompressedImage(int format, int width, int height, const std::uint8_t* source, int paddedWidth,
    int paddedHeight, std::uint8_t* destination);

// True for the formats DecompressCompressedImage handles (30-33 and 45-47).
bool CanDecompressTextureFormat(int format);
