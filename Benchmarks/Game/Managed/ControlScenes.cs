using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameBenchmarks
{
    // The baseline of the router's frame: a script casting the pick ray of every touch itself.
    public class TouchRaycaster : MonoBehaviour
    {
        public Camera view;
        public int hits;

        public void Update()
        {
            hits = 0;
            int count = Input.touchCount;
            for (int i = 0; i < count && i < 5; ++i)
            {
                Touch touch = Input.GetTouch(i);
                Ray ray = view.ScreenPointToRay(new Vector3(touch.position.x, touch.position.y, 0f));
                RaycastHit hit;
                if (Physics.Raycast(ray, out hit, float.PositiveInfinity, -1))
                    ++hits;
            }
        }
    }

    // Scenes of the controls benchmarks: a wall of push buttons under a camera, read by the pointer
    // router or by the plain script; and one button's press-and-tap processing against a direct
    // call of its change handler.
    public static class ControlScenes
    {
        static readonly List<GameObject> s_Made = new List<GameObject>();
        static Camera s_Camera;
        static UIPushButton s_Button;
        static POINTER_INFO s_Press, s_Tap;
        public static int Changes;

        static void ChangeCounted(IUIObject control) { ++Changes; }

        static Camera MakeCamera()
        {
            var go = new GameObject("Main Camera");
            go.transform.position = new Vector3(0, 0, -100);
            s_Made.Add(go);
            return go.AddComponent<Camera>();
        }

        // n push buttons of 5 × 5 with fitted trigger boxes, 20 to a row, facing the camera.
        static void MakeButtons(int n)
        {
            for (int i = 0; i < n; ++i)
            {
                var go = new GameObject("button " + i);
                go.SetActive(false);
                go.transform.position = new Vector3(-57 + 6 * (i % 20), -27 + 6 * (i / 20), 0);
                UIPushButton b = go.AddComponent<UIPushButton>();
                b.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
                b.width = 5;
                b.height = 5;
                b.renderCamera = s_Camera;
                b.AddChangeHandler(ChangeCounted);
                go.SetActive(true);
                b.Start();
                s_Made.Add(go);
            }
        }

        public static void BuildRouterScene(int buttons)
        {
            s_Camera = MakeCamera();
            MakeButtons(buttons);
            var go = new GameObject("router");
            go.SetActive(false);
            UIManager router = go.AddComponent<UIManager>();
            router.pointerMode = UIManager.PointerMode.Touch;
            router.logNonControlHits = false;
            router.cameras[0].camera = s_Camera;
            go.SetActive(true);
            s_Made.Add(go);
        }

        public static void BuildScriptScene(int buttons)
        {
            s_Camera = MakeCamera();
            MakeButtons(buttons);
            var go = new GameObject("raycaster");
            go.AddComponent<TouchRaycaster>().view = s_Camera;
            s_Made.Add(go);
        }

        // How many pointers the router bound to a button in the last frame (-1 without a router).
        public static int RouterHits()
        {
            if (!UIManager.Exists)
                return -1;
            int n = 0;
            for (int s = 0; s < UIManager.instance.PointerCount; ++s)
                if (UIManager.instance.DidPointerHitUi(s) && s < 5)
                    ++n;
            return n;
        }

        // One button with a tween in each state's transitions, and the two records of a tap on it.
        public static void BuildButton()
        {
            var go = new GameObject("tapped");
            go.SetActive(false);
            s_Button = go.AddComponent<UIPushButton>();
            s_Button.width = 10;
            s_Button.height = 10;
            foreach (YqTransitionSet set in s_Button.stateTransitions)
                foreach (YqTransition t in set.transitions)
                    t.AddElementOfType(YqAnimation.ANIM_TYPE.Scale).duration = 0.2f;
            s_Button.AddChangeHandler(ChangeCounted);
            go.SetActive(true);
            s_Button.Start();
            s_Made.Add(go);
            s_Press = new POINTER_INFO();
            s_Press.source = (int)PointerSource.Touch;
            s_Press.kind = (int)PointerEventKind.Press;
            s_Press.down = true;
            s_Press.stillTap = true;
            s_Tap = s_Press;
            s_Tap.kind = (int)PointerEventKind.Tap;
            s_Tap.down = false;
        }

        public static void PressAndTap(int rounds)
        {
            for (int i = 0; i < rounds; ++i)
            {
                s_Button.TakePointer(s_Press);
                s_Button.TakePointer(s_Tap);
            }
        }

        public static void DirectChange(int rounds)
        {
            ControlChangedDelegate changed = ChangeCounted;
            for (int i = 0; i < rounds; ++i)
                changed(s_Button);
        }

        public static void DestroyAll()
        {
            foreach (GameObject go in s_Made)
                if (go != null)
                    Object.DestroyImmediate(go);
            s_Made.Clear();
        }
    }
}
