/*
 * Answers questions about a managed assembly by reading its metadata tables through Mono, without
 * loading it or running its code. One path scans the method table for mouse message names; the
 * other walks a class's constant fields and collects their string or integer values. Each opens
 * the image through OpenAssemblyImage, which first makes sure Mono's image cache is set up, and
 * closes it when done. Strings found in the image are therefore copied into the results before the
 * close.
 */
#include "Tools/DataBuilder/ScriptMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"

// The image cache's and the runtime counters' set-up, which the runtime's start does itself
// (opening and closing images counts into them); exported without a header.
extern "C" void mono_images_init(void);
extern "C" void mono_perfcounters_init(void);

const char* const kMouseMessageNames[7] = {
    "OnMouseDown", "OnMouseUpAsButton", "OnMouseUp", "OnMouseDrag", "OnMouseEnter", "OnMouseOver", "OnMouseExit",
};

namespace
{
    // Decides once per process. A null root domain means that the runtime has not started, so the
    // set-up is done here; otherwise the start has already done it and must not be repeated.
    void EnsureImageCache()
    {
        static bool ready = false;
        if (ready)
            return;
        if (mono_get_root_domain() == nullptr)
        {
            mono_perfcounters_init();
            mono_images_init();
        }
        ready = true;
    }

    // The assembly's metadata, opened without loading it; null with `error` set when the file is
    // no readable assembly. The caller closes it.
    MonoImage* OpenAssemblyImage(const std::string& path, std::string& error)
    {
        EnsureImageCache();
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* image = mono_image_open(path.c_str(), &status);
        // Both are checked, since the status starts as OK and a null image alone must also count
        // as failure.
        if (image != nullptr && status == MONO_IMAGE_OK)
            return image;
        error = "cannot read the script assembly " + path + ": " + mono_image_strerror(status);
        return nullptr;
    }

    // The match is exact and case-sensitive: "OnMouseDown" counts, "onMouseDown" or
    // "OnMouseDownHandler" does not.
    bool IsMouseMessageName(const char* name)
    {
        for (const char* message : kMouseMessageNames)
            if (std::strcmp(name, message) == 0)
                return true;
        return false;
    }
}

// Looks at method names in the whole assembly, whatever class declares them and whatever their
// parameters. `defines` is false on failure too, so the return value must be checked first.
bool AssemblyDefinesMouseMessages(const std::string& path, bool& defines, std::string& error)
{
    defines = false;
    MonoImage* image = OpenAssemblyImage(path, error);
    if (image == nullptr)
        return false;
    const MonoTableInfo* methods = mono_image_get_table_info(image, MONO_TABLE_METHOD);
    const int rows = methods != nullptr ? mono_table_info_get_rows(methods) : 0;
    // The loop ends at the first match, as one is enough for the answer.
    for (int row = 0; row < rows && !defines; ++row)
    {
        uint32_t columns[MONO_METHOD_SIZE];
        mono_metadata_decode_row(methods, row, columns, MONO_METHOD_SIZE);
        defines = IsMouseMessageName(mono_metadata_string_heap(image, columns[MONO_METHOD_NAME]));
    }
    mono_image_close(image);
    return true;
}

const char* const kKitTextsClassName = "SpriteKitNames";
const char* const kGameNamesClassName = "GameNames";

namespace
{
    // UTF-16 (little-endian, as metadata stores it) to UTF-8; an unpaired surrogate becomes U+FFFD.
    std::string Utf8FromUtf16(const unsigned char* bytes, std::size_t units)
    {
        std::string out;
        for (std::size_t i = 0; i < units; ++i)
        {
            std::uint32_t c = bytes[2 * i] | (bytes[2 * i + 1] << 8);
            // A high surrogate is joined only with a low one right after it; the bound on `i + 1`
            // keeps a high surrogate at the very end from reading past the data.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < units)
            {
                const std::uint32_t low = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
                if (low >= 0xDC00 && low < 0xE000)
                {
                    // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
                    // written below as F0 9F 98 80. The extra increment skips the low half.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            // A joined pair is at least 0x10000 by now, so this catches just the unpaired halves.
            if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD;
            if (c < 0x80)
                out += char(c);
            else if (c < 0x800)
            {
                // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            }
            else if (c < 0x10000)
            {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
            else
            {
                out += char(0xF0 | (c >> 18));
                out += char(0x80 | ((c >> 12) & 0x3F));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
}

bool AssemblyKitTexts(const std::string& path, std::map<std::string, std::string>& texts, std::string& error)
{
    // Found strings are added to `texts`; entries already there stay unless a constant has the
    // same name.
    return AssemblyConstantStrings(path, kKitTextsClassName, texts, error);
}

bool AssemblyGameNames(const std::string& path, std::map<std::string, std::string>& names, std::string& error)
{
    return AssemblyConstantStrings(path, kGameNamesClassName, names, error);
}

namespace
{
    // Calls `take` with the name, element type and value blob of every constant field of the class
    // `className` (no namespace) in the assembly at `path`. False with `error` set when the file is
    // no readable assembly.
    template <typename Take>
    bool VisitConstants(const std::string& path, const char* className, std::string& error, Take take)
    {
        // `take` gets pointers into the image, which are valid only until the close at the end, so
        // it must copy what it keeps.
        MonoImage* image = OpenAssemblyImage(path, error);
        if (image == nullptr)
            return false;
        // The class's fields are the field rows from its own field list up to the next class's.
        const MonoTableInfo* types = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
        const MonoTableInfo* fields = mono_image_get_table_info(image, MONO_TABLE_FIELD);
        const int typeRows = types != nullptr ? mono_table_info_get_rows(types) : 0;
        const int fieldRows = fields != nullptr ? mono_table_info_get_rows(fields) : 0;
        std::uint32_t firstField = 0, endField = 0;   // 1-based field rows, end exclusive
        for (int row = 0; row < typeRows; ++row)
        {
            uint32_t columns[MONO_TYPEDEF_SIZE];
            mono_metadata_decode_row(types, row, columns, MONO_TYPEDEF_SIZE);
            if (std::strcmp(mono_metadata_string_heap(image, columns[MONO_TYPEDEF_NAME]), className) != 0
                || *mono_metadata_string_heap(image, columns[MONO_TYPEDEF_NAMESPACE]) != '\0')
                continue;
            firstField = columns[MONO_TYPEDEF_FIELD_LIST];
            // The last class has no following row to mark its end, so its fields run to the end of
            // the table.
            endField = std::uint32_t(fieldRows) + 1;
            // With lists starting at 5 here and at 8 in the next row, the class owns field rows 5,
            // 6 and 7. Equal starts mean a class without fields, and nothing passes the range test
            // below.
            if (row + 1 < typeRows)
                endField = mono_metadata_decode_row_col(types, row + 1, MONO_TYPEDEF_FIELD_LIST);
            break;
        }
        const MonoTableInfo* constants = mono_image_get_table_info(image, MONO_TABLE_CONSTANT);
        // Row numbers start at 1, so a `firstField` of 0 means the class was not found. No
        // constants are visited then, and the result is still true: a missing class is not an
        // error.
        const int constantRows = firstField != 0 && constants != nullptr ? mono_table_info_get_rows(constants) : 0;
        for (int row = 0; row < constantRows; ++row)
        {
            uint32_t columns[MONO_CONSTANT_SIZE];
            mono_metadata_decode_row(constants, row, columns, MONO_CONSTANT_SIZE);
            const std::uint32_t parent = columns[MONO_CONSTANT_PARENT];
            // The parent packs a table tag in its low bits and a row number above them. With the
            // format's two tag bits, 24 means tag 0 (a field) and row 6.
            const std::uint32_t field = parent >> MONO_HASCONSTANT_BITS;
            if ((parent & MONO_HASCONSTANT_MASK) != MONO_HASCONSTANT_FIEDDEF || field < firstField || field >= endField)
                continue;
            const char* blob = mono_metadata_blob_heap(image, columns[MONO_CONSTANT_VALUE]);
            const char* data = nullptr;
            // The blob starts with its own encoded length; this returns the length and points
            // `data` past it.
            const std::uint32_t size = mono_metadata_decode_blob_size(blob, &data);
            // The constant names its field by a 1-based row, while the decoder counts from 0,
            // hence the minus one.
            const char* name =
                mono_metadata_string_heap(image, mono_metadata_decode_row_col(fields, int(field) - 1, MONO_FIELD_NAME));
            take(name, columns[MONO_CONSTANT_TYPE], reinterpret_cast<const unsigned char*>(data), size);
        }
        mono_image_close(image);
        return true;
    }
}

bool AssemblyConstantStrings(const std::string& path, const char* className, std::map<std::string, std::string>& texts,
    std::string& error)
{
    return VisitConstants(path, className, error,
        [&](const char* name, std::uint32_t type, const unsigned char* data, std::uint32_t size) {
            if (type == MONO_TYPE_STRING)
                texts[name] = Utf8FromUtf16(data, size / 2);
        });
}

bool AssemblyConstantInts(const std::string& path, const char* className, std::map<std::string, std::int32_t>& values,
    std::string& error)
{
    return VisitConstants(path, className, error,
        [&](const char* name, std::uint32_t type, const unsigned char* data, std::uint32_t size) {
            // Constants of other types or sizes are skipped without an error. The bytes are joined
            // lowest first, independent of the host's byte order, and widened to unsigned before
            // shifting so that the top byte cannot overflow a signed int: FE FF FF FF gives -2.
            if (type == MONO_TYPE_I4 && size == 4)
                values[name] = std::int32_t(std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8
                    | std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24);
        });
}
