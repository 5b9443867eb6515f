#pragma once
// Pixel access shared by textures, uploads, fonts and screen capture: a non-owning view of a
// pixel rectangle (ImageView), an owning image (OwnedImage), mip generation, edge repetition for
// padded copies, block copies into a larger block grid and reading pixels as float colours.
//
// Images store their bottom row first. A view only has pixels for the formats a pixel pointer can
// be formed for (1-8, 13, 37) and a positive size; a view without pixels takes part in no blit,
// so callers need not test formats before blitting. No shared state; any thread.
//
// Sizes and offsets are checked without overflow: SubView clips with 64-bit sums, and
// GetImagePixelsAsColors refuses rectangles whose x + width would wrap.

#include "Runtime/Textures/Image/ImageBlitter.h"

#include <cstdint>

struct ColorRGBAf;

class ImageView
{
public:
    ImageView() = default;
    ImageView(int width, int height, int rowBytes, int format, void* pixels);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    std::uint8_t* GetImageData() const { return m_Pixels; }
    bool HasPixels() const { return m_Pixels != nullptr; }
    std::uint8_t* GetRowPtr(int y) const { return m_Pixels + std::ptrdiff_t(y) * m_RowBytes; }

    // Converts and scales `source` into this view (mode: BlitMode); nothing without pixels.
    void BlitFrom(const ImageView& source, int mode = kBlitNoScaling) const;

    // The rectangle clipped to the source; no pixels when empty or not addressable.
    static ImageView SubView(const ImageView& source, int x, int y, int width, int height);

    BlitSurface ToSurface() const;

protected:
    int m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    std::uint8_t* m_Pixels = nullptr;
};

// An image that owns its buffer (width x height x bytes per pixel + 16, 16-byte aligned, engine
// allocator, image label). Unaddressable formats or non-positive sizes give a null buffer.
class OwnedImage : public ImageView
{
public:
    OwnedImage() = default;
    OwnedImage(int width, int height, int format);
    ~OwnedImage();
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;

    // New buffer of (width, height, format), `source` blitted into it, the old buffer freed. The
    // source may be this image.
    void Reformat(const ImageView& source, int width, int height, int format, int mode);
    void ReformatIfNeeded(int width, int height, int format, int mode);

private:
    static std::uint8_t* Allocate(int width, int height, int format);
    void Free();
};

// Fills levels 1 .. n-1 of a chain whose level 0 is present (volume levels hold depth slices).
// Formats without pixel access change nothing.
void GenerateMipLevels(std::uint8_t* pixels, int width, int height, int depth, int format);

// Fills the view outside its top-left usedWidth x usedHeight rectangle by repeating the last
// used column and row.
void ExtendImageEdges(const ImageView& view, int usedWidth, int usedHeight);

// Copies a block-compressed image of width x height into a grid of destWidth x destHeight
// (rows of blocks); with zeroFill the rest of the destination is zeroed. The destination must
// be at least as large in both directions.
void CopyCompressedBlocks(int format, const std::uint8_t* source, int width, int height, std::uint8_t* destination,
    int destWidth, int destHeight, bool zeroFill);

// Reads blockWidth x blockHeight colours starting at (x, y), row by row in memory order. Logs and
// returns false (writing nothing) for a bad rectangle or an unreadable format.
bool GetImagePixelsAsColors(const std::uint8_t* pixels, int imageWidth, int imageHeight, int format, int x, int y,
    int blockWidth, int blockHeight, ColorRGBAf* colors);
