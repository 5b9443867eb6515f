using System;
using System.Collections.Generic;
using System.Threading;

// Object graphs for the managed census tests. Every graph holds Wrapper objects (the filter class)
// numbered by Id; each Build method sets up one graph, from statics or returned as a root, and
// Reset drops every static so that graphs do not see each other.
namespace LivenessFixtures
{
    public class Wrapper
    {
        public int Id;
        public Wrapper(int id) { Id = id; }
    }

    public class DerivedWrapper : Wrapper
    {
        public Wrapper Next;
        public DerivedWrapper(int id) : base(id) {}
    }

    // For the class queries: an abstract class, and a class nested in a generic one.
    public abstract class AbstractBase
    {
        public abstract int Value();
    }

    public class Outer<T>
    {
        public class Nested
        {
            public T Item;
        }
    }

    // Of no interest to the filter, and holding nothing.
    public class Plain
    {
        public int Value;
    }

    public enum Colour { Red, Green }

    public struct Pair
    {
        public int Number;
        public Wrapper First;
        public string Name;
        public Wrapper Second;
    }

    public struct Outer
    {
        public long Padding;
        public Pair Inner;
        public Colour Colour;
    }

    public class Holder<T>
    {
        public static T Shared;
        public T Value;
    }

    public class BaseNode
    {
        public Wrapper BaseField;
    }

    public class MiddleNode : BaseNode
    {
        private Wrapper m_MiddleField;
        public void SetMiddle(Wrapper w) { m_MiddleField = w; }
    }

    public class LeafNode : MiddleNode
    {
        public Wrapper LeafField;
    }

    public class StructNode
    {
        public Outer Nested;
    }

    public class CycleNode
    {
        public CycleNode Next;
        public Wrapper Item;
    }

    public class Skipped
    {
        public string Text;
        public Colour Colour;
        public object Boxed;
        public Wrapper Item;
        public int[] Numbers;
    }

    public class ListNode
    {
        public ListNode Next;
        public Wrapper Item;
    }

    // Marks the core library's generic statics: only Array.Empty<Marker>() holds a Marker[].
    public class Marker {}

    public static class Statics
    {
        public static Wrapper PlainField;
        public static Pair StructField;
        public static Wrapper[] ArrayField;
        public static List<Wrapper> ListField;
        public static Dictionary<string, Wrapper> DictionaryField;
        public static Holder<Wrapper> GenericField;
        public static Marker[] OwnMarkers;
        public static object Big;
        [ThreadStatic] public static Wrapper ThreadStaticField;
        public const string Constant = "not a slot";

        public static void Reset()
        {
            PlainField = null;
            StructField = new Pair();
            ArrayField = null;
            ListField = null;
            DictionaryField = null;
            GenericField = null;
            OwnMarkers = null;
            Big = null;
            ThreadStaticField = null;
            Holder<Wrapper>.Shared = null;
        }
    }

    public static class Graphs
    {
        public static void PlainStatic() { Statics.PlainField = new Wrapper(1); }

        public static void StructStatic()
        {
            Pair pair = new Pair();
            pair.Number = 7;
            pair.First = new Wrapper(2);
            pair.Name = "pair";
            pair.Second = new DerivedWrapper(3);
            Statics.StructField = pair;
        }

        public static void ArrayStatic() { Statics.ArrayField = new Wrapper[] { new Wrapper(4), null, new DerivedWrapper(5) }; }

        public static void ListStatic() { Statics.ListField = new List<Wrapper> { new Wrapper(6), new Wrapper(7) }; }

        public static void DictionaryStatic()
        {
            Statics.DictionaryField = new Dictionary<string, Wrapper>();
            Statics.DictionaryField["a"] = new Wrapper(8);
            Statics.DictionaryField["b"] = new Wrapper(9);
        }

        public static void GenericStatic()
        {
            Statics.GenericField = new Holder<Wrapper>();
            Statics.GenericField.Value = new Wrapper(10);
            // A closed generic class's own static.
            Holder<Wrapper>.Shared = new Wrapper(11);
        }

        public static void ThreadStatic() { Statics.ThreadStaticField = new Wrapper(12); }

        // Only the core library's generic static holds this Marker[]; OwnMarkers another.
        public static void CoreLibraryStatic()
        {
            Marker[] fromCore = Array.Empty<Marker>();
            Statics.OwnMarkers = new Marker[1];
            GC.KeepAlive(fromCore);
        }

        public static object ParentFields()
        {
            LeafNode node = new LeafNode();
            node.BaseField = new Wrapper(20);
            node.SetMiddle(new Wrapper(21));
            node.LeafField = new DerivedWrapper(22);
            return node;
        }

        public static object NestedStructs()
        {
            StructNode node = new StructNode();
            node.Nested.Padding = 5;
            node.Nested.Inner.First = new Wrapper(23);
            node.Nested.Inner.Name = "inner";
            node.Nested.Inner.Second = new Wrapper(24);
            return node;
        }

        public static object StructArray()
        {
            Pair[] pairs = new Pair[70];
            for (int i = 0; i < pairs.Length; ++i)
                pairs[i].Number = i;
            pairs[0].First = new Wrapper(25);
            pairs[63].Second = new Wrapper(26);
            pairs[64].First = new Wrapper(27);
            pairs[69].Second = new Wrapper(28);
            return pairs;
        }

        public static object JaggedArray()
        {
            Wrapper[][] jagged = new Wrapper[3][];
            jagged[0] = new Wrapper[] { new Wrapper(29) };
            jagged[2] = new Wrapper[] { new Wrapper(30), new Wrapper(31) };
            return jagged;
        }

        public static object Cycle()
        {
            CycleNode a = new CycleNode();
            CycleNode b = new CycleNode();
            CycleNode c = new CycleNode();
            a.Next = b; b.Next = c; c.Next = a;
            a.Item = new Wrapper(32);
            c.Item = new Wrapper(33);
            return b;
        }

        // Nothing but a string, an enum, a boxed string and numbers around one wrapper.
        public static object StringsAndEnums()
        {
            Skipped node = new Skipped();
            node.Text = "text";
            node.Colour = Colour.Green;
            node.Boxed = "boxed";
            node.Item = new Wrapper(34);
            node.Numbers = new int[] { 1, 2, 3 };
            return node;
        }

        // A wrapper in a static field and also in the root, and one in the root alone.
        public static object StaticsAndRoot()
        {
            Wrapper shared = new Wrapper(40);
            Statics.PlainField = shared;
            return new Wrapper[] { shared, new Wrapper(41) };
        }

        // `count` wrappers from a static array.
        public static void Batch(int count)
        {
            Wrapper[] items = new Wrapper[count];
            for (int i = 0; i < count; ++i)
                items[i] = new Wrapper(100 + i);
            Statics.ArrayField = items;
        }

        // A sample of objects of several classes, for checks of their first word.
        public static object[] Sample()
        {
            List<object> objects = new List<object>();
            for (int i = 0; i < 200; ++i)
            {
                objects.Add(new Wrapper(i));
                objects.Add(new Plain());
                objects.Add(new Wrapper[] { new Wrapper(i) });
                objects.Add("s" + i);
            }
            return objects.ToArray();
        }

        // A singly linked list whose last node holds the one wrapper.
        public static object LinkedList(int length)
        {
            ListNode head = null;
            for (int i = 0; i < length; ++i)
            {
                ListNode node = new ListNode();
                node.Next = head;
                head = node;
                if (i == 0)
                    node.Item = new Wrapper(50);
            }
            return head;
        }

        // Arrays nested `depth` deep; the innermost holds the one wrapper.
        public static object NestedArrays(int depth)
        {
            object inner = new Wrapper(51);
            for (int i = 0; i < depth; ++i)
                inner = new object[] { inner };
            return inner;
        }

        // `objects` objects from statics: lists, arrays of structs and plain objects, among them
        // 1000 wrappers numbered from 1000.
        public static void BigGraph(int objects)
        {
            const int wrappers = 1000;
            List<object> all = new List<object>(objects);
            int every = objects / wrappers;
            int made = 0;
            for (int i = 0; all.Count < objects; ++i)
            {
                if (made < wrappers && i % every == 0)
                {
                    all.Add(new Wrapper(1000 + made));
                    ++made;
                }
                else if (i % 3 == 0)
                    all.Add(new List<Plain> { new Plain() });
                else if (i % 3 == 1)
                    all.Add(new Pair[2]);
                else
                    all.Add(new Plain());
            }
            Statics.Big = all;
        }
    }

    // A managed thread that allocates and collects while running. Stopping pauses it instead of
    // letting it end: the thread lives for the process, so no later thread meets one that has
    // just left the runtime.
    public static class Churn
    {
        static readonly ManualResetEvent s_Running = new ManualResetEvent(false);
        static readonly ManualResetEvent s_Paused = new ManualResetEvent(true);
        static volatile bool s_Stop;
        static Thread s_Thread;
        public static int Rounds;

        public static void Start()
        {
            Rounds = 0;
            s_Stop = false;
            s_Paused.Reset();
            if (s_Thread == null)
            {
                s_Thread = new Thread(Run);
                s_Thread.IsBackground = true;
                s_Thread.Start();
            }
            s_Running.Set();
        }

        public static void Stop()
        {
            s_Stop = true;
            s_Running.Reset();
            s_Paused.WaitOne();
        }

        static void Run()
        {
            while (true)
            {
                s_Running.WaitOne();
                while (!s_Stop)
                {
                    object[] garbage = new object[256];
                    for (int i = 0; i < garbage.Length; ++i)
                        garbage[i] = new Plain();
                    GC.Collect();
                    Interlocked.Increment(ref Rounds);
                }
                s_Paused.Set();
                while (s_Stop)
                    s_Running.WaitOne(10);
            }
        }
    }
}
