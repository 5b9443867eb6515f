// What a text sprite asks of the control that owns it as its label. Both base controls of the GUI
// kit implement it: the sprite-based one hides and shows its label with itself and keeps its outer
// edges over the label; the non-sprite one leaves its label's visibility alone and has no edges.
//
// The text tells its owner after every rebuild of its mesh: the collider update runs first when the
// owner keeps its collider fitted to its content, then the extents update.
public interface ISpriteTextOwner
{
    // Whether the label is hidden and shown together with the owner; the owner's hidden state is
    // read only when it is.
    bool LabelFollowsHidden { get; }
    bool IsHidden { get; }

    // The owner keeps its collider fitted to its content (the label included).
    bool ColliderFitsContent { get; }

    // Fits the owner's collider to its current content.
    void UpdateCollider();

    // Recomputes the owner's outer edges from its own extent and its label's corners.
    void UpdateExtents();
}
