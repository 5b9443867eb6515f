#include "Tools/DataBuilder/BuiltinFonts.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/BuiltinFontResources.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DFontUploads.h"
#include "Runtime/Utilities/FileUtilities.h"

namespace
{
    // The size a dynamic font's texture starts at.
    const int kGlyphTextureSize = 256;

    const struct
    {
        const char* link;
        const char* target;
    } kSystemFontLinks[] = {
        { "Arial.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf" },
        { "ArialBold.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf" },
        { "ArialItalic.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf" },
        { "ArialBoldItalic.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf" },
        { "CourierNew.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf" },
        { "TimesNewRoman.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf" },
        { "Georgia.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf" },
        { "_H_Helvetica.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" },
        { "_H_HelveticaNeue.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" },
    };
}

bool WriteSystemFontLinks(const std::string& applicationFolder, std::string& problem)
{
    const std::string folder = applicationFolder + "/SystemFonts";
    if (!CreateDirectoryRecursive(folder.c_str()))
    {
        problem = folder + ": could not be written";
        return false;
    }
    for (const auto& entry : kSystemFontLinks)
    {
        if (access(entry.target, R_OK) != 0)
            continue;
        const std::string link = folder + "/" + entry.link;
        unlink(link.c_str());
        if (symlink(entry.target, link.c_str()) != 0)
        {
            problem = link + ": could not be written";
            return false;
        }
    }
    return true;
}

bool FillBuiltinFontResources(const std::function<Object*(int localID)>& objectAt, std::string& problem)
{
    Shader* shader = DynamicCastByClassID<Shader>(objectAt(kBuiltinFontShaderLocalID));
    Texture2D* texture = DynamicCastByClassID<Texture2D>(objectAt(kBuiltinFontTextureLocalID));
    Material* material = DynamicCastByClassID<Material>(objectAt(kBuiltinFontMaterialLocalID));
    Font* font = DynamicCastByClassID<Font>(objectAt(kBuiltinFontLocalID));

    if (shader != nullptr)
        shader->SetScript(GetFontShaderSource());
    if (texture != nullptr)
        Texture2DInitAlpha8Image(*texture, kGlyphTextureSize, kGlyphTextureSize);
    if (material != nullptr && shader != nullptr)
    {
        // The shader's declared properties become the material's saved ones.
        material->SetShader(PPtr<Shader>(shader));
        if (texture != nullptr)
            material->SetTexture(FastPropertyName("_MainTex"), texture);
    }
    if (font == nullptr)
        return true;

    const std::string path = GetBuiltinFontFilePath();
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || !MakeBuiltinDynamicFont(*font, bytes.data(), bytes.size()))
    {
        problem = "the built-in font's file \"" + path + "\" cannot be read as a font";
        return false;
    }
    font->m_DefaultMaterial = material;
    font->m_Texture = texture;
    return true;
}
