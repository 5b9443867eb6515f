/*
 * Prepares the fonts of a built player in two independent steps. One links fixed font names to
 * font files of the system and stops at the first failure, which it returns as text. The other
 * fills a shader, a texture, a material and a font that the caller supplies by local ID, writing
 * their fields as JSON through SetFieldsFromJson. References between those objects travel as names
 * and are turned back into pointers by a resolver, and problems are collected in BuildErrors.
 */
#include "Tools/DataBuilder/BuiltinFonts.h"

#include <unistd.h>


#include "Runtime/Filters/Misc/BuiltinFontResources.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tools/DataBuilder/TypeTreeFields.h"

namespace
{
    // The shader, texture and material names serve as reference keys: the fill step writes them
    // and Resolve compares against them, so both must use the same constants.
    const char* const kShaderName = "Font.shader";
    const int kGlyphTextureSize = 256;
    const int kAlpha8Format = 1;
    const char* const kTextureName = "Arial.ttf texture";
    const char* const kMaterialName = "Arial.ttf material";

    // The references between the four objects, by the names above.
    class BuiltinReferences : public ObjectReferences
    {
    public:
        // The pointers are borrowed, and each may be null when its object is absent or was left
        // out.
        BuiltinReferences(Object* shader, Object* texture, Object* material)
            : m_Shader(shader), m_Texture(texture), m_Material(material) {}
        Object* Resolve(const nlohmann::json& reference, const JsonPath& where, BuildErrors& errors) const override
        {
            // contains() comes first because operator[] on a const JSON object must not be given a
            // missing key.
            const nlohmann::json* name = reference.is_object() && reference.contains("ref") ? &reference["ref"] : nullptr;
            Object* object = nullptr;
            if (name != nullptr && *name == kShaderName)
                object = m_Shader;
            else if (name != nullptr && *name == kTextureName)
                object = m_Texture;
            else if (name != nullptr && *name == kMaterialName)
                object = m_Material;
            // A known name whose object is null ends here just like an unknown name, so the error
            // covers both.
            if (object == nullptr)
                errors.Add(where, "reference to no object: " + reference.dump());
            return object;
        }

    private:
        Object* m_Shader;
        Object* m_Texture;
        Object* m_Material;
    };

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
        // A font that this system lacks is no failure. The skip comes before the unlink, so
        // whatever already has that name in the folder stays.
        if (access(entry.target, R_OK) != 0)
            continue;
        const std::string link = folder + "/" + entry.link;
        // symlink refuses a name that exists, so a link from an earlier run has to go first. The
        // result is ignored because there may be nothing to remove; a name that could not be
        // cleared makes symlink fail below.
        unlink(link.c_str());
        if (symlink(entry.target, link.c_str()) != 0)
        {
            problem = link + ": could not be written";
            return false;
        }
    }
    return true;
}

// Returns false if any write failed or the font file could not be read. An object that is null or
// lacks its field is skipped without an error.
bool FillBuiltinFontResources(const std::function<Object*(int localID)>& objectAt, const JsonPath& where,
    BuildErrors& errors)
{
    // An object whose class stores none of the fields (a class without its code in this
    // program) is left as made.
    const auto stored = [&objectAt](int localID, const char* field) {
        Object* object = objectAt(localID);
        return object != nullptr && HasStoredField(*object, field) ? object : nullptr;
    };
    // Each object is tested for a field that stands for its class's data. From here on, null means
    // both "not there" and "cannot be filled".
    Object* shader = stored(kBuiltinFontShaderLocalID, "m_Script");
    Object* texture = stored(kBuiltinFontTextureLocalID, "image data");
    Object* material = stored(kBuiltinFontMaterialLocalID, "m_SavedProperties");
    Object* font = stored(kBuiltinFontLocalID, "m_FontData");
    const BuiltinReferences references{ shader, texture, material };
    // A missing object gives a JSON null instead of its name, since Resolve would report that name
    // as a reference to no object.
    const auto reference = [](Object* object, const char* name) {
        return object != nullptr ? nlohmann::json{ { "ref", name } } : nlohmann::json();
    };

    // In the steps below the call stands before "&& ok", so it runs even after an earlier failure
    // and every problem gets recorded. The other order would skip it.
    bool ok = true;
    if (texture != nullptr)
    {
        // An empty Alpha8 image of the size a dynamic font's texture starts at.
        const nlohmann::json fields = { { "m_Width", kGlyphTextureSize }, { "m_Height", kGlyphTextureSize },
            { "m_CompleteImageSize", kGlyphTextureSize * kGlyphTextureSize }, { "m_TextureFormat", kAlpha8Format },
            { "m_MipMap", false }, { "m_ImageCount", 1 }, { "m_TextureDimension", 2 },
            { "image data", nlohmann::json::array_t(std::size_t(kGlyphTextureSize * kGlyphTextureSize), 0) } };
        ok = SetFieldsFromJson(*texture, fields, where, &references, errors) && ok;
    }
    // With no shader object or no source text, this step is passed over and ok is unchanged.
    if (const char* source = shader != nullptr ? GetFontShaderSource() : nullptr)
        ok = SetFieldsFromJson(*shader, { { "m_Script", source } }, where, &references, errors) && ok;
    // A material is filled only if it has a shader to point to, whereas a missing texture just
    // leaves its reference null.
    if (material != nullptr && shader != nullptr)
    {
        // The explicit json::array calls keep the one-entry lists as arrays of first/second pairs,
        // whatever nlohmann would deduce from the braces.
        const nlohmann::json fields = {
            { "m_Shader", reference(shader, kShaderName) },
            { "m_SavedProperties",
                { { "m_TexEnvs", nlohmann::json::array({ { { "first", { { "name", "_MainTex" } } },
                      { "second", { { "m_Texture", reference(texture, kTextureName) }, { "m_Scale", { 1, 1 } },
                                      { "m_Offset", { 0, 0 } } } } } }) },
                    { "m_Colors", nlohmann::json::array({ { { "first", { { "name", "_Color" } } },
                      { "second", { 1, 1, 1, 1 } } } }) } } } };
        ok = SetFieldsFromJson(*material, fields, where, &references, errors) && ok;
    }
    if (font != nullptr)
    {
        // The cast is unchecked, so the object at the font's local ID has to be a Font. Failure
        // here returns at once, with the other objects already filled.
        if (!MakeBuiltinDynamicFontFromFile(*static_cast<Font*>(font)))
        {
            errors.Add(where, "the built-in font's file cannot be read as a font (the log names it)");
            return false;
        }
        const nlohmann::json fields = { { "m_DefaultMaterial", reference(material, kMaterialName) },
            { "m_Texture", reference(texture, kTextureName) } };
        ok = SetFieldsFromJson(*font, fields, where, &references, errors) && ok;
    }
    return ok;
}
