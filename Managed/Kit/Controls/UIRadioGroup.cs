using System.Collections.Generic;
using OrvelEngine;

// What a radio group sees of its members.
public interface IRadioMember
{
    bool Value { get; set; }
    string name { get; set; }
}

// The numbered groups of radio buttons, in which at most one member is on. The registry lives as
// long as the process, across scene loads, so it never keeps what is gone: members destroyed
// without leaving are pruned whenever their group is looked up or joined (and never called when it
// switches), and a group is dropped
// as soon as its last member leaves (members leave when they are destroyed, on the main thread).
public class UIRadioGroup
{
    public readonly List<IRadioMember> buttons = new List<IRadioMember>();
    public int groupNumber;
    public static readonly List<UIRadioGroup> groups = new List<UIRadioGroup>();

    public UIRadioGroup(int id)
    {
        groupNumber = id;
        groups.Add(this);
    }

    public static UIRadioGroup ForNumber(int id)
    {
        UIRadioGroup found = Find(id);
        return found ?? new UIRadioGroup(id);
    }

    static UIRadioGroup Find(int id)
    {
        for (int i = 0; i < groups.Count; ++i)
        {
            UIRadioGroup g = groups[i];
            if (g.groupNumber != id)
                continue;
            g.Prune();
            return g;
        }
        return null;
    }

    public static IRadioMember FindSelected(int id)
    {
        UIRadioGroup g = Find(id);
        if (g == null)
            return null;
        for (int i = 0; i < g.buttons.Count; ++i)
            if (g.buttons[i].Value)
                return g.buttons[i];
        return null;
    }

    public static IRadioMember FindSelected(GameObject parent)
    {
        return FindSelected(parent.transform.GetHashCode());
    }

    // A member whose object was destroyed (the engine's comparison says it is gone).
    static bool Gone(IRadioMember member)
    {
        Object o = member as Object;
        return member == null || (!ReferenceEquals(o, null) && o == null);
    }

    // Drops destroyed members, keeping the order of the rest.
    public void Prune()
    {
        for (int i = buttons.Count - 1; i >= 0; --i)
            if (Gone(buttons[i]))
                buttons.RemoveAt(i);
    }

    public void Join(IRadioMember member)
    {
        if (member == null)
            return;
        Prune();
        buttons.Add(member);
    }

    // The member leaves; a group left empty leaves the registry.
    public void Leave(IRadioMember member)
    {
        buttons.Remove(member);
        Prune();
        if (buttons.Count == 0)
            groups.Remove(this);
    }

    // Every other member that is on switched off, in joining order (each raises its own change
    // handlers); switching off a member that is off would change nothing, so it is not asked.
    public void SwitchOffOthers(IRadioMember on)
    {
        // By index: a handler that makes a member leave shortens the list under the loop. Only
        // the members about to be called are checked for being destroyed (the check is a call into
        // the engine); a destroyed one is dropped instead.
        for (int i = 0; i < buttons.Count; ++i)
        {
            IRadioMember member = buttons[i];
            if (ReferenceEquals(member, on) || !member.Value)
                continue;
            if (Gone(member))
                buttons.RemoveAt(i--);
            else
                member.Value = false;
        }
    }
}
