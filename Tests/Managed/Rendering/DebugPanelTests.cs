using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // The game's developer panels on real frames of the headless device: their controls come from
    // the automatic layout, and taps reach them through the shell's touch-to-mouse emulation.
    [TestFixture]
    public class DebugPanelTests
    {
        const float kFrame = 1f / 30f;
        const int Began = 0, Ended = 3;
        readonly List<Object> m_Made = new List<Object>();

        [SetUp]
        public void SetUp()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            ShellInputProbe.Start();
            RenderingProbe.SetScreenSize(64, 48);
            RenderingProbe.InstallGUIShaders();
            m_Made.Add(RenderingProbe.BlackCamera("GUICamera"));
            Frame();
        }

        [TearDown]
        public void TearDown()
        {
            foreach (Object made in m_Made)
                if (made != null)
                    Object.DestroyImmediate(made);
            m_Made.Clear();
            Frame();
            RenderingProbe.SetScreenSize(640, 960);
            ShellInputProbe.Start();
        }

        static void Frame() { ShellInputProbe.RunFrames(1, kFrame); }

        // The entries the script's last layout pass placed at its top level.
        static List<GUILayoutEntry> Placed(MonoBehaviour script)
        {
            return GUILayoutUtility.SelectIDList(script.GetInstanceID(), false).topLevel.entries;
        }

        // A tap at the centre of a laid-out control (one GUI unit is one pixel of the 64 x 48
        // target, which the shell's 320 x 480 touches cover five and ten times).
        static void Tap(Rect r)
        {
            float x = r.x + r.width / 2f, y = r.y + r.height / 2f;
            ShellInputProbe.Touch(0, Began, x * 5f, y * 10f, 1);
            Frame();
            ShellInputProbe.Touch(0, Ended, x * 5f, y * 10f, 1);
            Frame();
            Frame();
        }

        static int CountContaining(LogRecorder log, string text)
        {
            int n = 0;
            foreach (LogRecorder.Entry entry in log.Entries)
                if (entry.condition.Contains(text))
                    ++n;
            return n;
        }

        [Test]
        public void TheResourcePanelsLastButtonListsTheGameObjectsAndASecondPanelRemovesItself()
        {
            GameObject holder = new GameObject("DebugPanelHolder");
            m_Made.Add(holder);
            ResourceDebug panel = holder.AddComponent<ResourceDebug>();
            GameObject later = new GameObject("LaterPanel");
            m_Made.Add(later);
            later.AddComponent<ResourceDebug>();
            Frame();
            Assert.AreSame(panel, ResourceDebug.instance);
            Assert.IsNull(later.GetComponent<ResourceDebug>(), "the second panel removes its own component");

            List<GUILayoutEntry> buttons = Placed(panel);
            Assert.AreEqual(ResourceDebug.ButtonLabels.Length, buttons.Count);
            for (int i = 1; i < buttons.Count; ++i)
                Assert.Greater(buttons[i].rect.y, buttons[i - 1].rect.y, "one below the other");
            using (LogRecorder log = new LogRecorder())
            {
                Tap(buttons[4].rect);
                Assert.AreEqual(1, CountContaining(log, ResourceDebug.Separator + "DebugPanelHolder" + ResourceDebug.LineSeparator),
                    "one list naming the panel's own object");
                int lists = 0;
                foreach (LogRecorder.Entry entry in log.Entries)
                    if (entry.type == LogType.Log)
                        ++lists;
                Assert.AreEqual(1, lists, "the other buttons did nothing");
            }
        }

        [Test]
        public void TheTexturePanelsToggleOpensAListWithALineForEveryTexture()
        {
            Texture2D texture = new Texture2D(256, 256, TextureFormat.RGBA32, false);
            texture.name = "DebugPanelTexture";
            m_Made.Add(texture);
            GameObject holder = new GameObject("TexturePanel");
            m_Made.Add(holder);
            TextureDebug panel = holder.AddComponent<TextureDebug>();
            Frame();
            List<GUILayoutEntry> top = Placed(panel);
            Assert.AreEqual(1, top.Count, "one vertical group");
            List<GUILayoutEntry> rows = ((GUILayoutGroup)top[0]).entries;
            Assert.AreEqual(2, rows.Count, "the header and the toggle while the list is closed");

            using (LogRecorder log = new LogRecorder())
            {
                Tap(rows[1].rect);
                Assert.IsTrue(panel.showList);
                Frame();
                foreach (LogRecorder.Entry entry in log.Entries)
                    Assert.AreNotEqual(LogType.Exception, entry.type, entry.condition);
            }
            rows = ((GUILayoutGroup)Placed(panel)[0]).entries;
            Assert.AreEqual(3, rows.Count, "the list's scroll view below the toggle");
            List<KeyValuePair<string, float>> textures = TextureDebug.CollectTextures();
            Assert.AreEqual(textures.Count, ((GUILayoutGroup)rows[2]).entries.Count, "one label per texture");
            Assert.IsTrue(textures.Exists(e => e.Key == "DebugPanelTexture" && e.Value == 256f * 1024f));
            Assert.AreEqual("DebugPanelTexture: 256 KB", TextureDebug.EntryLine(new KeyValuePair<string, float>("DebugPanelTexture", 262144f)));
            var threeAndAHalfMegabytes = new List<KeyValuePair<string, float>>
            {
                new KeyValuePair<string, float>("a", 3f * 1024f * 1024f),
                new KeyValuePair<string, float>("b", 0.5f * 1024f * 1024f),
            };
            Assert.AreEqual("Textures: 3 MB of 15 MB", TextureDebug.Header(threeAndAHalfMegabytes), "whole megabytes, truncated");
        }
    }
}
