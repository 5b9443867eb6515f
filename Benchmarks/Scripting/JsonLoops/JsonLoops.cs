// Loops the JSON benchmarks time from native code, inside the engine's runtime: reading a 1 MB
// document into JsonData and through the token reader alone, against a plain character loop that
// classifies the characters and counts tokens; writing 10 000 records with the object mapper
// against hand appends to a string builder. A brief run (as CTest runs it) sets smaller sizes first
// through Sizes.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using JsonMapping;

namespace JsonBenchmarks
{
    public class Record
    {
        public string Name { get; set; }
        public int Count { get; set; }
        public double Price;
        public bool Fresh;
        public List<string> Tags;
    }

    public static class Loops
    {
        static string s_Document;
        static List<Record> s_Records;
        static int s_DocumentLength = 1 << 20;
        static int s_RecordCount = 10000;

        // The document's length in characters and the records written; before any loop runs.
        public static void Sizes(int documentLength, int records)
        {
            s_DocumentLength = documentLength;
            s_RecordCount = records;
        }

        // About 1 MB of objects with strings, numbers, literals and nested arrays.
        public static string Document()
        {
            if (s_Document != null)
                return s_Document;
            var text = new StringBuilder(s_DocumentLength);
            text.Append('[');
            for (int i = 0; text.Length < s_DocumentLength - 200; ++i)
            {
                if (i > 0)
                    text.Append(',');
                text.Append("{\"id\":").Append(i.ToString(CultureInfo.InvariantCulture))
                    .Append(",\"name\":\"grocery \\\"").Append(i.ToString(CultureInfo.InvariantCulture))
                    .Append("\\\"\",\"price\":").Append((i * 0.25).ToString("R", CultureInfo.InvariantCulture))
                    .Append(",\"fresh\":").Append(i % 2 == 0 ? "true" : "false")
                    .Append(",\"note\":null,\"sizes\":[1,2,3,").Append((i * 7L).ToString(CultureInfo.InvariantCulture))
                    .Append("]}");
            }
            text.Append(']');
            s_Document = text.ToString();
            return s_Document;
        }

        public static int DocumentBytes() { return Encoding.UTF8.GetByteCount(Document()); }

        public static int ReadIntoJsonData()
        {
            return JsonObjectMapper.ToObject(Document()).Count;
        }

        public static int ReadTokens()
        {
            var reader = new JsonTokenReader(Document());
            int tokens = 0;
            while (reader.Read())
                ++tokens;
            return tokens;
        }

        // The baseline: every character looked at once, classified, and tokens counted as the
        // starts of strings, numbers, literals and structural characters.
        public static int CharacterLoop()
        {
            string text = Document();
            int tokens = 0;
            bool inString = false, inNumber = false;
            for (int i = 0; i < text.Length; ++i)
            {
                char c = text[i];
                if (inString)
                {
                    if (c == '\\')
                        ++i;
                    else if (c == '"')
                        inString = false;
                    continue;
                }
                bool numberChar = (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+';
                if (inNumber && numberChar)
                    continue;
                inNumber = false;
                switch (c)
                {
                    case '"': inString = true; ++tokens; break;
                    case '{': case '}': case '[': case ']': case ',': case ':': ++tokens; break;
                    case 't': i += 3; ++tokens; break;
                    case 'f': i += 4; ++tokens; break;
                    case 'n': i += 3; ++tokens; break;
                    default:
                        if (numberChar)
                        {
                            inNumber = true;
                            ++tokens;
                        }
                        break;
                }
            }
            return tokens;
        }

        static List<Record> Records()
        {
            if (s_Records != null)
                return s_Records;
            s_Records = new List<Record>(s_RecordCount);
            for (int i = 0; i < s_RecordCount; ++i)
                s_Records.Add(new Record { Name = "item " + i, Count = i, Price = i * 0.5, Fresh = i % 3 == 0,
                    Tags = new List<string> { "a", "b" } });
            return s_Records;
        }

        public static int MapperToJson() { return JsonObjectMapper.ToJson(Records()).Length; }

        // The same text by hand: what the mapper's reflection and checks cost on top.
        public static int HandAppends()
        {
            var text = new StringBuilder();
            text.Append('[');
            List<Record> records = Records();
            for (int i = 0; i < records.Count; ++i)
            {
                Record r = records[i];
                if (i > 0)
                    text.Append(',');
                text.Append("{\"Name\":\"").Append(r.Name).Append("\",\"Count\":").Append(r.Count.ToString(CultureInfo.InvariantCulture))
                    .Append(",\"Price\":");
                string price = r.Price.ToString("R", CultureInfo.InvariantCulture);
                text.Append(price);
                if (price.IndexOf('.') < 0 && price.IndexOf('E') < 0)
                    text.Append(".0");
                text.Append(",\"Fresh\":").Append(r.Fresh ? "true" : "false").Append(",\"Tags\":[");
                for (int t = 0; t < r.Tags.Count; ++t)
                {
                    if (t > 0)
                        text.Append(',');
                    text.Append('"').Append(r.Tags[t]).Append('"');
                }
                text.Append("]}");
            }
            text.Append(']');
            return text.Length;
        }

        public static int Run(string loop)
        {
            switch (loop)
            {
                case "ReadIntoJsonData": return ReadIntoJsonData();
                case "ReadTokens": return ReadTokens();
                case "CharacterLoop": return CharacterLoop();
                case "MapperToJson": return MapperToJson();
                default: return HandAppends();
            }
        }
    }
}
