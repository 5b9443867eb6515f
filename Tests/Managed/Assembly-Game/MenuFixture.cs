using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The menu screens on the game root of the popup tests, in a menu scene that is a name only
    // (so no state change loads a scene), with the two screen-edge markers at x -8 and 8 and the
    // tracker's queue emptied before each test.
    public abstract class MenuFixture : PopupFixture
    {
        public const float LeftEdge = -8f, RightEdge = 8f;
        protected readonly List<string> states = new List<string>();

        [SetUp]
        public void MakeMenuScene()
        {
            flow.sceneName = () => GameFlow.MenuSceneName;
            flow.sceneLoader = name => NoScene();
            flow.sceneBreak = NoScene;
            states.Clear();
            Marker(MenuNames.LeftEdgeMarker, LeftEdge);
            Marker(MenuNames.RightEdgeMarker, RightEdge);
            Tracking.ResetForTests();
            EventDispatcher.AddListener(RecordState, (int)GameEventKind.GameStateChanged);
        }

        [TearDown]
        public void DropMenuScene()
        {
            EventDispatcher.RemoveListener(RecordState, (int)GameEventKind.GameStateChanged);
            flow.sceneName = null;
            flow.sceneLoader = null;
            flow.sceneBreak = null;
            flow.state = GameState.None;
            Time.timeScale = 1f;
        }

        void RecordState(EventBase e) { states.Add(((int)(GameState)e.payload).ToString()); }

        static IEnumerator NoScene() { yield break; }

        void Marker(string markerName, float x)
        {
            Make(markerName).transform.position = new Vector3(x, 0f, 0f);
        }

        protected GameObject Child(GameObject parent, string childName, Vector3 at)
        {
            GameObject go = new GameObject(childName);
            go.transform.parent = parent.transform;
            go.transform.localPosition = at;
            return go;
        }

        protected GameObject Child(Component parent, string childName, Vector3 at) { return Child(parent.gameObject, childName, at); }

        // A push button with a collider, under the parent when one is given.
        protected UIPushButton PushButton(string buttonName, GameObject parent = null)
        {
            GameObject go = parent != null ? Child(parent, buttonName, Vector3.zero) : Make(buttonName);
            UIPushButton b = go.AddComponent<UIPushButton>();
            b.width = 1f;
            b.height = 1f;
            go.AddComponent<BoxCollider>().isTrigger = true;
            return b;
        }

        protected UIObjectButton ObjectButton(string buttonName, GameObject parent = null)
        {
            GameObject go = parent != null ? Child(parent, buttonName, Vector3.zero) : Make(buttonName);
            go.AddComponent<BoxCollider>().isTrigger = true;
            return go.AddComponent<UIObjectButton>();
        }

        // A state sprite playing one of eight one-frame animations.
        protected static StateSprite Flags(GameObject on)
        {
            bool active = on.activeSelf;
            on.SetActive(false);
            StateSprite s = on.AddComponent<StateSprite>();
            s.width = 1f;
            s.height = 1f;
            s.states = new TextureSequence[8];
            for (int i = 0; i < 8; ++i)
            {
                s.states[i] = new TextureSequence();
                s.states[i].name = "flag" + i;
                s.states[i].frameRecords = new[] { new SpriteFrameRecord() };
            }
            on.SetActive(active);
            return s;
        }

        protected static POINTER_INFO Pointer(PointerEventKind kind, IUIObject target)
        {
            POINTER_INFO p = new POINTER_INFO();
            p.kind = (int)kind;
            p.target = target;
            return p;
        }

        protected static void Tap(ControlInputDelegate handler, IUIObject target = null)
        {
            POINTER_INFO p = Pointer(PointerEventKind.Tap, target);
            handler(ref p);
        }

        protected static List<string> TrackedNames()
        {
            return new List<TrackedEvent>(Tracking.Queued()).ConvertAll(e => e.eventName);
        }

        protected string States { get { return string.Join(",", states.ToArray()); } }

        // Frames until the flow has no state change running (its end callback), at most the count.
        protected int FramesUntilSettled(System.Func<bool> done, int most = 200)
        {
            return BagWorldFixture.FramesUntil(done, most);
        }
    }
}
