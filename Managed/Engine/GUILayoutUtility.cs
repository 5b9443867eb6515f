using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Connects the GUI passes of scripts and laid-out windows with their layout trees.
    //
    // In the layout event every request adds an entry (or a group) to the innermost open group and
    // returns a placeholder; after the script's GUI code the layout step places the tree. In every
    // later event of the pass the same requests, in the same order, take the entries back one by
    // one and return the rectangles they were given. In the used event group requests still add
    // groups while rectangle requests only return the placeholder.
    //
    // One cache per script instance and per window holds its trees; `current` is repointed to the
    // selected cache's objects and never replaced, so code that saved its members can restore them.
    public class GUILayoutUtility
    {
        internal sealed class LayoutCache
        {
            // The group receiving new entries: the innermost open group.
            internal GUILayoutGroup topLevel = new GUILayoutGroup();
            // The open groups, the outermost at the bottom.
            internal GUIObjectStack layoutGroups = new GUIObjectStack();
            // The areas and windows opened during the pass, in order.
            internal GUILayoutGroup windows = new GUILayoutGroup();

            internal LayoutCache()
            {
                layoutGroups.Push(topLevel);
            }
        }

        // Caches are made on first use of an ID and kept for the rest of the run.
        static readonly Dictionary<int, LayoutCache> storedLayouts = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> storedWindows = new Dictionary<int, LayoutCache>();
        internal static readonly LayoutCache current = new LayoutCache();
        static readonly Rect kPlaceholderRect = new Rect(0f, 0f, 1f, 1f);
        static GUIStyle s_SpaceStyle;

        // The style of spaces and flexible spaces; the group passes know space entries by it.
        internal static GUIStyle spaceStyle
        {
            get
            {
                GUIStyle style = spaceStyleInternal;
                style.stretchWidth = false;
                return style;
            }
        }

        // The same style without touching it, for the passes' identity test.
        internal static GUIStyle spaceStyleInternal
        {
            get
            {
                if (s_SpaceStyle == null)
                    s_SpaceStyle = new GUIStyle();
                return s_SpaceStyle;
            }
        }

        internal static LayoutCache SelectIDList(int instanceID, bool isWindow)
        {
            Dictionary<int, LayoutCache> store = isWindow ? storedWindows : storedLayouts;
            LayoutCache cache;
            if (!store.TryGetValue(instanceID, out cache))
            {
                cache = new LayoutCache();
                store[instanceID] = cache;
            }
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
            return cache;
        }

        internal static void Begin(int instanceID)
        {
            LayoutCache cache = SelectIDList(instanceID, false);
            if (Event.current.type == EventType.Layout)
                StartTrees(cache, new GUILayoutGroup());
            else
                Reuse(cache);
        }

        internal static void BeginWindow(int windowID, GUIStyle style, GUILayoutOption[] options)
        {
            LayoutCache cache = SelectIDList(windowID, true);
            if (Event.current.type == EventType.Layout)
            {
                GUILayoutGroup top = new GUILayoutGroup();
                top.style = style;
                top.windowID = windowID;
                if (options != null)
                    top.ApplyOptions(options);
                StartTrees(cache, top);
            }
            else
            {
                Reuse(cache);
            }
        }

        // The layout event starts new trees in the cache.
        static void StartTrees(LayoutCache cache, GUILayoutGroup top)
        {
            current.topLevel = cache.topLevel = top;
            current.layoutGroups.Clear();
            current.layoutGroups.Push(top);
            current.windows = cache.windows = new GUILayoutGroup();
        }

        // Later events read back the trees of the last layout event.
        static void Reuse(LayoutCache cache)
        {
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
        }

        // The layout step after a script's or a window's GUI code in the layout event.
        internal static void Layout()
        {
            GUILayoutGroup top = current.topLevel;
            if (top.windowID == -1)
            {
                // A script's top level: at most the screen.
                top.CalcWidth();
                top.SetHorizontal(0f, Mathf.Min(Screen.width, top.maxWidth));
                top.CalcHeight();
                top.SetVertical(0f, Mathf.Min(Screen.height, top.maxHeight));
            }
            else
            {
                LayoutSingleGroup(top);
            }
            LayoutFreeGroup(current.windows);
        }

        internal static void LayoutFromEditorWindow()
        {
            GUILayoutGroup top = current.topLevel;
            top.CalcWidth();
            top.SetHorizontal(0f, Screen.width);
            top.CalcHeight();
            top.SetVertical(0f, Screen.height);
            LayoutFreeGroup(current.windows);
        }

        static void LayoutFreeGroup(GUILayoutGroup group)
        {
            foreach (GUILayoutEntry entry in group.entries)
                LayoutSingleGroup((GUILayoutGroup)entry);
            group.ResetCursor();
        }

        static void LayoutSingleGroup(GUILayoutGroup g)
        {
            if (!g.isWindow)
            {
                // An area: its fixed size bounds what its content asks for.
                float minWidth = g.minWidth, maxWidth = g.maxWidth;
                g.CalcWidth();
                g.SetHorizontal(g.rect.x, Mathf.Clamp(g.maxWidth, minWidth, maxWidth));
                float minHeight = g.minHeight, maxHeight = g.maxHeight;
                g.CalcHeight();
                g.SetVertical(g.rect.y, Mathf.Clamp(g.maxHeight, minHeight, maxHeight));
                return;
            }
            // A window keeps its native position and is sized to its content.
            g.CalcWidth();
            Rect r;
            Internal_GetWindowRect(g.windowID, out r);
            g.SetHorizontal(r.x, Mathf.Clamp(r.width, g.minWidth, g.maxWidth));
            g.CalcHeight();
            g.SetVertical(r.y, Mathf.Clamp(r.height, g.minHeight, g.maxHeight));
            Internal_MoveWindow(g.windowID, g.rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetWindowRect(int windowID, out Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);

        static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }

        static GUILayoutGroup CreateGroupOfType(Type layoutType)
        {
            if (layoutType == typeof(GUILayoutGroup))
                return new GUILayoutGroup();
            if (layoutType == typeof(GUIScrollGroup))
                return new GUIScrollGroup();
            if (layoutType == null || !typeof(GUILayoutGroup).IsAssignableFrom(layoutType))
                throw new ArgumentException("A layout group must be a GUILayoutGroup or derived from it, not " +
                    (layoutType == null ? "null" : layoutType.Name));
            return (GUILayoutGroup)Activator.CreateInstance(layoutType);
        }

        // A group handed back after the layout event: the next entry must be one.
        static GUILayoutGroup NextGroup(GUILayoutGroup from)
        {
            GUILayoutGroup g = from.GetNext() as GUILayoutGroup;
            if (g == null)
                throw new ArgumentException("GUILayout: mismatched layout group in " + Event.current.type +
                    ": the GUI code opened other groups than in the layout event");
            g.ResetCursor();
            return g;
        }

        internal static GUILayoutGroup BeginLayoutGroup(GUIStyle style, GUILayoutOption[] options, Type layoutType)
        {
            GUILayoutGroup g;
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
            {
                g = CreateGroupOfType(layoutType);
                g.style = style;
                if (options != null)
                    g.ApplyOptions(options);
                current.topLevel.Add(g);
            }
            else
            {
                g = NextGroup(current.topLevel);
            }
            current.layoutGroups.Push(g);
            current.topLevel = g;
            return g;
        }

        internal static void EndLayoutGroup()
        {
            current.layoutGroups.Pop();
            current.topLevel = (GUILayoutGroup)current.layoutGroups.Peek();
        }

        internal static GUILayoutGroup BeginLayoutArea(GUIStyle style, Type layoutType)
        {
            GUILayoutGroup g;
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
            {
                g = CreateGroupOfType(layoutType);
                g.style = style;
                current.windows.Add(g);
            }
            else
            {
                g = NextGroup(current.windows);
            }
            current.layoutGroups.Push(g);
            current.topLevel = g;
            return g;
        }

        public static Rect GetRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoGetRect(content, style, options);
        }

        static Rect DoGetRect(GUIContent content, GUIStyle style, GUILayoutOption[] options)
        {
            GUIUtility.CheckOnGUI();
            switch (Event.current.type)
            {
                case EventType.Layout:
                    if (style.isHeightDependentOnWidth)
                    {
                        current.topLevel.Add(new GUIWordWrapSizer(style, content, options));
                    }
                    else
                    {
                        Vector2 size = style.CalcSize(content);
                        current.topLevel.Add(new GUILayoutEntry(size.x, size.x, size.y, size.y, style, options));
                    }
                    return kPlaceholderRect;
                case EventType.Used:
                    return kPlaceholderRect;
                default:
                    return current.topLevel.GetNext().rect;
            }
        }

        public static Rect GetRect(float width, float height, GUIStyle style, params GUILayoutOption[] options)
        {
            width = GUILayoutEntry.FiniteSize(width, "GUILayout width");
            height = GUILayoutEntry.FiniteSize(height, "GUILayout height");
            return DoGetRect(width, width, height, height, style, options);
        }

        static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, GUILayoutOption[] options)
        {
            switch (Event.current.type)
            {
                case EventType.Layout:
                    current.topLevel.Add(new GUILayoutEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
                    return kPlaceholderRect;
                case EventType.Used:
                    return kPlaceholderRect;
                default:
                    return current.topLevel.GetNext().rect;
            }
        }
    }
}
