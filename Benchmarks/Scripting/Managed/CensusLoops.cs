// Graphs of the managed-census benchmark: 100 000 managed objects (instances, lists, arrays of
// structs) among which engine wrappers, held from a static field; and the wrappers of the unload
// benchmark's assets.
using System.Collections.Generic;
using OrvelEngine;

namespace EngineBenchmarks
{
    // An engine wrapper with no engine object behind it: the census only reads its class.
    public class CensusWrapper : Object
    {
    }

    public class CensusItem
    {
        public CensusItem Next;
        public Object Asset;
        public int Value;
    }

    public struct CensusPair
    {
        public CensusItem Item;
        public float Weight;
        public Object Asset;
    }

    public static class CensusLoops
    {
        public static object Graph;
        public static Object[] Held;

        // `objects` objects in all, `wrappers` of them wrappers, as a root object (also held by Graph).
        public static object BuildGraph(int objects, int wrappers)
        {
            List<object> all = new List<object>(objects);
            int every = objects / wrappers;
            CensusItem previous = null;
            for (int i = 0; all.Count < objects; ++i)
            {
                if (i % every == 0 && i / every < wrappers)
                {
                    all.Add(new CensusWrapper());
                    continue;
                }
                switch (i % 4)
                {
                    case 0:
                    {
                        CensusItem item = new CensusItem();
                        item.Next = previous;
                        item.Value = i;
                        previous = item;
                        all.Add(item);
                        break;
                    }
                    case 1:
                        all.Add(new List<CensusItem> { previous });
                        break;
                    case 2:
                    {
                        CensusPair[] pairs = new CensusPair[4];
                        pairs[0].Item = previous;
                        all.Add(pairs);
                        break;
                    }
                    default:
                        all.Add(new int[8]);
                        break;
                }
            }
            Graph = all;
            return all;
        }

        public static void Hold(Object[] assets)
        {
            Held = assets;
        }
    }
}
