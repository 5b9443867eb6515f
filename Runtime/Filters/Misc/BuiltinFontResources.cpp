#include "Runtime/Filters/Misc/BuiltinFontResources.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const char kFontShaderSource[] =
        "Shader \"GUI/Text\" {\n"
        "Properties {\n"
        "  _MainTex (\"Font Texture\", 2D) = \"white\" {}\n"
        "  _Color (\"Text Color\", Color) = (1, 1, 1, 1)\n"
        "}\n"
        "SubShader {\n"
        "  Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n"
        "  Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
        "  Blend SrcAlpha OneMinusSrcAlpha\n"
        "  Pass {\n"
        "    SetTexture [_MainTex] { combine primary, texture * primary }\n"
        "    SetTexture [_MainTex] { constantColor [_Color] combine previous * constant, previous * constant }\n"
        "  }\n"
        "}\n"
        "}\n";

    const int kBuiltinFontSize = 16;
    const char* const kDefaultFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

    std::string& FontFileSetting()
    {
        static std::string path;
        return path;
    }
}

const char* GetFontShaderSource()
{
    return kFontShaderSource;
}

void SetBuiltinFontFilePath(const std::string& path)
{
    FontFileSetting() = path;
}

std::string GetBuiltinFontFilePath()
{
    return FontFileSetting().empty() ? std::string(kDefaultFontFile) : FontFileSetting();
}

bool MakeBuiltinDynamicFont(Font& font, const void* bytes, std::size_t length)
{
    FT_FaceRec_* face = IsDynamicFontLibraryInitialized() ? OpenMemoryFontFace(bytes, length, 0) : nullptr;
    if (face == nullptr || (face->face_flags & FT_FACE_FLAG_SCALABLE) == 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(kBuiltinFontSize)) != 0)
    {
        CloseFontFace(face);
        ErrorString("The built-in font could not be made: its font file has no scalable face.");
        return false;
    }
    const float ascent = float(face->size->metrics.ascender) / 64.0f;
    const float lineSpacing = float(face->size->metrics.height) / 64.0f;
    CloseFontFace(face);

    font.SetName("Arial.ttf");
    font.m_ConvertCase = kDynamicFontConvertCase;
    font.m_FontSize = kBuiltinFontSize;
    font.m_Ascent = ascent;
    font.m_LineSpacing = lineSpacing;
    font.SetFontData(bytes, length);
    font.GetFontNamesForEdit() = {"Arial"};
    return true;
}

bool MakeBuiltinDynamicFontFromFile(Font& font)
{
    const std::string path = GetBuiltinFontFilePath();
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        ErrorString(FormatString("The built-in font could not be made: its font file \"%s\" cannot be read.", path.c_str()));
        return false;
    }
    return MakeBuiltinDynamicFont(font, bytes.data(), bytes.size());
}
