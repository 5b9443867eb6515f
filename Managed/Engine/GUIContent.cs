using System;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // What a control shows: a text, an image and a tooltip. The Temp forms hand out shared
    // contents (one for texts, one for images, one for both), overwritten by the next call, so a
    // control given a bare text or image allocates nothing.
    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        [SerializeField]
        string m_Text = "";
        [SerializeField]
        Texture m_Image;
        [SerializeField]
        string m_Tooltip = "";

        public static GUIContent none = new GUIContent("");
        static readonly GUIContent s_Text = new GUIContent();
        static readonly GUIContent s_Image = new GUIContent();
        static readonly GUIContent s_TextImage = new GUIContent();

        public GUIContent() { }

        public GUIContent(string text) { m_Text = text; }

        public GUIContent(Texture image) { m_Image = image; }

        public GUIContent(string text, string tooltip)
        {
            m_Text = text;
            m_Tooltip = tooltip;
        }

        public GUIContent(GUIContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
        }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        public override int GetHashCode()
        {
            return string.IsNullOrEmpty(m_Text) ? 0 : m_Text.GetHashCode() * 37;
        }

        internal static GUIContent Temp(string t)
        {
            s_Text.m_Text = t;
            return s_Text;
        }

        internal static GUIContent Temp(Texture i)
        {
            s_Image.m_Image = i;
            return s_Image;
        }

        internal static GUIContent Temp(string t, Texture i)
        {
            s_TextImage.m_Text = t;
            s_TextImage.m_Image = i;
            return s_TextImage;
        }

        internal static GUIContent[] Temp(string[] texts)
        {
            GUIContent[] result = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; i++)
                result[i] = new GUIContent(texts[i]);
            return result;
        }

        internal static GUIContent[] Temp(Texture[] images)
        {
            GUIContent[] result = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; i++)
                result[i] = new GUIContent(images[i]);
            return result;
        }
    }
}
