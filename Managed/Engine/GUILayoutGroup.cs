using System;
using System.Collections.Generic;
using System.Text;

namespace OrvelEngine
{
    // A laid-out group: its children stacked top to bottom (isVertical) or left to right.
    //
    // Along its direction a group shares space in two stages: every child first grows from its
    // minimum towards its maximum by one common fraction t of the slack between the summed minima
    // and maxima; only space beyond the summed maxima goes to the stretching children, in
    // proportion to their stretch weights. Positions and sizes handed to children are rounded
    // (ties to even) along the direction only. Neighbours' margins collapse: two children are the
    // larger of their facing margins apart, plus spacing. Across the direction a child is inset by
    // the larger of its own margin and the group's padding; a group without a style passes its
    // children's outer margins up to its parent instead (groupMargin).
    //
    // Spaces (entries carrying GUILayoutUtility.spaceStyle) take part in the sums and stretch
    // weights but have no margins and get no spacing.
    internal class GUILayoutGroup : GUILayoutEntry
    {
        public List<GUILayoutEntry> entries = new List<GUILayoutEntry>();
        public bool isVertical = true;
        public bool resetCoords;
        public float spacing;
        public bool isWindow;
        public int windowID = -1;
        int m_Cursor;
        internal int stretchableCountX;
        internal int stretchableCountY;
        internal bool hasWidthOption;
        internal bool hasHeightOption;
        internal float childMinWidth;
        internal float childMaxWidth;
        internal float childMinHeight;
        internal float childMaxHeight;
        readonly RectOffset m_GroupMargin = new RectOffset();

        public GUILayoutGroup() : base(0f, 0f, 0f, 0f, GUIStyle.none)
        {
        }

        public override RectOffset margin
        {
            get { return m_GroupMargin; }
        }

        internal int cursor { get { return m_Cursor; } }

        public override void ApplyOptions(GUILayoutOption[] options)
        {
            if (options == null)
                return;
            base.ApplyOptions(options);
            foreach (GUILayoutOption option in options)
            {
                float size;
                switch (option.type)
                {
                    case GUILayoutOption.Type.fixedWidth:
                    case GUILayoutOption.Type.minWidth:
                    case GUILayoutOption.Type.maxWidth:
                        if (IsFinite(option, out size))
                            hasWidthOption = true;
                        break;
                    case GUILayoutOption.Type.fixedHeight:
                    case GUILayoutOption.Type.minHeight:
                    case GUILayoutOption.Type.maxHeight:
                        if (IsFinite(option, out size))
                            hasHeightOption = true;
                        break;
                    case GUILayoutOption.Type.spacing:
                        spacing = (int)option.value;
                        break;
                }
            }
        }

        // The base pass already reported a non-finite size; here it only leaves the flags alone.
        static bool IsFinite(GUILayoutOption option, out float size)
        {
            size = (float)option.value;
            return !float.IsNaN(size) && !float.IsInfinity(size);
        }

        protected override void ApplyStyleSettings(GUIStyle style)
        {
            base.ApplyStyleSettings(style);
            RectOffset m = style.margin;
            m_GroupMargin.left = m.left;
            m_GroupMargin.right = m.right;
            m_GroupMargin.top = m.top;
            m_GroupMargin.bottom = m.bottom;
        }

        public void Add(GUILayoutEntry entry)
        {
            entries.Add(entry);
        }

        public void ResetCursor()
        {
            m_Cursor = 0;
        }

        // The next entry added in the layout event. Running past the end means this event's GUI
        // code made more laid-out calls than the layout event did.
        public GUILayoutEntry GetNext()
        {
            if (m_Cursor < entries.Count)
                return entries[m_Cursor++];
            Event current = Event.current;
            throw new ArgumentException("Getting control " + m_Cursor + "'s position in a group with only " + entries.Count +
                " controls when doing " + (current != null ? current.rawType.ToString() : "no event") +
                ": the GUI code made other laid-out calls than in the layout event");
        }

        static bool IsSpace(GUILayoutEntry entry)
        {
            return ReferenceEquals(entry.style, GUILayoutUtility.spaceStyleInternal);
        }

        // ---- widths --------------------------------------------------------------------------

        public override void CalcWidth()
        {
            if (entries.Count == 0)
            {
                maxWidth = minWidth = style.padding.horizontal;
                return;
            }
            int leftMargin = 0, rightMargin = 0;
            childMinWidth = 0f;
            childMaxWidth = 0f;
            stretchableCountX = 0;
            bool first = true;
            if (isVertical)
            {
                foreach (GUILayoutEntry entry in entries)
                {
                    entry.CalcWidth();
                    RectOffset m = entry.margin;
                    if (!IsSpace(entry))
                    {
                        int left = m.left, right = m.right;
                        if (first)
                        {
                            leftMargin = left;
                            rightMargin = right;
                            first = false;
                        }
                        else
                        {
                            leftMargin = Mathf.Min(left, leftMargin);
                            rightMargin = Mathf.Min(right, rightMargin);
                        }
                        int horizontal = left + right;
                        childMinWidth = Mathf.Max(entry.minWidth + horizontal, childMinWidth);
                        childMaxWidth = Mathf.Max(entry.maxWidth + horizontal, childMaxWidth);
                    }
                    stretchableCountX += entry.stretchWidth;
                }
                childMinWidth -= leftMargin + rightMargin;
                childMaxWidth -= leftMargin + rightMargin;
            }
            else
            {
                int lastMargin = 0;
                foreach (GUILayoutEntry entry in entries)
                {
                    entry.CalcWidth();
                    if (!IsSpace(entry))
                    {
                        RectOffset m = entry.margin;
                        int gap;
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                        {
                            gap = Mathf.Max(lastMargin, m.left);
                        }
                        childMinWidth += entry.minWidth + spacing + gap;
                        childMaxWidth += entry.maxWidth + spacing + gap;
                        lastMargin = m.right;
                    }
                    else
                    {
                        childMinWidth += entry.minWidth;
                        childMaxWidth += entry.maxWidth;
                    }
                    stretchableCountX += entry.stretchWidth;
                }
                childMinWidth -= spacing;
                childMaxWidth -= spacing;
                leftMargin = entries[0].margin.left;
                rightMargin = lastMargin;
            }

            float leftPad, rightPad;
            GUIStyle own = style;
            bool styled = !ReferenceEquals(own, GUIStyle.none);
            if (styled || hasHeightOption)
            {
                RectOffset padding = own.padding;
                leftPad = Mathf.Max(padding.left, leftMargin);
                rightPad = Mathf.Max(padding.right, rightMargin);
            }
            else
            {
                m_GroupMargin.left = leftMargin;
                m_GroupMargin.right = rightMargin;
                leftPad = rightPad = 0f;
            }

            minWidth = Mathf.Max(minWidth, childMinWidth + leftPad + rightPad);
            if (maxWidth == 0f)
            {
                stretchWidth += stretchableCountX + (own.stretchWidth ? 1 : 0);
                maxWidth = childMaxWidth + leftPad + rightPad;
            }
            else
            {
                stretchWidth = 0;
            }
            maxWidth = Mathf.Max(maxWidth, minWidth);
            float fixedWidth = own.fixedWidth;
            if (fixedWidth != 0f)
            {
                maxWidth = minWidth = fixedWidth;
                stretchWidth = 0;
            }
        }

        public override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            if (resetCoords)
                x = 0f;
            GUIStyle own = style;
            bool styled = !ReferenceEquals(own, GUIStyle.none);
            if (isVertical)
            {
                if (styled)
                {
                    RectOffset padding = own.padding;
                    int padLeft = padding.left, padRight = padding.right;
                    foreach (GUILayoutEntry entry in entries)
                    {
                        RectOffset m = entry.margin;
                        float left = Mathf.Max(m.left, padLeft);
                        float right = Mathf.Max(m.right, padRight);
                        float w = width - right - left;
                        if (entry.stretchWidth != 0)
                            entry.SetHorizontal(x + left, w);
                        else
                            entry.SetHorizontal(x + left, Mathf.Clamp(w, entry.minWidth, entry.maxWidth));
                    }
                }
                else
                {
                    float baseX = x - m_GroupMargin.left;
                    float baseWidth = width + m_GroupMargin.horizontal;
                    foreach (GUILayoutEntry entry in entries)
                    {
                        RectOffset m = entry.margin;
                        float w = baseWidth - m.horizontal;
                        if (entry.stretchWidth != 0)
                            entry.SetHorizontal(baseX + m.left, w);
                        else
                            entry.SetHorizontal(baseX + m.left, Mathf.Clamp(w, entry.minWidth, entry.maxWidth));
                    }
                }
                return;
            }

            if (styled)
            {
                RectOffset padding = own.padding;
                float leftPad = padding.left, rightPad = padding.right;
                if (entries.Count != 0)
                {
                    leftPad = Mathf.Max(leftPad, entries[0].margin.left);
                    rightPad = Mathf.Max(rightPad, entries[entries.Count - 1].margin.right);
                }
                x += leftPad;
                width -= rightPad + leftPad;
            }
            float inner = width - spacing * (entries.Count - 1);
            float t = 0f;
            if (childMinWidth != childMaxWidth)
                t = Mathf.Clamp((inner - childMinWidth) / (childMaxWidth - childMinWidth), 0f, 1f);
            float perStretch = 0f;
            if (inner > childMaxWidth && stretchableCountX > 0)
                perStretch = (inner - childMaxWidth) / stretchableCountX;
            int lastMargin = 0;
            bool first = true;
            foreach (GUILayoutEntry entry in entries)
            {
                float w = Mathf.Lerp(entry.minWidth, entry.maxWidth, t) + perStretch * entry.stretchWidth;
                if (!IsSpace(entry))
                {
                    RectOffset m = entry.margin;
                    int gap;
                    if (first)
                    {
                        gap = 0;
                        first = false;
                    }
                    else
                    {
                        gap = Mathf.Max(lastMargin, m.left);
                    }
                    x += gap;
                    lastMargin = m.right;
                }
                entry.SetHorizontal(Mathf.Round(x), Mathf.Round(w));
                x += w + spacing;
            }
        }

        // ---- heights -------------------------------------------------------------------------

        public override void CalcHeight()
        {
            if (entries.Count == 0)
            {
                maxHeight = minHeight = style.padding.vertical;
                return;
            }
            int topMargin = 0, bottomMargin = 0;
            childMinHeight = 0f;
            childMaxHeight = 0f;
            stretchableCountY = 0;
            bool first = true;
            if (isVertical)
            {
                int lastMargin = 0;
                foreach (GUILayoutEntry entry in entries)
                {
                    entry.CalcHeight();
                    if (!IsSpace(entry))
                    {
                        RectOffset m = entry.margin;
                        int gap;
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                        {
                            gap = Mathf.Max(lastMargin, m.top);
                        }
                        childMinHeight += entry.minHeight + spacing + gap;
                        childMaxHeight += entry.maxHeight + spacing + gap;
                        lastMargin = m.bottom;
                    }
                    else
                    {
                        childMinHeight += entry.minHeight;
                        childMaxHeight += entry.maxHeight;
                    }
                    stretchableCountY += entry.stretchHeight;
                }
                childMinHeight -= spacing;
                childMaxHeight -= spacing;
                topMargin = entries[0].margin.top;
                bottomMargin = lastMargin;
            }
            else
            {
                // Across the direction the children's own heights, without their margins.
                foreach (GUILayoutEntry entry in entries)
                {
                    entry.CalcHeight();
                    if (!IsSpace(entry))
                    {
                        RectOffset m = entry.margin;
                        int top = m.top, bottom = m.bottom;
                        if (first)
                        {
                            topMargin = top;
                            bottomMargin = bottom;
                            first = false;
                        }
                        else
                        {
                            topMargin = Mathf.Min(top, topMargin);
                            bottomMargin = Mathf.Min(bottom, bottomMargin);
                        }
                        childMinHeight = Mathf.Max(entry.minHeight, childMinHeight);
                        childMaxHeight = Mathf.Max(entry.maxHeight, childMaxHeight);
                    }
                    stretchableCountY += entry.stretchHeight;
                }
            }

            float topPad, bottomPad;
            GUIStyle own = style;
            bool styled = !ReferenceEquals(own, GUIStyle.none);
            if (styled || hasWidthOption)
            {
                RectOffset padding = own.padding;
                topPad = Mathf.Max(padding.top, topMargin);
                bottomPad = Mathf.Max(padding.bottom, bottomMargin);
            }
            else
            {
                m_GroupMargin.top = topMargin;
                m_GroupMargin.bottom = bottomMargin;
                topPad = bottomPad = 0f;
            }

            minHeight = Mathf.Max(minHeight, childMinHeight + topPad + bottomPad);
            if (maxHeight == 0f)
            {
                stretchHeight += stretchableCountY + (own.stretchHeight ? 1 : 0);
                maxHeight = childMaxHeight + topPad + bottomPad;
            }
            else
            {
                stretchHeight = 0;
            }
            maxHeight = Mathf.Max(maxHeight, minHeight);
            float fixedHeight = own.fixedHeight;
            if (fixedHeight != 0f)
            {
                maxHeight = minHeight = fixedHeight;
                stretchHeight = 0;
            }
        }

        public override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            if (entries.Count == 0)
                return;
            if (resetCoords)
                y = 0f;
            GUIStyle own = style;
            bool styled = !ReferenceEquals(own, GUIStyle.none);
            if (!isVertical)
            {
                if (styled)
                {
                    RectOffset padding = own.padding;
                    int padTop = padding.top, padBottom = padding.bottom;
                    foreach (GUILayoutEntry entry in entries)
                    {
                        RectOffset m = entry.margin;
                        float top = Mathf.Max(m.top, padTop);
                        float bottom = Mathf.Max(m.bottom, padBottom);
                        float h = height - bottom - top;
                        if (entry.stretchHeight != 0)
                            entry.SetVertical(y + top, h);
                        else
                            entry.SetVertical(y + top, Mathf.Clamp(h, entry.minHeight, entry.maxHeight));
                    }
                }
                else
                {
                    float baseY = y - m_GroupMargin.top;
                    float baseHeight = height + m_GroupMargin.vertical;
                    foreach (GUILayoutEntry entry in entries)
                    {
                        RectOffset m = entry.margin;
                        float h = baseHeight - m.vertical;
                        if (entry.stretchHeight != 0)
                            entry.SetVertical(baseY + m.top, h);
                        else
                            entry.SetVertical(baseY + m.top, Mathf.Clamp(h, entry.minHeight, entry.maxHeight));
                    }
                }
                return;
            }

            if (styled)
            {
                RectOffset padding = own.padding;
                float topPad = padding.top, bottomPad = padding.bottom;
                topPad = Mathf.Max(topPad, entries[0].margin.top);
                bottomPad = Mathf.Max(bottomPad, entries[entries.Count - 1].margin.bottom);
                y += topPad;
                height -= bottomPad + topPad;
            }
            float inner = height - spacing * (entries.Count - 1);
            float t = 0f;
            if (childMinHeight != childMaxHeight)
                t = Mathf.Clamp((inner - childMinHeight) / (childMaxHeight - childMinHeight), 0f, 1f);
            float perStretch = 0f;
            if (inner > childMaxHeight && stretchableCountY > 0)
                perStretch = (inner - childMaxHeight) / stretchableCountY;
            int lastMargin = 0;
            bool first = true;
            foreach (GUILayoutEntry entry in entries)
            {
                float h = Mathf.Lerp(entry.minHeight, entry.maxHeight, t) + perStretch * entry.stretchHeight;
                if (!IsSpace(entry))
                {
                    RectOffset m = entry.margin;
                    int gap;
                    if (first)
                    {
                        gap = 0;
                        first = false;
                    }
                    else
                    {
                        gap = Mathf.Max(lastMargin, m.top);
                    }
                    y += gap;
                    lastMargin = m.bottom;
                }
                entry.SetVertical(Mathf.Round(y), Mathf.Round(h));
                y += h + spacing;
            }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder(base.ToString());
            text.Append(isVertical ? " vertical" : " horizontal");
            if (windowID != -1)
                text.Append(" window ").Append(windowID);
            debugIndent += 4;
            foreach (GUILayoutEntry entry in entries)
                text.Append('\n').Append(entry.ToString());
            debugIndent -= 4;
            return text.ToString();
        }
    }
}
