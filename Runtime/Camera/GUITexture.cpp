/*
 * Draws textured, tinted rectangles in pixel coordinates, optionally cut into nine parts so that
 * borders keep their size. There are two ways in: the GUITexture component, which derives its
 * rectangle from a transform and keeps its own property sheet, and DrawGUITexture, which takes
 * everything as arguments and binds the texture to the material's sheet. Both write vertices and
 * indices into the device's dynamic buffer, release the chunk and draw it once per pass. They
 * share one material for the built-in shader, made on first need and cached by ID. The component
 * measures y upwards, the immediate functions downwards.
 */
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>

namespace
{
    const char* const kGUITextureShaderName = "Internal-GUITexture.shader";
    const std::uint32_t kGUIChannelMask = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0;

    // 24 bytes, the dynamic buffer's layout for channels 13.
    struct GUIVertex
    {
        float x, y, z;
        ColorRGBA color;
        float u, v;
    };
    // Three floats, a four-byte colour and two floats: 12 + 4 + 8. The vertices are written
    // straight into buffer memory, so padding or a reordered field would shift what the device
    // reads.
    static_assert(sizeof(GUIVertex) == 24, "GUI vertex layout");

    // Each cell is two triangles over corners i and i + 1 in one row and the two above them in the
    // next, 2 further on for the quad and 4 for the grid. The grid's first cell is therefore 0, 4,
    // 1 and 1, 4, 5, and nine cells of six indices make 54.
    const std::uint16_t kQuadIndices[6] = { 0, 2, 1, 1, 2, 3 };
    const std::uint16_t kSlicedIndices[54] = { 0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7, 4, 8, 5, 5, 8, 9, 5,
        9, 6, 6, 9, 10, 6, 10, 7, 7, 10, 11, 8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15 };

    FastPropertyName MainTexName()
    {
        static const FastPropertyName name("_MainTex");
        return name;
    }

    // The material made for the built-in shader, held by instance ID so that a material
    // destroyed behind our back is made again rather than used.
    std::int32_t gMaterialID = 0;
    bool gMissingShaderReported = false;

    // Halves go upwards for negative values too: 2.5 gives 3 and -2.5 gives -2, so edges snap the
    // same way on both sides of zero.
    float Round(float value) { return std::floor(value + 0.5f); }

    // A power of two has a single bit set: 64 & 63 is 0, while 100 & 99 is 96. Zero and negative
    // sizes are refused.
    bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

    // A two-dimensional texture padded to a power of two on a device without such sizes samples
    // only its data part: the ratios of data size to allocated size (at the mip-skip level).
    bool PaddedScale(const Texture& texture, int dataWidth, int dataHeight, float& outX, float& outY)
    {
        if (texture.GetDimension() != kTexDim2D || (IsPowerOfTwo(dataWidth) && IsPowerOfTwo(dataHeight)) ||
            Texture2D::NonPowerOfTwoAllowed(texture.HasMipMap()))
            return false;
        int shift = texture.HasMipMap() ? Texture::GetMipSkipLevels() : 0;
        // Shifting an int by a negative count or by 32 and more is undefined, hence the clamp.
        shift = shift < 0 ? 0 : (shift > 31 ? 31 : shift);
        const int glWidth = texture.GetGLWidth() >> shift;
        const int glHeight = texture.GetGLHeight() >> shift;
        // Data 100 wide in an allocation of 128 gives 0.78125; with one skipped mip level it is 50
        // / 64, the same ratio. An allocation shifted down to nothing falls back to 1 and avoids
        // dividing by zero.
        outX = glWidth < 1 ? 1.0f : float(dataWidth >> shift) / float(glWidth);
        outY = glHeight < 1 ? 1.0f : float(dataHeight >> shift) / float(glHeight);
        return true;
    }

    // _MainTex of the sheet becomes the texture with its scale vector; a padded texture's
    // environment samples only its data part. baseScaleIsUV: the ordinary case keeps the
    // texture's UV scale (else (1, 1)).
    void BindMainTexture(Tintcraft::PropertySheet& sheet, Texture& texture, int dataWidth, int dataHeight, bool baseScaleIsUV)
    {
        sheet.SetTexture(MainTexName().index, &texture);
        const Tintcraft::PropertySheet::TexEnvEntry* entry = sheet.FindTexEnvEntry(MainTexName().index);
        if (entry == nullptr || entry->scaleOffset == nullptr)
            return;
        const Vector2f& uvScale = texture.GetUVScale();
        float sx = baseScaleIsUV ? uvScale.x : 1.0f, sy = baseScaleIsUV ? uvScale.y : 1.0f;
        float px = 1.0f, py = 1.0f;
        if (PaddedScale(texture, dataWidth, dataHeight, px, py))
        {
            // Here the UV scale counts whatever baseScaleIsUV says: a ratio of 0.78125 with a UV
            // scale of 1 samples the first 78 percent of the width.
            sx = px * uvScale.x;
            sy = py * uvScale.y;
            // The scaled range is that of the padded copy; the texture's main copy is stretched
            // to the power of two and is sampled whole.
            if (entry->texEnv != nullptr)
                entry->texEnv->SetTextureInfo(texture.GetUnscaledTextureID(), sx, sy);
        }
        // The first two values scale and the last two offset; the offset is cleared so that
        // nothing set on the sheet before shifts the image.
        entry->scaleOffset[0] = sx;
        entry->scaleOffset[1] = sy;
        entry->scaleOffset[2] = 0.0f;
        entry->scaleOffset[3] = 0.0f;
    }

    void DrawChunkWithPasses(DynamicVBO& vbo, Shader& shader, const Tintcraft::PropertySheet* sheet)
    {
        const int passes = shader.GetPassCount(shader.GetActiveSubShaderIndex());
        for (int pass = 0; pass < passes; ++pass)
            if (const VertexChannelBindings* bindings = shader.ApplyPass(0, pass, sheet))
                vbo.DrawChunk(*bindings);
    }

    void WriteVertex(GUIVertex& vertex, float x, float y, float u, float v, ColorRGBA color)
    {
        vertex.x = x;
        vertex.y = y;
        vertex.z = 0.0f;
        vertex.color = color;
        vertex.u = u;
        vertex.v = v;
    }
}

const char* GetGUITextureShaderSource()
{
    // The colour is doubled so that the reset colour (0.5 grey, 0.5 alpha) shows the texture as
    // it is.
    return "Shader \"Hidden/Internal-GUITexture\" {\n"
           "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
           "  SubShader {\n"
           "    Tags { \"ForceSupported\" = \"True\" }\n"
           "    Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off }\n"
           "    Blend SrcAlpha OneMinusSrcAlpha\n"
           "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n"
           "    Pass { SetTexture [_MainTex] { combine primary * texture Double, primary * texture Double } }\n"
           "  }\n"
           "}\n";
}

// Finds the shared material by its ID and makes it again when the ID no longer leads to a
// material. Null means that the shader is missing or that no material could be created; a missing
// shader is remembered until ResetGUITextureMaterial, while a failed creation is tried again on
// the next call.
Material* GetGUITextureMaterial()
{
    if (Material* material = DynamicCastByClassID<Material>(Object::IDToPointerNoLock(gMaterialID)))
        return material;
    gMaterialID = 0;
    // A shader found missing is not looked for again (each lookup of a missing resource logs),
    // so a frame of GUI textures reports it once, not per element and frame.
    if (gMissingShaderReported)
        return nullptr;
    Shader* shader = GetBuiltinResourceManager().GetResource<Shader>(kGUITextureShaderName);
    if (shader == nullptr)
    {
        ErrorString(std::string("The built-in resource ") + kGUITextureShaderName + " is missing: GUI textures are not drawn");
        gMissingShaderReported = true;
        return nullptr;
    }
    Material* material = Material::CreateForShader(shader, 13);
    gMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Forgets the material without destroying it, and lets a shader once reported missing be looked up
// again.
void ResetGUITextureMaterial()
{
    gMaterialID = 0;
    gMissingShaderReported = false;
}

// --- GUITexture ----------------------------------------------------------------------------------

GUITexture::GUITexture(MemLabelId label)
    : GUIElement(label), m_LeftBorder(0), m_RightBorder(0), m_TopBorder(0), m_BottomBorder(0),
      m_Color(0.5f, 0.5f, 0.5f, 0.5f), m_PixelInset(0.0f, 0.0f, 0.0f, 0.0f), m_Sheet(nullptr), m_CachedWidth(0),
      m_CachedHeight(0), m_CachedMipSkip(Texture::GetMipSkipLevels())
{
}

GUITexture::~GUITexture()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release();
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    // The sheet and the cached sizes are not transferred; they are worked out again from the
    // texture after loading.
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kDebugOnlyField);
    transfer.Transfer(m_Color, "m_Color", kDebugOnlyField);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

void GUITexture::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // After a fresh load the cached sizes are still 0, so a sheet bound here is provisional: the
    // first RenderGUIElement sees the difference, stores the real sizes and builds it again.
    UpdatePropertySheet();
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture.GetObject();
}

// The cached sizes have to be stored before UpdatePropertySheet, which computes the texture scale
// from them. A null texture leaves the old sheet in place, but nothing is drawn with it, as
// RenderGUIElement returns early.
void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    if (texture != nullptr)
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipSkip = texture->HasMipMap() ? Texture::GetMipSkipLevels() : 0;
    }
    else
        m_CachedMipSkip = Texture::GetMipSkipLevels();
    UpdatePropertySheet();
}

// A border counts as texels in the texture and as pixels on the screen. Borders only shape the
// vertices, so the sheet stays valid.
void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

// Replaces the sheet with a new one bound to the current texture. The scale comes from
// m_CachedWidth and m_CachedHeight, not from the texture, so a caller that finds a new size stores
// it first. The old sheet is released only after the checks have passed; an early return keeps it.
void GUITexture::UpdatePropertySheet()
{
    Material* material = GetGUITextureMaterial();
    Texture* texture = m_Texture.GetObject();
    // A texture without pixels is never drawn; it is not bound either.
    if (texture == nullptr || material == nullptr || texture->GetDataWidth() <= 0 || texture->GetDataHeight() <= 0)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = material->GetShader()->CreatePropertySheet();
    if (m_Sheet != nullptr)
        BindMainTexture(*m_Sheet, *texture, m_CachedWidth, m_CachedHeight, false);
}

// Position and scale are fractions of the camera's rectangle, and the inset adds pixels: its x
// moves both edges, its width the right one only. In 800 by 600 pixels, position 0.5 and scale
// 0.25 span x 300 to 500; an inset of x 10 and width -20 makes that 310 to 490. With scale 0 the
// inset alone gives the size.
Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    const float w = cameraRect.width, h = cameraRect.height;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform =
        gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform))) : nullptr;
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    const float x0 = w * (p.x - s.x * 0.5f) + m_PixelInset.x;
    const float x1 = w * (p.x + s.x * 0.5f) + m_PixelInset.x + m_PixelInset.width;
    const float y0 = h * (p.y - s.y * 0.5f) + m_PixelInset.y;
    const float y1 = h * (p.y + s.y * 0.5f) + m_PixelInset.y + m_PixelInset.height;
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture.GetObject();
    GfxDevice* device = GetGfxDevice();
    if (texture == nullptr || device == nullptr)
        return;
    const int mipSkip = texture->HasMipMap() ? Texture::GetMipSkipLevels() : 0;
    // A texture can change its size while the reference stays the same, and the padded scale
    // depends on size and mip level, so both are compared at each draw.
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight || mipSkip != m_CachedMipSkip ||
        m_Sheet == nullptr)
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipSkip = mipSkip;
        UpdatePropertySheet();
    }
    MatrixSaver saver;
    // The matrix starts at (0, 0), not at the camera rectangle's corner, to fit GetScreenRect,
    // which uses that rectangle's width and height alone.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraRect.width, cameraRect.height), *device, true);
    DrawSliced(GetScreenRect(cameraRect));
}

// Draws the element as a grid of 4 by 4 vertices, without a shortcut for zero borders: the outer
// cells then just have no area. The caller has loaded the pixel matrix already. A missing object
// or a refused chunk means that nothing is drawn.
void GUITexture::DrawSliced(const Rectf& rect)
{
    Material* material = GetGUITextureMaterial();
    Texture* texture = m_Texture.GetObject();
    GfxDevice* device = GetGfxDevice();
    if (material == nullptr || texture == nullptr || device == nullptr || m_Sheet == nullptr)
        return;
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
    // A texture without pixels has no border coordinates to give.
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    const ColorRGBA color = ColorRGBAFromColorRGBAf(m_Color);
    // Both edges are rounded, not the width, so rectangles that share an edge still meet: x 10.4
    // and width 20.4 give 10 and 31.
    const float x0 = Round(rect.x), x1 = Round(rect.x + rect.width);
    const float y0 = Round(rect.y), y1 = Round(rect.y + rect.height);

    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!vbo.GetChunk(kGUIChannelMask, 16, 54, kDrawIndexedTriangles, &vertexMemory, &indexMemory) || vertexMemory == nullptr ||
        indexMemory == nullptr)
        return;
    // Corners keep their pixel size and the middle stretches. From 100 to 300 with borders 10 and
    // 20 on a texture 64 wide, xs is 100, 110, 280, 300 and us is 0, 0.15625, 0.6875, 1. Row 0 is
    // the bottom one, with v 0.
    const float xs[4] = { x0, x0 + float(m_LeftBorder), x1 - float(m_RightBorder), x1 };
    const float us[4] = { 0.0f, float(m_LeftBorder) / w, 1.0f - float(m_RightBorder) / w, 1.0f };
    const float ys[4] = { y0, y0 + float(m_BottomBorder), y1 - float(m_TopBorder), y1 };
    const float vs[4] = { 0.0f, float(m_BottomBorder) / h, 1.0f - float(m_TopBorder) / h, 1.0f };
    GUIVertex* vertices = static_cast<GUIVertex*>(vertexMemory);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            WriteVertex(vertices[row * 4 + column], xs[column], ys[row], us[column], vs[row], color);
    std::memcpy(indexMemory, kSlicedIndices, sizeof(kSlicedIndices));
    vbo.ReleaseChunk(16, 54);
    DrawChunkWithPasses(vbo, *material->GetShader(), m_Sheet);
}

Object* GUITexture::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<GUITexture>(label);
}

void GUITexture::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(GUITexture), sizeof(GUITexture), &GUITexture::CreateInstance);
}

void RegisterClass_GUITexture()
{
    // No start-up callback is needed, as the material is made when first asked for.
    RegisterClassCallbacks(ClassID(GUITexture), &GUITexture::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(GUITexture);

// --- Immediate drawing ---------------------------------------------------------------------------

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
    int topBorder, int bottomBorder, ColorRGBA color, Material* material)
{
    Material* guiMaterial = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = guiMaterial;
    GfxDevice* device = GetGfxDevice();
    const int tw = texture->GetDataWidth(), th = texture->GetDataHeight();
    if (material == nullptr || device == nullptr || tw <= 0 || th <= 0)
        return;
    const float x0 = Round(screenRect.x), x1 = Round(screenRect.x + screenRect.width);
    const float y0 = Round(screenRect.y), y1 = Round(screenRect.y + screenRect.height);
    const float u0 = sourceRect.x, v0 = sourceRect.y;
    const float u1 = sourceRect.x + sourceRect.width, v1 = sourceRect.y + sourceRect.height;

    const bool sliced = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;
    const std::uint32_t vertexCount = sliced ? 16 : 4;
    const std::uint32_t indexCount = sliced ? 54 : 6;
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!vbo.GetChunk(kGUIChannelMask, vertexCount, indexCount, kDrawIndexedTriangles, &vertexMemory, &indexMemory) ||
        vertexMemory == nullptr || indexMemory == nullptr)
        return;
    GUIVertex* vertices = static_cast<GUIVertex*>(vertexMemory);
    if (!sliced)
    {
        // y grows downwards here, so the larger y1 is the bottom edge and takes v0, the lower end
        // of the source rectangle; the image stays upright.
        WriteVertex(vertices[0], x0, y1, u0, v0, color);
        WriteVertex(vertices[1], x1, y1, u1, v0, color);
        WriteVertex(vertices[2], x0, y0, u0, v1, color);
        WriteVertex(vertices[3], x1, y0, u1, v1, color);
        std::memcpy(indexMemory, kQuadIndices, sizeof(kQuadIndices));
    }
    else
    {
        // Rows from the bottom of the GUI rectangle (its larger y) upwards.
        const float ys[4] = { y1, y1 - float(bottomBorder), y0 + float(topBorder), y0 };
        // Borders are divided by the whole texture's size, not the source rectangle's: a border of
        // 16 on a height of 64 is 0.25 in v, even if sourceRect covers half of the texture.
        const float vs[4] = { v0, v0 + float(bottomBorder) / float(th), v1 - float(topBorder) / float(th), v1 };
        const float xs[4] = { x0, x0 + float(leftBorder), x1 - float(rightBorder), x1 };
        const float us[4] = { u0, u0 + float(leftBorder) / float(tw), u1 - float(rightBorder) / float(tw), u1 };
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                WriteVertex(vertices[row * 4 + column], xs[column], ys[row], us[column], vs[row], color);
        std::memcpy(indexMemory, kSlicedIndices, sizeof(kSlicedIndices));
    }
    vbo.ReleaseChunk(vertexCount, indexCount);

    Tintcraft::PropertySheet* sheet = material->GetPropertySheetForDrawing();
    // Bound before ApplyPass, so that the passes are applied with this texture. Unlike the
    // component, this path keeps the UV scale of a texture that is not padded.
    if (sheet != nullptr)
        BindMainTexture(*sheet, *texture, tw, th, true);
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const VertexChannelBindings* bindings = material->ApplyPass(pass))
            vbo.DrawChunk(*bindings);
}

void DrawGUITextureFullSource(const Rectf& screenRect, Texture* texture, ColorRGBA color, Material* material)
{
    // The unit source rectangle is the whole texture, and zero borders take the four-vertex path.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

void DrawGUITextureBorders(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
    int bottomBorder, ColorRGBA color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder,
        color, material);
}

// --- The engine API's entry points ---------------------------------------------------------------

Object* GUILayerHitTest(Object& layer, float x, float y)
{
    GUILayer* guiLayer = DynamicCastByClassID<GUILayer>(&layer);
    return guiLayer != nullptr ? guiLayer->HitTest(Vector2f(x, y)) : nullptr;
}

bool GUIElementHitTest(Object& element, float x, float y, Object* camera)
{
    GUIElement* guiElement = DynamicCastByClassID<GUIElement>(&element);
    if (guiElement == nullptr)
        return false;
    // A camera argument of another class casts to null and counts as no camera.
    return guiElement->HitTest(Vector2f(x, y), GetGUIScreenRect(DynamicCastByClassID<Camera>(camera)));
}

void GUITextureSetTexture(Object& element, Object* texture)
{
    if (GUITexture* guiTexture = DynamicCastByClassID<GUITexture>(&element))
        guiTexture->SetTexture(DynamicCastByClassID<Texture>(texture));
}

Rectf GUITextureGetPixelInset(Object& element)
{
    const GUITexture* guiTexture = DynamicCastByClassID<GUITexture>(&element);
    return guiTexture != nullptr ? guiTexture->GetPixelInset() : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// No sheet needs rebuilding, as the inset enters through GetScreenRect, which is evaluated at each
// draw and hit test.
void GUITextureSetPixelInset(Object& element, const Rectf& inset)
{
    if (GUITexture* guiTexture = DynamicCastByClassID<GUITexture>(&element))
        guiTexture->SetPixelInset(inset);
}

void DrawGUITextureForScript(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int leftBorder,
    int rightBorder, int topBorder, int bottomBorder, ColorRGBA color, Object* material)
{
    // An object of the wrong class becomes null, which for the texture logs an error and draws
    // nothing, and for the material selects the built-in one.
    DrawGUITexture(screenRect, DynamicCastByClassID<Texture>(texture), sourceRect, leftBorder, rightBorder, topBorder,
        bottomBorder, color, DynamicCastByClassID<Material>(material));
}
