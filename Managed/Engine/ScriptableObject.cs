using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // The base of script objects that are not components. Created with new, it still gets its
    // native script object, with a logged reminder of the proper way to create one.
    public partial class ScriptableObject : Object
    {
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        // Engine code only: a script object with no native object (a skin made in code when the
        // built-in one is missing).
        internal ScriptableObject(bool withoutNativeObject)
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateScriptableObject(ScriptableObject self);
    }
}
