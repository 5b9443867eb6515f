// Fuzz target: a Font read from arbitrary stored bytes, woken (its font file loaded by FreeType),
// glyphs rendered and packed at a few sizes, then a rich text parsed, its glyphs cached and the
// text laid out. Fonts and texts come from assets, skins and scripts: no input may crash, hang or
// read out of bounds.
//
// Input: one byte of options, then the stored Font; the last 64 bytes (when there are more than
// 128) also serve as the rich text.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/GetFonts.h"
#include "Runtime/Filters/Misc/TextFormat.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/Filters/Misc/UTF16String.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    void Quiet(const char*, const char*, LogType) {}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::RegisterThread();
    Thread::RecordMainThread();
    SetLogCallback(&Quiet, true);
    InitializeObjectRegistry();
    SetSystemFontFolder("/nonexistent/orvel-fuzz-fonts");
    RegisterAllClasses();
    InitializeClassRegistry();
    CallClassInitializers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t options = data[0];
    Font* font = ProduceObject<Font>(kMemFont);
    font->Reset();
    {
        MemoryCacheReader reader(data + 1, size - 1);
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, size - 1);
        font->TransferRead(transfer);
        transfer.EndReading();
    }
    if (options & 1)
        font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontRenderingMode = (options >> 1) & 3;
    font->AwakeAfterLoad(kDidLoadFromDisk);

    // Sizes of 0 and below and, with option bit 5, one beyond the cap (clamped: a slow input).
    static const int kSizes[] = {0, 12, 31, -5, 100000};
    static const std::uint16_t kCodes[] = {'A', 'g', ' ', 0x00E9, 0x4E2D, 0xD83D, 9};
    const int sizeCount = (options & 0x20) ? 5 : 4;
    for (int s = 0; s < sizeCount; ++s)
        font->CacheFontForText(kCodes, int(sizeof(kCodes) / sizeof(kCodes[0])), kSizes[s], options >> 6, {});
    for (std::uint16_t code : kCodes)
    {
        Rectf vert, uv;
        bool flipped;
        font->GetCharacterInfo(code, 0, 0, vert, uv, flipped);
        font->GetCharacterWidth(code, 0, 0);
    }

    if (size > 128)
    {
        std::vector<std::uint16_t> text(data + size - 64, data + size);
        std::vector<FormatChange> changes;
        ParseFormatTags(text.data(), int(text.size()), changes);
        font->CacheFontForText(text.data(), int(text.size()), 0, 0, changes);

        // The same text laid out with its tags, the options choosing anchor, alignment, wrap and
        // tab size (0 among them), then asked for cursors.
        const UTF16String rich(text.data(), int(text.size()));
        TextMeshGenerator* generator = TextMeshGenerator::Get(rich, font, options % 10, (options >> 2) % 4,
            (options & 8) ? 40.0f : 0.0f, (options & 16) ? 0.0f : 16.0f, 1.0f, true, (options & 2) != 0,
            ColorRGBA(255, 255, 255, 255), (options & 0x40) ? 30 : 0, options >> 7);
        const Rectf box(0.0f, 0.0f, 100.0f, 50.0f);
        generator->GetCursorIndexAtPosition(box, Vector2f(10.0f, 10.0f));
        generator->GetCursorPosition(box, int(text.size()) / 2);
        TextMeshGenerator::Flush();
        std::vector<char> utf8(data + size - 64, data + size);
        utf8.push_back(0);
        UTF16String converted(utf8.data());
        (void)converted;
    }
    DestroySingleObject(font);
    return 0;
}
