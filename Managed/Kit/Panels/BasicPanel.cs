using OrvelEngine;

// The plain panel: the panel base with its own list of the four standard transitions, whose tweens
// the scene sets up.
public class BasicPanel : UIPanelBase
{
    public YqTransitionSet transitions = StandardTransitions();

    public override YqTransitionSet TransitionList { get { return transitions; } }

    // The four standard transitions in kind order, named by their kinds; they animate nothing
    // until tweens are added to them.
    public static YqTransitionSet StandardTransitions()
    {
        return new YqTransitionSet(new YqTransition[]
        {
            new YqTransition(SpriteKitNames.BringInForward), new YqTransition(SpriteKitNames.BringInBack),
            new YqTransition(SpriteKitNames.DismissForward), new YqTransition(SpriteKitNames.DismissBack)
        });
    }

    public static BasicPanel Create(string name, Vector3 position)
    {
        return Create(name, position, Quaternion.identity);
    }

    // The object is placed before the component is added, so its start sees the final placement.
    public static BasicPanel Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateOn<BasicPanel>(name, position, rotation);
    }
}
