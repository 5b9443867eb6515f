namespace OrvelEngine
{
    // One size or stretch request a script passes to a laid-out control or group (GUILayout.Width,
    // GUILayout.ExpandHeight, ...). The entry it is given to applies it (GUILayoutEntry.ApplyOptions):
    // the value is a boxed float for the sizes, a boxed int for stretching and spacing.
    public sealed class GUILayoutOption
    {
        internal enum Type
        {
            fixedWidth = 0,
            fixedHeight = 1,
            minWidth = 2,
            maxWidth = 3,
            minHeight = 4,
            maxHeight = 5,
            stretchWidth = 6,
            stretchHeight = 7,
            alignStart = 8,
            alignMiddle = 9,
            alignEnd = 10,
            alignJustify = 11,
            equalSize = 12,
            spacing = 13
        }

        internal Type type;
        internal object value;

        internal GUILayoutOption(Type type, object value)
        {
            this.type = type;
            this.value = value;
        }
    }
}
