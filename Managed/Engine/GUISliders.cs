using System;

namespace OrvelEngine
{
    // Sliders, scrollbars and scroll views. Every slider and scrollbar runs through
    // SliderHandler; a scrollbar adds two arrow buttons that step by scrollStepSize while held,
    // and a scroll view shows a clipped window onto a larger content rect with the scrollbars it
    // needs (or is told to show always).
    public partial class GUI
    {
        // ---- sliders -------------------------------------------------------------------------

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, 0f, leftValue, rightValue, slider, thumb, true,
                GUIUtility.GetControlID(sliderHint, FocusType.Native, position));
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, 0f, topValue, bottomValue, slider, thumb, false,
                GUIUtility.GetControlID(sliderHint, FocusType.Native, position));
        }

        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider, GUIStyle thumb, bool horizontal, int id)
        {
            GUIUtility.CheckOnGUI();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horizontal, id).Handle();
        }

        // ---- scrollbars ----------------------------------------------------------------------

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return Scroller(position, value, size, leftValue, rightValue, skin.horizontalScrollbar, skin.horizontalScrollbarThumb,
                skin.horizontalScrollbarLeftButton, skin.horizontalScrollbarRightButton, true);
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
        {
            string name = style.name;
            return Scroller(position, value, size, leftValue, rightValue, style,
                skin.GetStyle(name + GUINames.ScrollbarSuffixes[0]), skin.GetStyle(name + GUINames.ScrollbarSuffixes[1]),
                skin.GetStyle(name + GUINames.ScrollbarSuffixes[2]), true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return Scroller(position, value, size, topValue, bottomValue, skin.verticalScrollbar, skin.verticalScrollbarThumb,
                skin.verticalScrollbarUpButton, skin.verticalScrollbarDownButton, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
        {
            string name = style.name;
            return Scroller(position, value, size, topValue, bottomValue, style,
                skin.GetStyle(name + GUINames.ScrollbarSuffixes[0]), skin.GetStyle(name + GUINames.ScrollbarSuffixes[3]),
                skin.GetStyle(name + GUINames.ScrollbarSuffixes[4]), false);
        }

        static float Scroller(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle slider,
            GUIStyle thumb, GUIStyle leftButton, GUIStyle rightButton, bool horiz)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(sliderHint, FocusType.Passive, position);
            Rect sliderRect, firstRect, secondRect;
            if (horiz)
            {
                float lw = leftButton.fixedWidth, rw = rightButton.fixedWidth;
                sliderRect = new Rect(position.x + lw, position.y, position.width - lw - rw, position.height);
                firstRect = new Rect(position.x, position.y, lw, position.height);
                secondRect = new Rect(position.x + position.width - rw, position.y, rw, position.height);
            }
            else
            {
                float th = leftButton.fixedHeight, bh = rightButton.fixedHeight;
                sliderRect = new Rect(position.x, position.y + th, position.width, position.height - th - bh);
                firstRect = new Rect(position.x, position.y, position.width, th);
                secondRect = new Rect(position.x, position.y + position.height - bh, position.width, bh);
            }
            value = Slider(sliderRect, value, size, leftValue, rightValue, slider, thumb, horiz, id);
            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float direction = leftValue < rightValue ? 1f : -1f;
            if (ScrollerRepeatButton(id, firstRect, leftButton))
                value -= scrollStepSize * direction;
            if (ScrollerRepeatButton(id, secondRect, rightButton))
                value += scrollStepSize * direction;
            if (wasMouseUp && Event.current.type == EventType.Used)
                scrollControlID = 0;
            if (leftValue < rightValue)
                value = Mathf.Clamp(value, leftValue, rightValue - size);
            else
                value = Mathf.Clamp(value, rightValue, leftValue - size);
            return value;
        }

        // True on the first repaint of a press, then, after 250 ms, at most every 30 ms while held.
        static bool ScrollerRepeatButton(int scrollerID, Rect rect, GUIStyle style)
        {
            bool changed = false;
            if (DoRepeatButton(rect, GUIContent.none, style, FocusType.Passive))
            {
                bool firstStep = scrollControlID != scrollerID;
                scrollControlID = scrollerID;
                DateTime now = LocalClock.now;
                if (firstStep)
                {
                    changed = true;
                    nextScrollStepTime = now.AddMilliseconds(250);
                }
                else if (now >= nextScrollStepTime)
                {
                    changed = true;
                    nextScrollStepTime = now.AddMilliseconds(30);
                }
                if (Event.current.type == EventType.Repaint)
                    InternalRepaintEditorWindow();
            }
            return changed;
        }

        // ---- scroll views --------------------------------------------------------------------

        internal class ScrollViewState
        {
            public Rect position;
            public Rect visibleRect;
            public Rect viewRect;
            public Vector2 scrollPosition;
            public bool apply;
            public bool hasScrollTo;
            public Rect scrollTo;
            // Where the content's (0, 0) lies in the GUI's unclipped space in the running pass.
            internal Vector2 contentOrigin;

            internal void ScrollTo(Rect target)
            {
                hasScrollTo = true;
                scrollTo = target;
                Rect r = new Rect(visibleRect.x + scrollPosition.x, visibleRect.y + scrollPosition.y, visibleRect.width, visibleRect.height);
                if (target.xMax > r.xMax)
                    scrollPosition.x += target.xMax - r.xMax;
                if (target.xMin < r.xMin)
                    scrollPosition.x -= r.xMin - target.xMin;
                if (target.yMax > r.yMax)
                    scrollPosition.y += target.yMax - r.yMax;
                if (target.yMin < r.yMin)
                    scrollPosition.y -= r.yMin - target.yMin;
                apply = true;
                hasScrollTo = false;
            }
        }

        // The open scroll views of the running pass. The outermost GUI pass starts it empty, so a
        // pass that threw inside a scroll view leaves nothing behind for the next one.
        internal static GUIObjectStack scrollViewStates { get { return s_ScrollViewStates; } }

        internal static void ClearScrollViewStates() { s_ScrollViewStates.Clear(); }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, skin.horizontalScrollbar, skin.verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                skin.horizontalScrollbar, skin.verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
            GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, null);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
            GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(scrollviewHint, FocusType.Passive);
            ScrollViewState state = (ScrollViewState)GUIUtility.GetStateObject(typeof(ScrollViewState), id);
            if (state.apply)
            {
                scrollPosition = state.scrollPosition;
                state.apply = false;
            }
            state.position = position;
            state.scrollPosition = scrollPosition;
            state.viewRect = viewRect;
            state.visibleRect = new Rect(viewRect.x, viewRect.y, position.width, position.height);
            s_ScrollViewStates.Push(state);
            Rect clip = position;
            switch (Event.current.type)
            {
                case EventType.Layout:
                    // The IDs the two scrollbars take in the other events.
                    GUIUtility.GetControlID(sliderHint, FocusType.Passive);
                    GUIUtility.GetControlID(repeatButtonHint, FocusType.Passive);
                    GUIUtility.GetControlID(repeatButtonHint, FocusType.Passive);
                    GUIUtility.GetControlID(sliderHint, FocusType.Passive);
                    GUIUtility.GetControlID(repeatButtonHint, FocusType.Passive);
                    GUIUtility.GetControlID(repeatButtonHint, FocusType.Passive);
                    break;
                case EventType.Used:
                    break;
                default:
                    bool needH = alwaysShowHorizontal;
                    bool needV = alwaysShowVertical;
                    if (needH || viewRect.width > clip.width)
                        NeedHorizontalBar(state, position, ref clip, horizontalScrollbar, ref needH);
                    if (needV || viewRect.height > clip.height)
                    {
                        state.visibleRect.width = position.width - verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                        clip.width -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                        needV = true;
                        if (!needH && viewRect.width > clip.width)
                            NeedHorizontalBar(state, position, ref clip, horizontalScrollbar, ref needH);
                    }
                    if (Event.current.type == EventType.Repaint && background != null && background != GUIStyle.none)
                        background.Draw(position, position.Contains(Event.current.mousePosition), false, needH && needV, false);
                    if (needH && horizontalScrollbar != GUIStyle.none)
                    {
                        scrollPosition.x = HorizontalScrollbar(
                            new Rect(position.x, position.y + position.height - horizontalScrollbar.fixedHeight, clip.width, horizontalScrollbar.fixedHeight),
                            scrollPosition.x, clip.width, 0f, viewRect.width, horizontalScrollbar);
                    }
                    else
                    {
                        TakeHiddenScrollbarIDs();
                        scrollPosition.x = horizontalScrollbar != GUIStyle.none
                            ? 0f
                            : Mathf.Clamp(scrollPosition.x, 0f, Mathf.Max(viewRect.width - position.width, 0f));
                    }
                    if (needV && verticalScrollbar != GUIStyle.none)
                    {
                        scrollPosition.y = VerticalScrollbar(
                            new Rect(clip.x + clip.width + verticalScrollbar.margin.left, clip.y, verticalScrollbar.fixedWidth, clip.height),
                            scrollPosition.y, clip.height, 0f, viewRect.height, verticalScrollbar);
                    }
                    else
                    {
                        TakeHiddenScrollbarIDs();
                        scrollPosition.y = verticalScrollbar != GUIStyle.none
                            ? 0f
                            : Mathf.Clamp(scrollPosition.y, 0f, Mathf.Max(viewRect.height - position.height, 0f));
                    }
                    break;
            }
            GUIClip.Push(clip, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y)), Vector2.zero, false);
            Rect origin = GUIClip.Unclip(new Rect(0f, 0f, 0f, 0f));
            state.contentOrigin = new Vector2(origin.x, origin.y);
            return scrollPosition;
        }

        // The visible height gains the bar's top margin while the clip loses it (the visible rect
        // is what ScrollTo and the wheel scroll within).
        static void NeedHorizontalBar(ScrollViewState state, Rect position, ref Rect clip, GUIStyle horizontalScrollbar, ref bool needH)
        {
            state.visibleRect.height = position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
            clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
            needH = true;
        }

        static void TakeHiddenScrollbarIDs()
        {
            GUIUtility.GetControlID(sliderHint, FocusType.Passive);
            GUIUtility.GetControlID(repeatButtonHint, FocusType.Passive);
            GUIUtility.GetControlID(repeatButtonHint, FocusType.Passive);
        }

        public static void EndScrollView() { EndScrollView(true); }

        public static void EndScrollView(bool handleScrollWheel)
        {
            ScrollViewState state = (ScrollViewState)s_ScrollViewStates.Peek();
            GUIUtility.CheckOnGUI();
            GUIClip.Pop();
            s_ScrollViewStates.Pop();
            Event evt = Event.current;
            if (handleScrollWheel && evt.type == EventType.ScrollWheel && state.position.Contains(evt.mousePosition))
            {
                Vector2 delta = evt.delta;
                state.scrollPosition.x = Mathf.Clamp(state.scrollPosition.x + delta.x * 20f, 0f,
                    Mathf.Max(state.viewRect.width - state.visibleRect.width, 0f));
                state.scrollPosition.y = Mathf.Clamp(state.scrollPosition.y + delta.y * 20f, 0f,
                    Mathf.Max(state.viewRect.height - state.visibleRect.height, 0f));
                state.apply = true;
                evt.Use();
            }
        }

        // The target in the innermost scroll view's content coordinates, wherever inside the view
        // (a group in it, say) the caller draws: unclipped, then taken back to the content's origin,
        // so the view compares it with the visible part of its content whatever it has scrolled.
        public static void ScrollTo(Rect position)
        {
            ScrollViewState top = GetTopScrollView();
            if (top == null)
                return;
            Rect target = GUIClip.Unclip(position);
            target.x -= top.contentOrigin.x;
            target.y -= top.contentOrigin.y;
            top.ScrollTo(target);
        }

        internal static ScrollViewState GetTopScrollView()
        {
            return s_ScrollViewStates.Count != 0 ? (ScrollViewState)s_ScrollViewStates.Peek() : null;
        }
    }
}
