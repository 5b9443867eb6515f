using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Real frames on the 64 x 48 headless target (one GUI unit one pixel) with a GUIDrawer script
    // and a skin of plain colours; touches go through the shell and the touch-to-mouse emulation,
    // frames step the clock by 1/30 s.
    public abstract class GUIFrameFixture
    {
        protected const float kFrame = 1f / 30f;
        protected const int Began = 0, Moved = 1, Ended = 3;
        protected readonly List<Object> m_Made = new List<Object>();
        protected static readonly Color32 Red = new Color32(255, 0, 0, 255);
        protected static readonly Color32 Green = new Color32(0, 255, 0, 255);
        protected static readonly Color32 Blue = new Color32(0, 0, 255, 255);
        protected static readonly Color32 White = new Color32(255, 255, 255, 255);
        protected static readonly Color32 Yellow = new Color32(255, 255, 0, 255);
        protected static readonly Color32 Grey = new Color32(96, 96, 96, 255);

        [SetUp]
        public void StartFrames()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            ShellInputProbe.Start();
            RenderingProbe.SetScreenSize(64, 48);
            RenderingProbe.InstallGUIShaders();
            EngineProbe.RegisterScriptForType(typeof(GUIDrawer));
            m_Made.Add(RenderingProbe.BlackCamera("GUICamera"));
            ShellInputProbe.RunFrames(1, kFrame);
            GUIDrawer.Draw = null;
            GUIDrawer.Skin = MakeSkin();
            GameObject gui = new GameObject("gui");
            m_Made.Add(gui);
            gui.AddComponent<GUIDrawer>();
        }

        [TearDown]
        public void StopFrames()
        {
            GUIDrawer.Draw = null;
            GUIDrawer.Skin = null;
            foreach (Object made in m_Made)
                if (made != null)
                    Object.DestroyImmediate(made);
            m_Made.Clear();
            ShellInputProbe.RunFrames(1, kFrame);
            RenderingProbe.SetScreenSize(640, 960);
            ShellInputProbe.Start();
        }

        // A texture of one colour with a one-texel frame of another.
        protected Texture2D Framed(int size, Color32 fill, Color32 frame)
        {
            byte[] rgba = new byte[size * size * 4];
            for (int y = 0; y < size; y++)
                for (int x = 0; x < size; x++)
                {
                    bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                    Color32 c = edge ? frame : fill;
                    int at = (y * size + x) * 4;
                    rgba[at] = c.r;
                    rgba[at + 1] = c.g;
                    rgba[at + 2] = c.b;
                    rgba[at + 3] = c.a;
                }
            Texture2D texture = new Texture2D(2, 2);
            Assert.IsTrue(texture.LoadImage(PngWriter.Rgba(size, size, rgba)));
            m_Made.Add(texture);
            return texture;
        }

        protected Texture2D Solid(Color32 c) { return Framed(4, c, c); }

        protected GUIStyle Plain(Color32 normal, string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            style.normal.background = Solid(normal);
            return style;
        }

        // Sliders: a 4-pixel white thumb on grey. Scrollbars: 10 high (6 wide vertically), 8-pixel
        // red and blue arrow buttons. Buttons: red, hovered green, pressed blue, on yellow.
        protected virtual GUISkin MakeSkin()
        {
            GUISkin skin = GUISkin.MakeInCode();
            skin.horizontalSlider = Plain(Grey, "horizontalslider");
            skin.horizontalSliderThumb = Plain(White, "horizontalsliderthumb");
            skin.horizontalSliderThumb.fixedWidth = 4;
            skin.verticalSlider = Plain(Grey, "verticalslider");
            skin.verticalSliderThumb = Plain(White, "verticalsliderthumb");
            skin.verticalSliderThumb.fixedHeight = 4;
            skin.horizontalScrollbar = Plain(Grey, "horizontalscrollbar");
            skin.horizontalScrollbar.fixedHeight = 10;
            skin.horizontalScrollbarThumb = Plain(White, "horizontalscrollbarthumb");
            skin.horizontalScrollbarLeftButton = Plain(Red, "horizontalscrollbarleftbutton");
            skin.horizontalScrollbarLeftButton.fixedWidth = 8;
            skin.horizontalScrollbarRightButton = Plain(Blue, "horizontalscrollbarrightbutton");
            skin.horizontalScrollbarRightButton.fixedWidth = 8;
            skin.verticalScrollbar = Plain(Grey, "verticalscrollbar");
            skin.verticalScrollbar.fixedWidth = 6;
            skin.verticalScrollbarThumb = Plain(White, "verticalscrollbarthumb");
            skin.verticalScrollbarUpButton = Plain(Red, "verticalscrollbarupbutton");
            skin.verticalScrollbarUpButton.fixedHeight = 6;
            skin.verticalScrollbarDownButton = Plain(Blue, "verticalscrollbardownbutton");
            skin.verticalScrollbarDownButton.fixedHeight = 6;
            skin.scrollView = GUIStyle.none;
            GUIStyle button = Plain(Red, "button");
            button.hover.background = Solid(Green);
            button.active.background = Solid(Blue);
            button.onNormal.background = Solid(Yellow);
            skin.button = button;
            skin.box = Plain(White, "box");
            return skin;
        }

        protected static Color32 At(int x, int y) { return RenderingProbe.Pixel(x, 47 - y); }

        protected static void Expect(int x, int y, Color32 c)
        {
            Color32 seen = At(x, y);
            Assert.IsTrue(RenderingProbe.Near(seen, c.r, c.g, c.b), "pixel (" + x + ", " + y + ") is " + RenderingProbe.Describe(seen));
        }

        protected static void Frame() { ShellInputProbe.RunFrames(1, kFrame); }

        // The shell's point over the GUI pixel (x, y).
        protected static void Touch(int phase, float x, float y) { ShellInputProbe.Touch(0, phase, (x + 0.5f) * 5f, (y + 0.5f) * 10f, 1); }

        protected static void Tap(float x, float y)
        {
            Touch(Began, x, y);
            Frame();
            Touch(Ended, x, y);
            Frame();
        }
    }
}
