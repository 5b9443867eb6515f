/*
 * Moves pixels between memory images: views that borrow a buffer, owned images that allocate one,
 * and free functions that work on raw texture data. Conversions and scaling all go through
 * ImageView::BlitFrom, which OwnedImage::Reformat and GenerateMipLevels use on temporary views. A
 * view or image without pixels is a valid state that makes a blit do nothing, so callers have to
 * test HasPixels after creating or reformatting an image. Block-compressed data cannot be viewed
 * this way and has its own copy and read paths.
 */
#include "Runtime/Textures/Image/Image.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Textures/Image/ImageDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The size is stored even when the pointer is refused, so a view can report dimensions and still
// have no pixels.
ImageView::ImageView(int width, int height, int rowBytes, int format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (pixels != nullptr && width > 0 && height > 0 && IsPixelAddressableFormat(format))
        m_Pixels = static_cast<std::uint8_t*>(pixels);
}

BlitSurface ImageView::ToSurface() const
{
    return BlitSurface{ m_Width, m_Height, m_RowBytes, GetPixelFormatDescriptor(m_Format), m_Pixels };
}

void ImageView::BlitFrom(const ImageView& source, int mode) const
{
    // Reformat relies on this when its new buffer could not be allocated.
    if (!HasPixels() || !source.HasPixels())
        return;
    BlitPixels(ToSurface(), source.ToSurface(), mode);
}

// Cuts the rectangle to the source and shares its memory, so the result must not outlive it. The
// far edge is taken from the unclamped x: with x = -10, width = 30 and a 100-wide source, right is
// 20 and the view is 20 wide, not 30. A rectangle entirely outside ends up with size 0 and
// therefore no pixels. The sums are 64-bit so that large arguments do not overflow.
ImageView ImageView::SubView(const ImageView& source, int x, int y, int width, int height)
{
    const int cx = std::clamp(x, 0, std::max(source.m_Width, 0));
    const int cy = std::clamp(y, 0, std::max(source.m_Height, 0));
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(x) + width, source.m_Width);
    const std::int64_t top = std::min<std::int64_t>(std::int64_t(y) + height, source.m_Height);
    // Negative when the rectangle ends before the image starts, hence the floor of 0.
    const int w = int(std::max<std::int64_t>(right - cx, 0));
    const int h = int(std::max<std::int64_t>(top - cy, 0));
    std::uint8_t* pixels = source.m_Pixels == nullptr ? nullptr
        : source.m_Pixels + std::ptrdiff_t(cx) * GetBytesFromTextureFormat(source.m_Format) +
            std::ptrdiff_t(cy) * source.m_RowBytes;
    return ImageView(w, h, source.m_RowBytes, source.m_Format, pixels);
}

// ------------------------------------------------------------------------------------------------

std::uint8_t* OwnedImage::Allocate(int width, int height, int format)
{
    if (width <= 0 || height <= 0 || !IsPixelAddressableFormat(format))
        return nullptr;
    // Rows are packed without padding, and 16 spare bytes follow the last one. Failure returns
    // null instead of aborting, as it does for a bad size or format.
    const std::size_t size = std::size_t(width) * std::size_t(height) * std::size_t(GetBytesFromTextureFormat(format)) + 16;
    return static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED_NULL(kMemTexture, size, 16));
}

// The dimensions are set even if the allocation fails.
OwnedImage::OwnedImage(int width, int height, int format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = GetRowSize(width, format);
    m_Pixels = Allocate(width, height, format);
}

OwnedImage::~OwnedImage()
{
    Free();
}

void OwnedImage::Free()
{
    if (m_Pixels != nullptr)
        ORVEL_FREE(kMemTexture, m_Pixels);
    // Cleared so that a second call, or the destructor after Free, does nothing.
    m_Pixels = nullptr;
}

// The new buffer is filled before the old one is freed, because source may be this very image, as
// in ReformatIfNeeded. If the allocation fails the old pixels are still released, and the image
// has the new size but no pixels.
void OwnedImage::Reformat(const ImageView& source, int width, int height, int format, int mode)
{
    std::uint8_t* pixels = Allocate(width, height, format);
    const ImageView target(width, height, GetRowSize(width, format), format, pixels);
    target.BlitFrom(source, mode);
    Free();
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = GetRowSize(width, format);
    m_Pixels = pixels;
}

void OwnedImage::ReformatIfNeeded(int width, int height, int format, int mode)
{
    if (width != m_Width || height != m_Height || format != m_Format)
        Reformat(*this, width, height, format, mode);
}

// ------------------------------------------------------------------------------------------------

void GenerateMipLevels(std::uint8_t* pixels, int width, int height, int depth, int format)
{
    // The buffer must already have room for the whole chain, since the levels are written one
    // behind the other after the top one.
    if (pixels == nullptr || !IsPixelAddressableFormat(format) || width <= 0 || height <= 0 || depth <= 0)
        return;
    const int bpp = GetBytesFromTextureFormat(format);
    const int levels = CalculateMipCount(width, height, depth);
    int w = width, h = height, d = depth;
    std::uint8_t* current = pixels;
    std::uint8_t* scratch = nullptr;
    for (int level = 1; level < levels; ++level)
    {
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        const std::size_t sliceBytes = std::size_t(bpp) * w * h;
        const std::size_t nextSliceBytes = std::size_t(bpp) * nw * nh;
        // The next level starts right after all slices of this one. For 8 x 4 RGBA32 the levels
        // begin at bytes 0, 128, 160 and 168.
        std::uint8_t* next = current + sliceBytes * std::size_t(std::max(d, 1));
        if (d < 2)
        {
            ImageView(nw, nh, nw * bpp, format, next).BlitFrom(ImageView(w, h, w * bpp, format, current), kBlitFiltered);
        }
        else
        {
            // Allocated once, at the first level that has depth to halve. Later levels have
            // smaller slices, so the same buffer is enough for them.
            if (scratch == nullptr)
                scratch = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED(kMemTexture, nextSliceBytes + bpp, 16));
            const ImageView scratchView(nw, nh, nw * bpp, format, scratch);
            // Slices 2j and 2j + 1 are each shrunk and then averaged into slice j. With an odd
            // depth the last slice is not used: depth 5 gives 2 slices, made from 0 to 3.
            for (int j = 0; j < nd; ++j)
            {
                std::uint8_t* target = next + nextSliceBytes * j;
                ImageView(nw, nh, nw * bpp, format, target)
                    .BlitFrom(ImageView(w, h, w * bpp, format, current + sliceBytes * (2 * j)), kBlitFiltered);
                scratchView.BlitFrom(ImageView(w, h, w * bpp, format, current + sliceBytes * (2 * j + 1)), kBlitFiltered);
                // Byte by byte, rounding down: 10 and 13 give 11.
                for (std::size_t i = 0; i < nextSliceBytes; ++i)
                    target[i] = std::uint8_t((unsigned(target[i]) + scratch[i]) >> 1);
            }
        }
        current = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (scratch != nullptr)
        ORVEL_FREE(kMemTexture, scratch);
}

// Repeats the last used column and row into the unused rest, so that filtering at the border of
// the used area does not blend in undefined texels. With 5 of 8 columns used, columns 5 to 7
// become copies of column 4.
void ExtendImageEdges(const ImageView& view, int usedWidth, int usedHeight)
{
    if (!view.HasPixels() || usedWidth < 1 || usedHeight < 1)
        return;
    const int bpp = GetBytesFromTextureFormat(view.GetFormat());
    const int width = view.GetWidth(), height = view.GetHeight();
    // A used size larger than the view is cut to it, so in that case nothing is left to fill.
    usedWidth = std::min(usedWidth, width);
    usedHeight = std::min(usedHeight, height);
    for (int y = 0; y < usedHeight; ++y)
    {
        std::uint8_t* row = view.GetRowPtr(y);
        const std::uint8_t* last = row + std::size_t(usedWidth - 1) * bpp;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + std::size_t(x) * bpp, last, bpp);
    }
    // The last used row is the source for all rows after it; its final used pixel fills their
    // corner.
    const std::uint8_t* lastRow = view.GetRowPtr(usedHeight - 1);
    for (int y = usedHeight; y < height; ++y)
    {
        std::uint8_t* row = view.GetRowPtr(y);
        std::memcpy(row, lastRow, std::size_t(usedWidth) * bpp);
        const std::uint8_t* corner = lastRow + std::size_t(usedWidth - 1) * bpp;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + std::size_t(x) * bpp, corner, bpp);
    }
}

void CopyCompressedBlocks(int format, const std::uint8_t* source, int width, int height, std::uint8_t* destination,
    int destWidth, int destHeight, bool zeroFill)
{
    // The destination has to be at least as large as the source. This also keeps the unsigned
    // differences used for clearing below from wrapping around.
    if (source == nullptr || destination == nullptr || width < 1 || height < 1 || destWidth < width ||
        destHeight < height)
        return;
    const std::size_t blockBytes = std::size_t(GetCompressedBlockBytes(format));
    // Sizes are rounded up to whole 4 x 4 blocks. Copying 10 x 6 into 16 x 8 with 8-byte blocks
    // gives source rows of 24 bytes, destination rows of 32 and 2 block rows; the last 8 bytes of
    // each destination row have no source.
    const std::size_t sourceRow = blockBytes * std::size_t((width + 3) / 4);
    const std::size_t destRow = blockBytes * std::size_t((destWidth + 3) / 4);
    const int blockRows = (height + 3) / 4;
    for (int row = 0; row < blockRows; ++row)
    {
        std::memcpy(destination, source, sourceRow);
        if (zeroFill)
            std::memset(destination + sourceRow, 0, destRow - sourceRow);
        source += sourceRow;
        destination += destRow;
    }
    // By now the pointer stands behind the last copied row, so this clears the block rows that
    // remain.
    if (zeroFill)
        std::memset(destination, 0, destRow * std::size_t((destHeight + 3) / 4 - blockRows));
}

bool GetImagePixelsAsColors(const std::uint8_t* pixels, int imageWidth, int imageHeight, int format, int x, int y,
    int blockWidth, int blockHeight, ColorRGBAf* colors)
{
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Summed in 64 bits, so a huge rectangle cannot wrap around and pass the test.
    const std::int64_t right = std::int64_t(x) + blockWidth, top = std::int64_t(y) + blockHeight;
    if (x < 0 || y < 0 || right > imageWidth || top > imageHeight)
    {
        char message[128] = {};
        // Each failing test overwrites the message before it, so only the last problem found is
        // reported.
        if (x < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        if (right > imageWidth)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, imageWidth);
        if (top > imageHeight)
            std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, imageHeight);
        ErrorString(message);
        return false;
    }
    if (pixels == nullptr || colors == nullptr)
        return false;

    const float k = 1.0f / 255.0f;
    if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
    {
        // Widens the rectangle to whole blocks. For x = 5 and blockWidth = 6, x0 is 4 and tw is (5
        // + 6 - 4 + 3) & ~3 = 8, so columns 4 to 11 are decoded to deliver 5 to 10.
        const int x0 = x & ~3, y0 = y & ~3;
        const int tw = (x + blockWidth - x0 + 3) & ~3, th = (y + blockHeight - y0 + 3) & ~3;
        const std::size_t blockBytes = format == kTexFormatDXT1 ? 8 : 16;
        const std::size_t bytes = std::size_t(tw) * th * 4 + 15;
        alignas(16) std::uint8_t stack[2000];
        // Small requests avoid the heap: 16 x 16 needs 1039 bytes and stays on the stack, 24 x 24
        // needs 2319 and does not.
        std::uint8_t* buffer = bytes < sizeof(stack) ? stack : static_cast<std::uint8_t*>(ORVEL_MALLOC(kMemTempAlloc, bytes));
        bool ok = true;
        // Decoded one row of blocks at a time, because consecutive block rows lie a full image
        // width apart in the source while the decoder is given only the narrower strip.
        for (int strip = 0; strip < th / 4 && ok; ++strip)
        {
            const std::uint8_t* block = pixels +
                (std::size_t(x0 / 4) + std::size_t((imageWidth + 3) / 4) * std::size_t(y0 / 4 + strip)) * blockBytes;
            ok = DecompressCompressedImage(format, tw, 4, block, tw, 4, buffer + std::size_t(strip) * 4 * tw * 4);
        }
        // After a failed strip the output array is left untouched.
        if (ok)
        {
            ColorRGBAf* out = colors;
            for (int row = 0; row < blockHeight; ++row)
                for (int col = 0; col < blockWidth; ++col)
                {
                    // Skips the extra texels that the widening added to the left and below.
                    const std::uint8_t* p = buffer + (std::size_t(y - y0 + row) * tw + (x - x0 + col)) * 4;
                    *out++ = ColorRGBAf(p[0] * k, p[1] * k, p[2] * k, p[3] * k);
                }
        }
        if (buffer != stack)
            ORVEL_FREE(kMemTempAlloc, buffer);
        return ok;
    }

    // The switch only sets these indices, so one loop serves all the uncompressed formats. Alpha8
    // reads as white with the stored alpha, and RGB24 as opaque.
    int r, g, b, a; // byte index of each channel, -1 for 1
    switch (format)
    {
    case kTexFormatAlpha8: r = g = b = -1; a = 0; break;
    case kTexFormatRGB24: r = 0; g = 1; b = 2; a = -1; break;
    case kTexFormatRGBA32: r = 0; g = 1; b = 2; a = 3; break;
    case kTexFormatARGB32: r = 1; g = 2; b = 3; a = 0; break;
    case kTexFormatBGRA32: r = 2; g = 1; b = 0; a = 3; break;
    default:
        ErrorString("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT");
        return false;
    }
    const int bpp = GetBytesFromTextureFormat(format);
    // Assumes rows without padding, as the function is given no row size.
    const std::size_t rowBytes = std::size_t(imageWidth) * bpp;
    auto channel = [k](const std::uint8_t* p, int index) { return index < 0 ? 1.0f : p[index] * k; };
    ColorRGBAf* out = colors;
    for (int row = 0; row < blockHeight; ++row)
    {
        // Output is packed row by row, blockWidth colours each, so the caller's array needs
        // blockWidth * blockHeight entries.
        const std::uint8_t* p = pixels + std::size_t(y + row) * rowBytes + std::size_t(x) * bpp;
        for (int col = 0; col < blockWidth; ++col, p += bpp)
            *out++ = ColorRGBAf(channel(p, r), channel(p, g), channel(p, b), channel(p, a));
    }
    return true;
}
