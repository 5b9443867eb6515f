using System;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;

namespace RestKitTests
{
    [TestFixture]
    public class RestKitJsonDecodeTests : InvariantCultureFixture
    {
        // The tree in a canonical text: types are visible (1L a 64-bit integer, 1.5D a double).
        static string Describe(object value)
        {
            if (value == null) return "null";
            if (value is string) return "'" + value + "'";
            if (value is long) return value + "L";
            if (value is double) return ((double)value).ToString("R", System.Globalization.CultureInfo.InvariantCulture) + "D";
            if (value is bool) return (bool)value ? "true" : "false";
            JsonObject dictionary = value as JsonObject;
            if (dictionary != null)
            {
                List<string> members = new List<string>();
                foreach (KeyValuePair<string, object> pair in dictionary)
                    members.Add(pair.Key + "=" + Describe(pair.Value));
                return "{" + string.Join(",", members.ToArray()) + "}";
            }
            List<object> list = value as List<object>;
            if (list != null)
                return "[" + string.Join(",", list.ConvertAll(Describe).ToArray()) + "]";
            return "?" + value.GetType().Name;
        }

        static readonly object[] Readable =
        {
            new object[] { "{\"a\": 1, \"b\": [true, null, \"x\"]}", "{a=1L,b=[true,null,'x']}" },
            new object[] { "1.0", "1D" },
            new object[] { "10", "10L" },
            new object[] { "-3", "-3L" },
            new object[] { "1e3", "1000D" },
            new object[] { "12345678901234567890", "1.2345678901234567E+19D" },
            new object[] { "-9223372036854775808", "-9223372036854775808L" },
            new object[] { "{\"k\":}", "{k=null}" },
            new object[] { "\"\\u00e9\"", "'\u00e9'" },
            new object[] { "\"\\ud83d\\ude00\"", "'\U0001F600'" },
            new object[] { "\"a\\qb\"", "'ab'" },
            new object[] { "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "'\"\\/\b\f\n\r\t'" },
            new object[] { " [ 1 , , 2 ] trailing", "[1L,2L]" },
            new object[] { "{\"z\":1,\"a\":2,\"m\":3}", "{z=1L,a=2L,m=3L}" },
            new object[] { "{\"k\":1,\"k\":2}", "{k=2L}" },
            new object[] { "false", "false" },
            new object[] { "[]", "[]" },
        };

        [TestCaseSource("Readable")]
        public void TextDecodesToItsTree(string json, string expected)
        {
            Assert.AreEqual(expected, Describe(RestKitJson.decode(json)));
        }

        static readonly string[] Unreadable =
        {
            "", "   ", "null", "{", "[1, 2", "\"open", "[}", "[:]", "{\"a\" 1}", "-", "1e999", "-1e999",
            "\"\\u12\"", "\"\\uzzzz\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83d\\u0041\"", "[1, 2}", "nonsense",
        };

        // Each of these is read as malformed: null and the one failure line, never an exception.
        [TestCaseSource("Unreadable")]
        public void UnreadableTextGivesNullAndTheFailureLine(string json)
        {
            using (LogLines log = new LogLines())
            {
                object value = null;
                Assert.DoesNotThrow(() => value = RestKitJson.decode(json));
                Assert.IsNull(value);
                Assert.AreEqual(1, log.Count(RestKitTexts.DecodeFailed), log.Joined);
            }
        }

        [Test]
        public void NullTextAlsoLogsAndGivesNull()
        {
            using (LogLines log = new LogLines())
            {
                Assert.IsNull(RestKitJson.decode(null));
                Assert.AreEqual(1, log.Count(RestKitTexts.DecodeFailed));
            }
        }

        [Test]
        public void NestingIsReadToAHundredLevelsAndRefusedPastThem()
        {
            string hundred = new string('[', 100) + new string(']', 100);
            object value = RestKitJson.decode(hundred);
            int depth = 0;
            while (value is List<object> && ((List<object>)value).Count > 0)
            {
                value = ((List<object>)value)[0];
                ++depth;
            }
            Assert.AreEqual(99, depth, "the innermost of a hundred lists is empty");
            using (LogLines log = new LogLines())
            {
                Assert.IsNull(RestKitJson.decode(new string('[', 101) + new string(']', 101)));
                Assert.AreEqual(1, log.Count(RestKitTexts.DecodeFailed));
            }
        }

        [Test]
        public void AMegabyteOfBracketsIsMalformedNotTheEndOfTheProcess()
        {
            using (new LogLines())
            {
                Assert.IsNull(RestKitJson.decode(new string('[', 1 << 20)));
                Assert.IsNull(RestKitJson.decode(new string('{', 1 << 20)));
            }
        }

        [Test]
        public void TypedFormsReturnOnlyTheirShape()
        {
            Assert.AreEqual(2, RestKitJson.decodeToList("[1, 2]").Count);
            using (LogLines log = new LogLines())
            {
                Assert.IsNull(RestKitJson.decodeToDictionary("[1, 2]"));
                Assert.IsNull(RestKitJson.decodeToList("{\"a\":1}"));
                Assert.AreEqual(0, log.Count(RestKitTexts.DecodeFailed), "the other shape logs nothing further");
            }
            Assert.AreEqual(1L, RestKitJson.decodeToDictionary("{\"a\":1}")["a"]);
        }

        [Test]
        public void DecodedObjectsKeepTheirKeyOrderThroughEdits()
        {
            IDictionary<string, object> members = RestKitJson.decodeToDictionary("{\"c\":1,\"b\":2,\"a\":3}");
            members.Remove("b");
            members["d"] = 4L;
            members["c"] = 5L;
            Assert.AreEqual(new[] { "c", "a", "d" }, new List<string>(members.Keys).ToArray());
            Assert.AreEqual("{\"c\":5, \"a\":3, \"d\":4}", RestKitJson.encode(members));
        }
    }
}
