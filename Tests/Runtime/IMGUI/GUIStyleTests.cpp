#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/EngineClasses.h"

namespace
{
class GUIStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineClassesOnce();
        GetGUIGlobalState().hotControl = 0;
    }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
        GetGUIGlobalState().hotControl = 0;
    }

    Texture2D* Texture(int width, int height)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
        m_Made.push_back(texture);
        return texture;
    }

    // A pass over one event, with the base clip record in place.
    void Begin(int type, Vector2f mouse = Vector2f(0.0f, 0.0f))
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = mouse;
        state.MakeEventCurrent(event);
        state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
        state.BeginOnGUI(behaviour);
    }
    void End()
    {
        state.EndOnGUI();
        state.GetClipState().EndOnGUI(state.GetCurrentEvent());
    }

    std::vector<Object*> m_Made;
    GUIState state;
    BehaviourGUIState behaviour;
};
}  // namespace

// Which state draws: hover only with a hover background, active only while hovered, the
// disabled GUI always the normal one; "on" falls back to onNormal, then normal.
TEST_F(GUIStyleTest, TheStateChoiceTable)
{
    enum { N = GUIStyle::kNormal, H = GUIStyle::kHover, A = GUIStyle::kActive, F = GUIStyle::kFocused,
        ON = GUIStyle::kOnNormal, OH = GUIStyle::kOnHover, OA = GUIStyle::kOnActive };
    struct Case
    {
        const char* backgrounds;  // which of the eight states have one, in state order
        bool hover, active, on, focus, enabled;
        int expected;
    };
    const Case cases[] = {
        {"NHA.....", true, false, false, false, true, H},
        {"NHA.....", true, true, false, false, true, A},
        {"NH......", true, true, false, false, true, H},   // pressed, no active background
        {"N.A.....", true, false, false, false, true, N},  // hovered, no hover background
        {"N.A.....", false, true, false, false, true, N},  // active needs hover
        {"NHAF....", false, false, false, true, true, F},
        {"NH......", false, false, false, true, true, H},  // focus falls back to hover
        {"NHA.....", true, true, false, false, false, N},  // disabled
        {"N...O...", false, false, true, false, true, ON},
        {"N...OH..", true, false, true, false, true, OH},
        {"N...OHA.", true, false, true, false, true, OH},
        {"N...OHOA", true, true, true, false, true, OA},
        {"N...OH..", true, false, true, false, false, ON},  // disabled "on"
        {"N.......", true, false, true, false, false, N},   // no onNormal
        {"........", true, true, true, true, true, N},
    };
    for (const Case& c : cases)
    {
        GUIStyle style;
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            if (c.backgrounds[i] != '.')
                style.m_States[i].background = Texture(4, 4);
        EXPECT_EQ(style.GetStyleStateIndex(c.hover, c.active, c.on, c.focus, c.enabled), c.expected)
            << c.backgrounds << " hover " << c.hover << " active " << c.active << " on " << c.on << " focus " << c.focus
            << " enabled " << c.enabled;
    }
}

// Image and text placement: the nine alignments, the content offset, the image scaled to fit,
// the text one pixel after an image on its left.
TEST_F(GUIStyleTest, ContentPlacement)
{
    struct Case
    {
        int imagePosition, alignment;
        Vector2f offset, image, text;
        Rectf expectedImage, expectedText;
        Rectf content = Rectf(0, 0, 100, 50);
    };
    const Rectf zero(0, 0, 0, 0);
    const Case cases[] = {
        {kTextOnly, 0, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(0, 0, 10, 10)},
        {kTextOnly, 1, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(45, 0, 10, 10)},
        {kTextOnly, 2, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(90, 0, 10, 10)},
        {kTextOnly, 3, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(0, 20, 10, 10)},
        {kTextOnly, 4, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(45, 20, 10, 10)},
        {kTextOnly, 5, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(90, 20, 10, 10)},
        {kTextOnly, 6, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(0, 40, 10, 10)},
        {kTextOnly, 7, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(45, 40, 10, 10)},
        {kTextOnly, 8, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(90, 40, 10, 10)},
        {kTextOnly, 42, {0, 0}, {0, 0}, {10, 10}, zero, Rectf(0, 0, 10, 10)},  // out of range: upper left
        {kTextOnly, 0, {3, -2}, {0, 0}, {10, 10}, zero, Rectf(3, -2, 10, 10)},
        // 64 x 64 image left of no text in a 40 pixel high rect: scaled to 40 x 40.
        {kImageLeft, 0, {0, 0}, {64, 64}, {0, 0}, Rectf(0, 5, 40, 40), zero, Rectf(0, 5, 200, 40)},
        {kImageLeft, 0, {0, 0}, {20, 20}, {30, 10}, Rectf(0, 0, 20, 20), Rectf(21, 5, 30, 10)},
        {kImageAbove, 1, {0, 0}, {20, 20}, {30, 10}, Rectf(40, 0, 20, 20), Rectf(35, 20, 30, 10)},
        {kImageOnly, 4, {0, 0}, {20, 10}, {30, 10}, Rectf(40, 20, 20, 10), zero},
        {7, 0, {0, 0}, {20, 10}, {30, 10}, zero, zero},  // unknown image position places nothing
    };
    for (const Case& c : cases)
    {
        GUIStyle style;
        style.m_ImagePosition = c.imagePosition;
        style.m_Alignment = c.alignment;
        style.m_ContentOffset = c.offset;
        const GUIContentPlacement placement = style.CalcContentRects(c.content, c.image, c.text);
        const Rectf& image = placement.imageRect;
        const Rectf& text = placement.textRect;
        EXPECT_EQ(image.x, c.expectedImage.x) << c.imagePosition << "/" << c.alignment;
        EXPECT_EQ(image.y, c.expectedImage.y) << c.imagePosition << "/" << c.alignment;
        EXPECT_EQ(image.width, c.expectedImage.width) << c.imagePosition << "/" << c.alignment;
        EXPECT_EQ(image.height, c.expectedImage.height) << c.imagePosition << "/" << c.alignment;
        EXPECT_EQ(text.x, c.expectedText.x) << c.imagePosition << "/" << c.alignment;
        EXPECT_EQ(text.y, c.expectedText.y) << c.imagePosition << "/" << c.alignment;
        EXPECT_EQ(text.width, c.expectedText.width) << c.imagePosition << "/" << c.alignment;
    }
}

// A control smaller than its padding: "image only" scales by a negative factor, which draws no
// image instead of a mirrored one.
TEST_F(GUIStyleTest, ANegativeScaleDrawsNoImage)
{
    GUIStyle style;
    style.m_ImagePosition = kImageOnly;
    const GUIContentPlacement placement = style.CalcContentRects(Rectf(0, 0, -10, -6), Vector2f(16, 16), Vector2f(0, 0));
    EXPECT_EQ(placement.imageRect.width, 0.0f);
    EXPECT_FALSE(std::signbit(placement.totalSize.x) && placement.totalSize.x != 0.0f);
}

// Measuring without any font: an empty content is its padding; a fixed size wins.
TEST_F(GUIStyleTest, MeasuringWithoutText)
{
    GUIStyle style;
    style.GetOffset(GUIStyle::kPadding) = GUIRectOffset{3, 5, 2, 4};
    GUIContent empty;
    Texture2D* image = Texture(20, 10);
    GUIContent withImage;
    withImage.image = image->GetInstanceID();
    EXPECT_EQ(style.CalcSize(state, withImage).x, 28.0f);
    EXPECT_EQ(style.CalcSize(state, withImage).y, 16.0f);
    style.m_ImagePosition = kImageAbove;
    EXPECT_EQ(style.CalcHeight(state, withImage, 100.0f), 16.0f);
    float minWidth = 0, maxWidth = 0;
    style.m_ImagePosition = kImageOnly;
    style.CalcMinMaxWidth(state, withImage, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 28.0f);
    EXPECT_EQ(maxWidth, 28.0f);
    style.m_FixedWidth = 80.0f;
    style.CalcMinMaxWidth(state, empty, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 80.0f);
    EXPECT_EQ(maxWidth, 80.0f);
    style.m_FixedHeight = 30.0f;
    EXPECT_EQ(style.CalcSize(state, empty).x, 80.0f);
    EXPECT_EQ(style.CalcSize(state, empty).y, 30.0f);
}

// The button: a press inside takes the hot control, the release inside clicks once, a release
// outside releases without a click; space clicks only with keyboard focus.
TEST_F(GUIStyleTest, TheButtonsPressRules)
{
    GUIStyle style;
    GUIContent content;
    const Rectf rect(10, 10, 40, 20);
    auto run = [&](int type, Vector2f mouse, std::uint16_t character = 0) {
        Begin(type, mouse);
        state.GetCurrentEvent().character = character;
        const bool clicked = GUIControls::DoButton(state, rect, content, style);
        const int left = state.GetCurrentEvent().type;
        End();
        return std::make_pair(clicked, left);
    };
    EXPECT_FALSE(run(kEventMouseDown, Vector2f(20, 20)).first);
    const int id = GetGUIGlobalState().hotControl;
    EXPECT_NE(id, 0);
    auto up = run(kEventMouseUp, Vector2f(20, 20));
    EXPECT_TRUE(up.first);
    EXPECT_EQ(up.second, int(InputEvent::kUsed));
    EXPECT_EQ(GetGUIGlobalState().hotControl, 0);
    EXPECT_FALSE(run(kEventMouseUp, Vector2f(20, 20)).first);
    run(kEventMouseDown, Vector2f(20, 20));
    EXPECT_FALSE(run(kEventMouseUp, Vector2f(80, 80)).first);
    EXPECT_EQ(GetGUIGlobalState().hotControl, 0);
    // Space: only the focused button.
    EXPECT_FALSE(run(kEventKeyDown, Vector2f(20, 20), 32).first);
    state.keyboardControl = id;
    auto space = run(kEventKeyDown, Vector2f(20, 20), 32);
    EXPECT_TRUE(space.first);
    EXPECT_EQ(space.second, int(InputEvent::kUsed));
    state.keyboardControl = 0;
    // A rect that is not finite is never hit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Begin(kEventMouseDown, Vector2f(20, 20));
    EXPECT_FALSE(GUIControls::DoButton(state, Rectf(nan, 0, 10, 10), content, style));
    End();
    EXPECT_EQ(GetGUIGlobalState().hotControl, 0);
}

// The toggle inverts where the button would click, and keeps its value otherwise.
TEST_F(GUIStyleTest, TheToggleFlips)
{
    GUIStyle style;
    GUIContent content;
    const Rectf rect(0, 0, 20, 20);
    Begin(kEventMouseDown, Vector2f(5, 5));
    const int id = state.GetControlID(7, kFocusNative);
    EXPECT_TRUE(GUIControls::DoToggle(state, rect, id, true, content, style));
    End();
    Begin(kEventMouseUp, Vector2f(5, 5));
    EXPECT_EQ(state.GetControlID(7, kFocusNative), id);
    EXPECT_FALSE(GUIControls::DoToggle(state, rect, id, true, content, style));
    EXPECT_EQ(state.changed, 1);
    End();
}
