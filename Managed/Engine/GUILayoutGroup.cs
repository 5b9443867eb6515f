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

        // ---- the passes ----------------------------------------------------------------------
        //
        // Both axes run the same code: `x` selects widths, left and right (true) or heights, top
        // and bottom (false). Along the group's direction children are summed and placed one after
        // another; across it they are measured by the largest and placed side by side.

        static float MinOf(GUILayoutEntry e, bool x) { return x ? e.minWidth : e.minHeight; }
        static float MaxOf(GUILayoutEntry e, bool x) { return x ? e.maxWidth : e.maxHeight; }
        static int StretchOf(GUILayoutEntry e, bool x) { return x ? e.stretchWidth : e.stretchHeight; }
        static int Leading(RectOffset m, bool x) { return x ? m.left : m.top; }
        static int Trailing(RectOffset m, bool x) { return x ? m.right : m.bottom; }

        static void Calc(GUILayoutEntry e, bool x)
        {
            if (x)
                e.CalcWidth();
            else
                e.CalcHeight();
        }

        static void Place(GUILayoutEntry e, bool x, float position, float size)
        {
            if (x)
                e.SetHorizontal(position, size);
            else
                e.SetVertical(position, size);
        }

        public override void CalcWidth()
        {
            Measure(true, ref minWidth, ref maxWidth, ref stretchWidth, out childMinWidth, out childMaxWidth, out stretchableCountX);
        }

        public override void CalcHeight()
        {
            Measure(false, ref minHeight, ref maxHeight, ref stretchHeight, out childMinHeight, out childMaxHeight, out stretchableCountY);
        }

        void Measure(bool x, ref float min, ref float max, ref int stretch, out float childMin, out float childMax, out int stretchable)
        {
            GUIStyle own = style;
            childMin = childMax = 0f;
            stretchable = 0;
            if (entries.Count == 0)
            {
                RectOffset padding = own.padding;
                max = min = x ? padding.horizontal : padding.vertical;
                return;
            }
            int lead = 0, trail = 0;
            bool first = true;
            if (isVertical != x)
            {
                // Along: the children one after another, neighbours' margins collapsed.
                int lastMargin = 0;
                foreach (GUILayoutEntry entry in entries)
                {
                    Calc(entry, x);
                    if (!IsSpace(entry))
                    {
                        RectOffset m = entry.margin;
                        int gap = first ? 0 : Mathf.Max(lastMargin, Leading(m, x));
                        first = false;
                        childMin += MinOf(entry, x) + spacing + gap;
                        childMax += MaxOf(entry, x) + spacing + gap;
                        lastMargin = Trailing(m, x);
                    }
                    else
                    {
                        childMin += MinOf(entry, x);
                        childMax += MaxOf(entry, x);
                    }
                    stretchable += StretchOf(entry, x);
                }
                childMin -= spacing;
                childMax -= spacing;
                lead = Leading(entries[0].margin, x);
                trail = lastMargin;
            }
            else
            {
                // Across: the largest child. Widths count the children's margins (less the
                // smallest outer ones, passed on below); heights are the children's own.
                foreach (GUILayoutEntry entry in entries)
                {
                    Calc(entry, x);
                    if (!IsSpace(entry))
                    {
                        RectOffset m = entry.margin;
                        int leading = Leading(m, x), trailing = Trailing(m, x);
                        lead = first ? leading : Mathf.Min(leading, lead);
                        trail = first ? trailing : Mathf.Min(trailing, trail);
                        first = false;
                        int around = x ? leading + trailing : 0;
                        childMin = Mathf.Max(MinOf(entry, x) + around, childMin);
                        childMax = Mathf.Max(MaxOf(entry, x) + around, childMax);
                    }
                    stretchable += StretchOf(entry, x);
                }
                if (x)
                {
                    childMin -= lead + trail;
                    childMax -= lead + trail;
                }
            }

            // A group with a style, or with an option on the other axis, pads by the larger of its
            // padding and the children's outer margins; otherwise it passes those margins up.
            float leadPad, trailPad;
            bool styled = !ReferenceEquals(own, GUIStyle.none);
            if (styled || (x ? hasHeightOption : hasWidthOption))
            {
                RectOffset padding = own.padding;
                leadPad = Mathf.Max(Leading(padding, x), lead);
                trailPad = Mathf.Max(Trailing(padding, x), trail);
            }
            else
            {
                if (x)
                {
                    m_GroupMargin.left = lead;
                    m_GroupMargin.right = trail;
                }
                else
                {
                    m_GroupMargin.top = lead;
                    m_GroupMargin.bottom = trail;
                }
                leadPad = trailPad = 0f;
            }

            min = Mathf.Max(min, childMin + leadPad + trailPad);
            if (max == 0f)
            {
                stretch += stretchable + ((x ? own.stretchWidth : own.stretchHeight) ? 1 : 0);
                max = childMax + leadPad + trailPad;
            }
            else
            {
                stretch = 0;
            }
            max = Mathf.Max(max, min);
            float fixedSize = x ? own.fixedWidth : own.fixedHeight;
            if (fixedSize != 0f)
            {
                max = min = fixedSize;
                stretch = 0;
            }
        }

        public override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            PlaceChildren(true, resetCoords ? 0f : x, width, childMinWidth, childMaxWidth, stretchableCountX);
        }

        public override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            if (entries.Count == 0)
                return;
            PlaceChildren(false, resetCoords ? 0f : y, height, childMinHeight, childMaxHeight, stretchableCountY);
        }

        void PlaceChildren(bool x, float position, float size, float childMin, float childMax, int stretchable)
        {
            GUIStyle own = style;
            bool styled = !ReferenceEquals(own, GUIStyle.none);
            if (isVertical == x)
            {
                // Across: each child inset by the larger of its margin and the padding (or, without
                // a style, by its own margin from the margins this group passed up), stretched or
                // clamped to its limits; nothing is rounded.
                float basePosition = position, baseSize = size;
                int padLead = 0, padTrail = 0;
                if (styled)
                {
                    RectOffset padding = own.padding;
                    padLead = Leading(padding, x);
                    padTrail = Trailing(padding, x);
                }
                else
                {
                    basePosition -= Leading(m_GroupMargin, x);
                    baseSize += Leading(m_GroupMargin, x) + Trailing(m_GroupMargin, x);
                }
                foreach (GUILayoutEntry entry in entries)
                {
                    RectOffset m = entry.margin;
                    float lead = styled ? Mathf.Max(Leading(m, x), padLead) : Leading(m, x);
                    float trail = styled ? Mathf.Max(Trailing(m, x), padTrail) : Trailing(m, x);
                    float inner = baseSize - trail - lead;
                    if (StretchOf(entry, x) == 0)
                        inner = Mathf.Clamp(inner, MinOf(entry, x), MaxOf(entry, x));
                    Place(entry, x, basePosition + lead, inner);
                }
                return;
            }

            // Along: a common fraction t of the slack between the summed minima and maxima, then
            // the room beyond the maxima by stretch weight; positions and sizes rounded.
            if (styled)
            {
                RectOffset padding = own.padding;
                float leadPad = Leading(padding, x), trailPad = Trailing(padding, x);
                if (entries.Count != 0)
                {
                    leadPad = Mathf.Max(leadPad, Leading(entries[0].margin, x));
                    trailPad = Mathf.Max(trailPad, Trailing(entries[entries.Count - 1].margin, x));
                }
                position += leadPad;
                size -= trailPad + leadPad;
            }
            float available = size - spacing * (entries.Count - 1);
            float t = 0f;
            if (childMin != childMax)
                t = Mathf.Clamp((available - childMin) / (childMax - childMin), 0f, 1f);
            float perStretch = 0f;
            if (available > childMax && stretchable > 0)
                perStretch = (available - childMax) / stretchable;
            int lastMargin = 0;
            bool first = true;
            foreach (GUILayoutEntry entry in entries)
            {
                float extent = Mathf.Lerp(MinOf(entry, x), MaxOf(entry, x), t) + perStretch * StretchOf(entry, x);
                if (!IsSpace(entry))
                {
                    RectOffset m = entry.margin;
                    position += first ? 0 : Mathf.Max(lastMargin, Leading(m, x));
                    first = false;
                    lastMargin = Trailing(m, x);
                }
                Place(entry, x, Mathf.Round(position), Mathf.Round(extent));
                position += extent + spacing;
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
