using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Records every mouse message its game object receives, as "<object>.<message>".
    public class MouseTrace : MonoBehaviour
    {
        public static readonly List<string> Lines = new List<string>();

        void Note(string message) { Lines.Add(gameObject.name + "." + message); }

        void OnMouseDown() { Note("Down"); }
        void OnMouseUpAsButton() { Note("UpAsButton"); }
        void OnMouseUp() { Note("Up"); }
        void OnMouseDrag() { Note("Drag"); }
        void OnMouseEnter() { Note("Enter"); }
        void OnMouseOver() { Note("Over"); }
        void OnMouseExit() { Note("Exit"); }
    }

    // Destroys its own game object at once when pressed.
    public class DestroyOnMouseDown : MonoBehaviour
    {
        void OnMouseDown()
        {
            MouseTrace.Lines.Add(gameObject.name + ".Down");
            Object.DestroyImmediate(gameObject);
        }
        void OnMouseEnter() { MouseTrace.Lines.Add("destroyed target entered"); }
        void OnMouseOver() { MouseTrace.Lines.Add("destroyed target over"); }
    }

    public class ThrowOnMouseDown : MonoBehaviour
    {
        void OnMouseDown() { throw new InvalidOperationException("receiver failed"); }
    }

    // A press handler that is a coroutine.
    public class CoroutineOnMouseDown : MonoBehaviour
    {
        IEnumerator OnMouseDown()
        {
            MouseTrace.Lines.Add(gameObject.name + ".DownStarted");
            yield return null;
            MouseTrace.Lines.Add(gameObject.name + ".DownResumed");
        }
    }

    // The mouse messages on real frames: the first touch played through the shell's view is the
    // mouse, rays are cast by the physics scene into cubes in front of a camera, and scripts record
    // what they receive. Each case is a list of steps, one frame each, with the trace of each frame.
    [TestFixture]
    public class MouseEventTests
    {
        const float kFrame = 1f / 30f;
        const int Began = 0, Moved = 1, Stationary = 2, Ended = 3;

        // Screen pixels (inside even the smallest window the runner uses) and the view points the
        // shell maps onto them: a point (x, y) from the top left is the pixel (2x, 960 - 2y).
        static readonly Dictionary<string, Vector2> Pixels = new Dictionary<string, Vector2>
        {
            { "A", new Vector2(16f, 24f) }, { "B", new Vector2(48f, 24f) }, { "E", new Vector2(32f, 42f) },
        };

        Camera m_Camera;
        readonly List<GameObject> m_Made = new List<GameObject>();
        readonly Dictionary<string, GameObject> m_Targets = new Dictionary<string, GameObject>();
        bool m_Down;
        Vector2 m_Last;

        [SetUp]
        public void SetUp()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            ShellInputProbe.Start();
            foreach (Type type in new[] { typeof(MouseTrace), typeof(DestroyOnMouseDown), typeof(ThrowOnMouseDown),
                typeof(CoroutineOnMouseDown) })
                EngineProbe.RegisterScriptForType(type);
            m_Camera = MakeCamera("Camera", 0f);
            ShellInputProbe.UseMouseEvents(true);
            // The mouse rests where no target will be.
            Touch(Began, Pixels["E"]);
            ShellInputProbe.RunFrames(1, kFrame);
            Touch(Ended, Pixels["E"]);
            ShellInputProbe.RunFrames(1, kFrame);
            MouseTrace.Lines.Clear();
            m_Down = false;
            m_Last = Pixels["E"];
        }

        [TearDown]
        public void TearDown()
        {
            if (m_Down)
                Touch(Ended, m_Last);
            ShellInputProbe.RunFrames(1, kFrame);
            ShellInputProbe.UseMouseEvents(false);
            foreach (GameObject made in m_Made)
                if (made != null)
                    Object.DestroyImmediate(made);
            m_Made.Clear();
            m_Targets.Clear();
            ShellInputProbe.Start();
        }

        Camera MakeCamera(string name, float depth)
        {
            GameObject holder = new GameObject(name);
            m_Made.Add(holder);
            Camera camera = holder.AddComponent<Camera>();
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(camera, false, 5f, 0.3f, 1000f, ref full, -1, -1, 2, ref black, depth);
            return camera;
        }

        // A small cube under the pixel of `name`, recording what it receives.
        GameObject Target(string name, params Type[] scripts)
        {
            GameObject cube = new GameObject(name);
            m_Made.Add(cube);
            Vector2 pixel = Pixels[name];
            cube.transform.position = m_Camera.ScreenToWorldPoint(new Vector3(pixel.x, pixel.y, 10f));
            cube.AddComponent<BoxCollider>().size = new Vector3(0.5f, 0.5f, 0.5f);
            if (scripts.Length == 0)
                scripts = new[] { typeof(MouseTrace) };
            foreach (Type script in scripts)
                cube.AddComponent(script);
            m_Targets[name] = cube;
            return cube;
        }

        static void Touch(int phase, Vector2 pixel)
        {
            ShellInputProbe.Touch(0, phase, pixel.x / 2f, (960f - pixel.y) / 2f, 1);
        }

        static void InvokeByName(int mouseUsed)
        {
            Type type = typeof(GameObject).Assembly.GetType("OrvelEngine.SendMouseEvents");
            MethodInfo method = type.GetMethod("DoSendMouseEvents", BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public);
            method.Invoke(null, new object[] { mouseUsed, 1 });
        }

        // One frame of a step: "press P", "hold P", "release P", "idle" (the mouse stays where the
        // touch left it); "used ..." runs the frame without the engine's call and then invokes the
        // dispatch by name with the GUI's mouse-used flag set; "destroy X" and "disable X" change the
        // scene between frames and run none. Returns the frame's trace, or null for no frame.
        string Step(string step)
        {
            string[] words = step.Split(' ');
            bool used = words[0] == "used";
            if (used)
                words = step.Substring(5).Split(' ');
            switch (words[0])
            {
                case "destroy":
                    Object.DestroyImmediate(m_Targets[words[1]]);
                    return null;
                case "disable":
                    m_Targets[words[1]].SetActive(false);
                    return null;
                case "press":
                    m_Last = Pixels[words[1]];
                    m_Down = true;
                    Touch(Began, m_Last);
                    break;
                case "hold":
                {
                    Vector2 to = Pixels[words[1]];
                    Touch(to == m_Last ? Stationary : Moved, to);
                    m_Last = to;
                    break;
                }
                case "release":
                    m_Last = Pixels[words[1]];
                    m_Down = false;
                    Touch(Ended, m_Last);
                    break;
                case "idle":
                    break;
                default:
                    Assert.Fail("unknown step " + step);
                    break;
            }
            MouseTrace.Lines.Clear();
            if (used)
            {
                ShellInputProbe.UseMouseEvents(false);
                ShellInputProbe.RunFrames(1, kFrame);
                InvokeByName(1);
                ShellInputProbe.UseMouseEvents(true);
            }
            else
                ShellInputProbe.RunFrames(1, kFrame);
            return string.Join(" ", MouseTrace.Lines.ToArray());
        }

        // A frame with the mouse away from every target, so the colliders are in the physics scene.
        static void Warm()
        {
            ShellInputProbe.RunFrames(1, kFrame);
        }

        void Play(string steps, string expected)
        {
            List<string> traces = new List<string>();
            foreach (string step in steps.Split('|'))
            {
                string trace = Step(step.Trim());
                if (trace != null)
                    traces.Add(trace);
            }
            List<string> wanted = new List<string>();
            foreach (string frame in expected.Split('|'))
                wanted.Add(frame.Trim());
            Assert.AreEqual(string.Join(" | ", wanted.ToArray()), string.Join(" | ", traces.ToArray()), steps);
        }

        [TestCase("press and release over one collider", "AB",
            "press A | hold A | hold A | release A",
            "A.Down A.Enter A.Over | A.Drag A.Over | A.Drag A.Over | A.UpAsButton A.Up A.Over")]
        [TestCase("drag off and release elsewhere", "AB",
            "press A | hold B | release B",
            "A.Down A.Enter A.Over | A.Drag A.Exit B.Enter B.Over | A.Up B.Over")]
        [TestCase("drag off into empty space", "A",
            "press A | hold E | release E",
            "A.Down A.Enter A.Over | A.Drag A.Exit | A.Up")]
        [TestCase("press over empty space, then onto a collider", "A",
            "press E | hold E | hold A | release A",
            " | | A.Enter A.Over | A.Over")]
        [TestCase("hovering after the touch", "A",
            "press A | release A | idle | idle",
            "A.Down A.Enter A.Over | A.UpAsButton A.Up A.Over | A.Over | A.Over")]
        [TestCase("mouse used: a hovered object exits", "A",
            "press A | release A | used idle | idle",
            "A.Down A.Enter A.Over | A.UpAsButton A.Up A.Over | A.Exit | A.Enter A.Over")]
        [TestCase("mouse used: a pressed object drags, then is released", "A",
            "press A | used hold A | used release A",
            "A.Down A.Enter A.Over | A.Drag A.Exit | A.Up")]
        [TestCase("a target destroyed while pressed gets no up", "AB",
            "press A | destroy A | hold A | release A",
            "A.Down A.Enter A.Over | | ")]
        [TestCase("a target destroyed while hovered gets no exit", "AB",
            "press A | release A | destroy A | idle",
            "A.Down A.Enter A.Over | A.UpAsButton A.Up A.Over | ")]
        [TestCase("an inactive object gets nothing", "A",
            "disable A | press A | hold A | release A",
            " | | ")]
        public void TheFramesTraceTheMessages(string name, string targets, string steps, string expected)
        {
            foreach (char target in targets)
                Target(target.ToString());
            Warm();
            Play(steps, expected);
        }

        [Test]
        public void AReceiverDestroyingItsTargetStopsItsMessagesButNotTheDispatch()
        {
            Target("A", typeof(DestroyOnMouseDown));
            Target("B");
            Warm();
            using (LogRecorder log = new LogRecorder())
            {
                // The press reaches A, which goes at once: no enter or over for it, and no error.
                Play("press A | hold B | release B", "A.Down | B.Enter B.Over | B.Over");
                Assert.AreEqual(0, log.Entries.Count, log.Entries.Count > 0 ? log.Entries[0].condition : "");
            }
        }

        [Test]
        public void AThrowingReceiverIsLoggedAndTheOtherMessagesArrive()
        {
            Target("A", typeof(ThrowOnMouseDown), typeof(MouseTrace));
            Warm();
            using (LogRecorder log = new LogRecorder())
            {
                Play("press A | release A", "A.Down A.Enter A.Over | A.UpAsButton A.Up A.Over");
                Assert.IsTrue(log.Entries.Exists(e => e.condition.Contains("receiver failed")), "the exception was not logged");
            }
        }

        [Test]
        public void AnEnumeratorHandlerStartsACoroutine()
        {
            Target("A", typeof(CoroutineOnMouseDown));
            Warm();
            Play("press A | hold A | hold A", "A.DownStarted | A.DownResumed | ");
        }

        [Test]
        public void ALaterCameraOverridesAndClearsTheColliderSlot()
        {
            // A later camera that sees nothing under the mouse clears the hit when it clears to a
            // colour, and keeps it otherwise.
            Target("A");
            Camera later = MakeCamera("Later", 1f);
            later.transform.position = new Vector3(0f, 1000f, 0f);
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(later, false, 5f, 0.3f, 1000f, ref full, -1, -1, 3, ref black, 1f);
            Warm();
            Play("press A | release A", "A.Down A.Enter A.Over | A.UpAsButton A.Up A.Over");
            RenderingProbe.SetCamera(later, false, 5f, 0.3f, 1000f, ref full, -1, -1, 2, ref black, 1f);
            Play("idle", "A.Exit");
        }

        [Test]
        public void AColliderOfABodysChildSendsToTheBodysObject()
        {
            Vector2 pixel = Pixels["A"];
            GameObject body = new GameObject("A");
            m_Made.Add(body);
            body.transform.position = m_Camera.ScreenToWorldPoint(new Vector3(pixel.x, pixel.y, 10f));
            Rigidbody rigidbody = body.AddComponent<Rigidbody>();
            rigidbody.isKinematic = true;
            rigidbody.useGravity = false;
            body.AddComponent<MouseTrace>();
            GameObject child = new GameObject("Child");
            m_Made.Add(child);
            child.transform.position = body.transform.position;
            child.transform.parent = body.transform;
            child.AddComponent<BoxCollider>().size = new Vector3(0.5f, 0.5f, 0.5f);
            child.AddComponent<MouseTrace>();
            Warm();
            Play("press A | release A", "A.Down A.Enter A.Over | A.UpAsButton A.Up A.Over");
        }

        [Test]
        public void TheIgnoreRaycastLayerAndAZeroEventMaskHitNothing()
        {
            GameObject a = Target("A");
            a.layer = 2;
            Warm();
            Play("press A | release A", " | ");
            a.layer = 0;
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(m_Camera, false, 5f, 0.3f, 1000f, ref full, -1, 0, 2, ref black, 0f);
            Play("press A | release A", " | ");
        }

        // A screen GUI element under the mouse, found through the camera's GUI layer: it takes
        // slot 0, whose messages go out before those of the collider slot in the same frame.
        GameObject Element(string name, Vector2 pixel)
        {
            GameObject holder = new GameObject(name);
            m_Made.Add(holder);
            // No scale: the element is its pixel inset alone, not a share of the screen.
            holder.transform.localScale = Vector3.zero;
            var element = (GUITexture)holder.AddComponent("GUITexture");
            element.pixelInset = new Rect(pixel.x - 4f, pixel.y - 4f, 8f, 8f);
            holder.AddComponent<MouseTrace>();
            m_Targets[name] = holder;
            return holder;
        }

        [Test]
        public void AGUIElementsMessagesComeBeforeTheCollidersInOneFrame()
        {
            m_Camera.gameObject.AddComponent("GUILayer");
            Element("G", Pixels["A"]);
            Target("A");
            Warm();
            Play("press A | hold A | release A | press B",
                "G.Down G.Enter G.Over A.Down A.Enter A.Over | G.Drag G.Over A.Drag A.Over"
                + " | G.UpAsButton G.Up G.Over A.UpAsButton A.Up A.Over | G.Exit A.Exit");
        }

        [Test]
        public void WithTheBuildFlagClearNothingIsSent()
        {
            Target("A");
            ShellInputProbe.UseMouseEvents(false);
            Warm();
            Play("press A | hold A | release A", " | | ");
        }
    }
}
