using System;

// The transitions of one state list of a control or panel (one per state), with the copies the
// controls make between sets.
[Serializable]
public class YqTransitionSet
{
    public YqTransition[] transitions;

    public YqTransitionSet() { transitions = new YqTransition[0]; }

    public YqTransitionSet(YqTransition[] transitions) { this.transitions = transitions; }

    public void CopyTo(YqTransitionSet target) { CopyTo(target, false); }

    public void CopyTo(YqTransitionSet target, bool copyModified)
    {
        if (target == null || target.transitions == null || transitions == null)
            return;
        int count = Math.Min(transitions.Length, target.transitions.Length);
        for (int i = 0; i < count; ++i)
        {
            YqTransition into = target.transitions[i];
            if (into == null || transitions[i] == null)
                continue;
            into.CopyFrom(transitions[i]);
            if (copyModified)
                into.modified = transitions[i].modified;
        }
    }

    public void CloneTo(YqTransitionSet target) { CloneTo(target, false); }

    public void CloneTo(YqTransitionSet target, bool copyModified)
    {
        if (target == null || target.transitions == null || transitions == null)
            return;
        target.transitions = new YqTransition[transitions.Length];
        for (int i = 0; i < transitions.Length; ++i)
            target.transitions[i] = new YqTransition(transitions[i] != null ? transitions[i].name : "");
        CopyTo(target, copyModified);
    }

    public void CopyToOthers(int index) { CopyToOthers(index, false); }

    public void CopyToOthers(int index, bool force)
    {
        if (transitions == null || index < 0 || index >= transitions.Length || transitions[index] == null)
            return;
        YqTransition source = transitions[index];
        if (!force && (source.animTypes == null || source.animTypes.Length == 0))
            return;
        for (int i = 0; i < transitions.Length; ++i)
        {
            if (i == index || transitions[i] == null)
                continue;
            if (!force && transitions[i].modified)
                continue;
            transitions[i].CopyFrom(source);
        }
    }

    public void MarkAllModified()
    {
        if (transitions == null)
            return;
        foreach (YqTransition t in transitions)
            if (t != null)
                t.modified = true;
    }

    public string[] GetNames()
    {
        if (transitions == null)
            return null;
        string[] names = new string[transitions.Length];
        for (int i = 0; i < transitions.Length; ++i)
            names[i] = transitions[i] != null ? transitions[i].name : null;
        return names;
    }
}
