#include "Runtime/Filters/Misc/DynamicFontFreeType.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "Runtime/Filters/Misc/GetFonts.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    struct FreeTypeState
    {
        FT_Library library = nullptr;
        bool initialized = false;
        bool conversionBitmapMade = false;
        FT_Bitmap conversionBitmap;
        SystemFontTable* systemFonts = nullptr;
        std::set<FT_Face> openFaces;
    };

    FreeTypeState& State()
    {
        static FreeTypeState state;
        return state;
    }

    FT_Face Remember(FT_Face face)
    {
        if (face != nullptr)
            State().openFaces.insert(face);
        return face;
    }

    const char* CanonicalStyleName(int style)
    {
        static const char* const names[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
        return names[style & 3];
    }
}

bool IsDynamicFontLibraryInitialized()
{
    return State().initialized && State().library != nullptr;
}

void InitializeDynamicFonts()
{
    FreeTypeState& state = State();
    InitializeFontSearch();
    delete state.systemFonts;
    state.systemFonts = new SystemFontTable();
    if (FT_Init_FreeType(&state.library) != 0)
    {
        state.library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    BuildSystemFontTable();
    state.initialized = true;
}

void CleanupDynamicFonts()
{
    FreeTypeState& state = State();
    // The library frees every face still open: the fonts forget theirs first, so a font that
    // lives on (destroyed later) has nothing left to close.
    for (Font* font : GetLiveFonts())
        font->CloseAllFaces();
    for (FT_Face face : state.openFaces)
        FT_Done_Face(face);
    state.openFaces.clear();
    if (state.conversionBitmapMade)
        FT_Bitmap_Done(state.library, &state.conversionBitmap);
    state.conversionBitmapMade = false;
    if (state.initialized && state.library != nullptr)
        FT_Done_FreeType(state.library);
    state.library = nullptr;
    state.initialized = false;
    delete state.systemFonts;
    state.systemFonts = nullptr;
    CleanupFontSearch();
}

int GetFontRenderingLoadFlags(int mode)
{
    switch (mode)
    {
    case 0: return FT_LOAD_NO_HINTING;
    case 1: return FT_LOAD_DEFAULT;
    case 2: return FT_LOAD_TARGET_MONO;
    case 3: return FT_LOAD_NO_HINTING;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

bool IsPrintableCharacter(unsigned code)
{
    return code > 31;
}

FT_Face OpenMemoryFontFace(const void* bytes, std::size_t length, int faceIndex)
{
    FreeTypeState& state = State();
    if (state.library == nullptr || bytes == nullptr || length == 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(state.library, static_cast<const FT_Byte*>(bytes), FT_Long(length), faceIndex, &face) != 0)
        return nullptr;
    return Remember(face);
}

FT_Face OpenFileFontFace(const std::string& path, int faceIndex)
{
    FreeTypeState& state = State();
    if (state.library == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(state.library, path.c_str(), faceIndex, &face) != 0)
        return nullptr;
    return Remember(face);
}

void CloseFontFace(FT_Face face)
{
    if (face == nullptr)
        return;
    FreeTypeState& state = State();
    std::set<FT_Face>::iterator it = state.openFaces.find(face);
    if (it == state.openFaces.end())
        return;
    state.openFaces.erase(it);
    FT_Done_Face(face);
}

int FontStyleOfFace(const FT_FaceRec_* face)
{
    int style = 0;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        style |= kFontStyleBold;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        style |= kFontStyleItalic;
    return style;
}

// ---------------------------------------------------------------------------------------------
// System fonts

const SystemFontTable& GetSystemFontTable()
{
    static const SystemFontTable empty;
    return State().systemFonts != nullptr ? *State().systemFonts : empty;
}

bool ReadFontFaceInfo(const std::string& path, std::string& family, std::string& styleName, int& styleFlags,
    int& faceFlags, int& faceIndex)
{
    const std::string baseName(DeletePathNameExtension(GetLastPathNameComponent(path).c_str()).c_str());
    if (LookupKnownFontFile(baseName, family, styleName, styleFlags, faceFlags))
        return true;

    FreeTypeState& state = State();
    if (state.library == nullptr)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(state.library, path.c_str(), faceIndex, &face) != 0)
        return false;
    faceIndex = int(face->num_faces);
    bool found = false;
    if (face->family_name != nullptr)
    {
        family = face->family_name;
        styleName = face->style_name != nullptr ? face->style_name : "";
        styleFlags = int(face->style_flags & 0xFFFF);
        faceFlags = int(face->face_flags);
        found = true;
    }
    FT_Done_Face(face);
    return found;
}

void BuildSystemFontTable()
{
    FreeTypeState& state = State();
    if (state.systemFonts == nullptr)
        state.systemFonts = new SystemFontTable();
    SystemFontTable& table = *state.systemFonts;

    std::vector<std::string> paths;
    GetFontFiles(paths);
    for (const std::string& path : paths)
    {
        int count = 1;
        for (int j = 0; j < count; ++j)
        {
            std::string family, styleName;
            int styleFlags = 0, faceFlags = 0, index = j;
            if (!ReadFontFaceInfo(path, family, styleName, styleFlags, faceFlags, index))
                continue;
            count = index;
            if ((faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            const int style = ((styleFlags & FT_STYLE_FLAG_BOLD) ? kFontStyleBold : 0) +
                ((styleFlags & FT_STYLE_FLAG_ITALIC) ? kFontStyleItalic : 0);
            const std::pair<std::string, int> key(family, style);
            const std::pair<std::string, int> value(path, j);
            SystemFontTable::iterator it = table.find(key);
            if (it == table.end())
                table.emplace(key, value);
            else if (it->second != value && styleName == CanonicalStyleName(style))
                it->second = value;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Face search

FT_Face GetFaceForName(Font::FaceMap& faces, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbackFonts)
{
    Font::FaceMap::iterator own = faces.find(key);
    if (own != faces.end())
        return own->second;

    for (const PPtr<Font>& reference : fallbackFonts)
    {
        Font* fallback = reference.GetObject();
        if (fallback == nullptr)
            continue;
        Font::FaceMap::iterator it = fallback->GetFaces().find(key);
        if (it != fallback->GetFaces().end())
            return it->second;
    }

    const SystemFontTable& table = GetSystemFontTable();
    SystemFontTable::const_iterator system = table.find(key);
    if (system == table.end() || system->second.first.empty())
        return nullptr;
    // A file that fails to open is remembered without a face and not tried again.
    FT_Face face = OpenFileFontFace(system->second.first, system->second.second);
    faces[key] = face;
    return face;
}

FT_Face FindFaceForCharacter(Font::FaceMap& faces, const FontFaceKey& key,
    const std::vector<PPtr<Font>>& fallbackFonts, unsigned code)
{
    FT_Face face = GetFaceForName(faces, key, fallbackFonts);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    if (key.second == 0)
        return nullptr;
    face = GetFaceForName(faces, FontFaceKey(key.first, 0), fallbackFonts);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    return nullptr;
}

FT_Face FindFace(Font::FaceMap& faces, const std::vector<std::string>& names,
    const std::vector<PPtr<Font>>& fallbackFonts, int style, unsigned code)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = FindFaceForCharacter(faces, FontFaceKey(name, style), fallbackFonts, code))
            return face;
        std::string stripped = name;
        int strippedStyle = style;
        std::string::size_type at = stripped.find(" Bold");
        if (at != std::string::npos)
        {
            stripped.erase(at, 5);
            strippedStyle |= kFontStyleBold;
        }
        at = stripped.find(" Italic");
        if (at != std::string::npos)
        {
            stripped.erase(at, 7);
            strippedStyle |= kFontStyleItalic;
        }
        if (FT_Face face = FindFaceForCharacter(faces, FontFaceKey(stripped, strippedStyle), fallbackFonts, code))
            return face;
    }
    for (const std::string& name : GetFallbackFontNames())
    {
        if (FT_Face face = FindFaceForCharacter(faces, FontFaceKey(name, style), fallbackFonts, code))
            return face;
    }
    return nullptr;
}

Font* GetBuiltinDefaultFont()
{
    return static_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf"));
}

// ---------------------------------------------------------------------------------------------
// The font's own file and its glyphs

void Font::LoadFontFromMemory()
{
    if (m_FontData.empty())
        return;
    // Faces of earlier bytes (a second load) point into memory about to be reused.
    for (FaceMap::iterator it = m_Faces.begin(); it != m_Faces.end();)
    {
        CloseFontFace(it->second);
        it = m_Faces.erase(it);
    }

    FT_Face face = OpenMemoryFontFace(m_FontData.data(), m_FontData.size(), 0);
    if (face == nullptr)
    {
        ErrorString(FormatString("Failed to load font from memory: the font '%s' (%zu bytes of font data)", GetName(),
            std::size_t(m_FontData.size())));
        return;
    }
    const std::string family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);

    // A face entered under a key replaces (and closes) the one held there.
    auto enter = [this](const FontFaceKey& key, FT_Face entered) {
        FT_Face& slot = m_Faces[key];
        if (slot != entered)
            CloseFontFace(slot);
        slot = entered;
    };
    const int style = FontStyleOfFace(face);
    enter(FontFaceKey(family, style), face);

    // Regular text also finds the font's own face when that face is bold or italic.
    if (style != 0)
    {
        if (FT_Face regular = OpenMemoryFontFace(m_FontData.data(), m_FontData.size(), 0))
            enter(FontFaceKey(family, 0), regular);
    }
}

const UInt8* Font::RenderGlyph(UInt32& width, UInt32& height, UInt32& pitch, Rectf& vert, float& advance,
    unsigned code, int size, unsigned style)
{
    FreeTypeState& state = State();
    if (state.library == nullptr)
        return nullptr;

    if (size == 0)
        size = m_FontSize;
    // FreeType takes any size: 0 gives one pixel and huge sizes make glyphs that no texture holds.
    if (size < 0 || size > kMaxGlyphPixelSize)
    {
        const int clamped = size < 0 ? (m_FontSize > 0 ? std::min(int(m_FontSize), kMaxGlyphPixelSize) : 16)
                                     : kMaxGlyphPixelSize;
        WarningString(FormatString("Font size %d is out of range; glyphs are rendered at %d.", size, clamped));
        size = clamped;
    }
    if (size == 0)
        return nullptr;

    FT_Face face = FindFace(m_Faces, m_FontNames, m_FallbackFonts, int(style), code);
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinDefaultFont();
        if (builtin == nullptr)
            return nullptr;
        face = FindFace(builtin->m_Faces, m_FontNames, builtin->m_FallbackFonts, int(style), code);
        if (face == nullptr)
            return nullptr;
    }

    // Styles the face does not have are synthesised: stretched for bold, slanted for italic.
    FT_Matrix matrix;
    matrix.xx = 0x10000;
    matrix.xy = 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    if ((style & kFontStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD))
        matrix.xx = 0x14000;
    if ((style & kFontStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC))
        matrix.xy = 0x4000;
    FT_Set_Transform(face, &matrix, nullptr);

    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) != 0)
        return nullptr;
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, code);
    if (glyphIndex == 0)
        return nullptr;
    const int loadFlags = GetFontRenderingLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
    {
        if (FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
            return nullptr;
    }

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY || bitmap->num_grays != 256 || bitmap->pitch < 0)
    {
        if (!state.conversionBitmapMade)
        {
            FT_Bitmap_Init(&state.conversionBitmap);
            state.conversionBitmapMade = true;
        }
        if (FT_Bitmap_Convert(state.library, bitmap, &state.conversionBitmap, 4) != 0)
            return nullptr;
        FT_Bitmap& converted = state.conversionBitmap;
        if (converted.num_grays != 256 && converted.num_grays > 1)
        {
            const float scale = (1.0f / float(converted.num_grays - 1)) * 255.0f;
            const std::size_t count = std::size_t(converted.rows) * std::size_t(std::abs(converted.pitch));
            // A bitmap from a file may hold levels above its own grey count: they saturate.
            for (std::size_t i = 0; i < count; ++i)
                converted.buffer[i] = UInt8(std::min(255.0f, float(converted.buffer[i]) * scale));
        }
        bitmap = &converted;
    }

    width = bitmap->width;
    height = bitmap->rows;
    pitch = UInt32(std::abs(bitmap->pitch));
    vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - m_Ascent, float(width), -float(height));
    advance = float(std::floor(double(slot->advance.x) / 64.0 + 0.5));
    if (width * height == 0)
        return nullptr;
    return bitmap->buffer;
}
