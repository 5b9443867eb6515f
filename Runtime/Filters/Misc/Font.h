#pragma once

// Font (class 128): the asset that turns character codes into glyphs. For each glyph it knows a
// rectangle in the font texture (uv), a quad relative to the pen (vert), an advance and whether
// the glyph is stored rotated in the texture.
//
// Two kinds, told apart by m_ConvertCase:
// - a static font (any value but -2) carries its glyph table and a prepared texture; queries
//   only read the table;
// - a dynamic font (-2) carries a font file (m_FontData) and face names; its glyphs are rendered
//   on demand by FreeType (DynamicFontFreeType.h) and its stored glyph table is always empty.
//
// Lookups: glyphs of index 0..255 at the font's own size and style live in a direct table of 256
// slots; every other glyph (other index, size or style) in an array sorted by (index, size,
// style). Both are rebuilt from m_CharacterRects, the list that owns the glyphs; each lookup
// entry remembers which list entry it came from, so a query can stamp that entry as used in the
// current frame (a texture rebuild keeps the glyphs used in the frame). A hash map lost to the
// sorted array: glyph counts are small, the order is part of the contract (duplicates keep the
// earlier entry) and a binary search over a flat array is as fast at these sizes.
//
// Faces: a dynamic font keeps the FreeType faces it opened (its own file, system files) in
// m_Faces, keyed by (family name, style). Memory faces point into m_FontData, so every face is
// closed before those bytes are replaced or freed, and the library's shutdown makes every live
// font forget its faces first (DynamicFontFreeType.h).
//
// Main thread only, except construction and destruction (the loading thread makes the fonts it
// reads), which enter and leave the list of live fonts under its lock.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

struct FT_FaceRec_;
struct FormatChange;

// One glyph. Stored as 44 bytes: index, uv, vert, width, flipped, then alignment.
struct CharacterInfo
{
    UInt32 index = 0xFFFFFFFFu;     // glyph index; 0xFFFFFFFF marks an empty slot
    Rectf uv;                       // texture rectangle in 0..1 units
    Rectf vert;                     // quad relative to the pen: x left, y top above the line, negative height
    float width = 0.0f;             // advance in pixels, before m_Kerning
    SInt32 size = 0;                // pixel size rendered at; 0 is the font's size (not stored)
    SInt32 style = 0;               // style bits rendered with (not stored)
    SInt32 lastUsedFrame = 0;       // player frame of the last use (not stored)
    bool flipped = false;           // stored rotated in the texture

    static const char* GetTypeString() { return "CharacterInfo"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(index, "index", "unsigned int");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

// Extra advance between two given characters, in pixels of m_FontSize.
struct KerningPair
{
    UInt16 first;
    UInt16 second;
    float value;
};

// Font style bits, shared by fonts, layout and styles.
enum FontStyleBits
{
    kFontStyleNormal = 0,
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
    kFontStyleBoldAndItalic = 3
};

enum
{
    kDynamicFontConvertCase = -2,
    kAsciiGlyphSlots = 256
};

class Font : public NamedObject
{
    DECLARE_OBJECT_CLASS(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Faces by (family name, style bits); an entry may hold no face (a file that failed to open).
    typedef std::map<std::pair<std::string, int>, FT_FaceRec_*> FaceMap;
    typedef std::map<std::pair<UInt16, UInt16>, float> KerningMap;

    explicit Font(MemLabelId label);
    ~Font() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }

    // --- Glyph queries ---
    // Case conversion and start offset: the glyph index of a character code.
    int ConvertCharacter(int code) const;
    // Zero rectangles and not flipped for a missing glyph.
    void GetCharacterInfo(unsigned code, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped);
    // The glyph is present (a direct slot counts only with a non-zero advance); marks it used.
    bool HasCharacterInTexture(unsigned code, int size, unsigned style);
    // Dynamic: every code of 32 or more; static: HasCharacterInTexture.
    bool HasCharacter(unsigned code, int size, unsigned style);
    // m_Kerning times the advance; 0 for a missing glyph.
    float GetCharacterWidth(unsigned code, int size, unsigned style);
    float GetLineHeight(int size) const;
    // The pair's value, or null.
    const float* FindKerning(UInt16 first, UInt16 second) const;

    void RebuildAsciiLookup();
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size,
        unsigned style);
    void SetFontNames(const std::vector<std::string>& names);
    void SetCharacterRects(const dynamic_array<CharacterInfo>& rects);

    // --- Dynamic fonts (DynamicFontFreeType.cpp) ---
    // Registers the face(s) of m_FontData.
    void LoadFontFromMemory();
    // The 8-bit coverage bitmap of one glyph (valid until the next call), or null with the out
    // values untouched when no face or glyph is found.
    const UInt8* RenderGlyph(UInt32& width, UInt32& height, UInt32& pitch, Rectf& vert, float& advance,
        unsigned code, int size, unsigned style);
    // Closes every face (destruction, a read that replaces the font data, library shutdown).
    void CloseAllFaces();

    // --- Dynamic texture (FontTexture.cpp) ---
    // Clears the texture and every glyph and sets packing up; false past the size limit or
    // without a texture.
    bool GenerateDynamicTexture();
    // Renders and packs one glyph; false when it does not fit.
    bool AddCharacterToTexture(unsigned code, int size, unsigned style);
    bool IsRectFree(int x, int y, int width, int height) const;
    void ResetPacking();
    void GrowTexture(int largestSize);
    // Makes sure every character of the text is in the texture at the size and style it is drawn
    // with (the format changes of its rich-text tags applied); rebuilds and grows the texture
    // when it is full. False when the glyphs do not fit the largest texture.
    bool CacheFontForText(const UInt16* text, int length, int size, unsigned style,
        const std::vector<FormatChange>& changes);
    // The text followed by every glyph used in this frame (sizes and styles -1 for the text's own
    // characters); length becomes the new length.
    std::vector<UInt16> AppendCharactersUsedThisFrame(const UInt16* text, int& length, std::vector<int>& sizes,
        std::vector<int>& styles) const;
    // The font's Alpha8 copy of its texture, m_TexWidth x m_TexHeight bytes, top row first.
    const dynamic_array<UInt8>& GetTexturePixels() const { return m_TexturePixels; }

    // --- Members ---
    const dynamic_array<CharacterInfo>& GetCharacterRects() const { return m_CharacterRects; }
    const CharacterInfo& GetAsciiSlot(int index) const { return m_AsciiGlyphs[index]; }
    std::size_t GetKeyedGlyphCount() const { return m_KeyedGlyphs.size(); }
    const KerningMap& GetKerningValues() const { return m_KerningValues; }
    KerningMap& GetKerningValues() { return m_KerningValues; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    std::vector<std::string>& GetFontNamesForEdit() { return m_FontNames; }
    dynamic_array<char>& GetFontData() { return m_FontData; }
    // Replaces the font file; the faces that point into the old bytes are closed first.
    void SetFontData(const void* bytes, std::size_t length);
    FaceMap& GetFaces() { return m_Faces; }
    std::vector<PPtr<Font>>& GetFallbackFonts() { return m_FallbackFonts; }

    float m_Kerning;
    float m_LineSpacing;
    SInt32 m_CharacterSpacing;
    SInt32 m_CharacterPadding;
    SInt32 m_AsciiStartOffset;
    SInt32 m_FontSize;
    SInt32 m_ConvertCase;
    PPtr<Object> m_DefaultMaterial;
    PPtr<Object> m_Texture;
    float m_PixelScale;
    UInt32 m_DefaultStyle;
    float m_Ascent;
    SInt32 m_FontRenderingMode;

    // Packing state of the dynamic texture (FontTexture.cpp).
    struct PackRect { int x, y, width, height; };
    struct PackPosition
    {
        int x, y;
        friend bool operator<(const PackPosition& a, const PackPosition& b)
        {
            const int sa = a.x + a.y, sb = b.x + b.y;
            return sa != sb ? sa < sb : a.x < b.x;
        }
    };
    std::vector<PackRect> m_PackedRects;
    std::set<PackPosition> m_PackPositions;
    std::set<PackPosition>::iterator m_PackPositionCursor;
    UInt32 m_TexWidth;
    UInt32 m_TexHeight;
    UInt32 m_PackCellSize;
    SInt32 m_PackCellIndex;

private:
    // Size and style normalisation at the start of every query.
    void NormalizeSizeAndStyle(int& size, unsigned& style) const;
    // The glyph and the m_CharacterRects entry it came from (-1 for none), or null.
    const CharacterInfo* FindGlyph(unsigned code, int size, unsigned style, int* rectIndex) const;
    void InsertIntoLookups(int rectIndex);
    void MarkUsed(int rectIndex);

    struct KeyedGlyph
    {
        CharacterInfo info;
        int rectIndex;
    };
    std::vector<KeyedGlyph>::const_iterator KeyedLowerBound(UInt32 index, int size, unsigned style) const;
    const KeyedGlyph* FindKeyed(UInt32 index, int size, unsigned style) const;

    KerningMap m_KerningValues;
    dynamic_array<CharacterInfo> m_CharacterRects;
    std::vector<KeyedGlyph> m_KeyedGlyphs;
    dynamic_array<CharacterInfo> m_AsciiGlyphs;
    int m_AsciiRectIndex[kAsciiGlyphSlots];
    dynamic_array<char> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    FaceMap m_Faces;
    dynamic_array<UInt8> m_TexturePixels;
};

// The class-list entry of class 128.
void RegisterClass_Font();

// A copy of the list of live fonts (the FreeType shutdown makes each forget its faces). Fonts may
// be constructed on the loading thread, so the list is locked; faces are used on the main thread.
std::vector<Font*> GetLiveFonts();
