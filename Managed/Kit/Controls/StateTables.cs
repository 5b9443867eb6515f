using OrvelEngine;

// The per-state tables of the stateful controls (transition sets, label texts) read and written
// the same way by each, and the settings their copies take from one another.
public static class StateTables
{
    // A state's transition set; none outside the table.
    public static YqTransitionSet SetOf(YqTransitionSet[] table, int state)
    {
        return state >= 0 && state < table.Length ? table[state] : null;
    }

    // A state's label text; none outside the table.
    public static string TextOf(string[] labels, int state)
    {
        return state >= 0 && state < labels.Length ? labels[state] : null;
    }

    // Stores a state's label text; false (nothing stored) outside the table.
    public static bool StoreText(string[] labels, int state, string text)
    {
        if (state < 0 || state >= labels.Length)
            return false;
        labels[state] = text;
        return true;
    }

    // The transition run on entering a state: the first of its set, none for an empty set.
    public static YqTransition EntryOf(YqTransitionSet[] table, int state)
    {
        if (state < 0 || state >= table.Length || table[state] == null || table[state].transitions.Length == 0)
            return null;
        return table[state].transitions[0];
    }

    // What an activated switch does beside changing: its click sound, its delayed call by name.
    public static void ClickAndInvoke(AudioSource click, MonoBehaviour target, string method, float delay)
    {
        if (click != null)
            click.PlayOneShot(click.clip);
        if (target != null)
            target.Invoke(method, delay);
    }

    // The method call a copy takes with the invocation flag: target, method, event kind, delay.
    public static void CopyInvocation(ControlCopyFlags flags, ref MonoBehaviour target, ref string method,
        ref int invokeEvent, ref float delay, MonoBehaviour fromTarget, string fromMethod, int fromEvent, float fromDelay)
    {
        if ((flags & ControlCopyFlags.Invocation) == 0)
            return;
        target = fromTarget;
        method = fromMethod;
        invokeEvent = fromEvent;
        delay = fromDelay;
    }
}
