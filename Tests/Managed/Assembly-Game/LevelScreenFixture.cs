using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A results screen that records what the score widget's tally writes and lights.
    public class RecordingResults : ResultsScreen
    {
        public readonly List<string> scores = new List<string>();
        public readonly List<int> lit = new List<int>();

        public override void SetScoreText(string text) { scores.Add(text); base.SetScoreText(text); }

        public override void LightStar(int i)
        {
            if (!starLit[i])
                lit.Add(i);
            base.LightStar(i);
        }
    }

    // A star that remembers the state it was last switched to.
    public class RecordingStar : StateSpriteAlt
    {
        public int state = -1;
        public override void SetState(int index) { state = index; base.SetState(index); }
    }

    // A goal that records its messages instead of showing them.
    public class MessageGoal : LevelGoal
    {
        public readonly List<string> messages = new List<string>();

        public override ScreenTransition ShowMessage(float x, float y, string text, int kind, Color colour, float a, float b, float c)
        {
            messages.Add(text);
            return null;
        }
    }

    // The bag world with the level screens' parts made in code: texts in the block font, push
    // buttons, state sprites for stars; the handler slots, banner and time scale start afresh.
    public abstract class LevelScreenFixture : BagWorldFixture
    {
        static TextAsset s_Block;

        protected SpriteText Text(string name)
        {
            List<GameObject> kept = new List<GameObject>();
            SpriteText t = BlockFont.NewText(kept);
            if (s_Block == null)
                s_Block = OrvelEngineTests.EngineProbe.MakeTextAsset(System.Text.Encoding.UTF8.GetBytes(BlockFont.Definition));
            // Copies find their font through the definition.
            t.fontDefinition = s_Block;
            t.name = name;
            foreach (GameObject o in kept)
                Keep(o);
            return t;
        }

        protected UIPushButton Button(string name)
        {
            GameObject go = Keep(new GameObject(name));
            UIPushButton button = go.AddComponent<UIPushButton>();
            button.width = 1f;
            button.height = 1f;
            return button;
        }

        protected Transform Group(string name)
        {
            return Keep(new GameObject(name)).transform;
        }

        protected RecordingStar Star(string name)
        {
            GameObject o = Keep(new GameObject(name));
            o.SetActive(false);
            RecordingStar star = o.AddComponent<RecordingStar>();
            star.States = new TextureSequence[] { new TextureSequence("off"), new TextureSequence("on") };
            o.SetActive(true);
            return star;
        }

        // Runs the inner task, then the action.
        protected static System.Collections.IEnumerator Then(System.Collections.IEnumerator inner, System.Action then)
        {
            while (inner.MoveNext())
                yield return inner.Current;
            then();
        }

        protected static POINTER_INFO Tap()
        {
            POINTER_INFO p = new POINTER_INFO();
            p.kind = (int)PointerEventKind.Tap;
            return p;
        }

        [SetUp]
        public void ResetSlots()
        {
            ScreenOrientationHelper.ClearHandlers();
            Time.timeScale = 1;
        }

        [TearDown]
        public void ClearSlots()
        {
            ScreenOrientationHelper.ClearHandlers();
            GameFlow flow = GameRoot.get_GameFlow();
            flow.currentPack = null;
            flow.restartRequested = false;
            flow.paused = false;
            Time.timeScale = 1;
        }
    }
}
