#pragma once

// Glyphs of dynamic fonts, rendered by FreeType, and the search for the face that draws a
// character.
//
// Process-wide: the FreeType library (from the Font class's start-up to its shutdown), the
// system font table ((family, style) -> (file, face index), built once at start-up from the
// font folder, GetFonts.h) and one conversion bitmap for glyphs that FreeType does not deliver
// as 8-bit grey. Faces are opened per font and cached in the font's face map.
//
// Every face is opened and closed through this unit, which keeps the set of open faces: the
// library's shutdown frees all faces still open, so it first makes every live font forget its
// faces, and a face closed after that (a font destroyed later) is not closed twice.
//
// Main thread only; nothing is locked.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Filters/Misc/Font.h"

// The Font class's start-up and shutdown callbacks.
void InitializeDynamicFonts();
void CleanupDynamicFonts();
bool IsDynamicFontLibraryInitialized();

// Load flags of a rendering mode (0 no hinting, 1 hinted, 2 hinted for monochrome, 3 no
// hinting); another mode logs "Unknown font rendering mode." and gives mode 0's flags.
int GetFontRenderingLoadFlags(int mode);
bool IsPrintableCharacter(unsigned code);

// Faces opened through the library; CloseFontFace ignores null and faces already closed.
FT_FaceRec_* OpenMemoryFontFace(const void* bytes, std::size_t length, int faceIndex);
FT_FaceRec_* OpenFileFontFace(const std::string& path, int faceIndex);
void CloseFontFace(FT_FaceRec_* face);
// Style bits of a face's FreeType style flags (bold -> 1, italic -> 2).
int FontStyleOfFace(const FT_FaceRec_* face);

// The largest pixel size a glyph is rendered at; larger requests are clamped to it.
inline constexpr int kMaxGlyphPixelSize = 1024;

// --- System fonts ---
typedef std::map<std::pair<std::string, int>, std::pair<std::string, int>> SystemFontTable;
void BuildSystemFontTable();
const SystemFontTable& GetSystemFontTable();

// A face's names and flags: the known-file table's row (face index unchanged), or the file
// opened with FreeType (face index set to the file's number of faces). False when neither
// gives a family name.
bool ReadFontFaceInfo(const std::string& path, std::string& family, std::string& styleName, int& styleFlags,
    int& faceFlags, int& faceIndex);

// --- Face search ---
typedef std::pair<std::string, int> FontFaceKey;
FT_FaceRec_* GetFaceForName(Font::FaceMap& faces, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbackFonts);
FT_FaceRec_* FindFaceForCharacter(Font::FaceMap& faces, const FontFaceKey& key,
    const std::vector<PPtr<Font>>& fallbackFonts, unsigned code);
FT_FaceRec_* FindFace(Font::FaceMap& faces, const std::vector<std::string>& names,
    const std::vector<PPtr<Font>>& fallbackFonts, int style, unsigned code);

// The built-in default font ("Arial.ttf"), or null.
Font* GetBuiltinDefaultFont();
