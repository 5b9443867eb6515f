/*
 * Keeps a font's glyph list, answers glyph queries from two lookups built over it, and ties the
 * font's faces and serialized data to its lifetime. Loading runs Transfer and then AwakeAfterLoad,
 * which rescales old metrics, rebuilds the lookups and, for a dynamic font, opens its faces and
 * sets up an empty texture. Queries first normalise size and style, then turn the character code
 * into a glyph index, then search the direct table or the sorted array. Both lookups hold copies
 * of the list's entries plus their positions, so a change to the list must be followed by an
 * insertion or a rebuild. Constructors and destructors keep a locked, process-wide list of live
 * fonts.
 */
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/TextureDataSize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The shaders' library stands beside the fonts' (and links the scripting host, which links the
// fonts): the default material's texture is asked for through its entry point.

namespace
{
    // Fonts read from files are constructed on the loading thread: the list has its own lock.
    std::mutex& LiveFontsLock()
    {
        // A function-local static is built on first use, and that is thread-safe in C++, so a font
        // constructed on any thread finds the lock ready.
        static std::mutex lock;
        return lock;
    }

    std::vector<Font*>& LiveFonts()
    {
        static std::vector<Font*> fonts;
        return fonts;
    }

    // Order of the keyed lookup: index unsigned, size signed, style unsigned.
    bool KeyLess(UInt32 indexA, SInt32 sizeA, UInt32 styleA, UInt32 indexB, SInt32 sizeB, UInt32 styleB)
    {
        // Comparing the index unsigned puts indices that wrapped below zero after the large ones.
        // KeyedLowerBound relies on this same order for searching and for inserting.
        if (indexA != indexB)
            return indexA < indexB;
        if (sizeA != sizeB)
            return sizeA < sizeB;
        return styleA < styleB;
    }

    const char* const kOverridesOnlyDynamic = "Font size and style overrides are only supported for dynamic fonts.";
}

// The copy is taken under the lock, so a caller can walk it while other fonts enter or leave the
// list. The pointers do not own the fonts.
std::vector<Font*> GetLiveFonts()
{
    std::lock_guard<std::mutex> guard(LiveFontsLock());
    return LiveFonts();
}

Font::Font(MemLabelId label)
    : NamedObject(label),
      m_Kerning(1.0f),
      m_LineSpacing(0.1f),
      m_CharacterSpacing(1),
      m_CharacterPadding(0),
      m_AsciiStartOffset(0),
      m_FontSize(0),
      m_ConvertCase(0),
      m_PixelScale(0.1f),
      m_DefaultStyle(0),
      m_Ascent(0.0f),
      m_FontRenderingMode(0),
      m_TexWidth(256),
      m_TexHeight(256),
      m_PackCellSize(1),
      m_PackCellIndex(0),
      m_CharacterRects(kMemFont),
      m_AsciiGlyphs(kMemFont),
      m_FontData(kMemFont),
      m_TexturePixels(kMemFont)
{
    m_AsciiGlyphs.resize_initialized(kAsciiGlyphSlots);
    std::fill(m_AsciiRectIndex, m_AsciiRectIndex + kAsciiGlyphSlots, -1);
    ResetPacking();
    // Joining the list comes last, so another thread that copies the list does not find a font
    // whose tables are still being set up.
    std::lock_guard<std::mutex> guard(LiveFontsLock());
    LiveFonts().push_back(this);
}

Font::~Font()
{
    // Members are destroyed after this body, so the faces are closed here while m_FontData still
    // holds the bytes they point into.
    CloseAllFaces();
    std::lock_guard<std::mutex> guard(LiveFontsLock());
    std::vector<Font*>& fonts = LiveFonts();
    fonts.erase(std::remove(fonts.begin(), fonts.end(), this), fonts.end());
}

// Restores only these four fields. Setting m_ConvertCase to 0 also turns a dynamic font into a
// static one, while glyphs, names and faces stay as they are.
void Font::Reset()
{
    Super::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

// Replaces the bytes without opening a face on them; LoadFontFromMemory does that. A length of 0
// leaves the data empty and skips the copy, so bytes may then be null.
void Font::SetFontData(const void* bytes, std::size_t length)
{
    CloseAllFaces();
    m_FontData.resize_uninitialized(length);
    if (length != 0)
        std::memcpy(m_FontData.data(), bytes, length);
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsReading())
    {
        // Memory faces point into m_FontData, which the read is about to replace.
        CloseAllFaces();
    }

    transfer.TransferWithTypeString(m_AsciiStartOffset, "m_AsciiStartOffset", "int");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.TransferWithTypeString(m_CharacterSpacing, "m_CharacterSpacing", "int");
    transfer.TransferWithTypeString(m_CharacterPadding, "m_CharacterPadding", "int");
    // Has to be transferred before the glyph table, because IsDynamic tests this value to choose
    // the branch below.
    transfer.TransferWithTypeString(m_ConvertCase, "m_ConvertCase", "int");
    transfer.TransferWithTypeString(m_DefaultMaterial, "m_DefaultMaterial", "PPtr<Material>");

    // A dynamic font's glyphs are rendered on demand: it stores none and drops what it reads.
    if (IsDynamic() && !TransferFunction::IsRemapPPtrTransfer())
    {
        // An empty array is transferred in place of the list, so the field keeps its position in
        // the stream for both kinds of font.
        dynamic_array<CharacterInfo> none(kMemFont);
        transfer.Transfer(none, "m_CharacterRects");
        if constexpr (TransferFunction::IsReading())
            m_CharacterRects.clear();
    }
    else
    {
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    }

    transfer.TransferWithTypeString(m_Texture, "m_Texture", "PPtr<Texture>", kHiddenField);
    // A map keeps its pairs sorted with unique keys whatever order a file stores them in (the
    // first of equal keys stays), so the lookup's binary search holds for read data too.
    transfer.Transfer(m_KerningValues, "m_KerningValues", kHiddenField);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kHiddenField);
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData", kHiddenField);
    transfer.Align();

    // The stored field is a float while the member is an integer, so the value passes through a
    // local. When reading, 16.9 becomes 16, and NaN or infinity becomes 0.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHiddenField);
    if constexpr (TransferFunction::IsReading())
    {
        // Held as an integer, truncated toward zero; a value no integer holds reads as 0.
        m_FontSize = std::isfinite(fontSize) && std::fabs(fontSize) < 2147483520.0f ? SInt32(fontSize) : 0;
    }
    transfer.Transfer(m_Ascent, "m_Ascent", kHiddenField);
    transfer.TransferWithTypeString(m_DefaultStyle, "m_DefaultStyle", "unsigned int", kHiddenField);
    transfer.Transfer(m_FontNames, "m_FontNames", kHiddenField);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHiddenField);
    transfer.Align();
    transfer.TransferWithTypeString(m_FontRenderingMode, "m_FontRenderingMode", "int");
}

IMPLEMENT_OBJECT_SERIALIZE(Font)

void Font::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);

    // A negative scale marks metrics still to be converted. With m_PixelScale -25.6 and a texture
    // 256 wide, scale is 0.1: an advance of 0.5 becomes 5, line spacing 0.1 becomes 1, and each
    // quad becomes 10 wide and -10 high. The positive result stored back keeps a second awake from
    // converting again.
    if (m_PixelScale < 0.0f)
    {
        Object* texture = m_Texture.GetObject();
        if (texture == nullptr)
        {
            if (Object* material = m_DefaultMaterial.GetObject())
                texture = MaterialGetMainTexture(*material);
        }
        int width = 0;
        if (texture != nullptr)
            width = TextureGetDataWidth(*texture);
        // A texture without pixels counts as none: a scale of -x/0 would make every glyph infinite.
        const float scale = width > 0 ? -m_PixelScale / float(width) : 1.0f;
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            info.width /= scale;
        }
        m_LineSpacing /= scale;
    }

    // Must follow the conversion above, since the lookups copy the entries and would otherwise
    // keep the old widths and quads.
    RebuildAsciiLookup();

    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString(FormatString("Font does not contain font names! (the font '%s'; \"Arial\" is used)", GetName()));
            m_FontNames.push_back("Arial");
        }
        // A cell of one pixel fits no glyph and a size of 0 divides the ascent offset by zero.
        if (m_FontSize <= 0)
        {
            WarningString(FormatString("Dynamic font \"%s\" has a font size of %d; using 16.", GetName(), int(m_FontSize)));
            m_FontSize = 16;
        }
        // Names and size are settled by now. The face is registered first, then the texture is set
        // up and glyphs from an earlier load are dropped.
        LoadFontFromMemory();
        GenerateDynamicTexture();
    }

    // A font changed after loading may have moved the glyphs that text meshes point at.
    if ((int(mode) & 1) == 0)
        RefreshAllTextMeshes();
}

// Mode 2 lowers and mode 1 raises ASCII letters; both keep only the low byte, sign-extended. Other
// modes, including the dynamic -2, pass the code through. In mode 2 with a start offset of 32, 'A'
// (65) becomes 97 and gives index 65.
int Font::ConvertCharacter(int code) const
{
    int converted = code;
    if (m_ConvertCase == 2)
    {
        UInt8 low = UInt8(code & 0xFF);
        if (low >= 'A' && low <= 'Z')
            low |= 0x20;
        converted = SInt8(low);
    }
    else if (m_ConvertCase == 1)
    {
        UInt8 low = UInt8(code & 0xFF);
        if (low >= 'a' && low <= 'z')
            low &= UInt8(~0x20);
        converted = SInt8(low);
    }
    // Unsigned subtraction wraps instead of overflowing. Code 10 with offset 32 gives -22, which
    // callers read as 4294967274, far outside the direct table.
    return int(unsigned(converted) - unsigned(m_AsciiStartOffset));
}

void Font::NormalizeSizeAndStyle(int& size, unsigned& style) const
{
    // The font's own size is written as 0 in both lookups, so asking for 16 on a font of size 16
    // finds the same glyph as asking for 0. This runs before the check below, so a static font
    // accepts its own size without an error.
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString(kOverridesOnlyDynamic);
        size = 0;
        style = 0;
    }
}

// Expects normalised size and style. An empty direct slot is still returned, with zero rectangles,
// zero width and rectIndex -1; null comes only from the sorted array. The pointer refers to a
// lookup entry and lasts until the lookups change.
const CharacterInfo* Font::FindGlyph(unsigned code, int size, unsigned style, int* rectIndex) const
{
    const UInt32 index = UInt32(ConvertCharacter(int(code)));
    if (index < kAsciiGlyphSlots && size == 0 && style == 0)
    {
        *rectIndex = m_AsciiRectIndex[index];
        return &m_AsciiGlyphs[index];
    }
    const KeyedGlyph* keyed = FindKeyed(index, size, style);
    *rectIndex = keyed != nullptr ? keyed->rectIndex : -1;
    return keyed != nullptr ? &keyed->info : nullptr;
}

std::vector<Font::KeyedGlyph>::const_iterator Font::KeyedLowerBound(UInt32 index, int size, unsigned style) const
{
    // The 0 is a placeholder for the value argument; the real key is captured by the lambda, which
    // saves building a KeyedGlyph for each search.
    return std::lower_bound(m_KeyedGlyphs.begin(), m_KeyedGlyphs.end(), 0, [&](const KeyedGlyph& g, int) {
        return KeyLess(g.info.index, g.info.size, UInt32(g.info.style), index, size, style);
    });
}

const Font::KeyedGlyph* Font::FindKeyed(UInt32 index, int size, unsigned style) const
{
    std::vector<KeyedGlyph>::const_iterator it = KeyedLowerBound(index, size, style);
    if (it != m_KeyedGlyphs.end() && it->info.index == index && it->info.size == size && UInt32(it->info.style) == style)
        return &*it;
    return nullptr;
}

// Stamps the entry in m_CharacterRects, not the lookup's copy, so lastUsedFrame is current only in
// the list. A rectIndex of -1, meaning no list entry, is ignored.
void Font::MarkUsed(int rectIndex)
{
    if (rectIndex >= 0 && std::size_t(rectIndex) < m_CharacterRects.size())
        m_CharacterRects[rectIndex].lastUsedFrame = GetPlayerFrameCounter();
}

// Reading a glyph here does not mark it used; HasCharacterInTexture does that.
void Font::GetCharacterInfo(unsigned code, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped)
{
    NormalizeSizeAndStyle(size, style);
    int rectIndex;
    const CharacterInfo* glyph = FindGlyph(code, size, style, &rectIndex);
    if (glyph == nullptr)
    {
        vert = Rectf();
        uv = Rectf();
        flipped = false;
        return;
    }
    vert = glyph->vert;
    uv = glyph->uv;
    flipped = glyph->flipped;
}

bool Font::HasCharacterInTexture(unsigned code, int size, unsigned style)
{
    NormalizeSizeAndStyle(size, style);
    const UInt32 index = UInt32(ConvertCharacter(int(code)));
    // A direct slot with zero advance falls through to the keyed search, which finds nothing
    // because InsertIntoLookups never puts such a key there. The answer is then false, whereas a
    // keyed glyph counts as present whatever its advance.
    if (index < kAsciiGlyphSlots && size == 0 && style == 0 && m_AsciiGlyphs[index].width != 0.0f)
    {
        MarkUsed(m_AsciiRectIndex[index]);
        return true;
    }
    if (const KeyedGlyph* keyed = FindKeyed(index, size, style))
    {
        MarkUsed(keyed->rectIndex);
        return true;
    }
    return false;
}

bool Font::HasCharacter(unsigned code, int size, unsigned style)
{
    // The answer for a dynamic font does not depend on its faces or texture, and no glyph is
    // marked used.
    if (IsDynamic())
        return code >= 32;
    return HasCharacterInTexture(code, size, style);
}

float Font::GetCharacterWidth(unsigned code, int size, unsigned style)
{
    NormalizeSizeAndStyle(size, style);
    int rectIndex;
    const CharacterInfo* glyph = FindGlyph(code, size, style, &rectIndex);
    return glyph != nullptr ? m_Kerning * glyph->width : 0.0f;
}

float Font::GetLineHeight(int size) const
{
    // Spacing scales with the requested size: 20 at font size 16 gives 40 for size 32. A size of 0
    // means the font's own, and a font size of 0 skips the division.
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

// The pair is ordered, so (A, V) and (V, A) are separate entries. The pointer leads into the map
// and lets a caller tell a missing pair from a value of 0.
const float* Font::FindKerning(UInt16 first, UInt16 second) const
{
    KerningMap::const_iterator it = m_KerningValues.find(std::make_pair(first, second));
    return it != m_KerningValues.end() ? &it->second : nullptr;
}

// The entry must already be in m_CharacterRects. Among duplicates, the direct table takes the
// later entry, while the sorted array keeps the earlier one.
void Font::InsertIntoLookups(int rectIndex)
{
    const CharacterInfo& info = m_CharacterRects[rectIndex];
    if (info.index < kAsciiGlyphSlots && info.size == 0 && info.style == 0)
    {
        m_AsciiGlyphs[info.index] = info;
        m_AsciiRectIndex[info.index] = rectIndex;
        return;
    }
    if (FindKeyed(info.index, info.size, UInt32(info.style)) != nullptr)
        return;  // the earlier entry stays
    // Inserting at the lower bound keeps the array sorted without a separate sort, but it can move
    // entries, so pointers from FindKeyed must not be held across it.
    m_KeyedGlyphs.insert(KeyedLowerBound(info.index, info.size, UInt32(info.style)), KeyedGlyph{info, rectIndex});
}

void Font::RebuildAsciiLookup()
{
    for (int i = 0; i < kAsciiGlyphSlots; ++i)
    {
        m_AsciiGlyphs[i] = CharacterInfo();
        m_AsciiGlyphs[i].index = 0xFFFFFFFFu;
        m_AsciiRectIndex[i] = -1;
    }
    m_KeyedGlyphs.clear();
    for (std::size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        // An entry without an index takes its position in the list: the third entry gets index 2,
        // which code m_AsciiStartOffset + 2 reaches. The number is written back to the list, so
        // later rebuilds keep it.
        if (m_CharacterRects[i].index == 0xFFFFFFFFu)
            m_CharacterRects[i].index = UInt32(i);
        InsertIntoLookups(int(i));
    }
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size,
    unsigned style)
{
    CharacterInfo info;
    // Only the start offset is applied, not case conversion. For a dynamic font this equals
    // ConvertCharacter, since its mode converts nothing.
    info.index = UInt32(code) - UInt32(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    info.flipped = flipped;
    info.size = size == m_FontSize ? 0 : size;
    info.style = SInt32(style);
    info.lastUsedFrame = GetPlayerFrameCounter();
    // Appended first, because InsertIntoLookups reads the entry back from the list by position.
    m_CharacterRects.push_back(info);
    InsertIntoLookups(int(m_CharacterRects.size() - 1));
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorString("Font.names can only be set for dynamic fonts.");
        return;
    }
    // Equal names return early, since regenerating the texture throws away the glyphs rendered so
    // far.
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    GenerateDynamicTexture();
}

void Font::SetCharacterRects(const dynamic_array<CharacterInfo>& rects)
{
    m_CharacterRects = rects;
    // The positions held by the lookups refer to the old list, so both are rebuilt at once.
    RebuildAsciiLookup();
}

void Font::CloseAllFaces()
{
    for (FaceMap::value_type& entry : m_Faces)
        CloseFontFace(entry.second);
    // Forgetting the pointers makes a repeated call harmless, such as the destructor's after the
    // library's shutdown.
    m_Faces.clear();
}

Object* Font::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<Font>(label);
}

void Font::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Font), sizeof(Font), &Font::CreateInstance);
}

void RegisterClass_Font()
{
    // Ties FreeType's start-up and shutdown to the registration of the class, so the library is
    // set up and released by the class callbacks and not by single fonts.
    RegisterClassCallbacks(ClassID(Font), &Font::RegisterClassRecord, &InitializeDynamicFonts, nullptr,
        &CleanupDynamicFonts);
}
ORVEL_CLASS_REGISTRATION(Font);
