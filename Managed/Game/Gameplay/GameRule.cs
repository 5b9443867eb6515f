using System;
using OrvelEngine;

// The base of a level's rule components. The game mode checks its rules during play and runs the
// trigger action of one that fires (0 start finishing the bag, 1 finish it then end play, 2 end
// the bag and play at once, 3 nothing: tested only at the forced check after play); a rule of
// kind 1 fails the level. The first two rules of the level set-up are its bonus objectives.
public abstract class GameRule : MonoBehaviour
{
    public RuleLabels labels;
    public string labelKey = "";
    public int triggerAction = 3;
    public int kind = 2;
    public bool armed = true;

    public abstract GameObject GetHudPrefab();

    public virtual bool ShouldFire() { return IsSatisfied(); }

    public abstract bool IsSatisfied();

    public virtual void Deactivate() { }

    public virtual void Activate() { }

    protected static UIPrefabLibrary UIPrefabs()
    {
        return GameResources.get_UIPrefabs();
    }

    protected static GameObject Icon(Func<UIPrefabLibrary, GameObject> entry)
    {
        UIPrefabLibrary library = UIPrefabs();
        return library != null ? entry(library) : null;
    }

    protected static GameModeBase Mode()
    {
        return GameRoot.CurrentMode();
    }

    protected static bool TypeMatches(GroceryRecord record, GroceryType typeA, GroceryType typeB)
    {
        return typeA == GroceryType.Type0 || (record != null && (record.groceryType == typeA || record.groceryType == typeB));
    }

    // A handler helper: the crushed, released or lost grocery's record of an event.
    protected static GroceryRecord RecordOf(EventBase e)
    {
        TimedGroceryEvent timed = e as TimedGroceryEvent;
        if (timed != null)
            return timed.record;
        GroceryLostEvent lost = e as GroceryLostEvent;
        return lost != null ? lost.record : null;
    }
}

// The captions of a rule on the level intro screen.
public class RuleLabels : MonoBehaviour
{
    public GroceryLabel[] labels = new GroceryLabel[0];
    public GameObject extra;
}

[Serializable]
public class GroceryLabel
{
    public string textKey;
    public GameObject iconPrefab;
    public SpriteText text;
    public GameObject instance;
}
