namespace OrvelEngine
{
    // The fixed names of the immediate-mode GUI: the style slots of a skin, the texts whose hashes
    // are the control-kind hints, the key names of Event.KeyboardEvent, the suffixes that name the
    // part styles of scrollbars, toolbars and laid-out scroll views after their main style, and the
    // key descriptions the text editor binds.
    internal static class GUINames
    {
        // Slot names, in the order skins register their built-in styles.
        public static readonly string[] StyleSlots =
        {
            "box", "button", "toggle", "label", "window", "textfield", "textarea",
            "horizontalslider", "horizontalsliderthumb", "verticalslider", "verticalsliderthumb",
            "horizontalscrollbar", "horizontalscrollbarthumb", "horizontalscrollbarleftbutton",
            "horizontalscrollbarrightbutton", "verticalscrollbar", "verticalscrollbarthumb",
            "verticalscrollbarupbutton", "verticalscrollbardownbutton", "scrollview"
        };

        // Hint texts of boxes, repeat buttons, toggles, button grids, sliders, groups, scroll views.
        public static readonly string[] HintTexts =
        {
            "GUIBox", "GUIRepeatButton", "GUIToggle", "GUIButtonGrid", "GUISlider", "GUIBeginGroup", "GUIScrollView"
        };

        // Appended to a scrollbar style's name: the thumb (both directions), the left, right, up and
        // down buttons. The built-in skin's part styles are named this way ("horizontalscrollbarthumb").
        public static readonly string[] ScrollbarSuffixes = { "thumb", "leftbutton", "rightbutton", "upbutton", "downbutton" };

        // Appended to a toolbar style's name: the first, middle and last button.
        public static readonly string[] ToolbarSuffixes = { "left", "mid", "right" };

        // Appended to a laid-out scroll view's style name: its horizontal and vertical scrollbar.
        public static readonly string[] ScrollViewSuffixes = { "horizontalscrollbar", "verticalscrollbar" };

        // Measured with a laid-out slider's style for its size.
        public const string SliderSampleText = "mmmm";

        public struct KeyEntry
        {
            public int keyCode;
            public char character;
            // +1 sets the function-key bit, -1 clears it, 0 leaves it.
            public int functionKey;

            public KeyEntry(int keyCode, char character, int functionKey)
            {
                this.keyCode = keyCode;
                this.character = character;
                this.functionKey = functionKey;
            }
        }

        public static readonly string[] KeyNames =
        {
            "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
            "[.]", "[/]", "[-]", "[+]", "[=]", "[equals]", "[enter]",
            "up", "down", "left", "right", "insert", "home", "end", "pgdn", "page up", "pageup", "page down",
            "backspace", "delete", "tab",
            "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15",
            "[esc]", "return", "space"
        };

        public static readonly KeyEntry[] Keys = MakeKeys();

        // The text editor's key bindings, in the order the editor maps them ('#' shift, '&' alt,
        // '^' control, '%' command before a key name).
        public static readonly string[] TextEditKeys =
        {
            "left", "right", "up", "down", "#left", "#right", "#up", "#down",
            "delete", "backspace", "#backspace", "home", "end",
            "^left", "^right", "^up", "^down", "&left", "&right", "&up", "&down",
            "#&left", "#&right", "#&up", "#&down", "#home", "#end",
            "^delete", "^backspace", "%backspace",
            "%a", "%x", "%c", "%v", "#delete", "^insert", "#insert"
        };

        static KeyEntry[] MakeKeys()
        {
            KeyEntry[] keys = new KeyEntry[49];
            for (int i = 0; i < 10; i++)
                keys[i] = new KeyEntry(256 + i, (char)('0' + i), 0);
            keys[10] = new KeyEntry(266, '.', 0);
            keys[11] = new KeyEntry(267, '/', 0);
            keys[12] = new KeyEntry(269, '-', 0);
            keys[13] = new KeyEntry(270, '+', 0);
            keys[14] = new KeyEntry(272, '=', 0);
            keys[15] = new KeyEntry(272, '=', 0);
            keys[16] = new KeyEntry(271, '\n', 0);
            keys[17] = new KeyEntry(273, '\0', 1);
            keys[18] = new KeyEntry(274, '\0', 1);
            keys[19] = new KeyEntry(276, '\0', 1);
            keys[20] = new KeyEntry(275, '\0', 1);
            keys[21] = new KeyEntry(277, '\0', 1);
            keys[22] = new KeyEntry(278, '\0', 1);
            keys[23] = new KeyEntry(279, '\0', 1);
            keys[24] = new KeyEntry(281, '\0', 1);
            keys[25] = new KeyEntry(280, '\0', 1);
            keys[26] = new KeyEntry(280, '\0', 1);
            keys[27] = new KeyEntry(281, '\0', 1);
            keys[28] = new KeyEntry(8, '\0', 1);
            keys[29] = new KeyEntry(127, '\0', 1);
            keys[30] = new KeyEntry(9, '\0', 0);
            for (int i = 0; i < 15; i++)
                keys[31 + i] = new KeyEntry(282 + i, '\0', 1);
            keys[46] = new KeyEntry(27, '\0', 0);
            keys[47] = new KeyEntry(13, '\n', -1);
            keys[48] = new KeyEntry(32, ' ', -1);
            return keys;
        }
    }
}
