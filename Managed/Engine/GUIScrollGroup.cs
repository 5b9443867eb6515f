namespace OrvelEngine
{
    // The group of a laid-out scroll view. Along a scrollable direction it reports at most 32
    // pixels as its minimum (unless options fix it), so the outer layout may shrink it, and keeps
    // the content's own limits (calcMin/Max) for the view's content rectangle (clientWidth,
    // clientHeight). It decides whether the horizontal bar is needed, and when the content does
    // not fit vertically it places the content again, narrowed by the vertical bar.
    internal sealed class GUIScrollGroup : GUILayoutGroup
    {
        const float kMinimumScrollableSize = 32f;

        public float calcMinWidth;
        public float calcMaxWidth;
        public float calcMinHeight;
        public float calcMaxHeight;
        public float clientWidth;
        public float clientHeight;
        public bool allowHorizontalScroll = true;
        public bool allowVerticalScroll = true;
        public bool needsHorizontalScrollbar;
        public bool needsVerticalScrollbar;
        public GUIStyle horizontalScrollbar;
        public GUIStyle verticalScrollbar;

        // The room the vertical bar takes beside the content (none without a bar style).
        float VerticalBarRoom()
        {
            return verticalScrollbar == null ? 0f : verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
        }

        // The room the horizontal bar takes below the content.
        float HorizontalBarRoom()
        {
            return horizontalScrollbar == null ? 0f : horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
        }

        // What a scrollable direction reports to the parent: at most the small minimum, unless
        // options gave limits before the pass (those are kept, and a maximum stops stretching).
        static void ReportScrollable(ref float min, ref float max, ref int stretch, float optionMin, float optionMax)
        {
            if (min > kMinimumScrollableSize)
                min = kMinimumScrollableSize;
            if (optionMin != 0f)
                min = optionMin;
            if (optionMax != 0f)
            {
                max = optionMax;
                stretch = 0;
            }
        }

        public override void CalcWidth()
        {
            float rememberedMin = minWidth;
            float rememberedMax = maxWidth;
            if (allowHorizontalScroll)
            {
                minWidth = 0f;
                maxWidth = 0f;
            }
            base.CalcWidth();
            calcMinWidth = minWidth;
            calcMaxWidth = maxWidth;
            if (allowHorizontalScroll)
                ReportScrollable(ref minWidth, ref maxWidth, ref stretchWidth, rememberedMin, rememberedMax);
        }

        public override void SetHorizontal(float x, float width)
        {
            float avail = needsVerticalScrollbar ? width - VerticalBarRoom() : width;
            if (allowHorizontalScroll && avail < calcMinWidth)
            {
                needsHorizontalScrollbar = true;
                minWidth = calcMinWidth;
                maxWidth = calcMaxWidth;
                base.SetHorizontal(x, calcMinWidth);
                rect.width = width;
                clientWidth = calcMinWidth;
            }
            else
            {
                needsHorizontalScrollbar = false;
                if (allowHorizontalScroll)
                {
                    minWidth = calcMinWidth;
                    maxWidth = calcMaxWidth;
                }
                base.SetHorizontal(x, avail);
                rect.width = width;
                clientWidth = avail;
            }
        }

        public override void CalcHeight()
        {
            float rememberedMin = minHeight;
            float rememberedMax = maxHeight;
            if (allowVerticalScroll)
            {
                minHeight = 0f;
                maxHeight = 0f;
            }
            base.CalcHeight();
            calcMinHeight = minHeight;
            calcMaxHeight = maxHeight;
            if (needsHorizontalScrollbar)
            {
                float extra = HorizontalBarRoom();
                minHeight += extra;
                maxHeight += extra;
            }
            if (allowVerticalScroll)
                ReportScrollable(ref minHeight, ref maxHeight, ref stretchHeight, rememberedMin, rememberedMax);
        }

        public override void SetVertical(float y, float height)
        {
            float avail = height;
            if (needsHorizontalScrollbar)
                avail -= HorizontalBarRoom();
            if (allowVerticalScroll && avail < calcMinHeight)
            {
                if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
                {
                    // The content does not fit: place it again beside the vertical bar.
                    clientWidth = rect.width - VerticalBarRoom();
                    if (clientWidth < calcMinWidth)
                        clientWidth = calcMinWidth;
                    float outerWidth = rect.width;
                    SetHorizontal(rect.x, clientWidth);
                    CalcHeight();
                    rect.width = outerWidth;
                }
                float rememberedMin = minHeight, rememberedMax = maxHeight;
                minHeight = calcMinHeight;
                maxHeight = calcMaxHeight;
                base.SetVertical(y, calcMinHeight);
                minHeight = rememberedMin;
                maxHeight = rememberedMax;
                rect.height = height;
                clientHeight = calcMinHeight;
            }
            else
            {
                if (allowVerticalScroll)
                {
                    minHeight = calcMinHeight;
                    maxHeight = calcMaxHeight;
                }
                base.SetVertical(y, avail);
                rect.height = height;
                clientHeight = avail;
            }
        }
    }
}
