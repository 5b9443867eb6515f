using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using Kelvane.Reflection;
using NUnit.Framework;

namespace RestKitTests
{
    public enum Fruit { Apple = 3, Pear = 9 }

    public class ShadowBase
    {
        public string Value = "field";
    }

    // A property and a field of the same name: the property's value is written, once.
    public class Shadowed : ShadowBase
    {
        public new string Value { get { return "property"; } }
    }

    public class Record
    {
        public int id = 4;
        string m_Label = "r";
        public string Label { get { return m_Label; } }
        public Fruit kind = Fruit.Pear;
    }

    public class Node
    {
        public Node next;
    }

    public class ThrowingGetter
    {
        public string Broken { get { throw new InvalidOperationException("getter failed"); } }
    }

    public class MappedChild
    {
        [JsonField("n")] public int number;
        [JsonField("t")] string m_Text = "x";
        public MappedChild(int number) { this.number = number; m_Text = "t" + number; }
    }

    public class MappedParent
    {
        [JsonField("title")] public string title = "p";
        [JsonField("child", typeof(MappedChild))] public MappedChild child = new MappedChild(1);
        [JsonField("children", typeof(MappedChild), true)] public List<MappedChild> children =
            new List<MappedChild> { new MappedChild(2), new MappedChild(3) };
        public string unmarked = "never";
    }

    public class TwiceMapped
    {
        [JsonField("same")] public int a = 1;
        [JsonField("same")] public int b = 2;
    }

    [TestFixture]
    public class ReflectiveJsonDecodeTests : InvariantCultureFixture
    {
        // Text, then what it decodes to in the notation of Describe.
        static readonly object[] Readable =
        {
            new object[] { "{\"a\":1,}", "{a=1L}" },
            new object[] { "[1,2,]", "[1L,2L]" },
            new object[] { "\b\f{\"a\"\b:\f[true,null,\"x\"]}", "{a=[True,null,x]}" },
            new object[] { "1.5", "1.5D" },
            new object[] { "1E5", "100000D" },
            new object[] { "15", "15L" },
            new object[] { "-3", "-3L" },
            new object[] { "\"\\ud83d\\ude00\"", "\U0001F600" },
            new object[] { "\"\\u00e9\\q\\/\"", "\u00e9/" },
            new object[] { "{\"k\":1,\"k\":2}", "{k=2L}" },
            new object[] { "null", "null" },
            new object[] { "[1] trailing text", "[1L]" },
        };

        // Texts with a fault: each fails as a whole.
        static readonly string[] Unreadable =
        {
            "", "   ", "{\"a\":1,\"b\":}", "{\"a\" 1}", "{1:2}", "[1,", "{\"a\":1", "\"open",
            "\"\\ud83dx\"", "\"\\ud83d\\u0041\"", "\"\\u12\"", "\"\\uzzzz\"", "-", "1.2.3", "[}]", "[:]", "nul",
            "12345678901234567890",
        };

        static string Describe(object value)
        {
            if (value == null) return "null";
            if (value is long) return value + "L";
            if (value is double) return ((double)value).ToString("R", CultureInfo.InvariantCulture) + "D";
            IDictionary<string, object> table = value as IDictionary<string, object>;
            if (table != null)
            {
                List<string> members = new List<string>();
                foreach (KeyValuePair<string, object> pair in table)
                    members.Add(pair.Key + "=" + Describe(pair.Value));
                return "{" + string.Join(",", members.ToArray()) + "}";
            }
            IList list = value as IList;
            if (list != null)
            {
                List<string> elements = new List<string>();
                foreach (object element in list)
                    elements.Add(Describe(element));
                return "[" + string.Join(",", elements.ToArray()) + "]";
            }
            return value.ToString();
        }

        [TestCaseSource("Readable")]
        public void ReadableTextsDecode(string json, string expected)
        {
            object value;
            Assert.IsTrue(ReflectiveJson.tryDecode(json, out value), json);
            Assert.AreEqual(expected, Describe(value));
        }

        [TestCaseSource("Unreadable")]
        public void AnyFaultFailsTheWholeTextWithTheLogLine(string json)
        {
            using (LogLines log = new LogLines())
            {
                object value;
                Assert.IsFalse(ReflectiveJson.tryDecode(json, out value), json);
                Assert.IsNull(value);
                Assert.IsNull(ReflectiveJson.decode(json));
                Assert.AreEqual(1, log.Count("could not read the text as JSON"), log.Joined);
            }
        }

        [Test]
        public void ContainersAreTheCodecsOwnTypes()
        {
            object value = ReflectiveJson.decode("{\"list\":[{}]}");
            Assert.IsInstanceOf<RestKitJsonObject>(value);
            RestKitJsonArray list = (RestKitJsonArray)((RestKitJsonObject)value)["list"];
            Assert.IsInstanceOf<RestKitJsonObject>(list[0]);
            StringAssert.Contains("\"list\"", value.ToString());
        }

        [Test]
        public void ANullTextIsASilentSuccessWithNoValue()
        {
            using (LogLines log = new LogLines())
            {
                object value = "unchanged";
                Assert.IsTrue(ReflectiveJson.tryDecode(null, out value));
                Assert.IsNull(value);
                Assert.IsNull(ReflectiveJson.decode(null));
                Assert.AreEqual(0, log.lines.Count);
            }
        }

        [Test]
        public void NestingIsReadToAHundredLevelsAndFailsPastThem()
        {
            Assert.IsNotNull(ReflectiveJson.decode(new string('[', 100) + new string(']', 100)));
            using (new LogLines())
            {
                Assert.IsNull(ReflectiveJson.decode(new string('[', 101) + new string(']', 101)));
                // Endless nesting ends in a failure, not in the stack's end.
                Assert.IsNull(ReflectiveJson.decode(new string('[', 200000)));
                Assert.IsNull(ReflectiveJson.decode(string.Concat(System.Linq.Enumerable.Repeat("{\"a\":", 200000))));
            }
        }
    }

    [TestFixture]
    public class ReflectiveJsonEncodeTests : InvariantCultureFixture
    {
        static readonly object[] Written =
        {
            new object[] { new Dictionary<int, string> { { 1, "a" }, { -20, "b" } }, "{\"1\":\"a\",\"-20\":\"b\"}" },
            new object[] { new List<object> { 1, "a\n\"\\", true, null, 1.5, 2.5f, (byte)7, 3000000000u, 10m }, "[1,\"a\\n\\\"\\\\\",true,null,1.5,2.5,7,3000000000,10]" },
            new object[] { "\u00e9\t", "\"\u00e9\\t\"" },
            new object[] { new DateTime(2024, 5, 6, 7, 8, 9, DateTimeKind.Utc).AddTicks(1234567), "\"2024-05-06T07:08:09.1234567Z\"" },
            new object[] { new DateTime(2024, 5, 6, 7, 8, 9, 500, DateTimeKind.Utc), "\"2024-05-06T07:08:09.5Z\"" },
            new object[] { new Guid("0f8fad5b-d9cb-469f-a165-70867728950e"), "\"0f8fad5b-d9cb-469f-a165-70867728950e\"" },
            new object[] { new Uri("http://127.0.0.1:8/a?b=c"), "\"http://127.0.0.1:8/a?b=c\"" },
            new object[] { Fruit.Pear, "9" },
            new object[] { new Shadowed(), "{\"Value\":\"property\"}" },
            new object[] { new Record(), "{\"Label\":\"r\",\"id\":4,\"m_Label\":\"r\",\"kind\":9}" },
            new object[] { new int[] { }, "[]" },
        };

        [TestCaseSource("Written")]
        public void ValuesAreWrittenByTheirRules(object value, string expected)
        {
            Assert.AreEqual(expected, ReflectiveJson.encode(value));
        }

        [Test]
        public void LocalDateTimesAreWrittenInUniversalTime()
        {
            DateTime local = new DateTime(2024, 1, 2, 3, 4, 5, DateTimeKind.Local);
            string expected = "\"" + local.ToUniversalTime().ToString("yyyy-MM-dd'T'HH:mm:ss", CultureInfo.InvariantCulture) + "Z\"";
            Assert.AreEqual(expected, ReflectiveJson.encode(local));
        }

        [Test]
        public void NumbersIgnoreTheThreadsCulture()
        {
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            Assert.AreEqual("[1.5,0.25,2.5]", ReflectiveJson.encode(new object[] { 1.5, 0.25f, 2.5m }));
        }

        static object Cyclic()
        {
            Node node = new Node();
            node.next = node;
            return node;
        }

        static object DeepList()
        {
            List<object> root = new List<object>();
            List<object> current = root;
            for (int i = 0; i < 5000; ++i)
            {
                List<object> inner = new List<object>();
                current.Add(inner);
                current = inner;
            }
            return root;
        }

        static object SelfContainingList()
        {
            List<object> list = new List<object> { 1 };
            list.Add(list);
            return list;
        }

        static readonly object[] Unwritable =
        {
            new object[] { "a throwing getter", new ThrowingGetter() },
            new object[] { "a getter throwing inside a list", new List<object> { 1, new ThrowingGetter() } },
            new object[] { "an object that refers to itself", Cyclic() },
            new object[] { "a list that holds itself", SelfContainingList() },
            new object[] { "nesting of 5000 lists", DeepList() },
            new object[] { "a number that is not finite", new List<object> { 1, double.NaN } },
            new object[] { "an infinite single", float.PositiveInfinity },
        };

        [TestCaseSource("Unwritable")]
        public void AValueThatCannotBeWrittenGivesNoTextAtAll(string what, object value)
        {
            Assert.IsNull(ReflectiveJson.encode(value), what);
        }

        [Test]
        public void MemberMapsAreBuiltOncePerClassWhileEightThreadsEncode()
        {
            MemberMapStrategy strategy = new MemberMapStrategy();
            MemberMapStrategy previous = ReflectiveJson.currentStrategy;
            ReflectiveJson.currentStrategy = strategy;
            try
            {
                string[] results = new string[8];
                Exception[] failures = new Exception[8];
                Thread[] threads = new Thread[8];
                ManualResetEvent go = new ManualResetEvent(false);
                for (int t = 0; t < threads.Length; ++t)
                {
                    int index = t;
                    threads[t] = new Thread(() =>
                    {
                        try
                        {
                            go.WaitOne();
                            for (int i = 0; i < 200; ++i)
                                results[index] = ReflectiveJson.encode(new List<object> { new Record(), new Shadowed(), new Pair() });
                        }
                        catch (Exception error)
                        {
                            failures[index] = error;
                        }
                    });
                    threads[t].Start();
                }
                go.Set();
                foreach (Thread thread in threads)
                    thread.Join();
                foreach (Exception failure in failures)
                    Assert.IsNull(failure);
                foreach (string result in results)
                    Assert.AreEqual("[{\"Label\":\"r\",\"id\":4,\"m_Label\":\"r\",\"kind\":9},{\"Value\":\"property\"},{\"Name\":\"p\",\"number\":7,\"m_Hidden\":\"h\",\"<Name>k__BackingField\":\"p\"}]", result);
                Assert.AreEqual(3, strategy.cacheResolver.buildCount);
                Assert.AreSame(strategy.cacheResolver.loadMaps(typeof(Record)), strategy.cacheResolver.loadMaps(typeof(Record)));
            }
            finally
            {
                ReflectiveJson.currentStrategy = previous;
            }
        }

        [Test]
        public void MemberMapsReadAndWriteAsTheirMembersAllow()
        {
            SafeDictionary<string, CacheResolver.MemberMap> maps = ReflectiveJson.currentStrategy.cacheResolver.loadMaps(typeof(Pair));
            Pair pair = new Pair();
            maps["number"].Setter(pair, 11);
            maps["Name"].Setter(pair, "changed");
            Assert.AreEqual(11, maps["number"].Getter(pair));
            Assert.AreEqual("changed", maps["Name"].Getter(pair));
            Assert.IsFalse(maps.ContainsKey("Item"), "an indexer has no value to write");
            Assert.IsNull(ReflectiveJson.currentStrategy.cacheResolver.loadMaps(typeof(object)));
            Assert.IsNull(ReflectiveJson.currentStrategy.cacheResolver.loadMaps(null));
        }

        [Test]
        public void SafeDictionaryKeepsTheFirstValueOfAKey()
        {
            SafeDictionary<string, int> table = new SafeDictionary<string, int>();
            Assert.IsTrue(table.Add("a", 1));
            Assert.IsFalse(table.Add("a", 2));
            Assert.AreEqual(1, table["a"]);
            Assert.AreEqual(1, table.GetOrAdd("a", 3));
            Assert.AreEqual(1, table.Count);
        }
    }

    [TestFixture]
    public class RestKitMappingTests : InvariantCultureFixture
    {
        [Test]
        public void MarkedFieldsBecomeADictionaryWithNestedRecordsConverted()
        {
            Dictionary<string, object> mapped = RestKitMapping.toDictionary(new MappedParent());
            Assert.AreEqual(new[] { "title", "child", "children" }, new List<string>(mapped.Keys).ToArray());
            Assert.AreEqual("p", mapped["title"]);
            Dictionary<string, object> child = (Dictionary<string, object>)mapped["child"];
            Assert.AreEqual(1, child["n"]);
            Assert.AreEqual("t1", child["t"]);
            List<object> children = (List<object>)mapped["children"];
            Assert.AreEqual(2, children.Count);
            Assert.AreEqual(3, ((Dictionary<string, object>)children[1])["n"]);
            Assert.AreEqual("{\"title\":\"p\",\"child\":{\"n\":1,\"t\":\"t1\"},\"children\":[{\"n\":2,\"t\":\"t2\"},{\"n\":3,\"t\":\"t3\"}]}",
                ReflectiveJson.encode(mapped));
        }

        [Test]
        public void AKeyClaimedTwiceFails()
        {
            Assert.Throws<ArgumentException>(() => RestKitMapping.toDictionary(new TwiceMapped()));
        }
    }

    // The switch that routes both directions of the kit's codec through the reflective one.
    [TestFixture]
    public class ReflectiveCodecSwitchTests : InvariantCultureFixture
    {
        [TearDown]
        public void SwitchOff()
        {
            RestKitJson.useReflectiveCodec = false;
        }

        [Test]
        public void BothDirectionsFollowTheSwitch()
        {
            List<object> list = new List<object> { 1, "a" };
            Assert.AreEqual("[1, \"a\"]", RestKitJson.encode(list));
            Assert.IsInstanceOf<JsonObject>(RestKitJson.decode("{}"));
            RestKitJson.useReflectiveCodec = true;
            Assert.AreEqual("[1,\"a\"]", RestKitJson.encode(list));
            Assert.IsInstanceOf<RestKitJsonObject>(RestKitJson.decode("{}"));
            Assert.IsInstanceOf<RestKitJsonObject>(RestKitJson.decodeToDictionary("{\"a\":1}"));
            Assert.IsInstanceOf<RestKitJsonArray>(RestKitJson.decodeToList("[1]"));
            using (LogLines log = new LogLines())
            {
                // Strict: a missing last value fails where the kit's own parser would store nothing.
                Assert.IsNull(RestKitJson.decode("{\"a\":}"));
                Assert.AreEqual(1, log.Count("could not read the text as JSON"));
            }
        }

        [Test]
        public void AFailedEncodingIsLoggedAndGivesNull()
        {
            RestKitJson.useReflectiveCodec = true;
            using (LogLines log = new LogLines())
            {
                Assert.IsNull(RestKitJson.encode(new ThrowingGetter()));
                StringAssert.Contains("could not write the value", log.lines[0]);
                // The value itself follows, as far as the guarded writer could show it.
                StringAssert.Contains("\"Broken\": null", log.lines[log.lines.Count - 1]);
            }
        }
    }
}
