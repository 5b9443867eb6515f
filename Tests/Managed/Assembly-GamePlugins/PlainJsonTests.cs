using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelPluginTests
{
    // The remote content's lenient JSON reader and writer. Decoded values are compared through a
    // typed text: 5L a long, 1.5D a double (round-trip form), 'x' a text, [..] a list, {k:v} a
    // dictionary in key order. Every test runs under a decimal-comma culture on purpose: neither
    // direction may take the device's number format.
    [TestFixture]
    public class PlainJsonTests
    {
        CultureInfo m_Culture;

        [SetUp]
        public void UseACommaCulture()
        {
            m_Culture = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
        }

        [TearDown]
        public void RestoreTheCulture()
        {
            Thread.CurrentThread.CurrentCulture = m_Culture;
        }

        static string Describe(object value)
        {
            if (value == null)
                return "null";
            if (value is long)
                return ((long)value).ToString(CultureInfo.InvariantCulture) + "L";
            if (value is double)
                return ((double)value).ToString("R", CultureInfo.InvariantCulture) + "D";
            if (value is bool)
                return (bool)value ? "true" : "false";
            string text = value as string;
            if (text != null)
                return "'" + text + "'";
            IDictionary<string, object> table = value as IDictionary<string, object>;
            if (table != null)
            {
                List<string> pairs = new List<string>();
                foreach (KeyValuePair<string, object> pair in table)
                    pairs.Add(pair.Key + ":" + Describe(pair.Value));
                return "{" + string.Join(",", pairs.ToArray()) + "}";
            }
            IList list = value as IList;
            if (list != null)
            {
                List<string> items = new List<string>();
                foreach (object item in list)
                    items.Add(Describe(item));
                return "[" + string.Join(",", items.ToArray()) + "]";
            }
            return "?" + value.GetType().Name;
        }

        static readonly object[] Documents = {
            // The values and the leniency of the reader.
            new object[] { "{\"a\":1.5}", "{a:1.5D}" },
            new object[] { " \t\r\n 7 ", "7L" },
            new object[] { "-42", "-42L" },
            new object[] { "9223372036854775807", "9223372036854775807L" },
            new object[] { "-9223372036854775808", "-9223372036854775808L" },
            new object[] { "9007199254740993", "9007199254740993L" },
            new object[] { "9223372036854775808", "9.2233720368547758E+18D" },
            new object[] { "1e5", "100000D" },
            new object[] { "-2.5E-3", "-0.0025D" },
            new object[] { "2.", "2D" },
            new object[] { "12abc", "0L" },
            new object[] { "-", "0L" },
            new object[] { "1.2.3", "0D" },
            new object[] { "true", "true" },
            new object[] { "false", "false" },
            new object[] { "null", "null" },
            new object[] { "truex", "null" },
            new object[] { "bare", "null" },
            new object[] { "\"unclosed", "'unclosed'" },
            new object[] { "\"a\\qb\"", "'ab'" },
            new object[] { "\"ends in \\", "'ends in '" },
            new object[] { "[1,,2,]", "[1L,2L]" },
            new object[] { "{,\"a\":1,,}", "{a:1L}" },
            new object[] { "{\"k\":1,\"k\":2}", "{k:2L}" },
            new object[] { "[1,\"two\",[3,[4.5,{\"x\":[]}]],{},null,true]", "[1L,'two',[3L,[4.5D,{x:[]}]],{},null,true]" },
            new object[] { "{\"o\":{\"p\":{\"q\":[false]}},\"n\":null}", "{o:{p:{q:[false]}},n:null}" },
            // Malformed objects and arrays give null.
            new object[] { "{\"a\":1", "null" },
            new object[] { "{\"a\" 1}", "null" },
            new object[] { "{1:2}", "null" },
            new object[] { "[1,2", "null" },
            new object[] { "[1,[2,3]", "null" },
            new object[] { "[bare]", "null" },
            // A colon where a value belongs makes its container malformed (it would be read forever).
            new object[] { "[:]", "null" },
            new object[] { "[1,:]", "null" },
            new object[] { "{\"a\"::1}", "null" },
            new object[] { ":", "null" },
        };

        [TestCaseSource("Documents")]
        public void DecodeReadsEachDocument(string json, string expected)
        {
            Assert.AreEqual(expected, Describe(PlainJson.Decode(json)), json);
        }

        [Test]
        public void EveryEscapeAndSurrogatePairsDecode()
        {
            Assert.AreEqual("\" \\ / \b \f \n \r \t",
                PlainJson.Decode("\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\""));
            Assert.AreEqual("\u00e9\u4e2d\u00AB", PlainJson.Decode("\"\\u00e9\\u4E2D\\u00aB\""));
            string pair = (string)PlainJson.Decode("\"\\ud83d\\ude00!\"");
            Assert.AreEqual("\U0001F600!", pair);
            Assert.AreEqual(3, pair.Length, "two code units and the mark");
        }

        // A bad escape is said once and gives null for the whole document.
        [TestCase("{\"a\":\"\\u12g4\"}")]
        [TestCase("[\"\\u12")]
        public void ABadEscapeLogsAndGivesNull(string json)
        {
            using (LogLines log = new LogLines())
            {
                Assert.IsNull(PlainJson.Decode(json));
                Assert.AreEqual(1, log.Count("Malformed JSON escape"), log.Joined);
            }
        }

        // A hundred nested containers read; one more is malformed, said once, and gives null.
        [Test]
        public void NestingPastAHundredLevelsIsMalformed()
        {
            object value = PlainJson.Decode(new string('[', 100) + "1" + new string(']', 100));
            for (int level = 0; level < 99; ++level)
                value = ((List<object>)value)[0];
            Assert.AreEqual("[1L]", Describe(value));
            using (LogLines log = new LogLines())
            {
                Assert.IsNull(PlainJson.Decode(new string('[', 101) + "1" + new string(']', 101)));
                Assert.IsNull(PlainJson.Decode("{\"a\":" + new string('[', 120)));
                Assert.AreEqual(2, log.Count("nested more than 100 levels"), log.Joined);
            }
            // Closed siblings do not add up.
            StringBuilder many = new StringBuilder("[");
            for (int i = 0; i < 150; ++i)
                many.Append("[[1]],");
            many.Append("0]");
            Assert.AreEqual(151, ((List<object>)PlainJson.Decode(many.ToString())).Count);
        }

        sealed class Named
        {
            public override string ToString() { return "a \"named\" thing"; }
        }

        static readonly object[] Values = {
            new object[] { null, "null" },
            new object[] { true, "true" },
            new object[] { false, "false" },
            new object[] { "plain", "\"plain\"" },
            new object[] { "\" \\ / \b \f \n \r \t", "\"\\\" \\\\ / \\b \\f \\n \\r \\t\"" },
            new object[] { "\u0000\u0001\u001f \u007f\u00AB\u4e2d~", "\"\\u0000\\u0001\\u001f \\u007f\\u00ab\\u4e2d~\"" },
            new object[] { "\U0001F600", "\"\\ud83d\\ude00\"" },
            new object[] { 'q', "\"q\"" },
            new object[] { '\n', "\"\\n\"" },
            new object[] { 0.25f, "0.25" },
            new object[] { -1.5, "-1.5" },
            new object[] { 0.1, "0.1" },
            new object[] { -3, "-3" },
            new object[] { 4000000000u, "4000000000" },
            new object[] { -9000000000L, "-9000000000" },
            new object[] { (sbyte)-8, "-8" },
            new object[] { (byte)200, "200" },
            new object[] { (short)-300, "-300" },
            new object[] { (ushort)60000, "60000" },
            new object[] { 18446744073709551615UL, "18446744073709551615" },
            new object[] { 1.25m, "1.25" },
            new object[] { new Named(), "\"a \\\"named\\\" thing\"" },
        };

        [TestCaseSource("Values")]
        public void EncodeWritesEachKindOfValue(object value, string expected)
        {
            Assert.AreEqual(expected, PlainJson.Encode(value));
        }

        [Test]
        public void EncodeWritesCollectionsCompactlyAndReadsBack()
        {
            Dictionary<string, object> table = new Dictionary<string, object> {
                { "a", 1 }, { "b", "x" }, { "list", new List<object> { 1.5, null, new[] { 2, 3 } } },
                { "inner", new Dictionary<string, object> { { "t", true } } },
            };
            string text = PlainJson.Encode(table);
            Assert.AreEqual("{\"a\":1,\"b\":\"x\",\"list\":[1.5,null,[2,3]],\"inner\":{\"t\":true}}", text);
            Assert.AreEqual("{a:1L,b:'x',list:[1.5D,null,[2L,3L]],inner:{t:true}}", Describe(PlainJson.Decode(text)));
            Hashtable keyed = new Hashtable { { 7, "seven" } };
            Assert.AreEqual("{\"7\":\"seven\"}", PlainJson.Encode(keyed), "keys by their text");
        }
    }
}
