using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using NUnit.Framework;

namespace RestKitTests
{
    public class Pair
    {
        public int number = 7;
        string m_Hidden = "h";
        public string Name { get; set; }
        public string this[int index] { get { return "never"; } }

        public Pair() { Name = "p"; }
    }

    public class FailingGetter
    {
        public int before = 1;
        public string Broken { get { throw new InvalidOperationException("getter failed"); } }
        public int After { get { return 2; } }
    }

    public class SelfReferring
    {
        public string name = "root";
        public SelfReferring Self { get { return this; } }
    }

    [TestFixture]
    public class RestKitJsonEncodeTests : InvariantCultureFixture
    {
        static readonly object[] Cases =
        {
            new object[] { new List<object> { 1, "a", true }, "[1, \"a\", true]" },
            new object[] { new Dictionary<string, object> { { "k", 1 }, { "m", "v" } }, "{\"k\":1, \"m\":\"v\"}" },
            new object[] { "\n\u00e9", "\"\\n\\u00e9\"" },
            new object[] { "\"\\/\b\f\r\t\u0001\u007f~", "\"\\\"\\\\/\\b\\f\\r\\t\\u0001\\u007f~\"" },
            new object[] { null, "null" },
            new object[] { false, "false" },
            new object[] { 'x', "\"x\"" },
            new object[] { 1.5f, "1.5" },
            new object[] { 0.1, "0.1" },
            new object[] { long.MinValue, "-9223372036854775808" },
            new object[] { ulong.MaxValue, "18446744073709551615" },
            new object[] { (byte)200, "200" },
            new object[] { new int[] { 1, 2 }, "[1, 2]" },
            new object[] { new DateTime(1970, 1, 2, 0, 0, 1, 500), "\"86401.5\"" },
            new object[] { new Pair(), "{\"number\":7, \"m_Hidden\":\"h\", \"Name\":\"p\"}" },
            new object[] { new Hashtable(), "{}" },
        };

        [TestCaseSource("Cases")]
        public void ValuesAreWrittenByTheFirstRuleThatFits(object value, string expected)
        {
            Assert.AreEqual(expected, RestKitJson.encode(value));
        }

        [Test]
        public void NumbersAreWrittenTheSameInEveryCulture()
        {
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            Assert.AreEqual("[1.5, 2.25, 1E+20, \"3600.5\"]",
                RestKitJson.encode(new List<object> { 1.5f, 2.25, 1e20, new DateTime(1970, 1, 1, 1, 0, 0, 500) }));
            // What is written reads back as the same values.
            List<object> back = RestKitJson.decodeToList(RestKitJson.encode(new List<object> { 0.1, 1.0 / 3.0 }));
            Assert.AreEqual(0.1, back[0]);
            Assert.AreEqual(1.0 / 3.0, back[1]);
        }

        [Test]
        public void NonFiniteNumbersAreNullWithTheGuardsLine()
        {
            using (LogLines log = new LogLines())
            {
                Assert.AreEqual("[null, 1, null, null]",
                    RestKitJson.encode(new List<object> { double.NaN, 1, float.PositiveInfinity, double.NegativeInfinity }));
                Assert.AreEqual(3, log.Count(RestKitTexts.ValueSkipped + RestKitTexts.NonFiniteNumber), log.Joined);
            }
        }

        [Test]
        public void AFailingGetterIsNullAndTheOtherMembersAreStillWritten()
        {
            using (LogLines log = new LogLines())
            {
                Assert.AreEqual("{\"before\":1, \"Broken\":null, \"After\":2}", RestKitJson.encode(new FailingGetter()));
                Assert.AreEqual(1, log.Count(RestKitTexts.ValueSkipped + "getter failed"), log.Joined);
            }
        }

        [Test]
        public void AValueContainingItselfIsCutWhereItComesBack()
        {
            List<object> list = new List<object> { 1 };
            list.Add(list);
            Dictionary<string, object> dictionary = new Dictionary<string, object>();
            dictionary["me"] = dictionary;
            using (LogLines log = new LogLines())
            {
                Assert.AreEqual("[1, null]", RestKitJson.encode(list));
                Assert.AreEqual("{\"me\":null}", RestKitJson.encode(dictionary));
                Assert.AreEqual("{\"name\":\"root\", \"Self\":null}", RestKitJson.encode(new SelfReferring()));
                Assert.AreEqual(3, log.Count(RestKitTexts.CyclicValue), log.Joined);
            }
            // The same list twice side by side is not a cycle.
            List<object> shared = new List<object> { 2 };
            Assert.AreEqual("[[2], [2]]", RestKitJson.encode(new List<object> { shared, shared }));
        }

        [Test]
        public void NestingPastAHundredLevelsIsNull()
        {
            List<object> root = new List<object>();
            List<object> inner = root;
            for (int i = 1; i < 150; ++i)
            {
                List<object> next = new List<object>();
                inner.Add(next);
                inner = next;
            }
            using (LogLines log = new LogLines())
            {
                string text = RestKitJson.encode(root);
                Assert.AreEqual(new string('[', 100) + "null" + new string(']', 100), text);
                Assert.AreEqual(1, log.Count(RestKitTexts.TooDeep));
                Assert.IsNotNull(RestKitJson.decode(text), "what is written is readable");
            }
        }

        [Test]
        public void EngineObjectsReferringToThemselvesEncodeWithoutOverflow()
        {
            OrvelEngine.GameObject made = new OrvelEngine.GameObject("Encoded");
            try
            {
                using (new LogLines())
                {
                    string text = RestKitJson.encode(made);
                    StringAssert.Contains("\"name\":\"Encoded\"", text);
                    Assert.IsNotNull(RestKitJson.decode(text));
                }
            }
            finally
            {
                OrvelEngine.Object.DestroyImmediate(made);
            }
        }

        [Test]
        public void TheTextLengthsOfTheLogLinesAreFixed()
        {
            Assert.AreEqual(9, RestKitTexts.HolderName.Length);
            Assert.AreEqual(109, RestKitTexts.DecodeFailed.Length);
            Assert.AreEqual(111, RestKitTexts.EncodeFailed.Length);
            Assert.AreEqual(39, RestKitTexts.ValueSkipped.Length);
        }
    }

    [TestFixture]
    public class JsonFormatterTests : InvariantCultureFixture
    {
        static string Lines(params string[] lines)
        {
            return string.Join(Environment.NewLine, lines);
        }

        [Test]
        public void ObjectsBreakLinesAndArraysStayOnTheirLine()
        {
            Assert.AreEqual(Lines("{", "\t\"a\": 1, \t", "\t\"b\": [1, 2, 3], \t", "\t\"c\": ", "\t{", "\t\t\"d\": \"x y\"", "\t}", "}"),
                JsonFormatter.prettyPrint("{\"a\":1, \"b\":[1, 2, 3], \"c\":{\"d\":\"x y\"}}"));
        }

        [Test]
        public void QuotesOfEitherKindProtectWhatTheyHold()
        {
            Assert.AreEqual("['{a: b}', \"q\\\"{\"]", JsonFormatter.prettyPrint("['{a: b}', \"q\\\"{\"]"));
        }

        [Test]
        public void UnbalancedTextIsFormattedWithoutFailing()
        {
            Assert.DoesNotThrow(() => JsonFormatter.prettyPrint("}}]]{"));
            Assert.AreEqual("", JsonFormatter.prettyPrint(null));
        }

        [Test]
        public void LoggingAValueWritesItsIndentedText()
        {
            using (LogLines log = new LogLines())
            {
                RestKitJson.logObject(new Dictionary<string, object> { { "k", 1 } });
                RestKitJson.logJsonText(null);
                Assert.AreEqual(new[] { Lines("{", "\t\"k\": 1", "}"), "" }, log.lines.ToArray());
            }
        }
    }
}
