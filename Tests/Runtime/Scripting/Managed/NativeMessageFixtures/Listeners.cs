// Receivers of messages that native code queues for named game objects.
using System;
using System.Runtime.CompilerServices;
using System.Text;

namespace NativeMessageFixtures
{
    using OrvelEngine;

    // Every receiver of the process writes what it got into one journal, in delivery order.
    public class Listener : MonoBehaviour
    {
        public static StringBuilder journal = new StringBuilder();

        public static string Journal() { return journal.ToString(); }
        public static void ClearJournal() { journal.Length = 0; }

        // Queues a native message from inside a receiver, as a plug-in called by a script would.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueNative(string objectName, string methodName, string text);

        void OnNative(string text) { journal.Append(Kind() + ":" + text + ";"); }

        void OnValue(object value) { journal.Append(Describe(value, 0) + ";"); }

        // Answers by sending another message to the named object.
        void Relay(string target) { journal.Append("relay;"); QueueNative(target, "OnNative", "relayed"); }

        // Sends to itself for ever: the frame must still end.
        void Echo(string text) { journal.Append("e"); QueueNative("Echoes", "Echo", text); }

        string Kind() { return GetType().Name; }

        static string Describe(object value, int depth)
        {
            if (value == null)
                return "null";
            if (value is int)
                return "int " + value;
            if (value is float)
                return "float " + ((float)value).ToString(System.Globalization.CultureInfo.InvariantCulture);
            if (value is string)
                return "string " + value;
            object[] items = value as object[];
            if (items != null)
            {
                StringBuilder text = new StringBuilder("[");
                for (int i = 0; i < items.Length; ++i)
                    text.Append(i > 0 ? "," : "").Append(Describe(items[i], depth + 1));
                return text.Append("]").ToString();
            }
            return value.GetType().FullName;
        }
    }

    public class ChildListener : Listener {}
}
