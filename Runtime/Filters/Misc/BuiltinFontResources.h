#pragma once

// The built-in font resources, as the built-in resource file holds them:
//   10100  "Arial.ttf"    Material   the font shader with the font texture as _MainTex
//   10101  "Font.shader"  Shader     the source below
//   10102  "Arial.ttf"    Font       dynamic, face names ["Arial"], 16 px
//   10103  "Arial.ttf"    Texture2D  the font's Alpha8 glyph texture (filled at run time)
// Text laid out without a font uses this one (TextMeshGenerator). Whoever writes the built-in
// resource file (the data-folder builder, tests) makes the objects through their classes and
// links them; this unit gives the shader's source, the font file and the font's own fields.
//
// The font file is a setting: by default the Sans face of the system's metric-compatible family
// of the "Arial" shape. Main thread.

#include <cstddef>
#include <string>


class Font;

enum
{
    kBuiltinFontMaterialLocalID = 10100,
    kBuiltinFontShaderLocalID = 10101,
    kBuiltinFontLocalID = 10102,
    kBuiltinFontTextureLocalID = 10103
};

// Tintcraft source of "Font.shader": the texture's alpha times _Color times the vertex colour,
// blended over what is drawn, without depth or culling.
const char* GetFontShaderSource();

// The font file the built-in font is made from; an empty path restores the default.
void SetBuiltinFontFilePath(const std::string& path);
std::string GetBuiltinFontFilePath();

// Makes the font the built-in dynamic font over the bytes of a font file: named "Arial.ttf",
// face names ["Arial"], size 16, ascent and line spacing as FreeType gives them at 16 pixels.
// False (the font unchanged, an error logged) when FreeType cannot read a scalable face from the
// bytes or the library is not running.
bool MakeBuiltinDynamicFont(Font& font, const void* bytes, std::size_t length);
// The same over the font file of GetBuiltinFontFilePath; false (an error logged) when the file
// cannot be read.
bool MakeBuiltinDynamicFontFromFile(Font& font);
