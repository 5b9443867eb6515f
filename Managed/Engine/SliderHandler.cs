using System;

namespace OrvelEngine
{
    // The drag of one slider control, kept between passes as the control's state object.
    internal class SliderDragState
    {
        public float dragStartPosition;
        public float dragStartValue;
        public bool isDragging;
    }

    // The behaviour of every slider and scrollbar: the thumb's geometry, the mapping between the
    // mouse and the value, thumb drags and trough presses that page by nine tenths of the thumb
    // (at once, then after 250 ms and every 30 ms while held on the same side).
    //
    // The range may be reversed (end below start) or empty (start equal to end). An empty range
    // has no pixels per value: the thumb sits at the start and every handler returns the value
    // it was given, so no division by the empty range ever reaches a rect or a result.
    internal struct SliderHandler
    {
        const float kMinimumHitSize = 12f;
        const double kFirstRepeatMilliseconds = 250;
        const double kRepeatMilliseconds = 30;

        readonly Rect position;
        readonly float currentValue;
        readonly float size;
        readonly float start;
        readonly float end;
        readonly GUIStyle slider;
        readonly GUIStyle thumb;
        readonly bool horizontal;
        readonly int id;

        public SliderHandler(Rect position, float currentValue, float size, float start, float end,
            GUIStyle slider, GUIStyle thumb, bool horizontal, int id)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.slider = slider;
            this.thumb = thumb;
            this.horizontal = horizontal;
            this.id = id;
        }

        public float Handle()
        {
            if (slider == null || thumb == null)
                return currentValue;
            switch (EventTypeForControl())
            {
                case EventType.MouseDown: return HandleMouseDown();
                case EventType.MouseDrag: return HandleMouseDrag();
                case EventType.MouseUp: return HandleMouseUp();
                case EventType.Repaint: return HandleRepaint();
                default: return currentValue;
            }
        }

        float HandleMouseDown()
        {
            Event evt = CurrentGUIEvent();
            if (!position.Contains(evt.mousePosition) || IsRangeEmpty())
                return currentValue;
            GUI.sliderTroughState = 0;
            GUIUtility.hotControl = id;
            evt.Use();
            if (ThumbHitRect().Contains(evt.mousePosition))
            {
                BeginDrag(ClampedValue());
                return currentValue;
            }
            GUI.changed = true;
            if (AllowsPageSteps())
            {
                DragState().isDragging = false;
                GUI.nextScrollStepTime = LocalClock.now.AddMilliseconds(kFirstRepeatMilliseconds);
                GUI.sliderTroughState = TroughSideUnderMouse();
                return PageStepValue();
            }
            float v = ValueAtMouse();
            BeginDrag(v);
            return ClampToRange(v);
        }

        float HandleMouseDrag()
        {
            if (GUIUtility.hotControl != id)
                return currentValue;
            SliderDragState drag = DragState();
            if (!drag.isDragging)
                return currentValue;
            float ppv = PixelsPerValue();
            if (ppv == 0f)
                return currentValue;
            GUI.changed = true;
            CurrentGUIEvent().Use();
            return ClampToRange(drag.dragStartValue + (MouseAlongAxis() - drag.dragStartPosition) / ppv);
        }

        float HandleMouseUp()
        {
            if (GUIUtility.hotControl == id)
            {
                CurrentGUIEvent().Use();
                GUIUtility.hotControl = 0;
            }
            return currentValue;
        }

        float HandleRepaint()
        {
            slider.Draw(position, GUIContent.none, id);
            Rect thumbArea = ThumbArea();
            thumb.Draw(thumbArea, GUIContent.none, id);
            Event evt = CurrentGUIEvent();
            if (GUIUtility.hotControl != id || !position.Contains(evt.mousePosition) || IsRangeEmpty())
                return currentValue;
            if (thumbArea.Contains(evt.mousePosition))
            {
                // The repeated page steps have reached the thumb.
                if (GUI.sliderTroughState != 0)
                    GUIUtility.hotControl = 0;
                return currentValue;
            }
            GUI.InternalRepaintEditorWindow();
            DateTime now = LocalClock.now;
            if (now < GUI.nextScrollStepTime || TroughSideUnderMouse() != GUI.sliderTroughState)
                return currentValue;
            GUI.nextScrollStepTime = now.AddMilliseconds(kRepeatMilliseconds);
            if (AllowsPageSteps())
            {
                DragState().isDragging = false;
                GUI.changed = true;
                return PageStepValue();
            }
            return ClampedValue();
        }

        EventType EventTypeForControl() { return CurrentGUIEvent().GetTypeForControl(id); }

        Event CurrentGUIEvent() { return Event.current; }

        float MouseAlongAxis()
        {
            Vector2 mouse = CurrentGUIEvent().mousePosition;
            return horizontal ? mouse.x - position.x : mouse.y - position.y;
        }

        int TroughSideUnderMouse()
        {
            Vector2 mouse = CurrentGUIEvent().mousePosition;
            Rect area = ThumbArea();
            float along = horizontal ? mouse.x : mouse.y;
            return along > (horizontal ? area.x : area.y) ? 1 : -1;
        }

        bool IsRangeEmpty() { return start == end; }

        bool AllowsPageSteps() { return size != 0f && GUI.usePageScrollbars; }

        float RangeMin() { return Mathf.Min(start, end); }

        float RangeMax() { return Mathf.Max(start, end) - size; }

        // A value that is not a number (a script's, or from bounds that are not) reads as the
        // range's start, so no NaN reaches the thumb or goes back to the script.
        float ClampToRange(float value)
        {
            if (float.IsNaN(value))
                return float.IsNaN(RangeMin()) ? 0f : RangeMin();
            float clamped = Mathf.Clamp(value, RangeMin(), RangeMax());
            return float.IsNaN(clamped) ? 0f : clamped;
        }

        float ClampedValue() { return ClampToRange(currentValue); }

        float ThumbLength()
        {
            if (horizontal)
                return thumb.fixedWidth != 0f ? thumb.fixedWidth : thumb.padding.horizontal;
            return thumb.fixedHeight != 0f ? thumb.fixedHeight : thumb.padding.vertical;
        }

        // 0 for an empty range (and for any range too wide or narrow to give a finite number).
        float PixelsPerValue()
        {
            if (IsRangeEmpty())
                return 0f;
            float pixels = horizontal
                ? position.width - slider.padding.horizontal - ThumbLength()
                : position.height - slider.padding.vertical - ThumbLength();
            float ppv = pixels / (end - start);
            return float.IsNaN(ppv) || float.IsInfinity(ppv) ? 0f : ppv;
        }

        Rect ThumbArea() { return horizontal ? HorizontalThumbArea() : VerticalThumbArea(); }

        Rect HorizontalThumbArea()
        {
            RectOffset p = slider.padding;
            float ppv = PixelsPerValue();
            float t = ThumbLength();
            if (start < end)
                return new Rect((ClampedValue() - start) * ppv + position.x + p.left, position.y + p.top,
                    size * ppv + t, position.height - p.vertical);
            return new Rect((ClampedValue() + size - start) * ppv + position.x + p.left, position.y,
                size * -ppv + t, position.height);
        }

        Rect VerticalThumbArea()
        {
            RectOffset p = slider.padding;
            float ppv = PixelsPerValue();
            float t = ThumbLength();
            if (start < end)
                return new Rect(position.x + p.left, (ClampedValue() - start) * ppv + position.y + p.top,
                    position.width - p.horizontal, size * ppv + t);
            return new Rect(position.x + p.left, (ClampedValue() + size - start) * ppv + position.y + p.top,
                position.width - p.horizontal, size * -ppv + t);
        }

        Rect ThumbHitRect()
        {
            Rect r = ThumbArea();
            if (r.width < kMinimumHitSize)
            {
                r.x -= (kMinimumHitSize - r.width) / 2f;
                r.width = kMinimumHitSize;
            }
            if (r.height < kMinimumHitSize)
            {
                r.y -= (kMinimumHitSize - r.height) / 2f;
                r.height = kMinimumHitSize;
            }
            return r;
        }

        float ValueAtMouse()
        {
            float ppv = PixelsPerValue();
            if (ppv == 0f)
                return currentValue;
            Rect area = ThumbArea();
            float half = (horizontal ? area.width : area.height) / 2f;
            return (MouseAlongAxis() - half) / ppv + start - size / 2f;
        }

        float PageStepBoundary()
        {
            Rect area = ThumbArea();
            return horizontal ? area.x + area.width - position.x : area.y + area.height - position.y;
        }

        float PageStepValue()
        {
            float d = end < start ? -1f : 1f;
            float v = PageStepBoundary() < MouseAlongAxis()
                ? currentValue + size * d * 0.9f
                : currentValue - size * d * 0.9f;
            return ClampToRange(v);
        }

        void BeginDrag(float value)
        {
            SliderDragState drag = DragState();
            drag.dragStartPosition = MouseAlongAxis();
            drag.dragStartValue = value;
            drag.isDragging = true;
        }

        SliderDragState DragState()
        {
            return (SliderDragState)GUIUtility.GetStateObject(typeof(SliderDragState), id);
        }
    }

    // The clock of the GUI's repeat timing (arrow and trough repeats). It counts the player's
    // real time since start-up, which only moves forward (a stepped clock in tests and replays),
    // from the local date and time at first use: setting the wall clock back or forward neither
    // stalls nor fires the repeats.
    internal static class LocalClock
    {
        static readonly DateTime s_Origin = DateTime.Now;
        static readonly double s_OriginSeconds = Time.realtimeSinceStartup;

        public static DateTime now
        {
            get
            {
                double seconds = Time.realtimeSinceStartup - s_OriginSeconds;
                return s_Origin.AddTicks((long)(seconds * TimeSpan.TicksPerSecond));
            }
        }
    }

    // The GUI's stacks of open scroll views and layout groups.
    internal class GUIObjectStack : System.Collections.Stack
    {
        public GUIObjectStack() : base()
        {
        }
    }
}
