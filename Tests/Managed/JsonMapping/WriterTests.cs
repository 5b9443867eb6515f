using System;
using System.Text;
using JsonMapping;
using NUnit.Framework;

namespace JsonMappingTests
{
    // The writer: compact text, the separator rule, the checks, escapes and doubles.
    [TestFixture]
    public class WriterTests
    {
        [Test]
        public void WritesCompactTextWithOneCommaBetweenItems()
        {
            var writer = new JsonWriter();
            writer.WriteObjectStart();
            writer.WritePropertyName("a");
            writer.Write(1);
            writer.WritePropertyName("b");
            writer.WriteArrayStart();
            writer.Write(true);
            writer.Write((string)null);
            writer.WriteArrayEnd();
            writer.WriteObjectEnd();
            Assert.AreEqual("{\"a\":1,\"b\":[true,null]}", writer.ToString());

            writer.Reset();
            Assert.AreEqual("", writer.ToString());
            writer.WriteArrayStart();
            writer.Write(2L);
            writer.Write(3UL);
            writer.Write(1.5m);
            writer.WriteArrayEnd();
            Assert.AreEqual("[2,3,1.5]", writer.ToString(), "a reset writer starts a new text");
        }

        [TestCase(3.0, "3.0")]
        [TestCase(0.5, "0.5")]
        [TestCase(1e20, "1E+20")]
        [TestCase(-2.0, "-2.0")]
        [TestCase(0.1, "0.1")]
        [TestCase(1.0 / 3.0, "0.33333333333333331")]
        public void DoublesReadBackAsDoubles(double value, string expected)
        {
            var writer = new JsonWriter();
            writer.WriteArrayStart();
            writer.Write(value);
            writer.WriteArrayEnd();
            Assert.AreEqual("[" + expected + "]", writer.ToString());
            Assert.AreEqual(value, JsonObjectMapper.ToObject(writer.ToString())[0].GetDouble());
        }

        [TestCase(double.NaN)]
        [TestCase(double.PositiveInfinity)]
        [TestCase(double.NegativeInfinity)]
        public void NonFiniteDoublesAreRefusedAndWriteNothing(double value)
        {
            var writer = new JsonWriter();
            writer.WriteArrayStart();
            writer.Write(1);
            Assert.Throws<JsonError>(() => writer.Write(value));
            writer.Write(2);
            writer.WriteArrayEnd();
            Assert.AreEqual("[1,2]", writer.ToString());
        }

        [Test]
        public void StringsAreEscapedWithFourUpperCaseHexDigits()
        {
            var writer = new JsonWriter();
            writer.WriteArrayStart();
            writer.Write("\"\\\t\n\u00e9\u0001\b\f\r~\u007f\u20ac/");
            writer.WriteArrayEnd();
            Assert.AreEqual("[\"\\\"\\\\\\t\\n\\u00E9\\u0001\\b\\f\\r~\\u007F\\u20AC/\"]", writer.ToString());
        }

        // Each misuse with checking on; a failed check writes nothing.
        [TestCase("value at top level")]
        [TestCase("second top-level container")]
        [TestCase("array closed inside an object")]
        [TestCase("object closed inside an array")]
        [TestCase("property name inside an array")]
        [TestCase("value without a property name")]
        [TestCase("container without a property name")]
        [TestCase("object closed while its value is due")]
        public void ChecksRefuseMisuse(string misuse)
        {
            var writer = new JsonWriter();
            Action wrong;
            switch (misuse)
            {
                case "value at top level": wrong = () => writer.Write(1); break;
                case "second top-level container":
                    writer.WriteArrayStart();
                    writer.WriteArrayEnd();
                    wrong = () => writer.WriteArrayStart();
                    break;
                case "array closed inside an object": writer.WriteObjectStart(); wrong = () => writer.WriteArrayEnd(); break;
                case "object closed inside an array": writer.WriteArrayStart(); wrong = () => writer.WriteObjectEnd(); break;
                case "property name inside an array": writer.WriteArrayStart(); wrong = () => writer.WritePropertyName("a"); break;
                case "value without a property name": writer.WriteObjectStart(); wrong = () => writer.Write("x"); break;
                case "container without a property name": writer.WriteObjectStart(); wrong = () => writer.WriteArrayStart(); break;
                default:
                    writer.WriteObjectStart();
                    writer.WritePropertyName("a");
                    wrong = () => writer.WriteObjectEnd();
                    break;
            }
            string before = writer.ToString();
            Assert.Throws<JsonError>(() => wrong(), misuse);
            Assert.AreEqual(before, writer.ToString(), "nothing written for the failed call");
        }

        [Test]
        public void WithoutChecksTopLevelValuesAreSeparated()
        {
            var writer = new JsonWriter();
            writer.Validate = false;
            writer.Write(1);
            writer.Write("two");
            writer.WriteArrayStart();
            writer.WriteArrayEnd();
            Assert.AreEqual("1,\"two\",[]", writer.ToString());
        }

        [Test]
        public void WritesIntoAGivenTarget()
        {
            var builder = new StringBuilder();
            var writer = new JsonWriter(new System.IO.StringWriter(builder));
            writer.WriteArrayStart();
            writer.WriteArrayEnd();
            Assert.AreEqual("[]", builder.ToString());
            Assert.AreEqual("", writer.ToString(), "a writer without its own builder has no text of its own");
            Assert.Throws<ArgumentNullException>(() => new JsonWriter((System.IO.TextWriter)null));
        }
    }
}
