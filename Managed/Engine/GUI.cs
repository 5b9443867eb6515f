using System;
using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    public enum ScaleMode
    {
        StretchToFill = 0,
        ScaleAndCrop = 1,
        ScaleToFit = 2
    }

    // The controls scripts call from OnGUI, in rectangles they give themselves. Every control
    // reacts to the current event and draws in the repaint; the same sequence of calls in every
    // pass gives every control the same ID. Label, button and toggle run natively.
    public partial class GUI
    {
        static float scrollStepSize;
        static int scrollControlID;
        static int hotTextField;
        static GUISkin s_Skin;
        static Rect s_ToolTipRect;
        static readonly int boxHint;
        static readonly int repeatButtonHint;
        static readonly int toggleHint;
        static readonly int buttonGridHint;
        static readonly int sliderHint;
        static readonly int beginGroupHint;
        static readonly int scrollviewHint;
        static DateTime s_NextScrollStepTime;
        static int s_SliderTroughState;
        static GUIObjectStack s_ScrollViewStates;

        static GUI()
        {
            scrollStepSize = 10f;
            hotTextField = -1;
            boxHint = GUINames.HintTexts[0].GetHashCode();
            repeatButtonHint = GUINames.HintTexts[1].GetHashCode();
            toggleHint = GUINames.HintTexts[2].GetHashCode();
            buttonGridHint = GUINames.HintTexts[3].GetHashCode();
            sliderHint = GUINames.HintTexts[4].GetHashCode();
            beginGroupHint = GUINames.HintTexts[5].GetHashCode();
            scrollviewHint = GUINames.HintTexts[6].GetHashCode();
            s_ScrollViewStates = new GUIObjectStack();
            s_NextScrollStepTime = LocalClock.now;
        }

        // ---- state ---------------------------------------------------------------------------

        public static GUISkin skin
        {
            get
            {
                GUIUtility.CheckOnGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.CheckOnGUI();
                if (!GUISkin.IsUsable(value))
                    value = GUIUtility.GetDefaultSkin();
                s_Skin = value;
                value.MakeCurrent();
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_color(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_backgroundColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_backgroundColor(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_contentColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_contentColor(ref Color value);

        public static Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }

        public static Color backgroundColor
        {
            get { Color value; INTERNAL_get_backgroundColor(out value); return value; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        public static Color contentColor
        {
            get { Color value; INTERNAL_get_contentColor(out value); return value; }
            set { INTERNAL_set_contentColor(ref value); }
        }

        public static extern bool changed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetTooltip();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetTooltip(string value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetMouseTooltip();

        public static string tooltip
        {
            get
            {
                string value = Internal_GetTooltip();
                return value ?? "";
            }
            set { Internal_SetTooltip(value); }
        }

        protected static string mouseTooltip { get { return Internal_GetMouseTooltip(); } }

        protected static Rect tooltipRect { get { return s_ToolTipRect; } set { s_ToolTipRect = value; } }

        public static extern Material blendMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern Material blitMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static extern bool usePageScrollbars
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static DateTime nextScrollStepTime { get { return s_NextScrollStepTime; } set { s_NextScrollStepTime = value; } }
        // 0, or the side (-1 or +1) of the thumb on which a slider's trough paging started.
        internal static int sliderTroughState { get { return s_SliderTroughState; } set { s_SliderTroughState = value; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNextControlName(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetNameOfFocusedControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusControl(string name);

        // ---- label ---------------------------------------------------------------------------

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        static void DoLabel(Rect position, GUIContent content, IntPtr style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, style);
        }

        public static void Label(Rect position, string text) { Label(position, GUIContent.Temp(text), s_Skin.label); }
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Temp(image), s_Skin.label); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, s_Skin.label); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Temp(text), style); }
        public static void Label(Rect position, Texture image, GUIStyle style) { Label(position, GUIContent.Temp(image), style); }

        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            DoLabel(position, content, style.m_Ptr);
        }

        // ---- box -----------------------------------------------------------------------------

        public static void Box(Rect position, string text) { Box(position, GUIContent.Temp(text), s_Skin.box); }
        public static void Box(Rect position, Texture image) { Box(position, GUIContent.Temp(image), s_Skin.box); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, s_Skin.box); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Temp(text), style); }
        public static void Box(Rect position, Texture image, GUIStyle style) { Box(position, GUIContent.Temp(image), style); }

        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(boxHint, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        // ---- button --------------------------------------------------------------------------

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        static bool DoButton(Rect position, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, style);
        }

        public static bool Button(Rect position, string text) { return Button(position, GUIContent.Temp(text), s_Skin.button); }
        public static bool Button(Rect position, Texture image) { return Button(position, GUIContent.Temp(image), s_Skin.button); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, s_Skin.button); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.Temp(text), style); }
        public static bool Button(Rect position, Texture image, GUIStyle style) { return Button(position, GUIContent.Temp(image), style); }

        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return DoButton(position, content, style.m_Ptr);
        }

        // ---- repeat button -------------------------------------------------------------------

        public static bool RepeatButton(Rect position, string text) { return DoRepeatButton(position, GUIContent.Temp(text), s_Skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image) { return DoRepeatButton(position, GUIContent.Temp(image), s_Skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content) { return DoRepeatButton(position, content, s_Skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, string text, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(text), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(image), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style) { return DoRepeatButton(position, content, style, FocusType.Native); }

        static bool DoRepeatButton(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(repeatButtonHint, focusType, position);
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(evt.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        evt.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    evt.Use();
                    return position.Contains(evt.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.hotControl && position.Contains(evt.mousePosition);
                default:
                    return false;
            }
        }

        // ---- toggle --------------------------------------------------------------------------

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);

        static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }

        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Temp(text), s_Skin.toggle); }
        public static bool Toggle(Rect position, bool value, Texture image) { return Toggle(position, value, GUIContent.Temp(image), s_Skin.toggle); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, s_Skin.toggle); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(text), style); }
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(image), style); }

        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(toggleHint, FocusType.Native, position);
            return DoToggle(position, id, value, content, style.m_Ptr);
        }

        // ---- text fields ---------------------------------------------------------------------
        // Pressing a field opens the on-screen keyboard with its text; every repaint copies the
        // keyboard's text into the field until the user is done. The field's TextEditor (one per
        // control ID) remembers the open keyboard between passes.

        public static string TextField(Rect position, string text) { return DoTextFieldOf(position, text, false, -1, s_Skin.textField); }
        public static string TextField(Rect position, string text, int maxLength) { return DoTextFieldOf(position, text, false, maxLength, s_Skin.textField); }
        public static string TextField(Rect position, string text, GUIStyle style) { return DoTextFieldOf(position, text, false, -1, style); }
        // This form has always opened a multi-line keyboard; scripts rely on it.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style) { return DoTextFieldOf(position, text, true, maxLength, style); }

        public static string TextField(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent t = content == null ? GUIContent.Temp("") : GUIContent.Temp(content.text, content.image);
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            DoTextField(position, id, t, false, maxLength, style, null, '\0');
            return t.text;
        }

        public static string TextArea(Rect position, string text) { return DoTextFieldOf(position, text, true, -1, s_Skin.textArea); }
        public static string TextArea(Rect position, string text, int maxLength) { return DoTextFieldOf(position, text, true, maxLength, s_Skin.textArea); }
        public static string TextArea(Rect position, string text, GUIStyle style) { return DoTextFieldOf(position, text, true, -1, style); }
        // This form has always opened a single-line keyboard; scripts rely on it.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style) { return DoTextFieldOf(position, text, false, maxLength, style); }

        public static string PasswordField(Rect position, string password, char maskChar) { return PasswordField(position, password, maskChar, -1, s_Skin.textField); }
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength) { return PasswordField(position, password, maskChar, maxLength, s_Skin.textField); }
        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style) { return PasswordField(position, password, maskChar, -1, style); }

        // Gives back a new password only in the pass in which its keyboard finished; in every other
        // pass the password it was given.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            if (password == null)
                password = "";
            GUIContent t = GUIContent.Temp(PasswordFieldGetStrToShow(password, maskChar));
            bool wasChanged = changed;
            changed = false;
            DoTextField(position, GUIUtility.GetControlID(FocusType.Keyboard), t, false, maxLength, style, password, maskChar);
            string result = changed ? t.text : password;
            changed = changed || wasChanged;
            return result;
        }

        internal static string PasswordFieldGetStrToShow(string password, char maskChar)
        {
            if (password == null)
                password = "";
            EventType type = Event.current == null ? EventType.Ignore : Event.current.type;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return new string(maskChar, password.Length);
            return password;
        }

        static string DoTextFieldOf(Rect position, string text, bool multiline, int maxLength, GUIStyle style)
        {
            GUIContent t = GUIContent.Temp(text ?? "");
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            DoTextField(position, id, t, multiline, maxLength, style, null, '\0');
            return t.text;
        }

        internal static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style)
        {
            DoTextField(position, id, content, multiline, maxLength, style, null, '\0');
        }

        internal static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style, string secureText)
        {
            DoTextField(position, id, content, multiline, maxLength, style, secureText, '*');
        }

        // One field for one event. secureText is the password of a password field (null
        // otherwise): the keyboard gets it in secure mode and the field draws only mask characters.
        internal static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style, string secureText, char maskChar)
        {
            content.text = CutToMaxLength(content.text, maxLength);
            GUIUtility.CheckOnGUI();
            if (style == null)
                style = GUIStyle.none;
            TextEditor editor = (TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), id);
            editor.content.text = content.text;
            editor.SaveBackup();
            editor.position = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.controlID = id;
            editor.isPasswordField = secureText != null;
            editor.ClampPos();

            Event evt = Event.current;
            switch (evt.type)
            {
                case EventType.MouseDown:
                    if (!position.Contains(evt.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    if (hotTextField != -1 && hotTextField != id)
                    {
                        TextEditor previous = GUIUtility.QueryStateObject(typeof(TextEditor), hotTextField) as TextEditor;
                        if (previous != null)
                            DropKeyboard(previous);
                    }
                    hotTextField = id;
                    if (GUIUtility.keyboardControl != id)
                        GUIUtility.keyboardControl = id;
                    DropKeyboard(editor);
                    editor.keyboardOnScreen = TouchScreenKeyboard.Open(secureText ?? content.text, KeyboardKind.Default, true,
                        multiline, secureText != null);
                    evt.Use();
                    break;
                case EventType.Repaint:
                    if (editor.keyboardOnScreen != null)
                    {
                        content.text = CutToMaxLength(editor.keyboardOnScreen.text, maxLength);
                        if (editor.keyboardOnScreen.done)
                        {
                            DropKeyboard(editor);
                            changed = true;
                        }
                    }
                    if (secureText != null)
                    {
                        s_MaskContent.text = new string(maskChar, content.text.Length);
                        s_MaskContent.image = content.image;
                        style.Draw(position, s_MaskContent, id, false);
                    }
                    else
                        style.Draw(position, content, id, false);
                    break;
            }
        }

        static readonly GUIContent s_MaskContent = new GUIContent();

        // A field forgets its keyboard. The keyboard object is released at once: left to the
        // collector, its release would hide whichever keyboard is on screen by then.
        static void DropKeyboard(TextEditor editor)
        {
            TouchScreenKeyboard keyboard = editor.keyboardOnScreen;
            editor.keyboardOnScreen = null;
            if (keyboard != null)
                keyboard.Release();
        }

        // The first maxLength characters (-1: no limit), never half of a surrogate pair; null reads as "".
        internal static string CutToMaxLength(string text, int maxLength)
        {
            if (text == null)
                return "";
            if (maxLength < 0 || text.Length <= maxLength)
                return text;
            int cut = maxLength;
            if (cut > 0 && char.IsHighSurrogate(text[cut - 1]))
                cut--;
            return text.Substring(0, cut);
        }

        // ---- textures ------------------------------------------------------------------------

        public static void DrawTexture(Rect position, Texture image) { DrawTexture(position, image, ScaleMode.StretchToFill, true, 0f); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode) { DrawTexture(position, image, scaleMode, true, 0f); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend) { DrawTexture(position, image, scaleMode, alphaBlend, 0f); }

        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            Event evt = Event.current;
            if (evt == null || evt.type != EventType.Repaint)
                return;
            if (image == null)
            {
                Debug.LogWarning("null texture passed to GUI.DrawTexture");
                return;
            }
            if (imageAspect == 0f)
                imageAspect = (float)image.width / (float)image.height;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            Rect screenRect, sourceRect;
            if (!CalculateScaledTextureRects(position, scaleMode, imageAspect, out screenRect, out sourceRect))
                return;
            arguments.screenRect = screenRect;
            arguments.sourceRect = sourceRect;
            arguments.texture = image;
            arguments.color = ToColor32(color);
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            Graphics.DrawTexture(ref arguments);
        }

        // Each channel clamped to 0..1, times 255, truncated.
        static Color32 ToColor32(Color c)
        {
            return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        }

        static byte ToByte(float v)
        {
            if (!(v > 0f))
                return 0;
            return v >= 1f ? (byte)255 : (byte)(v * 255f);
        }

        internal static bool CalculateScaledTextureRects(Rect position, ScaleMode scaleMode, float imageAspect, out Rect outScreenRect, out Rect outSourceRect)
        {
            float destAspect = position.width / position.height;
            outScreenRect = position;
            outSourceRect = new Rect(0f, 0f, 1f, 1f);
            switch (scaleMode)
            {
                case ScaleMode.StretchToFill:
                    return true;
                case ScaleMode.ScaleAndCrop:
                    if (imageAspect < destAspect)
                    {
                        float s = imageAspect / destAspect;
                        outSourceRect = new Rect(0f, (1f - s) * 0.5f, 1f, s);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outSourceRect = new Rect(0.5f - s * 0.5f, 0f, s, 1f);
                    }
                    return true;
                case ScaleMode.ScaleToFit:
                    if (imageAspect < destAspect)
                    {
                        float s = imageAspect / destAspect;
                        outScreenRect = new Rect(position.xMin + position.width * (1f - s) * 0.5f, position.yMin, s * position.width, position.height);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outScreenRect = new Rect(position.xMin, position.yMin + position.height * (1f - s) * 0.5f, position.width, s * position.height);
                    }
                    return true;
                default:
                    return false;
            }
        }

        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords) { DrawTextureWithTexCoords(position, image, texCoords, true); }

        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            Event evt = Event.current;
            if (evt == null || evt.type != EventType.Repaint)
                return;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.screenRect = position;
            arguments.texture = image;
            arguments.sourceRect = texCoords;
            arguments.color = ToColor32(color);
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            Graphics.DrawTexture(ref arguments);
        }
    }
}
