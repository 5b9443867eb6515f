using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Popup prefabs made in code and listed in the resources once per process (a message, a notice,
    // a slide, a picture choice and a reward box), each brought in and out by a 0.4 s scale
    // transition of its own panel; the queue, the gate and the handler slots start afresh in every
    // test, on frames of 1/15 s.
    public abstract class PopupFixture : TweenFixture
    {
        public const float TransitionTime = 0.4f;
        public const int TransitionFrames = 6;
        public const float FirstHomeX = -2f, SecondHomeX = 2f;
        protected GameFlow flow;
        protected ScreenController screens;
        protected readonly List<string> trace = new List<string>();
        static bool s_Listed;
        static GameObject s_Picture;
        static GameObject s_Screens;
        static TextAsset s_Block;

        [SetUp]
        public void ResetPopups()
        {
            BagWorldFixture.PrepareRoot();
            ListTemplates();
            PrefabLibrary library = GameResources.get_Prefabs();
            savedScreens = library != null ? library.screensPrefab : null;
            if (GameRoot.get_ScreenController() == null)
            {
                // The root is built again with a screen controller of its own.
                library.screensPrefab = s_Screens;
                Object.DestroyImmediate(GameRoot.Instance.gameObject);
                GameRoot.get_ScreenController().gameObject.SetActive(true);
                // The new flow's start runs before the test changes any state.
                Frames(1);
            }
            PopupQueue.Reset();
            ScreenOrientationHelper.ClearHandlers();
            flow = GameRoot.get_GameFlow();
            flow.StopAllCoroutines();
            flow.state = GameState.None;
            flow.previousState = GameState.None;
            flow.inputEnabled = true;
            screens = GameRoot.get_ScreenController();
            screens.SetPopupDimmer(Color.clear);
            trace.Clear();
            Popups.ratingPrompt = null;
        }

        GameObject savedScreens;

        [TearDown]
        public void DropPopups()
        {
            PrefabLibrary library = GameResources.get_Prefabs();
            if (library != null)
                library.screensPrefab = savedScreens;
            // The root's controller is this fixture's: other tests run their own, alone.
            if (screens != null)
                Object.DestroyImmediate(screens.gameObject);
            PopupQueue.Reset();
            ScreenOrientationHelper.ClearHandlers();
            Popups.ratingPrompt = Popups.DefaultRatingPrompt;
            flow.StopAllCoroutines();
            flow.currentPack = null;
        }

        protected static GameObject Picture { get { return s_Picture; } }
        protected static TextAsset BlockDefinition { get { return s_Block; } }

        // The popup prefabs in the resources, once per process (the touch tests use them too).
        public static void ListTemplates()
        {
            if (s_Listed)
                return;
            s_Listed = true;
            EngineProbe.DefineLayer(13, Popup.PopupLayerName);
            List<GameObject> kept = new List<GameObject>();
            GameObject message = Template<PopupC>("MessageTemplate", kept);
            PopupC c = message.GetComponent<PopupC>();
            c.titleText = Label(message, "title", new Vector3(0, 3, 0), kept);
            c.bodyText = Label(message, "body", new Vector3(0, 1, 0), kept);
            List(PopupKind.Message, message);

            GameObject notice = Template<PopupA>("NoticeTemplate", kept);
            PopupA a = notice.GetComponent<PopupA>();
            a.titleText = Label(notice, "title", new Vector3(0, 4, 0), kept);
            a.secondTitleText = Label(notice, "title copy", new Vector3(0, 4, 0), kept);
            a.bodyText = Label(notice, "body", new Vector3(0, 1, 0), kept);
            a.iconAnchor = Child(notice, "anchor", new Vector3(0, 2, 0)).transform;
            List(PopupKind.Notice, notice);

            GameObject slide = Template<PopupD>("SlideTemplate", kept);
            PopupD d = slide.GetComponent<PopupD>();
            d.titleText = Label(slide, "title", new Vector3(0, 4, 0), kept);
            d.secondTitleText = Label(slide, "title copy", new Vector3(0, 4, 0), kept);
            d.iconAnchor = Child(slide, "anchor", new Vector3(0, 2, 0)).transform;
            List(PopupKind.Slide, slide);

            GameObject choice = Template<PopupB>("ChoiceTemplate", kept);
            PopupB b = choice.GetComponent<PopupB>();
            b.titleText = Label(choice, "title", new Vector3(0, 4, 0), kept);
            b.bodyText = Label(choice, "body", new Vector3(0, 1, 0), kept);
            b.iconAnchor = Child(choice, "anchor", new Vector3(0, 2, 0)).transform;
            List(PopupKind.Picture, choice);

            GameObject box = Template<PopupWide>("BoxTemplate", kept);
            PopupWide w = box.GetComponent<PopupWide>();
            w.closedGroup = Child(box, "closed", Vector3.zero);
            w.openedGroup = Child(box, "opened", Vector3.zero);
            w.lidSprite = Quad(w.closedGroup, "lid", new Vector3(0, 2, 0), 2f, 1f);
            w.lidCollider = w.lidSprite.gameObject.AddComponent<BoxCollider>();
            w.shrinkObject = Child(w.closedGroup, "shrink", new Vector3(0, 1, 0));
            w.prizeObject = Child(box, "prize", new Vector3(0, 1, 0));
            w.burstSprite = Quad(box, "burst", Vector3.zero, 1f, 1f);
            w.titleText = Label(box, "title", new Vector3(0, 4, 0), kept);
            w.amountText = Label(box, "amount", new Vector3(1, 3, 0), kept);
            w.bodyText = Label(box, "body", new Vector3(0, 0, 0), kept);
            w.rewardIcon1 = Quad(box, "symbol 1", new Vector3(-1, 3, 0), 0.5f, 0.5f);
            w.rewardIcon2 = Quad(box, "symbol 2", new Vector3(-1, 3, 0), 0.5f, 0.5f);
            w.rewardIcon3 = Quad(box, "symbol 3", new Vector3(-1, 3, 0), 0.5f, 0.5f);
            w.rewardPanel = Child(box, "reward panel", Vector3.zero).AddComponent<BasicPanel>();
            w.pulseObject = Child(box, "pulse", Vector3.zero).transform;
            w.iconAnchor = Child(box, "anchor", new Vector3(0, 1, 0)).transform;
            w.lidTravel = new Vector2(0f, -2f);
            List(PopupKind.Reward, box);

            // Active, so that its copies wake with their renderer; far from every view.
            s_Picture = Keep(new GameObject("PictureTemplate"), kept);
            s_Picture.transform.position = new Vector3(0f, -1000f, 0f);
            QuadProbeSprite quad = s_Picture.AddComponent<QuadProbeSprite>();
            quad.width = 1f;
            quad.height = 1f;
            // Active, so that the layers wake with their renderers; far from every view.
            GameObject fader = Keep(new GameObject("FaderTemplate"), kept);
            fader.transform.position = new Vector3(0f, -1000f, 0f);
            QuadProbeSprite shade = fader.AddComponent<QuadProbeSprite>();
            shade.width = 2f;
            shade.height = 2f;
            fader.AddComponent<BoxCollider>();
            s_Screens = Keep(new GameObject("ScreensTemplate"), kept);
            s_Screens.SetActive(false);
            s_Screens.AddComponent<ScreenController>().faderPrefab = fader;
            foreach (GameObject o in kept)
                if (o.transform.parent == null)
                    Object.DontDestroyOnLoad(o);
        }

        static GameObject Keep(GameObject o, List<GameObject> kept) { kept.Add(o); return o; }

        static void List(PopupKind kind, GameObject template)
        {
            EngineProbe.AddResource(PopupQueue.PrefabPaths[(int)kind].ToLowerInvariant(), template);
        }

        // An inactive popup prefab: the popup on its own panel, whose present grows it from zero and
        // whose withdraw shrinks it, and two push buttons at their home x.
        static GameObject Template<T>(string name, List<GameObject> kept) where T : Popup
        {
            GameObject go = Keep(new GameObject(name), kept);
            go.SetActive(false);
            BasicPanel panel = go.AddComponent<BasicPanel>();
            Scale(panel, (int)UIPanelBase.TransitionKind.InForward, 0f, 1f);
            Scale(panel, (int)UIPanelBase.TransitionKind.OutForward, 1f, 0f);
            T popup = go.AddComponent<T>();
            popup.panel = panel;
            popup.firstButton = Button(go, "first", FirstHomeX);
            popup.secondButton = Button(go, "second", SecondHomeX);
            return go;
        }

        static void Scale(UIPanelBase panel, int kind, float from, float to)
        {
            YqTweenSettings s = panel.TransitionAt(kind).AddElementOfType(YqAnimation.ANIM_TYPE.Scale);
            s.mode = YqAnimation.VALUE_MODE.Explicit;
            s.vectorA = Vector3.one * from;
            s.vectorB = Vector3.one * to;
            s.duration = TransitionTime;
        }

        static UIPushButton Button(GameObject parent, string name, float x)
        {
            GameObject go = Child(parent, name, new Vector3(x, -3, 0));
            UIPushButton button = go.AddComponent<UIPushButton>();
            button.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            button.width = 2f;
            button.height = 1f;
            BoxCollider hit = go.AddComponent<BoxCollider>();
            hit.size = new Vector3(2f, 1f, 0.001f);
            hit.isTrigger = true;
            return button;
        }

        static GameObject Child(GameObject parent, string name, Vector3 at)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            go.transform.localPosition = at;
            return go;
        }

        static QuadProbeSprite Quad(GameObject parent, string name, Vector3 at, float w, float h)
        {
            QuadProbeSprite quad = Child(parent, name, at).AddComponent<QuadProbeSprite>();
            quad.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            quad.width = w;
            quad.height = h;
            return quad;
        }

        static SpriteText Label(GameObject parent, string name, Vector3 at, List<GameObject> kept)
        {
            SpriteText text = BlockFont.NewText(kept);
            if (s_Block == null)
                s_Block = EngineProbe.MakeTextAsset(System.Text.Encoding.UTF8.GetBytes(BlockFont.Definition));
            // Copies of the prefab find their font through the definition.
            text.fontDefinition = s_Block;
            text.gameObject.name = name;
            text.transform.parent = parent.transform;
            text.transform.localPosition = at;
            return text;
        }

        // A record of the kind whose callbacks write to the trace under the tag.
        protected PopupData Record(PopupKind kind, string tag, string first = "OK", string second = "NO")
        {
            PopupData d = new PopupData();
            d.kind = kind;
            d.title = tag;
            d.body = tag + " body";
            d.firstButtonText = first;
            d.secondButtonText = second;
            d.onOpen = p => trace.Add(tag + " open");
            d.onDismissed = p => trace.Add(tag + " dismissed gate=" + GameFlow.ButtonsEnabled + " active=" + p.gameObject.activeSelf);
            d.firstButtonCallback = p => trace.Add(tag + " first withdrawing=" + p.panel.IsTransitioning());
            d.secondButtonCallback = p => trace.Add(tag + " second");
            return d;
        }

        public static Popup Shown(PopupKind kind)
        {
            PopupData d = new PopupData();
            d.kind = kind;
            return PopupQueue.GetPopup(d);
        }

        protected static void Tap(Popup popup, bool first)
        {
            POINTER_INFO pointer = new POINTER_INFO();
            pointer.kind = (int)PointerEventKind.Tap;
            if (first)
                popup.OnFirstButtonInput(ref pointer);
            else
                popup.OnSecondButtonInput(ref pointer);
        }

        // Frames until the present or withdraw has ended (and one more for its end handling).
        protected static void Settle() { Frames(TransitionFrames + 1); }
    }
}
