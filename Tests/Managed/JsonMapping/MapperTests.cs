using System;
using System.Collections;
using System.Collections.Generic;
using System.Threading;
using JsonMapping;
using NUnit.Framework;

namespace JsonMappingTests
{
    public enum Fruit { Apple = 1, Pear = 7 }
    public enum Wide : long { Far = 5000000000 }

    public class Grocery
    {
        public string Name { get; set; }
        public int Count { get; set; }
        public Fruit Kind;
        public double Weight;
        public List<string> Tags;
        public int[] Sizes;
        public Dictionary<string, int> Prices;
        public bool Fresh;
        public long Stamp;
    }

    public class WriteOnly
    {
        public int Field = 4;
        int m_Hidden;
        public int Secret { set { m_Hidden = value; } }
        public int Hidden() { return m_Hidden; }
    }

    public class Node
    {
        public Node Child;
    }

    public class Celsius
    {
        public double Degrees;
        public static implicit operator Celsius(double degrees) { return new Celsius { Degrees = degrees }; }
    }

    public class Weather
    {
        public Celsius Temperature;
        public byte Wind;
        public uint Gusts;
        public char Code;
        public decimal Rain;
        public float Cloud;
    }

    public class Bag : Dictionary<string, int>
    {
    }

    // The object mapper: graphs to text, text to JsonData trees and to typed instances.
    [TestFixture]
    public class MapperTests
    {
        static Grocery Sample()
        {
            return new Grocery
            {
                Name = "milk", Count = 2, Kind = Fruit.Pear, Weight = 1.5,
                Tags = new List<string> { "cold", "dairy" }, Sizes = new[] { 1, 2 },
                Prices = new Dictionary<string, int> { { "eur", 3 } }, Fresh = true, Stamp = 1L << 40
            };
        }

        const string SampleJson = "{\"Name\":\"milk\",\"Count\":2,\"Kind\":7,\"Weight\":1.5,\"Tags\":[\"cold\",\"dairy\"]," +
            "\"Sizes\":[1,2],\"Prices\":{\"eur\":3},\"Fresh\":true,\"Stamp\":1099511627776}";

        [Test]
        public void GraphIsWrittenPropertiesFirstThenFields()
        {
            Assert.AreEqual(SampleJson, JsonObjectMapper.ToJson(Sample()));
            Assert.AreEqual("{\"Field\":4}", JsonObjectMapper.ToJson(new WriteOnly()), "write-only properties are skipped");
            Assert.AreEqual("[5000000000,1]", JsonObjectMapper.ToJson(new object[] { Wide.Far, Fruit.Apple }));
            Assert.AreEqual("[1,\"c\",3,4,5,6,7.5]",
                JsonObjectMapper.ToJson(new object[] { (byte)1, 'c', (short)3, (ushort)4, 5u, 6UL, 7.5m }));
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToJson(null), "a bare value is no JSON text");
        }

        [Test]
        public void TypedReadRoundTrips()
        {
            Grocery back = JsonObjectMapper.ToObject<Grocery>(SampleJson);
            Assert.AreEqual("milk", back.Name);
            Assert.AreEqual(Fruit.Pear, back.Kind);
            CollectionAssert.AreEqual(new[] { "cold", "dairy" }, back.Tags);
            CollectionAssert.AreEqual(new[] { 1, 2 }, back.Sizes);
            Assert.AreEqual(3, back.Prices["eur"]);
            Assert.AreEqual(1L << 40, back.Stamp);
            Assert.AreEqual(SampleJson, JsonObjectMapper.ToJson(back));

            var list = JsonObjectMapper.ToObject<List<string>>("[\"a\",\"b\"]");
            CollectionAssert.AreEqual(new[] { "a", "b" }, list);
            Assert.AreEqual("[\"a\",\"b\"]", JsonObjectMapper.ToJson(list));

            Bag bag = JsonObjectMapper.ToObject<Bag>("{\"x\":1,\"y\":2}");
            Assert.AreEqual(2, bag["y"], "unknown names of a dictionary type become entries");
        }

        [Test]
        public void ScalarsGoThroughImportersAndImplicitOperators()
        {
            Weather w = JsonObjectMapper.ToObject<Weather>(
                "{\"Temperature\":21.5,\"Wind\":200,\"Gusts\":3000000000,\"Code\":\"N\",\"Rain\":0.25,\"Cloud\":3}");
            Assert.AreEqual(21.5, w.Temperature.Degrees);
            Assert.AreEqual(200, w.Wind);
            Assert.AreEqual(3000000000u, w.Gusts);
            Assert.AreEqual('N', w.Code);
            Assert.AreEqual(0.25m, w.Rain);
            Assert.AreEqual(3f, w.Cloud);
            Assert.Throws<OverflowException>(() => JsonObjectMapper.ToObject<Weather>("{\"Wind\":300}"), "range-tested");
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToObject<Weather>("{\"Wind\":\"high\"}"));
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToObject<Weather>("{\"Nope\":1}"));
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToObject<Weather>("{\"Wind\":null}"), "null into a value type");
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToObject<Weather>("[1]"), "not an array type");
            WriteOnly written = JsonObjectMapper.ToObject<WriteOnly>("{\"Field\":9,\"Secret\":5}");
            Assert.AreEqual(9, written.Field);
            Assert.AreEqual(5, written.Hidden());
        }

        static Node Chain(int levels)
        {
            Node top = null;
            for (int i = 0; i < levels; ++i)
                top = new Node { Child = top };
            return top;
        }

        static string Nested(int levels)
        {
            return new string('[', levels) + new string(']', levels);
        }

        [Test]
        public void DepthLimitHoldsForWritingAndReading()
        {
            Assert.DoesNotThrow(() => JsonObjectMapper.ToJson(Chain(100)));
            StringAssert.StartsWith("Max allowed object depth",
                Assert.Throws<JsonError>(() => JsonObjectMapper.ToJson(Chain(101))).Message);

            Assert.DoesNotThrow(() => JsonObjectMapper.ToObject(Nested(101)));
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToObject(Nested(102)));
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToObject(Nested(100000)), "no stack overflow");
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToObject<List<object>>(Nested(100000)));
            string deepObject = "";
            for (int i = 0; i < 200; ++i)
                deepObject += "{\"Child\":";
            deepObject += "null" + new string('}', 200);
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToObject<Node>(deepObject));
        }

        [Test]
        public void ReadingIntoJsonDataKeepsNullsAndReplacesRepeatedNames()
        {
            JsonData array = JsonObjectMapper.ToObject("[1,null,2]");
            Assert.AreEqual(3, array.Count);
            Assert.IsNull(array[1]);
            JsonData obj = JsonObjectMapper.ToObject("{\"a\":1,\"b\":0,\"a\":2}");
            Assert.AreEqual(2, obj.Count);
            Assert.AreEqual(2, obj["a"].GetInt());
            Assert.AreEqual("{\"a\":2,\"b\":0}", obj.ToJson());
            Assert.IsNull(JsonObjectMapper.ToObject(""), "an empty text holds no value");
        }

        [Test]
        public void JsonDataInsideAGraphIsWrittenAsValidJson()
        {
            var one = new JsonData();
            one["k"] = new JsonData(1);
            var two = new JsonData();
            two.Add(true);
            Assert.AreEqual("[{\"k\":1}]", JsonObjectMapper.ToJson(new List<object> { one }), "one element: its own text");
            Assert.AreEqual("[{\"k\":1},[true],3]", JsonObjectMapper.ToJson(new List<object> { one, two, 3 }));
            var holder = new Dictionary<string, object> { { "first", one }, { "after", 5 } };
            Assert.AreEqual("{\"first\":{\"k\":1},\"after\":5}", JsonObjectMapper.ToJson(holder));
            Assert.AreEqual("{\"k\":1}", JsonObjectMapper.ToJson(one));
        }

        [Test]
        public void DictionaryKeysMustBeStrings()
        {
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToJson(new Dictionary<int, int> { { 1, 2 } }));
            // The shared writer is usable again afterwards.
            Assert.AreEqual("[1]", JsonObjectMapper.ToJson(new[] { 1 }));
        }

        [Test]
        public void EightThreadsMapAlike()
        {
            const int threads = 8;
            var results = new string[threads];
            var reads = new string[threads];
            var errors = new Exception[threads];
            var workers = new Thread[threads];
            for (int t = 0; t < threads; ++t)
            {
                int index = t;
                workers[t] = new Thread(() =>
                {
                    try
                    {
                        string text = null;
                        for (int i = 0; i < 200; ++i)
                        {
                            text = JsonObjectMapper.ToJson(Sample());
                            reads[index] = JsonObjectMapper.ToJson(JsonObjectMapper.ToObject<Grocery>(text));
                        }
                        results[index] = text;
                    }
                    catch (Exception e)
                    {
                        errors[index] = e;
                    }
                });
            }
            foreach (Thread worker in workers)
                worker.Start();
            foreach (Thread worker in workers)
                worker.Join();
            for (int t = 0; t < threads; ++t)
            {
                Assert.IsNull(errors[t], "thread " + t);
                Assert.AreEqual(SampleJson, results[t]);
                Assert.AreEqual(SampleJson, reads[t]);
            }
        }
    }
}
