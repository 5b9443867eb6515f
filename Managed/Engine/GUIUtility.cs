using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    public enum FocusType
    {
        Native = 0,
        Keyboard = 1,
        Passive = 2
    }

    // Thrown by GUIUtility.ExitGUI to leave a GUI pass early; the engine does not log it.
    public sealed class ExitGUIException : Exception
    {
    }

    // One object per control ID for controls that need memory between passes; never cleared.
    internal static class GUIStateObjects
    {
        static readonly Dictionary<int, object> s_StateCache = new Dictionary<int, object>();

        internal static object GetStateObject(Type t, int controlID)
        {
            object found;
            if (s_StateCache.TryGetValue(controlID, out found) && found != null && found.GetType() == t)
                return found;
            object made = Activator.CreateInstance(t);
            s_StateCache[controlID] = made;
            return made;
        }

        internal static object QueryStateObject(Type t, int controlID)
        {
            object found = s_StateCache[controlID];
            return t.IsInstanceOfType(found) ? found : null;
        }
    }

    // Control IDs, the hot and keyboard controls, state objects, point conversions, the default
    // skin, and the calls the engine makes around every script's OnGUI pass.
    public class GUIUtility
    {
        internal static int s_SkinMode;
        internal static int s_OwnerInstanceID;
        static GUISkin s_SkinMadeInCode;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);

        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }

        public static int GetControlID(GUIContent contents, FocusType focus) { return GetControlID(contents.GetHashCode(), focus); }

        public static int GetControlID(FocusType focus, Rect position) { return Internal_GetNextControlID2(0, focus, position); }

        public static int GetControlID(int hint, FocusType focus, Rect position) { return Internal_GetNextControlID2(hint, focus, position); }

        public static int GetControlID(GUIContent contents, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(contents.GetHashCode(), focus, position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focusType, ref Rect rect);

        static int Internal_GetNextControlID2(int hint, FocusType focusType, Rect rect)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focusType, ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPermanentControlID();

        public static object GetStateObject(Type t, int controlID) { return GUIStateObjects.GetStateObject(t, controlID); }

        public static object QueryStateObject(Type t, int controlID) { return GUIStateObjects.QueryStateObject(t, controlID); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHotControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetHotControl(int value);

        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        public static extern int keyboardControl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        internal static extern bool mouseUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool hasModalWindow
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        internal static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Internal_GetGUIDepth();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExitGUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern object Internal_LoadSkin(int skinNo, Type type);

        public static void ExitGUI()
        {
            throw new ExitGUIException();
        }

        internal static GUISkin GetDefaultSkin()
        {
            return Internal_GetDefaultSkin(s_SkinMode);
        }

        // Without the built-in skin: one error, then a skin made in code from then on.
        internal static GUISkin Internal_GetDefaultSkin(int skinMode)
        {
            GUISkin skin = Internal_LoadSkin(skinMode, typeof(GUISkin)) as GUISkin;
            if (skin != null)
                return skin;
            if (ReferenceEquals(s_SkinMadeInCode, null))
            {
                Debug.LogError("The built-in GUI skin is missing: a plain skin is used");
                s_SkinMadeInCode = GUISkinMadeInCode.Make();
            }
            return s_SkinMadeInCode;
        }

        internal static void CheckOnGUI()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OwnerInstanceID = instanceID;
            // The outermost pass starts without open scroll views (one that threw left its own).
            if (Internal_GetGUIDepth() <= 1)
                GUI.ClearScrollViewStates();
            GUI.skin = null;
            if (useGUILayout != 0)
            {
                GUILayoutUtility.SelectIDList(instanceID, false);
                GUILayoutUtility.Begin(instanceID);
            }
            GUI.changed = false;
        }

        internal static void EndGUI(int layoutType)
        {
            try
            {
                if (Event.current.type == EventType.Layout)
                {
                    switch (layoutType)
                    {
                        case 1:
                            GUILayoutUtility.Layout();
                            break;
                        case 2:
                            GUILayoutUtility.LayoutFromEditorWindow();
                            break;
                    }
                }
                GUILayoutUtility.SelectIDList(s_OwnerInstanceID, false);
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is ExitGUIException) && !(exception.InnerException is ExitGUIException))
                return false;
            Internal_ExitGUI();
            return true;
        }

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint) { return GUIClip.Unclip(guiPoint); }

        internal static Rect GUIToScreenRect(Rect guiRect)
        {
            Vector2 p = GUIToScreenPoint(new Vector2(guiRect.x, guiRect.y));
            guiRect.x = p.x;
            guiRect.y = p.y;
            return guiRect;
        }

        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint) { return GUIClip.Clip(screenPoint); }

        public static void RotateAroundPivot(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Vector3 pivot = new Vector3(p.x, p.y, 0f);
            GUI.matrix = Matrix4x4.TRS(pivot, Quaternion.Euler(0f, 0f, angle), Vector3.one) *
                Matrix4x4.TRS(-pivot, Quaternion.identity, Vector3.one) * m;
        }

        public static void ScaleAroundPivot(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Vector3 pivot = new Vector3(p.x, p.y, 0f);
            GUI.matrix = Matrix4x4.TRS(pivot, Quaternion.identity, new Vector3(scale.x, scale.y, 1f)) *
                Matrix4x4.TRS(-pivot, Quaternion.identity, Vector3.one) * m;
        }
    }
}
