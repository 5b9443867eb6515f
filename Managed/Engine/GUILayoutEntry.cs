using System;
using System.Text;

namespace OrvelEngine
{
    // One element of the automatic layout: the size limits a laid-out control asked for in the
    // layout event, and the rectangle the layout step gave it. Widths are placed before heights
    // (CalcWidth, SetHorizontal, then CalcHeight, SetVertical), so an entry whose height depends on
    // its width measures it at the width it was just given. A maximum of 0 means "not limited yet".
    internal class GUILayoutEntry
    {
        public float minWidth;
        public float maxWidth;
        public float minHeight;
        public float maxHeight;
        public Rect rect = new Rect(0f, 0f, 0f, 0f);
        public int stretchWidth;
        public int stretchHeight;
        GUIStyle m_Style;

        internal static int debugIndent;

        // Non-finite sizes would spread through every sibling's rectangle: they are dropped, and
        // the first one is reported.
        internal static bool s_WarnedNonFiniteOption;

        public GUIStyle style
        {
            get { return m_Style; }
            set { ApplyStyleSettings(value); }
        }

        public virtual RectOffset margin
        {
            get { return style.margin; }
        }

        public GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            if (style == null)
                style = GUIStyle.none;
            this.style = style;
        }

        public GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, GUILayoutOption[] options)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style;
            ApplyOptions(options);
        }

        public virtual void CalcWidth() { }

        public virtual void CalcHeight() { }

        public virtual void SetHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        public virtual void SetVertical(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        protected virtual void ApplyStyleSettings(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0f && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0f && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        // The size of a size option, or false when it is not finite (then the option is ignored).
        // A value of another boxed type raises the runtime's invalid-cast error.
        internal static bool SizeOf(GUILayoutOption option, out float value)
        {
            value = (float)option.value;
            if (!float.IsNaN(value) && !float.IsInfinity(value))
                return true;
            WarnNonFinite("GUILayout option " + option.type, value);
            return false;
        }

        // A size a script gave directly (a space, a rectangle request, an area): 0 when it is not
        // finite.
        internal static float FiniteSize(float value, string what)
        {
            if (!float.IsNaN(value) && !float.IsInfinity(value))
                return value;
            WarnNonFinite(what, value);
            return 0f;
        }

        static void WarnNonFinite(string what, float value)
        {
            if (s_WarnedNonFiniteOption)
                return;
            s_WarnedNonFiniteOption = true;
            Debug.LogWarning(what + " with the non-finite value " + value + " is ignored");
        }

        public virtual void ApplyOptions(GUILayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (GUILayoutOption option in options)
            {
                float size;
                switch (option.type)
                {
                    case GUILayoutOption.Type.fixedWidth:
                        if (SizeOf(option, out size))
                        {
                            minWidth = maxWidth = size;
                            stretchWidth = 0;
                        }
                        break;
                    case GUILayoutOption.Type.fixedHeight:
                        if (SizeOf(option, out size))
                        {
                            minHeight = maxHeight = size;
                            stretchHeight = 0;
                        }
                        break;
                    case GUILayoutOption.Type.minWidth:
                        if (SizeOf(option, out size))
                        {
                            minWidth = size;
                            if (maxWidth < minWidth)
                                maxWidth = minWidth;
                        }
                        break;
                    case GUILayoutOption.Type.maxWidth:
                        if (SizeOf(option, out size))
                        {
                            maxWidth = size;
                            if (minWidth > maxWidth)
                                minWidth = maxWidth;
                            stretchWidth = 0;
                        }
                        break;
                    case GUILayoutOption.Type.minHeight:
                        if (SizeOf(option, out size))
                        {
                            minHeight = size;
                            if (maxHeight < minHeight)
                                maxHeight = minHeight;
                        }
                        break;
                    case GUILayoutOption.Type.maxHeight:
                        if (SizeOf(option, out size))
                        {
                            maxHeight = size;
                            if (minHeight > maxHeight)
                                minHeight = maxHeight;
                            stretchHeight = 0;
                        }
                        break;
                    case GUILayoutOption.Type.stretchWidth:
                        stretchWidth = (int)option.value;
                        break;
                    case GUILayoutOption.Type.stretchHeight:
                        stretchHeight = (int)option.value;
                        break;
                }
            }
            if (maxWidth != 0f && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0f && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        protected static string Indent()
        {
            return new string(' ', debugIndent > 0 ? debugIndent : 0);
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder(Indent());
            text.Append(style != null ? style.name : "(no style)");
            text.Append(' ').Append(rect.ToString());
            text.Append(" width ").Append(minWidth).Append('-').Append(maxWidth);
            text.Append(stretchWidth != 0 ? " stretch " + stretchWidth : "");
            text.Append(", height ").Append(minHeight).Append('-').Append(maxHeight);
            text.Append(stretchHeight != 0 ? " stretch " + stretchHeight : "");
            return text.ToString();
        }
    }
}
