using System;
using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Thrown by PlayerPrefs.SetString when the store could not keep the value.
    public class PlayerPrefsException : Exception
    {
        public PlayerPrefsException(string error)
            : base(error)
        {
        }
    }

    // Text preferences that survive between runs. Every "@" of a key is stored as "_", so the two
    // name the same entry. A key holding a value of another kind answers the default.
    public sealed class PlayerPrefs
    {
        // Stores the value and writes the store; false when either was refused (the value then
        // stays in memory and is written by a later successful write).
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool TrySetSetString(string key, string value);

        public static void SetString(string key, string value)
        {
            if (!TrySetSetString(key, value))
                throw new PlayerPrefsException("Could not store preference value");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetString(string key, string defaultValue);

        public static string GetString(string key)
        {
            return GetString(key, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasKey(string key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeleteKey(string key);
    }
}
