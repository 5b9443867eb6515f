/*
 * Keeps a stack of nested clip areas and rewrites the input event so that its mouse position is
 * local to the innermost one. BeginOnGUI saves the absolute mouse position and pushes a base area,
 * balanced Push and Pop calls follow, and EndOnGUI gives the event its absolute values back.
 * Changes to the stack or the matrix in between go through Apply, which refreshes the mouse values
 * and, for repaint events, the device's projection and clip texture matrix. Stored screen
 * rectangles are absolute but lie in the space before m_Matrix is applied.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool IsFinite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// One bad component resets both: (5, NaN) becomes (0, 0).
Vector2f FiniteOrZero(const Vector2f& v) { return IsFinite(v) ? v : Vector2f(0.0f, 0.0f); }
}  // namespace

GUIClipState::GUIClipState()
    : m_AbsoluteMousePosition(0.0f, 0.0f), m_AbsoluteLastMousePosition(0.0f, 0.0f), m_VisibleRect(),
      m_MouseInside(false), m_ClipTextureRect(0.0f, 0.0f, 1.0f, 1.0f), m_HasDrawableArea(false)
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_ClipTextureMatrix.SetIdentity();
}

// Treats the point as z = 0 and divides by w, so perspective matrices work too.
Vector2f GUIClipState::TransformPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    // Written as a negated comparison so that a NaN w also lands here, as does a w too close to
    // zero to divide by.
    if (!(std::fabs(w) > 1e-7f))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

int GUIClipState::RoundToPixel(float value)
{
    if (!std::isfinite(value))
        return 0;
    // Clamped first: a float beyond the int range has no integer to become.
    value = std::clamp(value, -2.0e9f, 2.0e9f);
    // Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int>(std::floor(value + 0.5f));
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    m_AbsoluteMousePosition = FiniteOrZero(event.mousePosition);
    m_AbsoluteLastMousePosition = FiniteOrZero(event.mousePosition - event.delta);
    // Without a usable previous position the mouse counts as not having moved, which makes the
    // delta zero instead of a jump from the origin.
    if (!IsFinite(event.mousePosition - event.delta))
        m_AbsoluteLastMousePosition = m_AbsoluteMousePosition;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    // Drops records that an unbalanced previous event left behind.
    m_Stack.clear();
    GUIClipRecord base;
    // The corner and the scroll offset cancel out (-10000 + 10000 = 0), so local coordinates in
    // the base area equal absolute ones, while content at negative positions is still inside it.
    base.screenRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    base.scrollOffset = Vector2f(10000.0f, 10000.0f);
    base.renderOffset = Vector2f(0.0f, 0.0f);
    m_Stack.push_back(base);
    Apply(event);
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    // Ignored and used events may end with clips still pushed without an error.
    if (m_Stack.size() != 1 && event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_Stack.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Removes a single record; surplus ones stay until the next BeginOnGUI.
    if (!m_Stack.empty())
        m_Stack.pop_back();
    event.mousePosition = m_AbsoluteMousePosition;
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
}

void GUIClipState::Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset,
    const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipRecord parent = m_Stack.back();
    GUIClipRecord record;
    if (!IsFiniteRect(rect) || !IsFinite(scrollOffset) || !IsFinite(renderOffset))
    {
        // Nothing sensible can be drawn or hit: an empty area at the parent's corner keeps the
        // stack balanced for the Pop that follows.
        record.screenRect = Rectf(parent.screenRect.x, parent.screenRect.y, 0.0f, 0.0f);
        record.scrollOffset = Vector2f(0.0f, 0.0f);
        record.renderOffset = parent.renderOffset;
        m_Stack.push_back(record);
        Apply(event);
        return;
    }
    // The rect arrives in the parent's local coordinates; adding the parent's corner and scroll
    // offset makes it absolute.
    float x = rect.x + parent.screenRect.x + parent.scrollOffset.x;
    float y = rect.y + parent.screenRect.y + parent.scrollOffset.y;
    float xMax = x + rect.width;
    float yMax = y + rect.height;
    float sx = scrollOffset.x;
    float sy = scrollOffset.y;
    // Cutting the left or top edge moves the cut into the scroll offset, so local 0 stays at the
    // uncut edge. With a parent corner at 50 and no scrolling, a rect at -10 starts at 40: x
    // becomes 50 and sx -10, and 50 - 10 is still 40.
    if (x < parent.screenRect.x)
    {
        sx += x - parent.screenRect.x;
        x = parent.screenRect.x;
    }
    if (y < parent.screenRect.y)
    {
        sy += y - parent.screenRect.y;
        y = parent.screenRect.y;
    }
    xMax = std::min(xMax, parent.screenRect.GetXMax());
    yMax = std::min(yMax, parent.screenRect.GetYMax());
    // A rect wholly outside the parent gets size zero, not a negative one: for a parent ending at
    // 150 and a child from 200 to 250, xMax goes to 150 and back to 200.
    xMax = std::max(xMax, x);
    yMax = std::max(yMax, y);
    record.screenRect = Rectf(x, y, xMax - x, yMax - y);
    record.scrollOffset = Vector2f(sx, sy);
    // Resetting makes local 0 land on target pixel 0 when renderOffset is zero. With x = 50 and sx
    // = -10 the offset is 40, the pixel position 50 - 40 = 10, and adding the scroll offset gives
    // 0.
    if (resetOffset)
        record.renderOffset = Vector2f(x + sx, y + sy) + renderOffset;
    else
        record.renderOffset = parent.renderOffset + renderOffset;
    m_Stack.push_back(record);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    // The base record may only be removed by EndOnGUI, so a surplus Pop changes nothing.
    if (m_Stack.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event);
}

Vector2f GUIClipState::UnclipPoint(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipRecord& top = m_Stack.back();
    const Vector2f transformed = TransformPoint(m_Matrix, point);
    return Vector2f(transformed.x + top.screenRect.x + top.scrollOffset.x,
        transformed.y + top.screenRect.y + top.scrollOffset.y);
}

Rectf GUIClipState::UnclipRect(const Rectf& rect) const
{
    if (m_Stack.empty())
        return Rectf();
    const GUIClipRecord& top = m_Stack.back();
    return Rectf(rect.x + top.scrollOffset.x + top.screenRect.x, rect.y + top.scrollOffset.y + top.screenRect.y,
        rect.width, rect.height);
}

// Reverses the drawing transform: the inverse matrix first, then the offsets. With a scale of 2
// and a corner at 50, absolute 120 becomes 60 - 50 = 10, and drawing 10 gives 2 * (10 + 50) = 120.
Vector2f GUIClipState::ClipPoint(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipRecord& top = m_Stack.back();
    const Vector2f transformed = TransformPoint(m_InverseMatrix, point);
    return Vector2f(transformed.x - top.screenRect.x - top.scrollOffset.x,
        transformed.y - top.screenRect.y - top.scrollOffset.y);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    bool finite = true;
    for (int i = 0; i < 16; ++i)
        finite = finite && std::isfinite(matrix[i]);
    // Inverted into a local so that a rejected matrix leaves the current pair intact and matching.
    Matrix4x4f inverse;
    if (!finite || !InvertMatrix4x4Full(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Stack.empty())
        Apply(event);
}

// Needs a non-empty stack; Apply checks that first.
void GUIClipState::CalculateMouseValues(InputEvent& event)
{
    const GUIClipRecord& top = m_Stack.back();
    event.mousePosition = FiniteOrZero(ClipPoint(m_AbsoluteMousePosition));
    const Vector2f absolute = TransformPoint(m_InverseMatrix, m_AbsoluteMousePosition);
    m_MouseInside = IsFinite(absolute) && top.screenRect.Contains(absolute.x, absolute.y);
    // A scroll event carries its wheel movement in delta, which must survive.
    if (event.type != kEventScrollWheel)
        event.delta = FiniteOrZero(event.mousePosition - ClipPoint(m_AbsoluteLastMousePosition));
}

void GUIClipState::Apply(InputEvent& event)
{
    if (m_Stack.empty())
        return;
    CalculateMouseValues(event);
    const GUIClipRecord& top = m_Stack.back();
    // The visible part in local coordinates: a scroll offset of -10 and a width of 50 give 10 to
    // 60.
    m_VisibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.screenRect.width, top.screenRect.height);
    // Other events leave the pixel rectangle and device state as the last repaint set them.
    if (event.type != kEventRepaint)
        return;
    m_PixelRect.x = RoundToPixel(top.screenRect.x - top.renderOffset.x);
    m_PixelRect.y = RoundToPixel(top.screenRect.y - top.renderOffset.y);
    m_PixelRect.width = RoundToPixel(std::max(top.screenRect.width, 0.0f));
    m_PixelRect.height = RoundToPixel(std::max(top.screenRect.height, 0.0f));
    // Reads m_PixelRect, so it has to follow the rounding above.
    SetGUIClipProjection(top);
    LoadClipTextureMatrix(m_VisibleRect);
}

void GUIClipState::LoadClipTextureMatrix(const Rectf& rect)
{
    SetClipTextureMatrix(rect);
    if (GfxDevice* device = GetGfxDevice())
        device->GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip) = m_ClipTextureMatrix;
}

void GUIClipState::SetGUIClipProjection(const GUIClipRecord& top)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    int targetWidth = 0, targetHeight = 0;
    // An active render texture takes precedence over the screen size.
    if (RenderTexture* target = RenderTexture::GetActive())
    {
        targetWidth = target->GetDataWidth();
        targetHeight = target->GetDataHeight();
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        targetWidth = screen->GetWidth();
        targetHeight = screen->GetHeight();
    }
    // An empty target has no valid orthographic projection, as its extents are divisors.
    if (targetWidth <= 0 || targetHeight <= 0)
        return;
    device->SetViewport(0, 0, targetWidth, targetHeight);
    // Target pixel = M * (p + (X, Y) + scrollOffset), y growing downwards from the top edge.
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, float(targetWidth), float(targetHeight), 0.0f, -1.0f, 100.0f);
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(float(m_PixelRect.x) + top.scrollOffset.x, float(m_PixelRect.y) + top.scrollOffset.y, 0.0f));
    // The rightmost factor acts first: a vertex is shifted, then transformed by the GUI matrix,
    // then projected. Only the pixel origin is rounded; a fractional scroll offset is kept.
    Matrix4x4f projection = ortho;
    projection *= m_Matrix;
    projection *= shift;
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::identity);
}

void GUIClipState::SetClipTextureMatrix(const Rectf& r)
{
    m_ClipTextureRect = r;
    m_HasDrawableArea = IsFiniteRect(r) && r.width > 0.0f && r.height > 0.0f;
    m_ClipTextureMatrix.SetIdentity();
    if (!m_HasDrawableArea)
    {
        // No area: everything maps onto the transparent border texel instead of to infinity.
        m_ClipTextureMatrix.Get(0, 0) = 0.0f;
        m_ClipTextureMatrix.Get(1, 1) = 0.0f;
        return;
    }
    // Maps the rect onto 0.0625 to 0.9375, leaving a margin for points outside it. For x = 10 and
    // width 50 the scale is 0.0175 and the offset -0.1125, so 10 gives 0.0625 and 60 gives 0.9375.
    const float scaleX = 0.875f / r.width;
    const float scaleY = 0.875f / r.height;
    m_ClipTextureMatrix.Get(0, 0) = scaleX;
    m_ClipTextureMatrix.Get(1, 1) = scaleY;
    m_ClipTextureMatrix.Get(0, 3) = 0.0625f - scaleX * r.x;
    m_ClipTextureMatrix.Get(1, 3) = 0.0625f - scaleY * r.y;
}
