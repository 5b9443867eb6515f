using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Windows declared by a script on real frames: their frames in pixels, touches that raise,
    // drag and click into them, and the script's own GUI beneath.
    [TestFixture]
    public class GUIWindowFrameTests : GUIFrameFixture
    {
        GUIStyle WindowStyle(Color32 normal, Color32 focused)
        {
            GUIStyle style = Plain(normal, "window");
            style.onNormal.background = Solid(focused);
            return style;
        }

        static readonly Color32 Black = new Color32(0, 0, 0, 255);

        [Test]
        public void ANewWindowComesInFrontAndAPressRaisesTheOneBehind()
        {
            GUIStyle a = WindowStyle(Red, Yellow), b = WindowStyle(Blue, Green);
            bool both = false;
            GUIDrawer.Draw = () =>
            {
                GUI.Window(1, new Rect(4, 4, 30, 30), id => { }, "", a);
                if (both)
                    GUI.Window(2, new Rect(20, 14, 30, 30), id => { }, "", b);
            };
            Frame();
            both = true;
            Frame();
            // The overlap (25, 20) shows the newer window.
            Expect(25, 20, Blue);
            Expect(8, 8, Red);
            // A press on the back one's free corner raises and focuses it.
            Tap(8, 8);
            Expect(25, 20, Yellow);
            Expect(45, 40, Blue);
            // A press outside every window unfocuses.
            Tap(60, 2);
            Expect(25, 20, Red);
        }

        [Test]
        public void AWindowDraggedByThirtyPixelsStaysWhereItWasDropped()
        {
            Rect rect = new Rect(2, 10, 20, 20);
            GUIStyle style = WindowStyle(Red, Red);
            GUIDrawer.Draw = () => rect = GUI.Window(3, rect, id => GUI.DragWindow(), "", style);
            Frame();
            Expect(5, 15, Red);
            Touch(Began, 5, 15);
            Frame();
            Touch(Moved, 35, 15);
            Frame();
            Touch(Ended, 35, 15);
            Frame();
            Assert.AreEqual(new Rect(32, 10, 20, 20), rect);
            Expect(5, 15, Black);
            Expect(40, 15, Red);
        }

        // Windows draw over their script's GUI and get the events first: a tap on a window's
        // button clicks it and not the script's button under the window.
        [Test]
        public void WindowsLieOverTheirScriptsGUIAndTakeItsTaps()
        {
            int scriptClicks = 0, windowClicks = 0;
            GUIStyle style = WindowStyle(Grey, Grey);
            GUIDrawer.Draw = () =>
            {
                if (GUI.Button(new Rect(0, 0, 64, 48), ""))
                    scriptClicks++;
                GUI.Window(4, new Rect(10, 10, 30, 20), id =>
                {
                    if (GUI.Button(new Rect(5, 5, 10, 10), ""))
                        windowClicks++;
                }, "", style);
            };
            Frame();
            Expect(2, 2, Red);
            Expect(12, 12, Grey);
            Expect(18, 18, Red);
            Tap(18, 18);
            Assert.AreEqual(1, windowClicks);
            Assert.AreEqual(0, scriptClicks);
            Tap(2, 2);
            Assert.AreEqual(1, scriptClicks);
        }

        [Test]
        public void AModalWindowSwallowsPressesOutsideItAndASecondIsRefused()
        {
            int clicks = 0;
            bool second = false;
            GUIStyle style = WindowStyle(Grey, Grey);
            GUIDrawer.Draw = () =>
            {
                if (GUI.Button(new Rect(0, 0, 64, 48), ""))
                    clicks++;
                GUI.ModalWindow(5, new Rect(40, 30, 20, 15), id => { }, "", style);
                if (second)
                    GUI.ModalWindow(6, new Rect(0, 0, 10, 10), id => { }, "", style);
            };
            Frame();
            Tap(5, 5);
            Assert.AreEqual(0, clicks);
            Assert.IsFalse(GUIUtility.hasModalWindow, "between passes");
            second = true;
            using (LogRecorder log = new LogRecorder())
            {
                Frame();
                Assert.IsTrue(log.Entries.Exists(e => e.condition.Contains("You cannot show two modal windows at once")));
            }
        }

        // The skin a window function sets ends with the function: code that runs the windows
        // keeps its own.
        [Test]
        public void AWindowFunctionsSkinEndsWithIt()
        {
            GUISkin other = GUISkin.MakeInCode();
            GUISkin inside = null, after = null;
            GUIStyle style = WindowStyle(Grey, Grey);
            GUIDrawer.Draw = () =>
            {
                GUI.Window(7, new Rect(0, 0, 20, 20), id =>
                {
                    GUI.skin = other;
                    inside = GUI.skin;
                }, "", style);
                // The windows run inside this pass here (the repaint draws them).
                if (Event.current.type == EventType.Repaint)
                {
                    GUI.EndWindows();
                    after = GUI.skin;
                }
            };
            Frame();
            Assert.AreSame(other, inside);
            Assert.AreSame(GUIDrawer.Skin, after);
        }
    }
}
