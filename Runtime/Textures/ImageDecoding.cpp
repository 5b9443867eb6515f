/*
 * Turns PNG and JPEG bytes held in memory into texture pixels, and images into PNG bytes. For each
 * codec an outer function creates the state and destroys the library object, while an inner Run
 * function arms the jump buffer and does the work, so a library error ends in the inner frame and
 * cleanup still happens in the outer one. The general entry point tries JPEG, then PNG, then
 * writes a placeholder, and finally has the texture update itself from its image data. Failure
 * text is copied up through fixed char buffers until a caller logs or drops it.
 */
#include "Runtime/Textures/ImageDecoding.h"

#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

#include <array>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace
{
// Images above this on a side are refused (the texture's own limit).
constexpr int kMaxImageSide = 10000;
// The most memory the JPEG library may take for one image (a 10000 x 10000 colour image with its
// working buffers fits well inside).
constexpr long kJPEGMemoryCap = 512L * 1024 * 1024;

// Evaluated at compile time. The 192 bytes are 8 x 8 pixels of 3 bytes, which must stay equal to
// the RGB24 image the placeholder is copied into.
constexpr std::array<std::uint8_t, 192> MakePlaceholder()
{
    // Stored rows, bottom of the picture first: a red question mark on white.
    constexpr const char* rows[8] = {
        "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
        "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
    };
    std::array<std::uint8_t, 192> pixels{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool red = rows[y][x] == 'R';
            // Row 0, x = 3 is an 'R': index (0 * 8 + 3) * 3 = 9, so bytes 9 to 11 become 255, 0,
            // 0.
            std::uint8_t* p = &pixels[std::size_t((y * 8 + x) * 3)];
            p[0] = 255;
            p[1] = red ? 0 : 255;
            p[2] = red ? 0 : 255;
        }
    return pixels;
}
constexpr std::array<std::uint8_t, 192> kPlaceholder = MakePlaceholder();

// Gives the texture (width, height, format) unless it already has them; the mip setting is kept.
// False when the texture cannot take the image or its level-0 view does not match it.
bool PrepareTexture(Texture2D& texture, int width, int height, int format, ImageView& view)
{
    // A texture that already matches keeps its storage and is overwritten in place. One without
    // pixel memory is set up again even if size and format match, since the decoders need rows to
    // write to.
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetTextureFormat() != format ||
        texture.GetRawImageData() == nullptr)
    {
        if (!texture.InitTexture(width, height, format, texture.HasMipMap() ? 1 : 0, 1))
            return false;
    }
    if (!texture.GetImageReference(&view))
        return false;
    // The decoders write whole rows using their own width and format, so a view that disagrees
    // would let them write outside it. The positive height also guarantees at least one row.
    return view.GetWidth() == width && view.GetHeight() == height && view.GetFormat() == format && view.GetHeight() > 0;
}

// ---------------------------------------------------------------------------------------------
// JPEG

// What a decoder could not take, for the one line its caller logs: the library prints nothing of
// its own.
using DecodeFailure = char[JMSG_LENGTH_MAX];

void SetFailure(DecodeFailure& failure, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SetFailure(DecodeFailure& failure, const char* format, ...)
{
    // Text longer than the buffer is cut and still ends in a null byte.
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(failure, sizeof(DecodeFailure), format, arguments);
    va_end(arguments);
}

// The library's messages are kept, not printed: the error that ends a decode becomes the
// decoder's failure, and the first warning (damaged data that still decodes) is logged once by
// the decoder through the engine's log.
struct JPEGErrorManager
{
    // Has to stay the first member: the library only knows a jpeg_error_mgr pointer, and the
    // callbacks cast it back to the whole record.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    DecodeFailure failure;
    DecodeFailure warning;
};

// The library requires that this handler never returns. The message is formatted before the jump,
// while the failing call's details are still in the error manager.
[[noreturn]] void JPEGErrorExit(j_common_ptr info)
{
    JPEGErrorManager* error = reinterpret_cast<JPEGErrorManager*>(info->err);
    (*info->err->format_message)(info, error->failure);
    // Lands in the setjmp of RunJPEGDecode, which then sees 1 and returns false.
    std::longjmp(error->jump, 1);
}

void JPEGOutputMessage(j_common_ptr info)
{
    JPEGErrorManager* error = reinterpret_cast<JPEGErrorManager*>(info->err);
    // An empty string means that no warning has been kept yet, so later ones are dropped.
    // RunJPEGDecode must clear the buffer before the library can call this.
    if (error->warning[0] == '\0')
        (*info->err->format_message)(info, error->warning);
}

struct JPEGMemorySource
{
    // First member for the same reason as in the error record: info->src is cast back to this
    // type.
    jpeg_source_mgr manager;
    // Kept inside the record because the library goes on reading from it after the fill callback
    // has returned.
    JOCTET endOfImage[2];
};

// Nothing to open or close, as the complete input is in memory from the start.
void JPEGInitSource(j_decompress_ptr) {}
void JPEGTermSource(j_decompress_ptr) {}

boolean JPEGFillInputBuffer(j_decompress_ptr info)
{
    // Called only when the data ran out: warn and end the stream as if an end marker followed.
    JPEGMemorySource* source = reinterpret_cast<JPEGMemorySource*>(info->src);
    // Reaches JPEGOutputMessage, which is how a truncated file that still decodes gets its
    // warning.
    WARNMS(info, JWRN_JPEG_EOF);
    source->endOfImage[0] = 0xFF;
    source->endOfImage[1] = JPEG_EOI;
    source->manager.next_input_byte = source->endOfImage;
    source->manager.bytes_in_buffer = 2;
    // FALSE would tell the library to suspend and wait for more input, which never comes here.
    return TRUE;
}

void JPEGSkipInputData(j_decompress_ptr info, long count)
{
    // A negative count would move the read pointer backwards, so it is ignored like zero.
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    // Each refill supplies the two marker bytes, so a skip past the end still finishes. With 5
    // bytes left and a skip of 8, 3 remain after the first refill and 1 after the second; that one
    // is skipped and one marker byte stays unread.
    while (count > long(source->bytes_in_buffer))
    {
        count -= long(source->bytes_in_buffer);
        JPEGFillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= std::size_t(count);
}

void SetJPEGMemorySource(j_decompress_ptr info, const std::uint8_t* data, std::size_t size)
{
    // The record comes from the library's permanent pool, so jpeg_destroy_decompress releases it
    // and nothing here frees it.
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JPEGMemorySource)));
    JPEGMemorySource* source = reinterpret_cast<JPEGMemorySource*>(info->src);
    source->manager.init_source = JPEGInitSource;
    source->manager.fill_input_buffer = JPEGFillInputBuffer;
    source->manager.skip_input_data = JPEGSkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = JPEGTermSource;
    // The bytes are borrowed, not copied: the caller's buffer has to outlive the decode.
    source->manager.next_input_byte = data;
    source->manager.bytes_in_buffer = size;
}

struct JPEGDecodeState
{
    jpeg_decompress_struct info;
    JPEGErrorManager error;
    // Tells DecodeJPEG whether info was initialised; before that its contents are indeterminate
    // and must not be destroyed.
    bool created = false;
};

// Holds no object with a destructor: a library error jumps back into it.
bool RunJPEGDecode(JPEGDecodeState& state, Texture2D& texture, const std::uint8_t* data, std::size_t size)
{
    jpeg_decompress_struct& info = state.info;
    state.error.failure[0] = state.error.warning[0] = '\0';
    // Must precede jpeg_create_decompress, which can already report errors. The two overrides
    // follow because jpeg_std_error fills in every handler with its default.
    info.err = jpeg_std_error(&state.error.manager);
    state.error.manager.error_exit = JPEGErrorExit;
    state.error.manager.output_message = JPEGOutputMessage;
    // Returns 0 when arming and 1 after an error. The error branch reads no local changed since,
    // because such values are indeterminate after a jump; what cleanup needs is in state.
    if (setjmp(state.error.jump) != 0)
        return false;

    jpeg_create_decompress(&info);
    state.created = true;
    SetJPEGMemorySource(&info, data, size);
    // TRUE demands an actual image, so a stream holding only tables is an error.
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(kMaxImageSide) ||
        info.image_height > unsigned(kMaxImageSide))
    {
        SetFailure(state.error.failure, "JPEG image of %u x %u is refused (at most %d on a side)", info.image_width,
            info.image_height, kMaxImageSide);
        return false;
    }
    // Grey stays grey (copied into three equal channels); every three-component file is asked
    // for red first. Four-component files (CMYK, YCCK) keep four components and are refused.
    if (info.num_components == 1)
        info.out_color_space = JCS_GRAYSCALE;
    else if (info.num_components == 3)
        info.out_color_space = JCS_EXT_RGB;
    // Set before jpeg_start_decompress, because that call allocates the large working buffers.
    info.mem->max_memory_to_use = kJPEGMemoryCap;
    jpeg_start_decompress(&info);

    // Settled only by jpeg_start_decompress, hence the check after it. A CMYK file arrives here
    // with 4 and is refused before the texture is touched.
    const int components = info.output_components;
    if (components != 1 && components != 3)
    {
        SetFailure(state.error.failure, "JPEG images of %d components are not decoded (only grey and colour)", components);
        return false;
    }
    // Multiplied in 64 bits before the narrowing to JDIMENSION below; a colour row of 10000 pixels
    // needs 30000 bytes.
    const std::uint64_t rowBytes = std::uint64_t(components) * info.output_width;
    if (rowBytes > 0xFFFFFFFFull)
    {
        SetFailure(state.error.failure, "JPEG rows of %u pixels are too long", info.output_width);
        return false;
    }
    // One reusable row from the image pool, released by the library when the decode is finished or
    // destroyed.
    JSAMPARRAY scanline = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        JDIMENSION(rowBytes), 1);

    const int width = int(info.output_width), height = int(info.output_height);
    ImageView view;
    // From here on the texture is modified. A later library error leaves it resized and perhaps
    // partly filled, although the function answers false.
    if (!PrepareTexture(texture, width, height, kTexFormatRGB24, view))
    {
        SetFailure(state.error.failure, "the texture cannot take a %d x %d image", width, height);
        return false;
    }

    // The file's top row goes to the highest texture row: with a height of 4 the rows are filled
    // 3, 2, 1, 0.
    int row = height - 1;
    while (info.output_scanline < info.output_height)
    {
        // Zero rows means no progress, and without the break the loop would not end.
        // jpeg_finish_decompress then raises an error for the missing rows, so the decode fails.
        if (jpeg_read_scanlines(&info, scanline, 1) != 1)
            break;
        if (row < 0)
            break;
        std::uint8_t* destination = view.GetRowPtr(row--);
        const JSAMPLE* source = scanline[0];
        if (components == 1)
            for (int x = 0; x < width; ++x, destination += 3)
                destination[0] = destination[1] = destination[2] = source[x];
        else
            std::memcpy(destination, source, std::size_t(width) * 3);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// ---------------------------------------------------------------------------------------------
// PNG

struct PNGMemoryReader
{
    // Borrows the caller's bytes; next and left move together, so their sum always marks the end
    // of the data.
    const std::uint8_t* next;
    std::size_t left;
};

void PNGReadFromMemory(png_structp png, png_bytep destination, png_size_t length)
{
    PNGMemoryReader* reader = static_cast<PNGMemoryReader*>(png_get_io_ptr(png));
    // A short read would leave the library with bytes that were never written: refuse it.
    if (reader == nullptr || length > reader->left)
        png_error(png, "Read past the end of the PNG data");
    // Runs only when enough bytes are left, because png_error does not return.
    std::memcpy(destination, reader->next, length);
    reader->next += length;
    reader->left -= length;
}

// A decode keeps the library's error as its failure (the error pointer); encoding prints it.
void PNGError(png_structp png, png_const_charp message)
{
    // The message goes through "%s", so a percent sign in it is not taken as a format.
    if (auto* failure = static_cast<DecodeFailure*>(png_get_error_ptr(png)))
        SetFailure(*failure, "%s", message != nullptr ? message : "");
    else
        PrintConsole("libpng error: %s\n", message != nullptr ? message : "");
    // Jumps to the setjmp of whichever Run function is active; libpng does not allow its error
    // handler to return.
    png_longjmp(png, 1);
}

// Damage that libpng only warns about leaves no trace: the decode goes on and nothing is logged.
void PNGIgnoreWarning(png_structp, png_const_charp) {}

struct PNGDecodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Allocated in RunPNGDecode but freed by DecodePNG, since a jump would skip a free placed
    // after the reads.
    png_bytep* rows = nullptr;
    PNGMemoryReader reader{};
    DecodeFailure failure = "";
};

// Holds no object with a destructor: a library error jumps back into it.
bool RunPNGDecode(PNGDecodeState& state, Texture2D& texture)
{
    png_structp png = state.png;
    png_infop info = state.info;
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;

    // Must come before png_read_info, so that a header above the limit is an error while the
    // texture is still untouched.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_read_fn(png, &state.reader, PNGReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    // Every pixel arrives as alpha, red, green, blue ("ARGB32").
    png_set_strip_16(png);
    // Spreads pixels of 1, 2 or 4 bits to one byte each.
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Palette, grey and RGB files can carry transparency in this chunk instead of an alpha
    // channel. It then supplies the alpha, and the filler below must not be added as well.
    const bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparencyChunk)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // libpng delivers alpha last; this moves it in front of the colours.
    png_set_swap_alpha(png);
    // Images without any transparency get an opaque first byte: red 10, green 20, blue 30 becomes
    // 255, 10, 20, 30.
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparencyChunk)
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    // Applies only to files that state a gamma. The exponent is 1 / (2.0 * fileGamma): 0.5 leaves
    // samples unchanged, while 0.45455 gives about 1.1 and darkens midtones slightly.
    if (png_get_gAMA(png, info, &fileGamma) != 0)
        png_set_gamma(png, 2.0, fileGamma);
    // Has to be requested before png_read_update_info. It gives 7 passes for an interlaced file
    // and 1 otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Valid only after the update above. The rows are written straight into texture memory, so a
    // pixel of any size but 4 bytes would miss the row layout.
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
        png_error(png, "Unexpected row size after the transforms");
    // Keeps the cast to int and the pointer table in range: with 4-byte pointers, 2^30 rows would
    // need 2^32 bytes and wrap to 0.
    if (height >= (1u << 30))
    {
        SetFailure(state.failure, "PNG image of %u rows is refused", height);
        return false;
    }

    ImageView view;
    if (!PrepareTexture(texture, int(width), int(height), kTexFormatARGB32, view))
    {
        SetFailure(state.failure, "the texture cannot take a %u x %u image", width, height);
        return false;
    }
    state.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (state.rows == nullptr)
        return false;
    // Entry i is the address of texture row height - 1 - i, so libpng flips the image while
    // writing and no copy is needed.
    for (png_uint_32 i = 0; i < height; ++i)
        state.rows[i] = view.GetRowPtr(int(height - 1 - i));
    // Every pass covers the same rows and adds its pixels to those of earlier passes, so the rows
    // must not be cleared or moved in between.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, state.rows, nullptr, height);
    // Reads the remaining chunks up to the end marker. An error here still fails the decode,
    // although all pixels are already in the texture.
    png_read_end(png, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// PNG encoding

void PNGAppendWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<dynamic_array<std::uint8_t>*>(png_get_io_ptr(png));
    const std::size_t before = output->size();
    output->resize_uninitialized(before + length);
    // A size that did not grow is taken as a failed allocation; copying anyway would write past
    // the array.
    if (output->size() != before + length)
        png_error(png, "Out of memory for the PNG output");
    std::memcpy(output->data() + before, data, length);
}

// Bytes are in the array as soon as they are written. A null callback would instead select
// libpng's default flush, which treats the io pointer as a FILE.
void PNGFlushNothing(png_structp) {}

struct PNGEncodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Set after png_write_end, so a jump out of any write leaves it false.
    bool complete = false;
};

// Holds no object with a destructor: a library error jumps back into it.
bool RunPNGEncode(PNGEncodeState& state, const ImageView& converted, dynamic_array<std::uint8_t>& output)
{
    png_structp png = state.png;
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, &output, PNGAppendWrite, PNGFlushNothing);
    // The fastest compressing level: files get larger, the pixels stay identical.
    png_set_compression_level(png, 1);
    // Relies on EncodeImageAsPNG having converted to RGB24 or RGBA32; other layouts would be
    // written with the wrong channels.
    const int colorType = converted.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, state.info, png_uint_32(converted.GetWidth()), png_uint_32(converted.GetHeight()), 8, colorType,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, state.info);
    for (int row = converted.GetHeight() - 1; row >= 0; --row)
        png_write_row(png, converted.GetRowPtr(row));
    png_write_end(png, nullptr);
    state.complete = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The two decoders with their failures

bool DecodeJPEG(Texture2D& texture, const std::uint8_t* data, std::size_t size, DecodeFailure& failure)
{
    // Cleared first, so that callers can read it even after the early return.
    failure[0] = '\0';
    if (data == nullptr || size == 0)
        return false;
    JPEGDecodeState state;
    const bool decoded = RunJPEGDecode(state, texture, data, size);
    if (state.created)
        jpeg_destroy_decompress(&state.info);
    // The text lies in state, not in library memory, so it is still valid after the destroy call.
    // The string for the warning is built here because no jump can cross this frame.
    if (!decoded)
        std::memcpy(failure, state.error.failure, sizeof(DecodeFailure));
    else if (state.error.warning[0] != '\0')
        WarningString(std::string("The JPEG image of ") + std::to_string(size) + " bytes is damaged (" + state.error.warning +
                      "); the part that could be read is shown");
    return decoded;
}

bool HasPNGSignature(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    // The size is tested before the comparison, so shorter input is never read beyond its end.
    return data != nullptr && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool DecodePNG(Texture2D& texture, const std::uint8_t* data, std::size_t size, DecodeFailure& failure)
{
    failure[0] = '\0';
    if (!HasPNGSignature(data, size))
        return false;
    PNGDecodeState state;
    state.reader = { data, size };
    // The address of state.failure becomes the error pointer that PNGError fills, so state must
    // live as long as the png object.
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.failure, PNGError, PNGIgnoreWarning);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
    {
        png_destroy_read_struct(&state.png, nullptr, nullptr);
        return false;
    }
    const bool decoded = RunPNGDecode(state, texture);
    png_destroy_read_struct(&state.png, &state.info, nullptr);
    // Still null when the decode failed before the allocation, which free accepts.
    std::free(state.rows);
    if (!decoded)
        std::memcpy(failure, state.failure, sizeof(DecodeFailure));
    return decoded;
}
} // namespace

// Drops the reason, writes no placeholder and does not call UpdateImageData.
bool DecodeJPEGIntoTexture(Texture2D& texture, const std::uint8_t* data, std::size_t size)
{
    DecodeFailure failure;
    return DecodeJPEG(texture, data, size, failure);
}

bool DecodePNGIntoTexture(Texture2D& texture, const std::uint8_t* data, std::size_t size)
{
    DecodeFailure failure;
    return DecodePNG(texture, data, size, failure);
}

std::string UndecodableImageText(std::size_t size, const std::string& failure)
{
    std::string text = "the " + std::to_string(size) + " bytes are neither a PNG nor a JPEG image that can be decoded";
    if (!failure.empty())
        text += " (" + failure + ")";
    return text + "; the texture shows the 8x8 placeholder";
}

bool DecodeImageIntoTexture(Texture2D& texture, const std::uint8_t* data, std::size_t size, bool markNonReadable,
    int compressionMode)
{
    bool decoded = false;
    std::string failure;
    const bool result = DecodeImageIntoTextureTelling(texture, data, size, markNonReadable, compressionMode, decoded, &failure);
    // Null or empty input gets the placeholder without a log line.
    if (!decoded && data != nullptr && size > 0)
        ErrorString("Image data: " + UndecodableImageText(size, failure));
    return result;
}

bool DecodeImageIntoTextureTelling(Texture2D& texture, const std::uint8_t* data, std::size_t size, bool markNonReadable,
    int compressionMode, bool& decoded, std::string* failure)
{
    // Runtime recompression needs a device that can compress; neither device here can, so the
    // request never changes the decoded format.
    (void)compressionMode;
    // Left uninitialised on purpose of order: each decoder clears its own buffer, and pngFailure
    // is read only when JPEG failed and DecodePNG therefore ran.
    DecodeFailure jpegFailure, pngFailure;
    // PNG bytes fail the JPEG attempt at its header, since they do not start with 0xFF 0xD8, so
    // the texture is unchanged when DecodePNG begins.
    decoded = DecodeJPEG(texture, data, size, jpegFailure) || DecodePNG(texture, data, size, pngFailure);
    // The reason of the decoder the bytes were meant for: PNG by its signature, else JPEG.
    if (!decoded && failure != nullptr)
        *failure = HasPNGSignature(data, size) ? pngFailure : jpegFailure;
    if (!decoded)
    {
        // Also replaces whatever size or partial pixels a failed decoder left behind. Unlike a
        // decoded image, the placeholder does not keep the mip setting.
        if (texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1) && texture.GetRawImageData() != nullptr)
            std::memcpy(texture.GetRawImageData(), kPlaceholder.data(), kPlaceholder.size());
    }
    if (markNonReadable)
    {
        // Marked before UpdateImageData, so the update already sees both flags. Passing false
        // leaves earlier flags as they are.
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    texture.UpdateImageData();
    return true;
}

bool EncodeImageAsPNG(const ImageView& image, dynamic_array<std::uint8_t>& output)
{
    if (!image.HasPixels() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    // RGB565 has no alpha, so three channels hold all of it.
    const int format =
        image.GetFormat() == kTexFormatRGB24 || image.GetFormat() == kTexFormatRGB565 ? kTexFormatRGB24 : kTexFormatRGBA32;
    // Lives in this frame rather than in RunPNGEncode, where a jump would bypass its destructor.
    OwnedImage converted(image.GetWidth(), image.GetHeight(), format);
    if (!converted.HasPixels())
        return false;
    converted.BlitFrom(image, kBlitNoScaling);

    PNGEncodeState state;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGError, nullptr);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
    {
        png_destroy_write_struct(&state.png, nullptr);
        return false;
    }
    const std::size_t before = output.size();
    output.reserve(before + 4096);
    // The encode runs first, then the size is compared. Bytes appended before an error are cut off
    // again below, leaving the caller's earlier content.
    const bool written = RunPNGEncode(state, converted, output) && state.complete && output.size() > before;
    png_destroy_write_struct(&state.png, &state.info);
    if (!written)
        output.resize_uninitialized(before);
    return written;
}

bool EncodeImageAsPNGFile(const ImageView& image, std::string_view path)
{
    dynamic_array<std::uint8_t> bytes;
    if (!EncodeImageAsPNG(image, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
