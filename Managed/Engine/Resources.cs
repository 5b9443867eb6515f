using System;
using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Assets the build placed in the resource table, by path; every loaded object of a type; and
    // unloading.
    public sealed class Resources
    {
        // The first object under the lower-cased path whose class is the type or derives from it
        // (for a game object, its first component of the type); null when none fits.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        // Every loaded object of the type: assets, scene objects and hidden objects alike.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

        // Frees an asset's data; its wrapper loads it again from its file on next use. Only assets
        // loaded from a file are unloaded: anything else is refused with a log entry.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAsset(Object assetToUnload);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();
    }
}
