using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

// How values cross to the native plug-ins beyond what the runtime marshals by itself: flags as one
// byte (the runtime's default for a boolean is four), text results as heap copies this side reads
// as UTF-8 and frees, and lists of identifiers as one text joined with ",".
public static class PluginNative
{
    public static byte Flag(bool value)
    {
        return value ? (byte)1 : (byte)0;
    }

    public static bool IsSet(byte flag)
    {
        return flag != 0;
    }

    // The text of a native result (null stays null); the native copy is released.
    public static string TakeText(IntPtr text)
    {
        if (text == IntPtr.Zero)
            return null;
        try
        {
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0)
                ++length;
            byte[] bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }
        finally
        {
            Marshal.FreeHGlobal(text);
        }
    }

    // The identifiers separated by "," with none at the ends; a missing list is an error.
    public static string JoinIds(IList<string> ids, string parameterName)
    {
        if (ids == null)
            throw new ArgumentNullException(parameterName);
        StringBuilder joined = new StringBuilder();
        for (int i = 0; i < ids.Count; ++i)
        {
            if (i > 0)
                joined.Append(',');
            joined.Append(ids[i]);
        }
        return joined.ToString();
    }
}
