/*
 * Draws and measures GUI controls from a style: a background texture, then an image and text
 * placed inside the padding. Draw picks one style state, paints its background and hands over to
 * DrawContent, which measures the text, asks CalcContentRects for the placement and draws under a
 * clip-texture matrix. That matrix is shared device state, so code that narrows it for one control
 * sets it back to the visible rect afterwards. Textures go through DrawGUITextureWithBorder and
 * text through DrawText, with materials that are made on first use and kept until
 * ResetGUIDrawingResources.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kBlendShaderName = "Internal-GUITextureClip.shader";
const char* const kTextShaderName = "Internal-GUITextureClipText.shader";
const char* const kBlitShaderName = "Internal-GUITextureBlit.shader";
const char* const kDefaultFontName = "Arial.ttf";

PPtr<Font> gDefaultFont;
PPtr<Font> gBuiltinFont;
PPtr<Material> gBlendMaterial, gBlitMaterial, gTextMaterial;
PPtr<Texture2D> gClipTexture;

bool IsFinite(const ColorRGBAf& c)
{
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}
// Halves always go up, on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2. Moving a rect by
// whole pixels therefore never changes how it rounds.
float Round(float v) { return std::floor(v + 0.5f); }
// The negated comparison also sends NaN to 0. In range the value is rounded to nearest: 0.5 gives
// 127.5 + 0.5, so 128.
std::uint8_t ToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return std::uint8_t(v * 255.0f + 0.5f);
}
ColorRGBA Pack(const ColorRGBAf& c) { return ColorRGBA(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }

// A border from data: negative or absurd values count as 0.
int BorderValue(std::int32_t v) { return v > 0 && v < 100000 ? v : 0; }

ColorRGBAf WithHalfAlphaWhenDisabled(ColorRGBAf c, const GUIState& state)
{
    if (state.enabled == 0)
        c.a *= 0.5f;
    return c;
}

// Makes the material on first use and returns the kept one while it is loaded. When the shader
// cannot be found nothing is kept, so the next call tries again.
Material* MaterialFor(PPtr<Material>& kept, const char* shaderName)
{
    if (Material* material = kept.GetObjectIfLoaded())
        return material;
    Shader* shader = GetBuiltinResourceManager().GetResource<Shader>(shaderName);
    if (shader == nullptr)
        return nullptr;
    // Has to come before the material is set up, because the clip texture is assigned only once,
    // at creation.
    InitializeGUIClipTexture();
    Material* material = Material::CreateForShader(shader, 13);
    if (material != nullptr && gClipTexture.GetObjectIfLoaded() != nullptr)
        material->SetTexture(FastPropertyName("_GUIClipTexture"), gClipTexture.GetObjectIfLoaded());
    kept = material;
    return material;
}

// Writes a frame one texel wide of 0 around an inside of 255. In the 16 by 16 texture, texels with
// x or y equal to 0 or 15 are transparent.
void FillClipTexel(Texture2D*, std::uint8_t* texel, int x, int y, int width, int height)
{
    *texel = (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? 0 : 255;
}

// A text mesh is laid out from its origin, y growing downwards as in the GUI: it is drawn moved
// to its text offset.
Matrix4x4f TextToLocal(const Vector2f& offset)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    return m;
}

// The device's clip-texture matrix for a text drawn through TextToLocal (the clip texture is
// looked up by object positions, which for a text are its mesh's).
void LoadClipMatrixForText(GUIState& state, const Vector2f& offset)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    Matrix4x4f m = state.GetClipState().GetClipTextureMatrix();
    // The offset is applied to the vertex before the clip lookup: a mesh vertex at (2, 3) with
    // offset (10, 20) is looked up as local pixel (12, 23).
    m *= TextToLocal(offset);
    device->GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip) = m;
}

Vector2f ImageSize(const GUIContent& content, int imagePosition)
{
    if (imagePosition == kTextOnly)
        return Vector2f(0.0f, 0.0f);
    if (Texture* image = content.GetImage())
        return Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
    return Vector2f(0.0f, 0.0f);
}
}  // namespace

// ---- content and states ------------------------------------------------------------------------

Texture* GUIContent::GetImage() const
{
    // An ID of 0 means no image and is answered without a lookup.
    if (image == 0)
        return nullptr;
    return DynamicCastByClassID<Texture>(PPtrDereference(image));
}

Texture2D* GUIStyleState::GetBackground() const { return background.GetObject(); }

// A state counts only if it has a background. Later tests override earlier ones, so active beats
// focused and focused beats hover. If a focused control's style has no focused background, it
// takes the hover one even when the mouse is elsewhere.
int GUIStyle::GetStyleStateIndex(bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool enabled) const
{
    auto present = [this](int index) { return m_States[index].GetBackground() != nullptr; };
    const int hover = on ? kOnHover : kHover;
    const int focused = on ? kOnFocused : kFocused;
    const int active = on ? kOnActive : kActive;
    int candidate = -1;
    if (isHover && present(hover))
        candidate = hover;
    if (hasKeyboardFocus)
    {
        if (present(focused))
            candidate = focused;
        else if (present(hover))
            candidate = hover;
    }
    // Active needs hover as well, so when Draw suppresses hover because hoverAllowed is 0, the
    // active look goes with it.
    if (isActive && isHover && present(active))
        candidate = active;
    if (!on)
    {
        if (!enabled)
            candidate = kNormal;
        return candidate >= 0 && present(candidate) ? candidate : kNormal;
    }
    // An "on" control falls back to kOnNormal first, and to kNormal only when that has no
    // background either.
    if (!enabled || candidate < 0 || !present(candidate))
        candidate = kOnNormal;
    return present(candidate) ? candidate : kNormal;
}

const GUIStyleState& GUIStyle::GetStyleState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool enabled) const
{
    return m_States[GetStyleStateIndex(isHover, isActive, on, hasKeyboardFocus, enabled)];
}

// Works in a fixed order: shrink the image, add up the total size, align that block inside r, then
// place image and text within the block. A part that is not to be drawn keeps a rect of width 0,
// which DrawContent tests for.
GUIContentPlacement GUIStyle::CalcContentRects(const Rectf& r, Vector2f image, Vector2f text) const
{
    GUIContentPlacement out{Rectf(0.0f, 0.0f, 0.0f, 0.0f), Rectf(0.0f, 0.0f, 0.0f, 0.0f), Vector2f(0.0f, 0.0f)};
    float iw = image.x, ih = image.y;
    const float tw = text.x, th = text.y;
    // Only ever shrinks the image, keeping its proportions apart from rounding to whole pixels. A
    // 64 by 64 image beside text 60 wide in a 100 by 32 rect gets min(32 / 64, 40 / 64) = 0.5, so
    // it becomes 32 by 32.
    auto scaleImage = [&](float s, bool clampLow) {
        if (!std::isfinite(s))
            s = 1.0f;
        s = std::min(s, 1.0f);
        if (clampLow)
            s = std::max(s, 0.0f);
        // A negative factor (a control smaller than its padding) draws no image at all.
        if (s < 0.0f)
            s = 0.0f;
        iw = Round(iw * s);
        ih = Round(ih * s);
    };
    switch (m_ImagePosition)
    {
        case kImageLeft:
            if (iw > 0.0f)
                scaleImage(std::min(r.height / ih, (r.width - tw) / iw), true);
            out.totalSize = Vector2f(iw + tw, std::max(ih, th));
            break;
        case kImageAbove:
            if (iw > 0.0f)
                scaleImage(std::min(r.width / iw, (r.height - th) / ih), true);
            out.totalSize = Vector2f(std::max(iw, tw), ih + th);
            break;
        case kImageOnly:
            if (iw > 0.0f)
                scaleImage(std::min(r.height / ih, r.width / iw), false);
            out.totalSize = Vector2f(iw, ih);
            break;
        case kTextOnly:
            out.totalSize = Vector2f(tw, th);
            break;
        default:
            return out;
    }
    float fx = 0.0f, fy = 0.0f;
    // Alignments form a 3 by 3 grid read row by row: 5 gives column 2 and row 1, so fx = 1 and fy
    // = 0.5, which is right and middle. 0 and values out of range stay at the top left.
    if (m_Alignment >= 1 && m_Alignment <= 8)
    {
        fx = float(m_Alignment % 3) * 0.5f;
        fy = float(m_Alignment / 3) * 0.5f;
    }
    // Content larger than the rect makes the slack negative, so centred content sticks out equally
    // on both sides: 100 wide in 80 starts 10 to the left.
    const float x = Round(r.x + (r.width - out.totalSize.x) * fx + m_ContentOffset.x);
    const float y = Round(r.y + (r.height - out.totalSize.y) * fy + m_ContentOffset.y);
    const float totalW = out.totalSize.x, totalH = out.totalSize.y;
    switch (m_ImagePosition)
    {
        case kImageLeft:
            if (iw > 0.0f)
                out.imageRect = Rectf(x, y + (totalH - ih) * 0.5f, iw, ih);
            // With an image present the text starts one pixel after it; that pixel is not counted
            // in totalSize.
            if (tw > 0.0f)
                out.textRect = Rectf(iw > 0.0f ? x + iw + 1.0f : x, y + (totalH - th) * 0.5f, tw, th);
            break;
        case kImageAbove:
            if (iw > 0.0f)
                out.imageRect = Rectf(Round(x + (totalW - iw) * 0.5f), y, iw, ih);
            if (tw > 0.0f)
                out.textRect = Rectf(Round(x + (totalW - tw) * 0.5f), y + ih, tw, th);
            break;
        case kImageOnly:
            if (iw > 0.0f)
                out.imageRect = Rectf(Round(x + (totalW - iw) * 0.5f), y, iw, ih);
            break;
        case kTextOnly:
            if (tw > 0.0f)
                out.textRect = Rectf(x, y, tw, th);
            break;
    }
    return out;
}

// ---- fonts and text ----------------------------------------------------------------------------

void GUIStyle::SetDefaultFont(Font* font)
{
    // Null selects the built-in font. If that cannot be loaded either, the default stays empty and
    // GetFont tries its remaining choices.
    if (font == nullptr)
        font = GetBuiltinResourceManager().GetResource<Font>(kDefaultFontName);
    gDefaultFont = font;
}

Font* GUIStyle::GetDefaultFont() { return gDefaultFont.GetObject(); }

// Tries the style's own font, then the default font, then the built-in one. The built-in font is
// kept in its own variable, so using it as a last resort does not change the default. A failed
// load is not remembered, so each later call tries again and logs again.
Font* GUIStyle::GetFont() const
{
    if (Font* font = m_Font.GetObject())
        return font;
    if (Font* font = gDefaultFont.GetObject())
        return font;
    if (Font* font = gBuiltinFont.GetObject())
        return font;
    Font* font = GetBuiltinResourceManager().GetResource<Font>(kDefaultFontName);
    if (font == nullptr)
    {
        ErrorString("Couldn't load default font or font material!");
        return nullptr;
    }
    gBuiltinFont = font;
    return font;
}

// Gives the width an image to the left takes away from the text before wrapping. The text width is
// not known yet, so the image is fitted to the whole padded rect: 64 by 32 in 100 by 16 scales by
// 0.5 to 32, leaving 68 for the text.
float GUIStyle::ScaledImageWidthForWrap(const Rectf& padded, const GUIContent& content) const
{
    if (m_ImagePosition != kImageLeft)
        return 0.0f;
    const Vector2f image = ImageSize(content, m_ImagePosition);
    if (!(image.x > 0.0f) || !(image.y > 0.0f))
        return 0.0f;
    float s = std::min(padded.height / image.y, padded.width / image.x);
    s = std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 1.0f;
    return Round(image.x * s);
}

// The rect matters only for word wrapping; without it the wrap width stays 0 and lines run on.
// Callers must handle null, which comes back when there is no font or when a wrapping style shows
// only its image.
TextMeshGenerator* GUIStyle::GetTextGeneratorForState(const Rectf& rect, const GUIContent& content, ColorRGBA color)
{
    const Rectf padded = Padding().Remove(rect);
    float wrapWidth = 0.0f;
    if (m_WordWrap)
    {
        if (m_ImagePosition == kImageOnly)
            return nullptr;
        wrapWidth = padded.width - ScaledImageWidthForWrap(padded, content);
        if (!std::isfinite(wrapWidth))
            wrapWidth = 0.0f;
        // A wrap width of 0 means no wrapping; a control narrower than its padding wraps every word.
        wrapWidth = std::max(wrapWidth, 1.0f);
    }
    Font* font = GetFont();
    if (font == nullptr)
        return nullptr;
    // Bad data is replaced, not passed on: a style of 7 or a size of -3 becomes 0, while an
    // alignment of 12 is clamped to 8.
    const int fontStyle = m_FontStyle >= 0 && m_FontStyle <= 3 ? m_FontStyle : 0;
    const int fontSize = m_FontSize >= 0 && m_FontSize <= 1000 ? m_FontSize : 0;
    return TextMeshGenerator::Get(content.text, font, std::clamp(m_Alignment, 0, 8), 3, wrapWidth, 16.0f, 1.0f,
        m_RichText, true, color, fontSize, fontStyle);
}

// Measuring and caret lookup use this version, with the normal state's text colour. DrawContent
// passes the colour of the state being drawn instead.
TextMeshGenerator* GUIStyle::GetTextGenerator(GUIState& state, const Rectf& rect, const GUIContent& content)
{
    const ColorRGBAf color =
        WithHalfAlphaWhenDisabled(m_States[kNormal].textColor * state.color * state.contentColor, state);
    return GetTextGeneratorForState(rect, content, Pack(color));
}

float GUIStyle::GetLineHeight()
{
    Font* font = GetFont();
    return font != nullptr ? font->GetLineHeight(m_FontSize) : 0.0f;
}

// ---- drawing -----------------------------------------------------------------------------------

void GUIStyle::Draw(GUIState& state, const Rectf& rectIn, const GUIContent& content, bool isHover, bool isActive,
    bool on, bool hasKeyboardFocus)
{
    if (!IsFiniteRect(rectIn) || !std::isfinite(m_FixedWidth) || !std::isfinite(m_FixedHeight))
        return;
    // A fixed size of 0 means that the caller's size is used.
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : rectIn.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : rectIn.height;
    const float x0 = Round(rectIn.x), y0 = Round(rectIn.y);
    // The edges are rounded, not the size, so neighbours meet without a gap. With x = 0.4 and
    // width 10.2 the right edge 10.6 becomes 11, and a control starting at 10.6 also starts at 11.
    const float x1 = Round(rectIn.x + width), y1 = Round(rectIn.y + height);
    const Rectf rect(x0, y0, x1 - x0, y1 - y0);
    const GUIClipState& clip = state.GetClipState();
    if (!clip.HasDrawableArea())
        return;
    const Rectf& visible = clip.GetVisibleRect();
    if (y1 < visible.y || y0 > visible.y + visible.height)
        return;
    // Across, only what cannot overflow its rect is culled (an unclipped text may reach far out).
    const Rectf outer = Overflow().Add(rect);
    // A clipping mode of 0 lets text run past its rect, so such a control may be dropped by the
    // sideways test only when it has no text.
    const bool contentStaysInside = m_TextClipping != 0 || content.text.length == 0;
    if (contentStaysInside && (outer.x + outer.width < visible.x || outer.x > visible.x + visible.width))
        return;
    const GUIStyleState& styleState =
        GetStyleState(isHover && state.GetGlobalState().hoverAllowed != 0, isActive, on, hasKeyboardFocus, state.enabled != 0);
    DrawBackground(state, rect, styleState);
    DrawContent(state, rect, content, styleState);
}

// Derives hover, active and keyboard focus from the mouse, the hot control and the focused ID,
// then calls Draw. The tooltips are copied into the state, where EndOnGUI clears them.
void GUIStyle::DrawWithContent(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on)
{
    const GUIGlobalState& global = state.GetGlobalState();
    const Vector2f mouse = state.GetCurrentEvent().mousePosition;
    const bool isHot = controlID == global.hotControl;
    const bool mouseOver = IsFiniteRect(rect) && rect.Contains(mouse.x, mouse.y);
    const bool inside = state.GetClipState().IsMouseInside();
    bool hover = false;
    if (mouseOver && inside)
    {
        state.mouseUsed = 1;
        // While another control is hot nothing else shows hover: with hotControl 5, control 3
        // stays plain under the mouse. mouseUsed is set regardless.
        hover = isHot || global.hotControl == 0;
    }
    const bool enabled = state.enabled != 0;
    const bool hasKeyboardFocus = controlID == state.keyboardControl && enabled && state.hasKeyboardFocus != 0;
    const bool active = isHot && mouseOver && enabled;
    Draw(state, rect, content, hover, active, on, hasKeyboardFocus);
    if (content.tooltip.length > 0)
    {
        // The hot control keeps its tooltip even after the mouse has left its rect.
        if ((mouseOver && inside) || active || isHot)
            state.mouseTooltip = std::make_unique<std::u16string>(
                reinterpret_cast<const char16_t*>(content.tooltip.text), std::size_t(content.tooltip.length));
        if (hasKeyboardFocus)
            state.tooltip = std::make_unique<std::u16string>(
                reinterpret_cast<const char16_t*>(content.tooltip.text), std::size_t(content.tooltip.length));
    }
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState)
{
    GUIClipState& clip = state.GetClipState();
    // Loaded before the background is checked, so the matrix is set for the visible rect even when
    // the style has nothing to paint.
    clip.LoadClipTextureMatrix(clip.GetVisibleRect());
    Texture2D* background = styleState.GetBackground();
    if (background == nullptr)
        return;
    const ColorRGBAf tint = WithHalfAlphaWhenDisabled(state.color * state.backgroundColor, state);
    // The overflow enlarges only the painted background; the content is still placed from the
    // original rect.
    DrawGUITextureWithBorder(Overflow().Add(rect), background, tint, Border());
}

// The text is generated first because its size decides the placement, and its colour is built into
// the generator at that point. Content that fits, or a clipping mode of 0, is limited only by the
// visible rect.
void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyleState& styleState)
{
    const ColorRGBAf imageTint = WithHalfAlphaWhenDisabled(state.color * state.contentColor, state);
    const ColorRGBAf textColor =
        WithHalfAlphaWhenDisabled(styleState.textColor * state.color * state.contentColor, state);
    TextMeshGenerator* generator = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (m_ImagePosition != kImageOnly && content.HasText())
    {
        generator = GetTextGeneratorForState(rect, content, Pack(textColor));
        if (generator != nullptr)
            textSize = Vector2f(generator->GetRect().width, generator->GetRect().height);
    }
    const Vector2f imageSize = ImageSize(content, m_ImagePosition);
    const Rectf contentRect = Padding().Remove(rect);
    const GUIContentPlacement placement = CalcContentRects(contentRect, imageSize, textSize);

    GUIClipState& clip = state.GetClipState();
    bool clipped = false;
    if (m_TextClipping != 0 && (placement.totalSize.x > contentRect.width || placement.totalSize.y > contentRect.height))
    {
        // The clip area moves with the content by the same offsets and is then cut to the visible
        // rect, so it can never show more than the surrounding clip allows.
        const Vector2f shift = m_ContentOffset + clipOffset;
        Rectf clipRect(contentRect.x + shift.x, contentRect.y + shift.y, contentRect.width, contentRect.height);
        const Rectf& visible = clip.GetVisibleRect();
        const float cx0 = std::max(clipRect.x, visible.x), cy0 = std::max(clipRect.y, visible.y);
        const float cx1 = std::min(clipRect.x + clipRect.width, visible.x + visible.width);
        const float cy1 = std::min(clipRect.y + clipRect.height, visible.y + visible.height);
        // No overlap means nothing to draw, for example a clip area ending at x = 50 with the
        // visible rect starting at 60. It returns before the matrix is changed, so there is
        // nothing to set back.
        if (!(cx1 > cx0) || !(cy1 > cy0))
            return;
        clip.LoadClipTextureMatrix(Rectf(cx0, cy0, cx1 - cx0, cy1 - cy0));
        clipped = true;
    }
    else
    {
        clip.LoadClipTextureMatrix(clip.GetVisibleRect());
    }
    if (placement.textRect.width != 0.0f && generator != nullptr)
    {
        // The clip matrix follows the text's origin while it is drawn.
        const Vector2f offset = generator->GetTextOffset(placement.textRect);
        LoadClipMatrixForText(state, offset);
        DrawText(placement.textRect, *generator);
        // The image is placed in local pixels, not from the text's origin, so the text's matrix
        // must be replaced before the image is drawn.
        clip.LoadClipTextureMatrix(clip.GetClipTextureRect());
    }
    if (placement.imageRect.width != 0.0f)
        DrawGUITextureWithBorder(placement.imageRect, content.GetImage(), imageTint, GUIRectOffset());
    // Without this, whatever is drawn next would still be clipped to this control's padded rect.
    if (clipped)
        clip.LoadClipTextureMatrix(clip.GetVisibleRect());
}

// Draws the mesh once for each pass that can be applied, moved into place through the view matrix.
// Without a material, device or font it still renders the mesh, with whatever the device has set.
void GUIStyle::DrawText(const Rectf& textRect, TextMeshGenerator& generator)
{
    Material* material = GetGUITextMaterial();
    GfxDevice* device = GetGfxDevice();
    Font* font = generator.GetFont();
    if (material == nullptr || device == nullptr || font == nullptr)
    {
        generator.RenderRaw();
        return;
    }
    static const FastPropertyName kColor("_Color");
    static const FastPropertyName kMainTex("_MainTex");
    // White leaves the text as generated, since its colour is already in the vertices; another
    // value would tint it twice.
    material->SetColor(kColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Texture* texture = DynamicCastByClassID<Texture>(font->m_Texture.GetObject());
    if (texture == nullptr)
        if (Material* fontMaterial = DynamicCastByClassID<Material>(font->m_DefaultMaterial.GetObject()))
            texture = fontMaterial->GetTexture(kMainTex);
    material->SetTexture(kMainTex, texture);
    // Both matrices are saved here and put back after the loop, because the drawing that follows
    // relies on them.
    const Matrix4x4f world = device->GetWorldMatrix();
    const Matrix4x4f view = device->GetViewMatrix();
    device->SetViewMatrix(TextToLocal(generator.GetTextOffset(textRect)));
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (material->ApplyPass(pass) != nullptr)
            generator.RenderRaw();
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index, const ColorRGBAf& cursorColor)
{
    if (state.enabled == 0)
        return;
    // GetCursorPixelPosition adds clipOffset, and this takes it off again, leaving the text
    // position plus m_ContentOffset.
    const Vector2f p = GetCursorPixelPosition(state, rect, content, index) - clipOffset;
    DrawGUITextureWithBorder(Rectf(p.x, p.y, 1.0f, GetLineHeight()), GetBuiltinWhiteTexture(), state.color * cursorColor,
        GUIRectOffset());
}

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rectIn, const GUIContent& content, bool isHover,
    bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last,
    const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    if (!IsFiniteRect(rectIn))
        return;
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : rectIn.width;
    const float height = m_FixedHeight != 0.0f ? m_FixedHeight : rectIn.height;
    const Rectf rect(Round(rectIn.x), Round(rectIn.y), Round(width), Round(height));
    if (!state.GetClipState().HasDrawableArea())
        return;
    const GUIStyleState& styleState = GetStyleState(isHover, isActive, on, hasKeyboardFocus, state.enabled != 0);
    // The order is background, then selection or caret, then content, so the text is painted over
    // the highlight.
    DrawBackground(state, rect, styleState);
    if (hasKeyboardFocus)
    {
        if (drawSelectionAsComposition)
        {
            DrawCompositionUnderline(state, rect, content, first, last, styleState);
            // Collapses the range after the underline is drawn, so the next call draws only a
            // caret at the end of the composition.
            first = last;
        }
        DrawTextSelection(state, rect, content, first, last, cursorColor, selectionColor);
    }
    DrawContent(state, rect, content, styleState);
}

// Draws a one-pixel caret when first equals last, and otherwise a highlight behind the range. With
// clipping on, the matrix is narrowed to the padded rect for the drawing and set back to the
// visible rect at the end.
void GUIStyle::DrawTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last,
    const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    if (state.enabled == 0)
        return;
    GUIClipState& clip = state.GetClipState();
    const float h = GetLineHeight();
    Rectf p = Padding().Remove(rect);
    clip.LoadClipTextureMatrix(clip.GetVisibleRect());
    if (m_TextClipping != 0)
    {
        const Rectf& v = clip.GetVisibleRect();
        const float x0 = std::max(p.x, v.x), y0 = std::max(p.y, v.y);
        const float x1 = std::min(p.x + p.width, v.x + v.width), y1 = std::min(p.y + p.height, v.y + v.height);
        // The lower limit of 0 covers a padded rect that misses the visible one, where x1 - x0
        // would be negative. The result is also used below as the left and right bounds of the
        // highlight.
        p = Rectf(x0 + m_ContentOffset.x + clipOffset.x, y0 + m_ContentOffset.y + clipOffset.y, std::max(x1 - x0, 0.0f),
            std::max(y1 - y0, 0.0f));
        clip.LoadClipTextureMatrix(p);
    }
    Texture2D* white = GetBuiltinWhiteTexture();
    auto position = [&](int index) { return GetCursorPixelPosition(state, rect, content, index) - clipOffset; };
    if (first != last)
    {
        const ColorRGBAf color = state.color * selectionColor;
        // Taking the smaller index first makes a selection dragged backwards draw the same as one
        // dragged forwards.
        const Vector2f p1 = position(std::min(first, last));
        const Vector2f p2 = position(std::max(first, last));
        if (p1.y == p2.y)
        {
            // The extra pixel covers the caret column at the end: from 10 to 30 the bar is 21
            // wide.
            DrawGUITextureWithBorder(Rectf(p1.x, p1.y, p2.x - p1.x + 1.0f, h), white, color, GUIRectOffset());
        }
        else
        {
            // Over several lines three bars are drawn: the first line to the right edge, a
            // full-width block, and the last line up to p2.x. With h = 16, p1.y = 0 and p2.y = 48
            // the block starts at 16 and is 32 high. For two adjacent lines its height is 0 and
            // DrawGUITextureWithBorder skips it.
            DrawGUITextureWithBorder(Rectf(p1.x, p1.y, p.x + p.width - p1.x, h), white, color, GUIRectOffset());
            DrawGUITextureWithBorder(Rectf(p.x, p1.y + h, p.width, p2.y - p1.y - h), white, color, GUIRectOffset());
            if (p2.x != p.x)
                DrawGUITextureWithBorder(Rectf(p.x, p2.y, p2.x - p.x + 1.0f, h), white, color, GUIRectOffset());
        }
    }
    else
    {
        Vector2f at = position(first);
        // A caret after the last character that lands on the right edge is moved back one pixel,
        // so it stays inside the control.
        if (first == content.text.length && at.x >= rect.x + rect.width)
            at.x -= 1.0f;
        DrawGUITextureWithBorder(Rectf(at.x, at.y, 1.0f, h), white, state.color * cursorColor, GUIRectOffset());
    }
    if (m_TextClipping != 0)
        clip.LoadClipTextureMatrix(clip.GetVisibleRect());
}

void GUIStyle::DrawCompositionUnderline(GUIState& state, const Rectf& rect, const GUIContent& content, int first,
    int last, const GUIStyleState& styleState)
{
    if (state.enabled == 0)
        return;
    const ColorRGBAf color = styleState.textColor * state.color * state.contentColor;
    const float h = GetLineHeight();
    const Rectf p = Padding().Remove(rect);
    // The line is 3% of the line height but at least one pixel: a height of 16 gives 0.48, so 1,
    // and a height of 50 gives 1.5.
    const float t = std::max(1.0f, 0.03f * h);
    Texture2D* white = GetBuiltinWhiteTexture();
    auto segment = [&](float x0, float x1, float lineTop) {
        // The bottom of the underline sits at 95% of the line height: with h = 20 and t = 1 it
        // covers 18 to 19 below the line's top.
        DrawGUITextureWithBorder(Rectf(x0, lineTop + 0.95f * h - t, x1 - x0 + 1.0f, t), white, color, GUIRectOffset());
    };
    const Vector2f p1 = GetCursorPixelPosition(state, rect, content, std::min(first, last)) - clipOffset;
    const Vector2f p2 = GetCursorPixelPosition(state, rect, content, std::max(first, last)) - clipOffset;
    if (p1.y == p2.y)
    {
        segment(p1.x, p2.x, p1.y);
        return;
    }
    segment(p1.x, p.x + p.width, p1.y);
    const float step = std::ceil(h);
    // A line height of 0, as GetLineHeight returns without a font, makes the step 0; the test on
    // step keeps the loop from running forever.
    for (float y = p1.y + step; step > 0.0f && y < p2.y; y += step)
        segment(p.x, p.x + p.width, y);
    segment(p.x, p2.x, p2.y);
}

// ---- measuring ---------------------------------------------------------------------------------

Vector2f GUIStyle::CalcSize(GUIState& state, const GUIContent& content)
{
    // Only when both sizes are fixed can measuring be skipped; with one fixed, the other still
    // comes from the content.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f text(0.0f, 0.0f);
    if (content.HasText() && m_ImagePosition != kImageOnly)
        if (TextMeshGenerator* generator = GetTextGenerator(state, Rectf(0.0f, 0.0f, 0.0f, 0.0f), content))
            text = Vector2f(generator->GetRect().width, generator->GetRect().height);
    const Vector2f image = ImageSize(content, m_ImagePosition == kImageOnly ? kImageOnly : m_ImagePosition);
    Vector2f size(0.0f, 0.0f);
    switch (m_ImagePosition)
    {
        case kImageLeft: size = Vector2f(image.x + text.x, std::max(image.y, text.y)); break;
        case kImageAbove: size = Vector2f(std::max(image.x, text.x), image.y + text.y); break;
        case kImageOnly: size = image; break;
        case kTextOnly: size = text; break;
        default: break;
    }
    // Empty content is given one line's height, so an empty control does not collapse to its
    // padding.
    if (m_ImagePosition != kImageOnly && content.GetImage() == nullptr && !content.HasText())
        size.y = GetLineHeight();
    const GUIRectOffset& padding = Padding();
    // Fixed sizes already include the padding, so it is added only to measured ones.
    size.x = m_FixedWidth != 0.0f ? m_FixedWidth : size.x + float(padding.left + padding.right);
    size.y = m_FixedHeight != 0.0f ? m_FixedHeight : size.y + float(padding.top + padding.bottom);
    return size;
}

float GUIStyle::CalcHeight(GUIState& state, const GUIContent& content, float width)
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    // Passing kImageLeft fetches the size whatever the style's position is; the switch below
    // ignores it for kTextOnly.
    const Vector2f image = ImageSize(content, kImageLeft);
    float th = 0.0f;
    if (content.HasText())
        if (TextMeshGenerator* generator = GetTextGenerator(state, Rectf(0.0f, 0.0f, width, 1000.0f), content))
            th = generator->GetRect().height;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
        case kImageLeft: height = std::max(th, image.y); break;
        case kImageAbove: height = image.y + th; break;
        case kImageOnly: height = image.y; break;
        case kTextOnly: height = th; break;
        default: break;
    }
    return height + float(Padding().top + Padding().bottom);
}

// The maximum is the width of the text without wrapping. A wrapping style may shrink to 32, unless
// its text is narrower already: text of 200 gives 32 to 200, and text of 20 gives 20 to 20.
void GUIStyle::CalcMinMaxWidth(GUIState&, const GUIContent& content, float& minWidth, float& maxWidth)
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    float width = 0.0f;
    Font* font = GetFont();
    if (content.HasText() && font != nullptr)
    {
        const bool own = m_Font.GetObject() != nullptr;
        TextMeshGenerator* generator = TextMeshGenerator::Get(content.text, font, std::clamp(m_Alignment, 0, 8), 3, 0.0f,
            16.0f, 1.0f, m_RichText, true, ColorRGBA(255, 255, 255, 255), own ? m_FontSize : 0, own ? m_FontStyle : 0);
        width = generator->GetRect().width;
    }
    maxWidth = width;
    minWidth = m_WordWrap && width >= 32.0f ? 32.0f : width;
    if (Texture* image = content.GetImage())
    {
        const float iw = float(image->GetDataWidth());
        // An image alone replaces the text's widths, an image above widens them where needed, and
        // an image to the left adds to both. A range of 32 to 200 with a left image of 24 becomes
        // 56 to 224, before padding.
        switch (m_ImagePosition)
        {
            case kImageOnly: minWidth = maxWidth = iw; break;
            case kImageAbove:
                minWidth = std::max(minWidth, iw);
                maxWidth = std::max(maxWidth, iw);
                break;
            case kImageLeft:
                minWidth += iw;
                maxWidth += iw;
                break;
            default: break;
        }
    }
    const float padding = float(Padding().left + Padding().right);
    minWidth += padding;
    maxWidth += padding;
}

// The inverse of GetCursorStringIndex: the offsets added to the position here are subtracted
// there, so the two must change together. Without a generator the result is (0, 0).
Vector2f GUIStyle::GetCursorPixelPosition(GUIState& state, const Rectf& rect, const GUIContent& content, int index)
{
    TextMeshGenerator* generator = IsFiniteRect(rect) ? GetTextGenerator(state, rect, content) : nullptr;
    if (generator == nullptr)
        return Vector2f(0.0f, 0.0f);
    return generator->GetCursorPosition(Padding().Remove(rect), index) + m_ContentOffset + clipOffset;
}

// Index 0 is returned when the rect or position is not finite or no text can be generated, so
// callers cannot tell that from a click before the first character.
int GUIStyle::GetCursorStringIndex(GUIState& state, const Rectf& rect, const GUIContent& content, const Vector2f& position)
{
    TextMeshGenerator* generator = IsFiniteRect(rect) ? GetTextGenerator(state, rect, content) : nullptr;
    if (generator == nullptr || !std::isfinite(position.x) || !std::isfinite(position.y))
        return 0;
    return generator->GetCursorIndexAtPosition(Padding().Remove(rect), position - (m_ContentOffset + clipOffset));
}

// ---- shared resources --------------------------------------------------------------------------

Material* GetGUIBlendMaterial() { return MaterialFor(gBlendMaterial, kBlendShaderName); }
Material* GetGUIBlitMaterial() { return MaterialFor(gBlitMaterial, kBlitShaderName); }
Material* GetGUITextMaterial() { return MaterialFor(gTextMaterial, kTextShaderName); }

// May be called repeatedly, since it returns at once while the texture is loaded. A failed
// creation leaves the handle empty, and the next call tries again.
void InitializeGUIClipTexture()
{
    if (gClipTexture.GetObjectIfLoaded() != nullptr)
        return;
    Texture2D* texture = BuiltinTextures::CreateBuiltinTexture(16, 16, 1, &FillClipTexel, false);
    if (texture == nullptr)
        return;
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    gClipTexture = texture;
}

Texture2D* GetGUIClipTexture() { return gClipTexture.GetObjectIfLoaded(); }

// Only clears the handles; nothing is destroyed here. Materials and the clip texture are made
// again on next use, but a font chosen with SetDefaultFont has to be set again.
void ResetGUIDrawingResources()
{
    gBlendMaterial = nullptr;
    gBlitMaterial = nullptr;
    gTextMaterial = nullptr;
    gClipTexture = nullptr;
    gDefaultFont = nullptr;
    gBuiltinFont = nullptr;
}

// Skips a null texture, an empty rect and values that are not finite, so callers here pass
// computed rects without checking them first. A null material selects the blending one.
void DrawGUITextureWithBorder(const Rectf& rect, Texture* texture, const ColorRGBAf& tint, const GUIRectOffset& border,
    Material* material)
{
    if (texture == nullptr || !IsFiniteRect(rect) || !IsFinite(tint) || !(rect.width > 0.0f) || !(rect.height > 0.0f))
        return;
    if (material == nullptr)
        material = GetGUIBlendMaterial();
    if (material == nullptr)
        return;
    DrawGUITextureForScript(rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), BorderValue(border.left),
        BorderValue(border.right), BorderValue(border.top), BorderValue(border.bottom), Pack(tint), material);
}

// ---- shader sources ----------------------------------------------------------------------------

namespace
{
// The three GUI shaders differ in name, properties, blending and the first stage. The clip texture
// is looked up by the drawn position (object space: the GUI's local pixels) through the
// clip-texture matrix, so everything outside the visible rect samples its transparent border.
std::string GUIShaderSource(const char* name, const char* properties, bool blended, const char* firstStage)
{
    std::string source = std::string("Shader \"Hidden/") + name + "\" {\n  Properties {\n" + properties +
        "    _GUIClipTexture (\"Clip Texture\", 2D) = \"white\" { TexGen ObjectLinear Matrix [_GUIClipTextureMatrix] }\n"
        "  }\n"
        "  SubShader {\n"
        "    Tags { \"ForceSupported\" = \"True\" }\n"
        "    Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off }\n";
    // Without this line the shader overwrites the target, which is what sets the blit shader apart
    // from the blended two.
    if (blended)
        source += "    Blend SrcAlpha OneMinusSrcAlpha\n";
    // The second stage keeps the colour and multiplies the alpha by the clip texture's. Where that
    // is 0, a blended shader leaves the target unchanged.
    source += "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n"
              "    Pass {\n"
              "      SetTexture [_MainTex] { " + std::string(firstStage) + " }\n"
              "      SetTexture [_GUIClipTexture] { Matrix [_GUIClipTextureMatrix] combine previous, previous * texture alpha }\n"
              "    }\n"
              "  }\n"
              "}\n";
    return source;
}

const char* const kTextureProperty = "    _MainTex (\"Texture\", 2D) = \"white\" {}\n";
// Multiplies the texture by the vertex colour in both colour and alpha, which is how the tint
// reaches the picture.
const char* const kTextureStage = "combine primary * texture, primary * texture";
}  // namespace

const char* GetGUITextureClipShaderSource()
{
    // The string is static because the caller gets a pointer into it; a local one would be gone on
    // return.
    static const std::string source = GUIShaderSource("Internal-GUITextureClip", kTextureProperty, true, kTextureStage);
    return source.c_str();
}

// The font texture gives the alpha only (Alpha8); the colour is the vertex colour times _Color.
const char* GetGUITextureClipTextShaderSource()
{
    // Uses its own first stage because the font texture's colour must not be multiplied in, as
    // kTextureStage would do.
    static const std::string source = GUIShaderSource("Internal-GUITextureClipText",
        "    _MainTex (\"Font Texture\", 2D) = \"white\" {}\n    _Color (\"Text Color\", Color) = (1,1,1,1)\n", true,
        "constantColor [_Color] combine primary * constant, primary * texture alpha");
    return source.c_str();
}

const char* GetGUITextureBlitShaderSource()
{
    static const std::string source = GUIShaderSource("Internal-GUITextureBlit", kTextureProperty, false, kTextureStage);
    return source.c_str();
}
