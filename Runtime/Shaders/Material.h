#pragma once
// Material (class 21): a shader paired with saved property values.
//
// Two forms of the properties live here. The saved form (m_SavedProperties: textures with their
// scale and offset, floats, colours, by property name) is what files store and what the setters
// edit. The runtime form is a Tintcraft::PropertySheet built lazily from the shader's declared
// defaults overlaid with the saved values; passes read only that. A setter always changes the
// runtime sheet but the saved form only for names already saved, so a name the shader does not
// declare changes drawing and is lost on save. Rebuilding on demand (rather than keeping the two
// in step on every shader change) is what lets a shader reparse simply drop its users' sheets.
//
// Colours are saved in gamma space; the runtime sheet holds them in linear space when the active
// colour space is linear (for names the shader declares as colours).
//
// A material is linked into its shader's user list while it holds a sheet built from that
// shader; the link is a plain back pointer cleared from either side (material released or shader
// destroyed). Main thread only; nothing is locked.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Object;
class Shader;
class Texture;
class VertexChannelBindings;
namespace Tintcraft
{
class PropertySheet;
}

class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // A saved texture ("OrvelTexEnv").
    struct SavedTexEnv
    {
        PPtr<Texture> m_Texture;
        Vector2f m_Scale = Vector2f(1.0f, 1.0f);
        Vector2f m_Offset = Vector2f(0.0f, 0.0f);
        DECLARE_TRANSFER_TYPE(OrvelTexEnv)
        {
            transfer.Transfer(m_Texture, "m_Texture");
            transfer.Transfer(m_Scale, "m_Scale");
            transfer.Transfer(m_Offset, "m_Offset");
        }
    };
    typedef std::map<FastPropertyName, SavedTexEnv> TexEnvMap;
    typedef std::map<FastPropertyName, float> FloatMap;
    typedef std::map<FastPropertyName, ColorRGBAf> ColorMap;

    // The saved form ("OrvelPropertySheet", version 2).
    struct SavedProperties
    {
        TexEnvMap m_TexEnvs;
        FloatMap m_Floats;
        ColorMap m_Colors;
        DECLARE_TRANSFER_TYPE(OrvelPropertySheet)
        {
            if constexpr (TransferFunction::IsReading())
            {
                m_TexEnvs.clear();
                m_Floats.clear();
                m_Colors.clear();
            }
            transfer.Transfer(m_TexEnvs, "m_TexEnvs");
            transfer.Transfer(m_Floats, "m_Floats");
            transfer.Transfer(m_Colors, "m_Colors");
        }
    };

    explicit Material(MemLabelId label);
    ~Material() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetMemoryUsage() const override;

    // Creation: each makes a registered material, Reset and awoken as created from code.
    static Material* CreateForShader(Shader* shader, int hideFlags);
    static Material* CreateCopy(const Material& source, int hideFlags);
    // The per-renderer copy a renderer's material accessor hands out: the material itself when
    // it already is that renderer's copy. A null material stands for the default diffuse one.
    static Material* CreateInstance(Material* material, Object& renderer);
    // Created once with hide flags 13 and no shader (it draws with the default shader).
    static Material* GetDefault();
    // The material of the shader named "Diffuse" (the default shader when there is none),
    // created again whenever the kept one is gone.
    static Material* GetDefaultDiffuse();

    void ReleasePropertySheet();
    void BuildPropertySheet();
    void UpdateKeywordSet();

    // The shader, or the built-in default when m_Shader does not resolve to a Shader.
    Shader* GetShader() const;
    // Takes a reference: one that does not resolve to a Shader draws with the default shader.
    void SetShader(PPtr<Shader> shader);
    int GetPassCount() const;
    std::int32_t GetRenderQueue();
    // Sets up the device for a pass of the shader (the active sub-shader when subShaderIndex is
    // negative), the material's keywords added to the global set for the call. The channel
    // bindings to draw with, or null.
    const VertexChannelBindings* ApplyPass(int passIndex, int subShaderIndex = -1);
    // The same with another shader's pass over this material's values (replacement shaders).
    const VertexChannelBindings* ApplyPassOfShader(int passIndex, Shader& shader, int subShaderIndex = -1);
    const VertexChannelBindings* ApplyShadowCasterPass(Shader& shader, int subShaderIndex);
    const VertexChannelBindings* ApplyShadowCollectorPass(Shader& shader, int subShaderIndex);

    // Properties (see the header comment for what is saved).
    void SetFloat(FastPropertyName name, float value);
    float GetFloat(FastPropertyName name);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(FastPropertyName name, int component, float value);
    ColorRGBAf GetColor(FastPropertyName name);
    void SetMatrix(FastPropertyName name, const float values[16]);
    void SetTexture(FastPropertyName name, Texture* texture);
    // The saved texture of that name, or null when the name is not saved.
    Texture* GetTexture(FastPropertyName name) const;
    void SetTextureOffset(FastPropertyName name, const Vector2f& offset);
    void SetTextureScale(FastPropertyName name, const Vector2f& scale);
    Vector2f GetTextureOffset(FastPropertyName name) const;
    Vector2f GetTextureScale(FastPropertyName name) const;
    // Component 0-3 of a texture's (scale.x, scale.y, offset.x, offset.y).
    void SetVectorIndexed(FastPropertyName name, int index, float value);
    bool HasProperty(FastPropertyName name);

    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetShaderKeywords(const std::vector<std::string>& keywords);
    const ShaderKeywordSet& GetKeywordSet() const { return m_KeywordSet; }

    // The runtime sheet, built when there is none (null when no shader has a parsed form).
    const Tintcraft::PropertySheet* GetPropertySheet();
    // The same for callers that bind values for their next draws only (the GUI's texture drawing
    // sets the main texture here): the saved properties are untouched, so a rebuilt sheet loses them.
    Tintcraft::PropertySheet* GetPropertySheetForDrawing();
    bool HasPropertySheet() const { return m_PropertySheet != nullptr; }
    const SavedProperties& GetSavedProperties() const { return m_SavedProperties; }
    std::int32_t GetInstanceOwner() const { return m_InstanceOwner; }
    std::uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    std::uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }

    // The shader whose user list holds this material (kept by Shader::AddUser/RemoveUser).
    Shader* GetLinkedShader() const { return m_LinkedShader; }
    void SetLinkedShader(Shader* shader) { m_LinkedShader = shader; }
    void ForgetShaderLink() { m_LinkedShader = nullptr; }

    static Object* CreateInstanceObject(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    static Material* NewMaterial(int hideFlags);
    // Resolves m_Shader to a Shader; another class or a missing object reads as none.
    Shader* ResolveShader() const;
    void EnsurePropertySheet();
    void AddNewShaderProperties(const Tintcraft::PropertySheet& defaults);
    void CopySavedProperties(const Material& source);
    void AssignToPropertySheet();
    void ApplyTextureToSheet(FastPropertyName name, const SavedTexEnv& texEnv);
    void UpdateShadowPassHashes();
    void UpdateHashesForProperty(FastPropertyName name);
    bool ConvertsColor(FastPropertyName name) const;

    PPtr<Shader> m_Shader;
    Tintcraft::PropertySheet* m_PropertySheet = nullptr;
    std::int32_t m_InstanceOwner = 0;
    std::int32_t m_RenderQueue = 2000;
    SavedProperties m_SavedProperties;
    Shader* m_LinkedShader = nullptr;
    std::vector<std::string> m_ShaderKeywords;
    ShaderKeywordSet m_KeywordSet;
    std::uint32_t m_ShadowCollectorHash = 0;
    std::uint32_t m_ShadowCasterHash = 0;
};

// Colour-space conversion of one colour component (alpha is never converted).
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

// Materials: the default diffuse material given to primitives.
Object* GetDefaultDiffuseMaterial();
// The texture of a material's "_MainTex" property, or null (a font's texture when the font names none).
Object* MaterialGetMainTexture(Object& material);
// The script members of materials by property ID (the scripting host sits below this library).
// Each does nothing, or answers black or null, when the object is no material.
void MaterialSetColor(Object& material, std::int32_t propertyID, const ColorRGBAf& color);
void MaterialGetColor(Object& material, std::int32_t propertyID, ColorRGBAf& color);
// A texture that is null or no Texture clears the property's texture.
void MaterialSetTexture(Object& material, std::int32_t propertyID, Object* texture);
Object* MaterialGetTexture(Object& material, std::int32_t propertyID);
void MaterialSetTextureOffset(Object& material, std::int32_t propertyID, const Vector2f& offset);
// Material::CreateCopy with hide flags 0; null when the source is no material.
Object* MaterialCreateCopy(Object& source);
// Registers Material (class 21) with its code.
void RegisterClass_Material();
