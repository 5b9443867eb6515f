// The messages the transform tweens broadcast to their subject after every write (and at the end),
// so that scripts on the object and its children can follow a moved, turned or resized transform.
public static class YqTweenMessages
{
    public const string Position = "OnTweenPosition";
    public const string Rotation = "OnTweenRotation";
    public const string Scale = "OnTweenScale";
}
