#pragma once
// GUITexture (class 131): a texture drawn as a rectangle in a camera's pixel space, placed by its
// Transform (normalised viewport position and scale) plus a pixel inset, tinted by a colour, with
// pixel borders that keep their size while the rectangle grows (nine-slice drawing: the geometry
// is always the 4 x 4 grid, also without borders).
//
// DrawGUITexture is the general immediate routine behind the scripts' Graphics.DrawTexture and
// the immediate-mode GUI: a screen rectangle in GUI coordinates (y down), a source rectangle, four
// borders, a colour and a material (the GUI texture material when none is given).
//
// Both write their vertices straight into the device's per-frame dynamic buffer and draw with the
// built-in "Internal-GUITexture.shader" (texture x colour x 2, alpha-blended, no depth), made into
// one material on first use. A missing shader or a texture without pixels draws nothing; the
// missing shader is reported once. Each GUITexture keeps its own property sheet, rebuilt only
// when its texture, the texture's size or the mip-skip level changes. Main thread only.

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Material;
class Shader;
class Texture;
namespace Tintcraft
{
class PropertySheet;
}

class GUITexture : public GUIElement
{
    DECLARE_OBJECT_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit GUITexture(MemLabelId label);
    ~GUITexture() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    void SetBorders(int left, int right, int top, int bottom);
    const Tintcraft::PropertySheet* GetPropertySheet() const { return m_Sheet; }

    // Draws the nine-slice grid of the screen rectangle (camera pixel space).
    void DrawSliced(const Rectf& rect);
    void UpdatePropertySheet();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    std::int32_t m_LeftBorder, m_RightBorder, m_TopBorder, m_BottomBorder;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    Tintcraft::PropertySheet* m_Sheet;
    std::int32_t m_CachedWidth, m_CachedHeight, m_CachedMipSkip;
};

// Draws the texture's source rectangle (texture coordinates) into the screen rectangle (pixels,
// GUI coordinates: y grows downwards) with the borders, the colour and the material (null: the
// GUI texture material). A null texture logs "DrawGUITexture: texture is null".
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
    int rightBorder, int topBorder, int bottomBorder, ColorRGBA color, Material* material);
void DrawGUITextureFullSource(const Rectf& screenRect, Texture* texture, ColorRGBA color, Material* material);
void DrawGUITextureBorders(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
    int bottomBorder, ColorRGBA color, Material* material);

// The built-in GUI texture material (null while "Internal-GUITexture.shader" cannot be had).
Material* GetGUITextureMaterial();
// The source of "Internal-GUITexture.shader", which the data-folder builder writes into the
// built-in resources.
const char* GetGUITextureShaderSource();
// Forgets the material (it is recreated on next use); for tests that rebuild the resources.
void ResetGUITextureMaterial();

// DrawGUITexture for the engine API's Graphics.DrawTexture (a texture or material reference of
// another class counts as null).
void DrawGUITextureForScript(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int leftBorder,
    int rightBorder, int topBorder, int bottomBorder, ColorRGBA color, Object* material);
