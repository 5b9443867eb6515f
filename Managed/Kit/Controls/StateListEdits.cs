using System.Collections.Generic;
using OrvelEngine;

// The editing tool's script selector: offered a control's invoke target and method name, it
// answers the target chosen and may change the name.
public interface IInvokeTargetPicker
{
    MonoBehaviour PickTarget(MonoBehaviour current, ref string method);
}

// The edits the editing tool's rows make to a cycle button's state list: a state added just
// before the disabled one (which stays last), the selected state removed, the first state kept in
// range. The hooks that draw those rows act only outside play; these edits are plain array work.
public static class StateListEdits
{
    // The value the state-list row hook answers once it has drawn.
    public const int ListRowsDrawn = 14;
    // The value the state-name row hook answers once it has drawn.
    public const int NameRowDrawn = 28;

    public static void PickInvokeTarget(object aid, ref MonoBehaviour target, ref string method)
    {
        IInvokeTargetPicker picker = aid as IInvokeTargetPicker;
        if (picker != null)
            target = picker.PickTarget(target, ref method);
    }

    // The array with the item inserted before its last entry (appended to an empty one).
    public static T[] InsertBeforeLast<T>(T[] array, T item)
    {
        List<T> list = new List<T>(array ?? new T[0]);
        list.Insert(list.Count > 0 ? list.Count - 1 : 0, item);
        return list.ToArray();
    }

    // The array without the entry at the index (unchanged when there is none).
    public static T[] RemoveAt<T>(T[] array, int index)
    {
        if (array == null || index < 0 || index >= array.Length)
            return array;
        List<T> list = new List<T>(array);
        list.RemoveAt(index);
        return list.ToArray();
    }

    // A state index kept inside a list of that many states (0 for an empty list).
    public static int Wrap(int index, int count)
    {
        if (count <= 0)
            return 0;
        int r = index % count;
        return r < 0 ? r + count : r;
    }

    // A set of one transition named like the first state's entry transition.
    public static YqTransitionSet NewEntrySet(YqTransitionSet[] sets)
    {
        string name = SpriteKitNames.IntoFirstState;
        if (sets != null && sets.Length > 0 && sets[0] != null && sets[0].transitions.Length > 0)
            name = sets[0].transitions[0].name;
        return new YqTransitionSet(new YqTransition[] { new YqTransition(name) });
    }

    // A new state just before the disabled one, with an entry transition named like the first
    // state's and a keep-label entry before the label table's last entry (the table may be longer
    // than the state list).
    public static void AddState<T>(ref T[] states, T added, ref YqTransitionSet[] sets, ref string[] labels)
    {
        states = InsertBeforeLast(states, added);
        sets = InsertBeforeLast(sets, NewEntrySet(sets));
        labels = InsertBeforeLast(labels, SpriteKitNames.KeepCurrentLabel);
    }

    // The selected state out of the three lists (never the disabled one, never below two states);
    // the first state wraps into the list as it is afterwards.
    public static void RemoveState<T>(ref T[] states, ref YqTransitionSet[] sets, ref string[] labels, int selected, ref int initial)
    {
        if (CanRemove(selected, states.Length))
        {
            states = RemoveAt(states, selected);
            sets = RemoveAt(sets, selected);
            labels = RemoveAt(labels, selected);
        }
        initial = Wrap(initial, states.Length);
    }

    // The state-list row: draws the buttons and applies what was pressed.
    public static void StateListRow<T>(bool inInspector, int selected, ref T[] states, T added, ref YqTransitionSet[] sets,
                                       ref string[] labels, ref int initial)
    {
        bool add, remove;
        DrawListButtons(inInspector, CanRemove(selected, states.Length), out add, out remove);
        if (add)
            AddState(ref states, added, ref sets, ref labels);
        RemoveState(ref states, ref sets, ref labels, remove ? selected : -1, ref initial);
    }

    // Whether the remove button is offered for the selected state.
    public static bool CanRemove(int selected, int count) { return count > 2 && selected != count - 1; }

    // The add and remove buttons, in a row of at most 50 pixels; what they do is handed back.
    public static void DrawListButtons(bool inInspector, bool removable, out bool add, out bool remove)
    {
        GUIStyle style = inInspector ? (GUIStyle)SpriteKitNames.HookShortStyle : (GUIStyle)SpriteKitNames.HookLongStyle;
        GUILayout.BeginHorizontal(GUILayout.MaxWidth(50f));
        add = GUILayout.Button(inInspector ? SpriteKitNames.AddStateShort : SpriteKitNames.AddStateLong, style);
        remove = removable
            && GUILayout.Button(inInspector ? SpriteKitNames.RemoveStateShort : SpriteKitNames.RemoveStateLong, style);
        if (inInspector)
            GUILayout.FlexibleSpace();
        GUILayout.EndHorizontal();
    }

    // The name row: the selected state's name in a field; the last (disabled) state's edit is
    // dropped, so it keeps its name.
    public static string DrawNameField(string current, bool editable)
    {
        GUILayout.BeginHorizontal(GUILayout.MaxWidth(50f));
        GUILayout.Space(20f);
        GUILayout.Label(SpriteKitNames.StateNameLabel);
        string edited = GUILayout.TextField(current ?? "");
        GUILayout.EndHorizontal();
        return editable ? edited : current;
    }
}
