using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using System.Threading;
using JsonMapping;
using NUnit.Framework;

namespace JsonMappingTests
{
    // The scanner and the token reader: token streams of the accepted texts, each failure's form.
    [TestFixture]
    public class ReaderTests
    {
        // Tokens of a whole text as "Kind" or "Kind:value" (values in the invariant culture).
        public static string Tokens(string json)
        {
            var reader = new JsonTokenReader(json);
            var parts = new List<string>();
            while (reader.Read())
            {
                string part = reader.Token.ToString();
                if (reader.Value is double)
                    part += ":" + ((double)reader.Value).ToString("R", CultureInfo.InvariantCulture);
                else if (reader.Value != null)
                    part += ":" + Convert.ToString(reader.Value, CultureInfo.InvariantCulture);
                parts.Add(part);
            }
            return string.Join(" ", parts.ToArray());
        }

        [TestCase("{\"a\":1}", "ObjectStart PropertyName:a Int:1 ObjectEnd")]
        [TestCase("[1.5e3, -0, 7]", "ArrayStart Double:1500 Int:0 Int:7 ArrayEnd")]
        [TestCase("[2147483648]", "ArrayStart Long:2147483648 ArrayEnd")]
        [TestCase("[-2147483648, 9223372036854775807]", "ArrayStart Int:-2147483648 Long:9223372036854775807 ArrayEnd")]
        [TestCase("[9223372036854775808]", "ArrayStart Double:9.2233720368547758E+18 ArrayEnd")]
        [TestCase("[1.25E-2,0.5e+1]", "ArrayStart Double:0.0125 Double:5 ArrayEnd")]
        [TestCase("['x' /* between */, 'y' // before the end\n]", "ArrayStart String:x String:y ArrayEnd")]
        [TestCase("[\"\\u00e9\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", "ArrayStart String:\u00e9\"\\/\b\f\n\r\t ArrayEnd")]
        [TestCase("['it\\'s']", "ArrayStart String:it's ArrayEnd")]
        [TestCase("[\"\\ud83d\\ude00\"]", "ArrayStart String:\ud83d\ude00 ArrayEnd")]
        [TestCase("{\"t\":true,\"f\":false,\"n\":null}",
            "ObjectStart PropertyName:t Boolean:True PropertyName:f Boolean:False PropertyName:n Null ObjectEnd")]
        [TestCase("{}[]", "ObjectStart ObjectEnd ArrayStart ArrayEnd")]
        [TestCase(" \t\r\n[ ] ", "ArrayStart ArrayEnd")]
        [TestCase("[[],{}]", "ArrayStart ArrayStart ArrayEnd ObjectStart ObjectEnd ArrayEnd")]
        public void TokenStreams(string json, string expected)
        {
            Assert.AreEqual(expected, Tokens(json));
        }

        [Test]
        public void NothingIsLeftAfterTheLastToken()
        {
            var reader = new JsonTokenReader("{\"a\":1}");
            int count = 0;
            while (reader.Read())
                ++count;
            Assert.AreEqual(4, count);
            Assert.IsFalse(reader.Read());
            Assert.IsTrue(reader.EndOfInput);
        }

        public enum Failure { InvalidCharacter, InvalidToken, PrematureEnd }

        [TestCase("[01]", Failure.InvalidCharacter)]
        [TestCase("[-]", Failure.InvalidCharacter)]
        [TestCase("[\"\\x\"]", Failure.InvalidCharacter)]
        [TestCase("[\"\\u00g0\"]", Failure.InvalidCharacter)]
        [TestCase("[tru]", Failure.InvalidCharacter)]
        [TestCase("[1.]", Failure.InvalidCharacter)]
        [TestCase("[1e]", Failure.InvalidCharacter)]
        [TestCase("[1,]", Failure.InvalidToken)]
        [TestCase("{\"a\" 1}", Failure.InvalidToken)]
        [TestCase("{", Failure.PrematureEnd)]
        [TestCase("[1", Failure.PrematureEnd)]
        [TestCase("{\"a\":", Failure.PrematureEnd)]
        [TestCase("[\"open", Failure.PrematureEnd)]
        [TestCase("[/* open", Failure.PrematureEnd)]
        // Numbers beyond the double range cannot be read back as what they say.
        [TestCase("[1e400]", Failure.InvalidToken)]
        [TestCase("[1" + "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000" +
            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000" +
            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000" +
            "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000]",
            Failure.InvalidToken)]
        // Escapes make whole UTF-16 pairs only.
        [TestCase("[\"\\ud83d\"]", Failure.InvalidCharacter)]
        [TestCase("[\"\\ud83dx\"]", Failure.InvalidCharacter)]
        [TestCase("[\"\\ud83d\\u0041\"]", Failure.InvalidCharacter)]
        [TestCase("[\"\\ude00\"]", Failure.InvalidCharacter)]
        // A top-level text is an object or an array.
        [TestCase("null", Failure.InvalidToken)]
        public void FailuresHaveTheirOwnForm(string json, Failure failure)
        {
            JsonError error = null;
            try
            {
                Tokens(json);
            }
            catch (JsonError e)
            {
                error = e;
            }
            Assert.IsNotNull(error, json + " was accepted");
            string prefix;
            switch (failure)
            {
                case Failure.InvalidCharacter: prefix = JsonTexts.InvalidCharacter; break;
                case Failure.InvalidToken: prefix = JsonTexts.InvalidToken; break;
                default: prefix = JsonTexts.PrematureEnd; break;
            }
            StringAssert.StartsWith(prefix.Split('{')[0], error.Message, json);
            if (failure == Failure.InvalidToken)
                Assert.IsNotNull(error.InnerException, "an invalid token carries the failed lookup");
        }

        [Test]
        public void NullReaderIsRefused()
        {
            Assert.Throws<ArgumentNullException>(() => new JsonTokenReader((System.IO.TextReader)null));
        }

        [Test]
        public void CloseTwiceIsHarmless()
        {
            var reader = new JsonTokenReader("[1]");
            Assert.IsTrue(reader.Read());
            reader.Close();
            reader.Close();
            Assert.IsFalse(reader.Read());
        }

        // The tables hold under a culture whose decimal separator is a comma.
        [Test]
        public void TablesHoldUnderACommaDecimalCulture()
        {
            CultureInfo previous = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            try
            {
                Assert.AreEqual("ArrayStart Double:1500 Int:0 Int:7 ArrayEnd", Tokens("[1.5e3, -0, 7]"));
                Assert.AreEqual("[0.5,3.0,1E+20]", JsonObjectMapper.ToJson(new double[] { 0.5, 3, 1e20 }));
                Assert.AreEqual(0.25, JsonObjectMapper.ToObject("[0.25]")[0].GetDouble());
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = previous;
            }
        }
    }
}
