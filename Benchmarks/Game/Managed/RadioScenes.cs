using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameBenchmarks
{
    // A radio group of many buttons, each counting its change handlers: switching members on in
    // turn, each switch turning the member that was on off.
    public static class RadioScenes
    {
        static readonly List<GameObject> s_Made = new List<GameObject>();
        static UIRadioButton[] s_Buttons;
        public static int Changes;

        static void ChangeCounted(IUIObject control) { ++Changes; }

        public static void BuildGroup(int buttons)
        {
            s_Buttons = new UIRadioButton[buttons];
            for (int i = 0; i < buttons; ++i)
            {
                var go = new GameObject("radio " + i);
                go.SetActive(false);
                UIRadioButton b = go.AddComponent<UIRadioButton>();
                b.width = 5;
                b.height = 5;
                b.groupByParent = false;
                b.groupNumber = 57057;
                b.initialValue = i == 0;
                b.AddChangeHandler(ChangeCounted);
                go.SetActive(true);
                b.Start();
                s_Made.Add(go);
                s_Buttons[i] = b;
            }
            Changes = 0;
        }

        // Switches member (round + 1) mod n on, rounds times; answers the change handlers raised
        // by the last switch.
        public static int SwitchOn(int rounds)
        {
            int n = s_Buttons.Length;
            int before = 0;
            for (int i = 0; i < rounds; ++i)
            {
                before = Changes;
                s_Buttons[(i + 1) % n].Value = true;
            }
            return Changes - before;
        }

        // The baseline: the same member flags set directly, with no group, state or handler.
        public static int SetFlags(int rounds)
        {
            int n = s_Buttons.Length;
            for (int i = 0; i < rounds; ++i)
            {
                s_Buttons[i % n].value = false;
                s_Buttons[(i + 1) % n].value = true;
            }
            return 0;
        }

        public static void DestroyAll()
        {
            foreach (GameObject go in s_Made)
                if (go != null)
                    Object.DestroyImmediate(go);
            s_Made.Clear();
            s_Buttons = null;
        }
    }
}
