using System;
using System.Collections.Generic;
using System.Diagnostics;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace VanturaTests
{
    // Records the frame actions it receives, as "<object>.<method>".
    public class FrameReceiver : MonoBehaviour
    {
        public static readonly List<string> Calls = new List<string>();

        void Record() { Calls.Add(gameObject.name + ".Record"); }
    }

    // Messaging frames on real frames of the rendering runner: the loopback server answers the
    // frame definition and three solid 4 x 4 PNGs (red background, green ad, blue close button),
    // a camera with a GUI layer draws the GUI textures on the headless 64 x 48 target, and taps go
    // through the shell's view. The phone's screen reports 48 x 64 (portrait) or 64 x 48
    // (landscape); taps are played on the landscape screen, whose pixels are the target's.
    public abstract class FrameScenario : VanturaScenario
    {
        public const string FrameId = "spring";
        public static readonly Color32 Red = new Color32(255, 0, 0, 255);
        public static readonly Color32 Green = new Color32(0, 255, 0, 255);
        public static readonly Color32 Blue = new Color32(0, 0, 255, 255);
        public static readonly Color32 Black = new Color32(0, 0, 0, 255);

        protected int m_ScreenWidth;
        protected int m_ScreenHeight;
        readonly List<MessagingFrame> m_Frames = new List<MessagingFrame>();

        [SetUp]
        public void StartFrames()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            ShellInputProbe.Start();
            RenderingProbe.InstallGUIShaders();
            PlatformJournalProbe.TakeOpenedUrls();
            EngineProbe.RegisterScriptForType(typeof(FrameReceiver));
            FrameReceiver.Calls.Clear();
            GameObject camera = Keep(new GameObject("FrameCamera"));
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(camera.AddComponent<Camera>(), false, 5f, 0.3f, 1000f, ref full, -1, -1, 2, ref black, 0f);
            camera.AddComponent("GUILayer");
            Portrait();
            ServePicture("/img/bg.png", Red);
            ServePicture("/img/ad.png", Green);
            ServePicture("/img/close.png", Blue);
            foreach (string path in new[] { "/imp", "/close", "/pre", "/post" })
                HttpProbe.SetHttpPathAnswer(path, 200, "ok");
            ServeDefinition(Definition());
        }

        [TearDown]
        public void EndFrames()
        {
            foreach (MessagingFrame frame in m_Frames)
                foreach (FrameElement element in new[] { frame.background, frame.ad, frame.closeButton })
                {
                    if (element.picture != null)
                        Object.DestroyImmediate(element.picture);
                    if (element.gameObject != null)
                        Object.DestroyImmediate(element.gameObject);
                }
            m_Frames.Clear();
            RenderingProbe.SetScreenSize(640, 960);
            ShellInputProbe.Start();
        }

        protected void Portrait() { SetScreen(48, 64); }
        protected void Landscape() { SetScreen(64, 48); }

        protected void SetScreen(int width, int height)
        {
            m_ScreenWidth = width;
            m_ScreenHeight = height;
            RenderingProbe.SetScreenSize(width, height);
        }

        // The definition the tests start from: a 20 x 16 background with portrait offset (2, 20) and
        // landscape offset (30, 20); the 10 x 8 ad at (2, 2) and the 4 x 4 close button at (14, 2)
        // inside it (from the top left); five minutes before a shown frame is refreshed.
        protected string Definition(string target = null, string orientation = "portrait", string closeImage = "/img/close.png",
            string backgroundImage = "/img/bg.png")
        {
            string ad = "{" + string.Join(", ", new[] {
                Member(VanturaTexts.FrameTargetKey, Quoted(target ?? m_Server + "/landing")),
                Member(VanturaTexts.FrameImageKey, Quoted(m_Server + "/img/ad.png")),
                Member(VanturaTexts.FramePreClickKey, Quoted(m_Server + "/pre")),
                Member(VanturaTexts.FramePostClickKey, Quoted(m_Server + "/post?k=1")),
                Member(VanturaTexts.FrameImpressionKey, Quoted(m_Server + "/imp")),
                Member(VanturaTexts.FrameCloseAddressKey, Quoted(m_Server + "/close")) }) + "}";
            string background = "{" + string.Join(", ", new[] {
                Member(VanturaTexts.FrameImageKey, Quoted(Address(backgroundImage))),
                Member(VanturaTexts.FrameOrientationKey, Quoted(orientation)),
                Member(VanturaTexts.FramePortraitOffsetKey, Offset(2, 20)),
                Member(VanturaTexts.FrameLandscapeOffsetKey, Offset(30, 20)),
                Member(VanturaTexts.FrameHeightKey, "16"), Member(VanturaTexts.FrameWidthKey, "20") }) + "}";
            string close = "{" + Member(VanturaTexts.FrameXKey, "14") + ", " + Member(VanturaTexts.FrameYKey, "2") + ", "
                + Member(VanturaTexts.FrameHeightKey, "4") + ", " + Member(VanturaTexts.FrameWidthKey, "4") + ", "
                + Member(VanturaTexts.FrameImageKey, Quoted(Address(closeImage))) + "}";
            return "{" + string.Join(", ", new[] {
                Member(VanturaTexts.FrameAdsKey, "[" + ad + "]"),
                Member(VanturaTexts.FrameLocationKey, Location),
                Member(VanturaTexts.FrameBackgroundKey, background),
                Member(VanturaTexts.FrameCloseKey, close),
                Member(VanturaTexts.FrameExpirationKey, "300"),
                Member(VanturaTexts.FrameNoteKey, Quoted("spring sale")) }) + "}";
        }

        // A member as the definitions write them, with the client's keys.
        public static string Member(string key, string value) { return "\"" + key + "\": " + value; }

        public static readonly string Location = "{" + Member(VanturaTexts.FrameXKey, "2") + ", " + Member(VanturaTexts.FrameYKey, "2") + ", "
            + Member(VanturaTexts.FrameHeightKey, "8") + ", " + Member(VanturaTexts.FrameWidthKey, "10") + "}";

        public static string Offset(int x, int y)
        {
            return "{" + Member(VanturaTexts.FrameXKey, x.ToString()) + ", " + Member(VanturaTexts.FrameYKey, y.ToString()) + "}";
        }

        string Address(string path)
        {
            return path != null && path.StartsWith("/") ? m_Server + path : path;
        }

        public static string Quoted(string text)
        {
            return text == null ? "null" : "\"" + text + "\"";
        }

        protected static void ServeDefinition(string json, int status = 200)
        {
            HttpProbe.SetHttpPathAnswer("/msg/frame", status, json);
        }

        protected static void ServePicture(string path, Color32 colour, int status = 200)
        {
            byte[] rgba = new byte[4 * 4 * 4];
            for (int i = 0; i < rgba.Length; i += 4)
            {
                rgba[i] = colour.r;
                rgba[i + 1] = colour.g;
                rgba[i + 2] = colour.b;
                rgba[i + 3] = colour.a;
            }
            HttpProbe.SetHttpAnswer(path, status, null, PngWriter.Rgba(4, 4, rgba), 0, false);
        }

        // The session's frame, taken down after the test.
        protected MessagingFrame GetFrame(VanturaSession session)
        {
            MessagingFrame frame = session.GetFrame(FrameId);
            if (!m_Frames.Contains(frame))
                m_Frames.Add(frame);
            return frame;
        }

        // Input-step frames of no game time until the sender has nothing queued or in flight.
        protected static void SettleFrames()
        {
            Stopwatch clock = Stopwatch.StartNew();
            int quiet = 0;
            while (quiet < 2)
            {
                if (clock.Elapsed.TotalSeconds > 10)
                    Assert.Fail("frame requests still in flight after ten seconds");
                HttpProbe.TurnRunLoop(0.005);
                ShellInputProbe.RunFrames(1, 0.0f);
                VanturaSender sender = VanturaSender.Instance;
                bool busy = sender != null && (sender.QueuedCount > 0 || sender.InFlightCount > 0);
                quiet = busy ? 0 : quiet + 1;
            }
        }

        protected static void Step(int frames = 1)
        {
            for (int i = 0; i < frames; ++i)
            {
                HttpProbe.TurnRunLoop(0.001);
                ShellInputProbe.RunFrames(1, FrameSeconds);
            }
        }

        // A finger down and up on the screen pixel (x, y) from the bottom left.
        protected void Tap(int x, int y)
        {
            Finger(0, x, y);
            Step();
            Finger(3, x, y);
            Step();
        }

        void Finger(int phase, int x, int y)
        {
            ShellInputProbe.Touch(0, phase, (x + 0.5f) * 320f / m_ScreenWidth, (m_ScreenHeight - y - 0.5f) * 480f / m_ScreenHeight, 1);
        }

        protected static Color32 Pixel(int x, int y)
        {
            Color32 colour;
            RenderingProbe.ReadPixel(x, y, out colour);
            return colour;
        }

        protected static void ExpectPixel(int x, int y, Color32 expected, string what)
        {
            Color32 seen = Pixel(x, y);
            bool near = Math.Abs(seen.r - expected.r) <= 2 && Math.Abs(seen.g - expected.g) <= 2 && Math.Abs(seen.b - expected.b) <= 2;
            Assert.IsTrue(near, what + ": pixel (" + x + ", " + y + ") is (" + seen.r + ", " + seen.g + ", " + seen.b + ")");
        }

        // The three pictures with the background's bottom-left corner at (x, y): the background
        // where neither picture covers it, the ad and the close button inside, black around it.
        protected static void ExpectFrameAt(int x, int y)
        {
            ExpectPixel(x + 17, y + 2, Red, "background");
            ExpectPixel(x, y, Red, "background's corner");
            ExpectPixel(x + 19, y + 15, Red, "background's far corner");
            ExpectPixel(x + 6, y + 9, Green, "ad");
            ExpectPixel(x + 2, y + 6, Green, "ad's corner");
            ExpectPixel(x + 15, y + 11, Blue, "close button");
            ExpectPixel(x - 1, y + 2, Black, "left of the background");
            ExpectPixel(x + 20, y + 2, Black, "right of the background");
            ExpectPixel(x + 17, y - 1, Black, "below the background");
            ExpectPixel(x + 17, y + 16, Black, "above the background");
        }

        protected static List<string> FrameRequests() { return TargetsOf("/msg/frame"); }
    }
}
