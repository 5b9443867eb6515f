using System;
using System.Collections;
using System.Collections.Generic;
using System.Collections.Specialized;
using JsonMapping;
using NUnit.Framework;

namespace JsonMappingTests
{
    // The dynamic value: kinds, exact getters, containers made on first use, insertion order,
    // the cached text and identity equality.
    [TestFixture]
    public class JsonDataTests
    {
        [Test]
        public void FreshValueBecomesTheContainerItIsUsedAs()
        {
            var array = new JsonData();
            Assert.AreEqual(0, array.Add(1));
            Assert.AreEqual(1, array.Add("two"));
            Assert.IsTrue(array.IsArray);
            Assert.AreEqual(2, array.Count);

            var obj = new JsonData();
            obj["a"] = new JsonData(true);
            Assert.IsTrue(obj.IsObject);

            var text = new JsonData("x");
            Assert.Throws<InvalidOperationException>(() => text.Add(1));
            Assert.Throws<InvalidOperationException>(() => { text["a"] = null; });
            Assert.Throws<InvalidOperationException>(() => GC.KeepAlive(new JsonData().Count), "a fresh value has no count");
        }

        [Test]
        public void GettersWantTheExactKind()
        {
            Assert.AreEqual(3, new JsonData(3).GetInt());
            Assert.Throws<InvalidOperationException>(() => new JsonData(3).GetDouble(), "no widening");
            Assert.Throws<InvalidOperationException>(() => new JsonData(3).GetLong());
            Assert.Throws<InvalidOperationException>(() => new JsonData(3L).GetInt());
            Assert.AreEqual(3, (int)new JsonData(3));
            Assert.Throws<InvalidCastException>(() => GC.KeepAlive((int)new JsonData(3L)));

            var value = new JsonData();
            value.SetDouble(2.5);
            Assert.IsTrue(value.IsDouble);
            value.SetKind(JsonValueKind.String);
            Assert.IsNull(value.GetString());
            Assert.AreEqual(JsonValueKind.String, value.GetKind());
        }

        [TestCase(1.5f)]
        [TestCase((byte)1)]
        [TestCase((short)1)]
        [TestCase('c')]
        public void UntypedValuesOfOtherTypesAreRefused(object value)
        {
            Assert.Throws<ArgumentException>(() => new JsonData(value));
            Assert.Throws<ArgumentException>(() => new JsonData().Add(value));
        }

        [Test]
        public void MembersKeepTheirFirstPlace()
        {
            var obj = new JsonData();
            obj["b"] = new JsonData(1);
            obj["a"] = new JsonData(2);
            obj["b"] = new JsonData(3);
            Assert.AreEqual("{\"b\":3,\"a\":2}", obj.ToJson());
            CollectionAssert.AreEqual(new[] { "b", "a" }, obj.Keys);
            Assert.AreEqual(2, obj[1].GetInt(), "the integer indexer follows insertion order");

            ((IDictionary)obj).Add("c", 4);
            Assert.Throws<ArgumentException>(() => ((IDictionary)obj).Add(5, 4));
            ((IOrderedDictionary)obj).Insert(0, "first", "x");
            Assert.AreEqual("{\"first\":\"x\",\"b\":3,\"a\":2,\"c\":4}", obj.ToJson());
            ((IOrderedDictionary)obj).Insert(1, "c", 5);
            Assert.AreEqual("{\"first\":\"x\",\"c\":5,\"b\":3,\"a\":2}", obj.ToJson(), "an inserted key is held once");
            obj[2] = new JsonData(30);
            Assert.AreEqual(30, obj["b"].GetInt(), "storing by position keeps the key");
            Assert.IsTrue(obj.Remove("first"));
            obj.RemoveAt(0);
            Assert.AreEqual("{\"b\":30,\"a\":2}", obj.ToJson());
            Assert.Throws<KeyNotFoundException>(() => GC.KeepAlive(obj["zz"]));

            var order = new List<string>();
            foreach (DictionaryEntry entry in (IDictionary)obj)
                order.Add((string)entry.Key);
            CollectionAssert.AreEqual(new[] { "b", "a" }, order);
        }

        [Test]
        public void CachedTextIsDroppedByEveryChange()
        {
            var array = new JsonData();
            array.Add(1);
            string first = array.ToJson();
            Assert.AreSame(first, array.ToJson(), "the cached text is handed out again");
            array.Add(null);
            Assert.AreEqual("[1,null]", array.ToJson());
            ((IList)array).Insert(0, new JsonData(0));
            Assert.AreEqual("[0,1,null]", array.ToJson());
            array[2] = new JsonData("z");
            Assert.AreEqual("[0,1,\"z\"]", array.ToJson());
            array.Clear();
            Assert.AreEqual("[]", array.ToJson());
        }

        [Test]
        public void ContainersAreEqualOnlyToThemselves()
        {
            var a = new JsonData();
            a["k"] = new JsonData(1);
            var b = new JsonData();
            b["k"] = new JsonData(1);
            Assert.IsFalse(a.Equals(b));
            Assert.IsTrue(a.Equals(a));
            Assert.IsTrue(new JsonData("s").Equals(new JsonData("s")));
            Assert.IsFalse(new JsonData(1).Equals(new JsonData(1L)));
            Assert.IsTrue(new JsonData(double.NaN).Equals(new JsonData(double.NaN)));
            Assert.IsTrue(new JsonData().Equals(new JsonData()));
            Assert.IsFalse(new JsonData().Equals(null));
        }

        [Test]
        public void DescriptiveTexts()
        {
            var array = new JsonData();
            array.Add(1);
            Assert.AreEqual(JsonTexts.DataArrayText, array.ToString());
            Assert.AreEqual(JsonTexts.DataUninitialisedText, new JsonData().ToString());
            Assert.AreEqual("plain", new JsonData("plain").ToString());
        }

        // A value that holds itself ends in the depth error, not in an endless recursion.
        [Test]
        public void ValueHoldingItselfFailsWithTheDepthError()
        {
            var array = new JsonData();
            array.Add(1);
            array.Add(array);
            var error = Assert.Throws<JsonError>(() => array.ToJson());
            StringAssert.StartsWith("Max allowed object depth", error.Message);
            Assert.Throws<JsonError>(() => JsonObjectMapper.ToJson(array));
        }

        [Test]
        public void WritingIntoAWriterRestoresItsChecking()
        {
            var inner = new JsonData();
            inner.Add(true);
            var writer = new JsonWriter();
            writer.WriteArrayStart();
            inner.ToJson(writer);
            inner.ToJson(writer);
            writer.WriteArrayEnd();
            Assert.IsTrue(writer.Validate);
            Assert.AreEqual("[[true],[true]]", writer.ToString());
        }
    }
}
