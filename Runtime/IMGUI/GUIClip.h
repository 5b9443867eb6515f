#pragma once
// The GUI clip stack: the nested areas (groups, scroll views) that GUI code draws into, the GUI
// matrix over the whole GUI, and the event's mouse position kept in absolute terms.
//
// Each change of the top rewrites the current event's mouse position and delta into the new local
// space and decides whether the mouse lies inside the area. In a repaint it also works out the
// pixel rect of the area and the matrix that maps local coordinates onto the clip texture (the
// opaque interior of a 16 x 16 texture with a transparent border), which drawing reads back.
//
// Main thread only; nothing is locked. The stack lives from BeginOnGUI to EndOnGUI of one pass,
// with the base record at the bottom, so popping can never empty it during a pass.
//
// Values from scripts are not trusted: a rect or offset that is not finite clips to nothing and
// the mouse is never inside it, and a delta that is not finite reads as 0, so no NaN reaches the
// event or an integer conversion.

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cmath>

// Whether every coordinate of the rectangle is a number (neither NaN nor infinite): the GUI draws
// and hits nothing with any other.
inline bool IsFiniteRect(const Rectf& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

struct InputEvent;

struct GUIClipRecord
{
    Rectf screenRect;       // visible rect in absolute GUI coordinates, cut to the parent's
    Vector2f scrollOffset;  // added to local coordinates inside the area
    Vector2f renderOffset;  // origin of drawing relative to the render target
};

// Whole pixels of the top area on the render target (repaint only).
struct GUIClipPixelRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

class GUIClipState
{
public:
    GUIClipState();

    // Brackets every pass: resets the matrix, pushes the base record and makes it current.
    void BeginOnGUI(InputEvent& event);
    // Reports unbalanced pushes (not for ignored or used events), pops the base record and puts
    // the absolute mouse position and delta back into the event.
    void EndOnGUI(InputEvent& event);
    // Empties the stack (after OnGUI threw); the next pass begins afresh.
    void ResetToEmpty() { m_Stack.clear(); }

    void Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
        bool resetOffset);
    void Pop(InputEvent& event);

    Vector2f UnclipPoint(const Vector2f& point) const;
    Rectf UnclipRect(const Rectf& rect) const;
    Vector2f ClipPoint(const Vector2f& point) const;

    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    // Refuses (with an error) a matrix that has no inverse and keeps the previous one.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);

    // Loads the clip-texture matrix for a rect in local coordinates (into the device too, when
    // there is one); drawing after it is cut at that rect.
    void LoadClipTextureMatrix(const Rectf& rect);

    // Makes the top record current for the event (mouse values, visible rect, and in a repaint
    // the pixel rect and clip-texture matrix).
    void Apply(InputEvent& event);

    int GetStackSize() const { return static_cast<int>(m_Stack.size()); }
    const GUIClipRecord* GetTop() const { return m_Stack.empty() ? nullptr : &m_Stack.back(); }
    bool IsMouseInside() const { return m_MouseInside; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    // Set by the last repaint Apply; the clip-texture rect is (0, 0, 1, 1) before the first.
    const GUIClipPixelRect& GetPixelRect() const { return m_PixelRect; }
    const Rectf& GetClipTextureRect() const { return m_ClipTextureRect; }
    const Matrix4x4f& GetClipTextureMatrix() const { return m_ClipTextureMatrix; }
    // False for a visible rect of no area (or not finite): drawing into it draws nothing, where the
    // clip-texture matrix would hold infinities.
    bool HasDrawableArea() const { return m_HasDrawableArea; }

    // Projective transform of (x, y, 0, 1); (0, 0) when |w| <= 1e-7.
    static Vector2f TransformPoint(const Matrix4x4f& matrix, const Vector2f& point);
    // floor(value + 0.5), clamped to the int range; 0 for a value that is not finite.
    static int RoundToPixel(float value);

private:
    void CalculateMouseValues(InputEvent& event);
    void SetClipTextureMatrix(const Rectf& visibleRect);
    // The device's viewport, projection and view for drawing in the top record's local space.
    void SetGUIClipProjection(const GUIClipRecord& top);

    std::vector<GUIClipRecord> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    bool m_MouseInside;
    GUIClipPixelRect m_PixelRect;
    Rectf m_ClipTextureRect;
    Matrix4x4f m_ClipTextureMatrix;
    bool m_HasDrawableArea;
};
