using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Counts its OnGUI passes per frame, in the order the scripts were run.
    public class GUIPassCounter : MonoBehaviour
    {
        public static readonly List<string> Passes = new List<string>();

        void OnGUI() { Passes.Add(gameObject.name); }
    }

    // OnGUI runs in every frame for each queued event and the repaint, each after a layout pass:
    // touches are played through the shell's input, the touch-to-mouse emulation queues the mouse
    // events, and the frame dispatches them.
    [TestFixture]
    public class GUIEventFlowTests
    {
        const float kFrame = 1f / 30f;
        const int Began = 0, Ended = 3;
        readonly List<GameObject> m_Made = new List<GameObject>();

        [SetUp]
        public void SetUp()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            ShellInputProbe.Start();
            EngineProbe.RegisterScriptForType(typeof(GUIPassCounter));
            m_Made.Add(RenderingProbe.BlackCamera("GUICamera"));
            // The GUI manager exists from the first frame on.
            ShellInputProbe.RunFrames(1, kFrame);
            GUIPassCounter.Passes.Clear();
        }

        [TearDown]
        public void TearDown()
        {
            foreach (GameObject made in m_Made)
                if (made != null)
                    Object.DestroyImmediate(made);
            m_Made.Clear();
            ShellInputProbe.RunFrames(1, kFrame);
            ShellInputProbe.Start();
        }

        GameObject Script(string name)
        {
            GameObject holder = new GameObject(name);
            m_Made.Add(holder);
            holder.AddComponent<GUIPassCounter>();
            return holder;
        }

        static int Frame()
        {
            GUIPassCounter.Passes.Clear();
            ShellInputProbe.RunFrames(1, kFrame);
            return GUIPassCounter.Passes.Count;
        }

        [Test]
        public void EachEventAndTheRepaintGetALayoutPassFirst()
        {
            Script("gui");
            // Idle: layout and repaint.
            Assert.AreEqual(2, Frame());
            // Press: layout and mouse down, then the repaint's two.
            ShellInputProbe.Touch(0, Began, 20f, 20f, 1);
            Assert.AreEqual(4, Frame());
            // Release: the mouse up and the far-away release, then the repaint.
            ShellInputProbe.Touch(0, Ended, 20f, 20f, 1);
            Assert.AreEqual(6, Frame());
            Assert.AreEqual(2, Frame());
        }

        [Test]
        public void DisabledAndDestroyedScriptsLeaveTheGUI()
        {
            GameObject first = Script("first");
            GameObject second = Script("second");
            Frame();
            CollectionAssert.AreEquivalent(new[] { "first", "second", "first", "second" }, GUIPassCounter.Passes);
            first.SetActive(false);
            Frame();
            CollectionAssert.AreEqual(new[] { "second", "second" }, GUIPassCounter.Passes);
            Object.DestroyImmediate(second);
            Assert.AreEqual(0, Frame());
            first.SetActive(true);
            Frame();
            CollectionAssert.AreEqual(new[] { "first", "first" }, GUIPassCounter.Passes);
        }
    }
}
