using System.Collections.Generic;
using OrvelEngine;

namespace GameBenchmarks
{
    // A behaviour that does nothing each frame: the baseline on the same objects.
    public class EmptyUpdate : MonoBehaviour
    {
        void Update() { }
    }

    // The least control a coin takes taps through.
    public class InertControl : MonoBehaviour, IUIObject
    {
        public bool ControlEnabled { get; set; }
        public bool ReleasePointersOnDisable { get; set; }
        public IUIObject ResolveControl(ref POINTER_INFO pointer) { return this; }
        public IUIObject Holder { get; set; }
        public bool AcceptHost(IUIObject candidate) { return false; }
        public bool TakesKeyFocus { get { return false; } }
        public void TakePointer(POINTER_INFO pointer) { }
        public void SetInputHandler(ControlInputDelegate h) { }
        public void AddInputHandler(ControlInputDelegate h) { }
        public void RemoveInputHandler(ControlInputDelegate h) { }
        public void SetChangeHandler(ControlChangedDelegate h) { }
        public void AddChangeHandler(ControlChangedDelegate h) { }
        public void RemoveChangeHandler(ControlChangedDelegate h) { }
    }

    // A frame of play on the level screens: a counting clock widget, the overlay with three star
    // bars, a running time limit, 10 floating coins and a tutorial prompt; against the same
    // objects with only an empty behaviour each in place of the screens' scripts.
    public static class LevelScreenScenes
    {
        public const int CoinCount = 10;
        static readonly List<Behaviour> s_Scripts = new List<Behaviour>();
        static readonly List<Behaviour> s_Empty = new List<Behaviour>();
        static readonly List<GameObject> s_Made = new List<GameObject>();

        static GameObject Make(string name)
        {
            GameObject o = new GameObject(name);
            s_Made.Add(o);
            return o;
        }

        static T Script<T>(GameObject o) where T : Behaviour
        {
            T script = o.AddComponent<T>();
            s_Scripts.Add(script);
            EmptyUpdate empty = o.AddComponent<EmptyUpdate>();
            empty.enabled = false;
            s_Empty.Add(empty);
            return script;
        }

        static StateSpriteAlt Sprite(string name)
        {
            GameObject o = Make(name);
            o.SetActive(false);
            StateSpriteAlt sprite = o.AddComponent<StateSpriteAlt>();
            sprite.States = new TextureSequence[] { new TextureSequence("idle") };
            sprite.width = 2f;
            sprite.height = 0.5f;
            o.SetActive(true);
            return sprite;
        }

        public static void Build()
        {
            s_Scripts.Clear();
            s_Empty.Clear();
            GameObject modeObject = Make("Mode");
            BenchMode mode = modeObject.AddComponent<BenchMode>();
            mode.playState = 1;

            GameObject clockObject = Make("Clock");
            clockObject.SetActive(false);
            HudStars clock = Script<HudStars>(clockObject);
            clock.threshold1 = 90; clock.threshold2 = 60; clock.threshold3 = 45;
            clockObject.SetActive(true);
            mode.objective = clock;

            GameObject overlayObject = Make("Overlay");
            overlayObject.SetActive(false);
            InGameOverlay overlay = Script<InGameOverlay>(overlayObject);
            for (int i = 0; i < 3; ++i)
                overlay.starBars.Add(Sprite("Bar" + i));
            overlayObject.SetActive(true);

            GameObject limitObject = Make("TimeLimit");
            limitObject.SetActive(false);
            HintRule limit = Script<HintRule>(limitObject);
            limit.timeLimit = 100000f;
            // The countdown alone: its view is the scene's, not measured here.
            limit.built = true;
            limitObject.SetActive(true);
            limit.Activate();

            for (int i = 0; i < CoinCount; ++i)
            {
                GameObject coinObject = Make("Coin" + i);
                coinObject.transform.position = new Vector3(i - 5f, -100f, 0f);
                coinObject.AddComponent<InertControl>();
                CoinPickup coin = Script<CoinPickup>(coinObject);
                coin.riseSpeed = 0.001f;
                coin.sway = true;
                coin.swayDuration = 100000f;
                coin.spinSpeed = 30f;
            }

            StateSpriteAlt promptSprite = Sprite("Prompt");
            promptSprite.gameObject.SetActive(false);
            Script<TutorialPrompt>(promptSprite.gameObject);
            promptSprite.gameObject.SetActive(true);
        }

        // The screens' scripts on (the empty behaviours off), or the other way round.
        public static void SetScriptsEnabled(bool on)
        {
            foreach (Behaviour script in s_Scripts)
                if (script != null)
                    script.enabled = on;
            foreach (Behaviour empty in s_Empty)
                if (empty != null)
                    empty.enabled = !on;
        }

        public static void DestroyAll()
        {
            foreach (GameObject o in s_Made)
                if (o != null)
                    Object.DestroyImmediate(o);
            s_Made.Clear();
            s_Scripts.Clear();
            s_Empty.Clear();
        }
    }
}
