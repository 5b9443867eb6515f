#pragma once
// The native GUI style: how a control looks. Eight interaction states (a background texture and
// a text colour each), four rect offsets (border, margin, padding, overflow), a font and the
// placement of a content's image and text inside the control's rect.
//
// A style draws immediately through the graphics device, in repaint events only: the background
// as nine slices through the GUI blend material, then the text through the text generator and the
// image. Everything is cut at the current clip area by the clip texture (GUIClip.h); with text
// clipping on, the content is cut at the padded rect as well.
//
// The managed OrvelEngine.GUIStyle owns one record (made by its constructor, freed once through
// the main thread's release queue); state and offset wrappers point into it and never free it.
// The placement and state-choice rules are pure functions of the record, so they can be checked
// without a device.
//
// Values come from data and scripts and are not trusted: a rect, offset or size that is not
// finite draws and hits nothing, negative borders count as 0, an image-position or alignment code
// out of range places nothing (image position) or counts as upper left (alignment), and a
// visible rect of no area draws nothing.
//
// Main thread only; nothing is locked.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

class Font;
class Material;
class Texture;
class Texture2D;
class TextMeshGenerator;
class GUIState;

// One interaction state. The background is kept by instance ID; a state counts as present only
// while its background resolves to a texture.
struct GUIStyleState
{
    PPtr<Texture2D> background;
    ColorRGBAf textColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);

    Texture2D* GetBackground() const;

    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(background, "m_Background", "PPtr<Texture2D>");
        transfer.TransferWithTypeString(textColor, "m_TextColor", "ColorRGBA");
    }
};

// Same layout as the managed RectOffset's record (four 32-bit integers).
struct GUIRectOffset
{
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;

    Rectf Add(const Rectf& r) const
    {
        return Rectf(r.x - float(left), r.y - float(top), r.width + float(left + right), r.height + float(top + bottom));
    }
    Rectf Remove(const Rectf& r) const
    {
        return Rectf(r.x + float(left), r.y + float(top), r.width - float(left + right), r.height - float(top + bottom));
    }

    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(left, "m_Left", "int");
        transfer.TransferWithTypeString(right, "m_Right", "int");
        transfer.TransferWithTypeString(top, "m_Top", "int");
        transfer.TransferWithTypeString(bottom, "m_Bottom", "int");
    }
};

enum GUIImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3
};

// Where CalcContentRects puts the parts of a content (a part of zero width is not placed).
struct GUIContentPlacement
{
    Rectf imageRect;
    Rectf textRect;
    Vector2f totalSize;
};

class GUIStyle
{
public:
    enum { kStateCount = 8, kOffsetCount = 4 };
    enum StateIndex { kNormal, kHover, kActive, kFocused, kOnNormal, kOnHover, kOnActive, kOnFocused };
    enum OffsetIndex { kBorder, kMargin, kPadding, kOverflow };

    GUIStyle() = default;

    // The record's fields, in declaration order (the stored form adds the type tree).
    std::string m_Name;
    GUIStyleState m_States[kStateCount];
    GUIRectOffset m_Offsets[kOffsetCount];
    PPtr<Font> m_Font;
    std::int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    std::int32_t m_TextClipping = 0;
    std::int32_t m_ImagePosition = kImageLeft;
    Vector2f m_ContentOffset = Vector2f(0.0f, 0.0f);
    Vector2f clipOffset = Vector2f(0.0f, 0.0f);  // set at run time, not stored
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    std::int32_t m_FontSize = 0;
    std::int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    // The stored form (script fields of skins and scripts). Its order differs from the memory
    // order: font size and style follow the font, and the clip offset is never stored.
    static const char* GetTypeString() { return "GUIStyle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    GUIRectOffset& GetOffset(int index) { return m_Offsets[index]; }
    const GUIRectOffset& Border() const { return m_Offsets[kBorder]; }
    const GUIRectOffset& Padding() const { return m_Offsets[kPadding]; }
    const GUIRectOffset& Overflow() const { return m_Offsets[kOverflow]; }

    // ---- drawing (repaint only) ----------------------------------------------------------------
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
        bool hasKeyboardFocus);
    // Chooses hover, active and focus from the control ID and the current event's mouse.
    void DrawWithContent(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on);
    void DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index, const ColorRGBAf& cursorColor);
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover,
        bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last,
        const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);

    // The state that applies (its background resolves), by the flags; `enabled` is the GUI's.
    const GUIStyleState& GetStyleState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool enabled) const;
    // Which of the eight states GetStyleState gives (its index).
    int GetStyleStateIndex(bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool enabled) const;

    // Image and text placement inside the content rect (the padded rect).
    GUIContentPlacement CalcContentRects(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize) const;

    // ---- measuring -----------------------------------------------------------------------------
    Vector2f CalcSize(GUIState& state, const GUIContent& content);
    float CalcHeight(GUIState& state, const GUIContent& content, float width);
    void CalcMinMaxWidth(GUIState& state, const GUIContent& content, float& minWidth, float& maxWidth);
    float GetLineHeight();
    Vector2f GetCursorPixelPosition(GUIState& state, const Rectf& rect, const GUIContent& content, int index);
    int GetCursorStringIndex(GUIState& state, const Rectf& rect, const GUIContent& content, const Vector2f& position);

    // m_Font when it resolves, else the default GUI font, else the built-in font (null when none).
    Font* GetFont() const;
    // The generator of the content's text in the padded rect, coloured by the normal state's text
    // colour and the GUI tints; null without text or font.
    TextMeshGenerator* GetTextGenerator(GUIState& state, const Rectf& rect, const GUIContent& content);
    TextMeshGenerator* GetTextGeneratorForState(const Rectf& rect, const GUIContent& content, ColorRGBA color);

    // The default GUI font: the given one, or the built-in "Arial.ttf" (none when missing).
    static void SetDefaultFont(Font* font);
    static Font* GetDefaultFont();

private:
    void DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState);
    void DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyleState& styleState);
    void DrawText(const Rectf& textRect, TextMeshGenerator& generator);
    void DrawTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last,
        const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
    void DrawCompositionUnderline(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last,
        const GUIStyleState& styleState);
    float ScaledImageWidthForWrap(const Rectf& paddedRect, const GUIContent& content) const;
};

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    static const char* const kStateNames[kStateCount] = { "m_Normal", "m_Hover", "m_Active", "m_Focused",
        "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused" };
    static const char* const kOffsetNames[kOffsetCount] = { "m_Border", "m_Margin", "m_Padding", "m_Overflow" };
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    for (int i = 0; i < kStateCount; ++i)
        transfer.TransferWithTypeString(m_States[i], kStateNames[i], "GUIStyleState");
    for (int i = 0; i < kOffsetCount; ++i)
        transfer.TransferWithTypeString(m_Offsets[i], kOffsetNames[i], "RectOffset");
    transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>");
    transfer.TransferWithTypeString(m_FontSize, "m_FontSize", "int");
    transfer.TransferWithTypeString(m_FontStyle, "m_FontStyle", "int");
    transfer.TransferWithTypeString(m_Alignment, "m_Alignment", "int");
    transfer.TransferWithTypeString(m_WordWrap, "m_WordWrap", "bool");
    transfer.TransferWithTypeString(m_RichText, "m_RichText", "bool");
    transfer.Align();
    transfer.TransferWithTypeString(m_TextClipping, "m_TextClipping", "int");
    transfer.TransferWithTypeString(m_ImagePosition, "m_ImagePosition", "int");
    transfer.TransferWithTypeString(m_ContentOffset, "m_ContentOffset", "Vector2f", kVectorValue);
    transfer.TransferWithTypeString(m_FixedWidth, "m_FixedWidth", "float");
    transfer.TransferWithTypeString(m_FixedHeight, "m_FixedHeight", "float");
    transfer.TransferWithTypeString(m_StretchWidth, "m_StretchWidth", "bool");
    transfer.TransferWithTypeString(m_StretchHeight, "m_StretchHeight", "bool");
    transfer.Align();
}

// A stored style takes at least 312 bytes: a corrupt element count cannot make a large vector.
template<>
struct SerializeTraits<GUIStyle>
{
    typedef GUIStyle value_type;
    static const char* GetTypeString(const void* = nullptr) { return GUIStyle::GetTypeString(); }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr std::size_t MinimumByteSize() { return 312; }

    template<class TransferFunction>
    static void Transfer(GUIStyle& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// The shared drawing resources of the GUI (made on first use from the built-in shaders; each
// creation also makes the clip texture). Null while the shader cannot be had.
Material* GetGUIBlendMaterial();
Material* GetGUIBlitMaterial();
Material* GetGUITextMaterial();
// The 16 x 16 Alpha8 clip texture: opaque inside a transparent one-texel border.
void InitializeGUIClipTexture();
Texture2D* GetGUIClipTexture();
// Forgets the materials and the clip texture (engine clean-up, tests that rebuild resources).
void ResetGUIDrawingResources();

// Draws a texture into a rect as nine slices (corners unscaled), tinted, through a material
// (null: the blend material). Skips rects and colours that are not finite.
void DrawGUITextureWithBorder(const Rectf& rect, Texture* texture, const ColorRGBAf& tint, const GUIRectOffset& border,
    Material* material = nullptr);

// The Tintcraft sources of the three built-in GUI shaders, which the data-folder builder writes
// into the built-in resources ("Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader",
// "Internal-GUITextureBlit.shader").
const char* GetGUITextureClipShaderSource();
const char* GetGUITextureClipTextShaderSource();
const char* GetGUITextureBlitShaderSource();
