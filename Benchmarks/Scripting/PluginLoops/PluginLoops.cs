// Loops the plug-in benchmarks time from native code, inside the engine's runtime: a binding call
// with two text arguments through "__Internal" into the native service plug-ins, against an empty
// native function of the same signature imported the same way; the REST kit's decoder on a 1 MB
// document against a plain character loop; its encoder on the decoded tree against hand appends;
// the plain JSON reader of the remote content on the same document against the analytics client's
// JSON library reading it into its value model. A brief run (as CTest runs it) sets smaller sizes
// first through Sizes.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Text;

namespace PluginBenchmarks
{
    public static class Loops
    {
        static int s_Calls = 100000;
        static int s_DocumentLength = 1 << 20;
        static int s_RecordCount = 10000;

        // The calls per call loop, the document's length in characters and the records encoded;
        // before any loop runs.
        public static void Sizes(int calls, int documentLength, int records)
        {
            s_Calls = calls;
            s_DocumentLength = documentLength;
            s_RecordCount = records;
        }

        // The benchmark binds this table name to an empty function taking two texts.
        [DllImport("__Internal")]
        static extern void _twitterInit(string consumerKey, string consumerSecret);

        static string s_Document;
        static object s_Tree;

        public static string Document()
        {
            if (s_Document != null)
                return s_Document;
            StringBuilder text = new StringBuilder(s_DocumentLength);
            text.Append('[');
            for (int i = 0; text.Length < s_DocumentLength - 200; ++i)
            {
                if (i > 0)
                    text.Append(", ");
                text.Append("{\"playerId\":\"G:").Append(i.ToString(CultureInfo.InvariantCulture))
                    .Append("\", \"alias\":\"bagger \\\"").Append(i.ToString(CultureInfo.InvariantCulture))
                    .Append("\\\"\", \"value\":").Append((i * 37L).ToString(CultureInfo.InvariantCulture))
                    .Append(", \"percentComplete\":").Append((i * 0.25).ToString("R", CultureInfo.InvariantCulture))
                    .Append(", \"isFriend\":").Append(i % 2 == 0 ? "true" : "false")
                    .Append(", \"note\":null, \"ranks\":[1, 2, 3]}");
            }
            text.Append(']');
            s_Document = text.ToString();
            return s_Document;
        }

        public const int JpegSize = 512;
        static JpegPixelSource s_JpegPixels;

        // The benchmark's 512 x 512 picture, top row first as the native side fills its own: red
        // (3x + y), green (x xor y), blue (x y / 16), each modulo 256.
        static JpegPixelSource JpegPixels()
        {
            if (s_JpegPixels != null)
                return s_JpegPixels;
            OrvelEngine.Color[] pixels = new OrvelEngine.Color[JpegSize * JpegSize];
            for (int y = 0; y < JpegSize; ++y)
                for (int x = 0; x < JpegSize; ++x)
                    pixels[x + JpegSize * (JpegSize - 1 - y)] = new OrvelEngine.Color(((3 * x + y) & 255) / 255f,
                        ((x ^ y) & 255) / 255f, (((x * y) >> 4) & 255) / 255f, 1f);
            s_JpegPixels = new JpegPixelSource(JpegSize, JpegSize, pixels);
            return s_JpegPixels;
        }

        // One encoding at quality 75; the file's length.
        public static int JpegEncode()
        {
            JpegEncoder encoder = new JpegEncoder(JpegPixels(), 75f);
            encoder.doEncoding();
            return encoder.getBytes().Length;
        }

        public static int DocumentBytes() { return Encoding.UTF8.GetByteCount(Document()); }

        static object Tree()
        {
            if (s_Tree == null)
                s_Tree = RestKitJson.decode(Document());
            return s_Tree;
        }

        public static int BindingCalls()
        {
            for (int i = 0; i < s_Calls; ++i)
                ChartBoostBinding.init("app-id", "signature");
            return s_Calls;
        }

        public static int EmptyCalls()
        {
            for (int i = 0; i < s_Calls; ++i)
                _twitterInit("app-id", "signature");
            return s_Calls;
        }

        public static int Decode()
        {
            return ((List<object>)RestKitJson.decode(Document())).Count;
        }

        // The remote content's lenient reader on the same document.
        public static int PlainDecode()
        {
            return ((List<object>)PlainJson.Decode(Document())).Count;
        }

        // The analytics client's JSON library on the same document (its baseline).
        public static int MappingDecode()
        {
            return JsonMapping.JsonObjectMapper.ToObject(Document()).Count;
        }

        // The baseline: every character looked at once and tokens counted.
        public static int CharacterLoop()
        {
            string text = Document();
            int tokens = 0;
            bool inString = false;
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
                switch (c)
                {
                    case '"': inString = true; ++tokens; break;
                    case '{': case '}': case '[': case ']': case ',': case ':': ++tokens; break;
                    default: if (c >= '0' && c <= '9') ++tokens; break;
                }
            }
            return tokens;
        }

        public static int Encode()
        {
            return RestKitJson.encode(Tree()).Length;
        }

        // The same text by hand over the same tree, knowing its shape.
        public static int HandAppends()
        {
            List<object> records = (List<object>)Tree();
            StringBuilder text = new StringBuilder();
            text.Append('[');
            for (int i = 0; i < records.Count; ++i)
            {
                if (i > 0)
                    text.Append(", ");
                IDictionary<string, object> record = (IDictionary<string, object>)records[i];
                text.Append('{');
                bool first = true;
                foreach (KeyValuePair<string, object> pair in record)
                {
                    if (!first)
                        text.Append(", ");
                    first = false;
                    text.Append('"').Append(pair.Key).Append("\":");
                    object value = pair.Value;
                    if (value == null)
                        text.Append("null");
                    else if (value is string)
                        text.Append('"').Append(((string)value).Replace("\"", "\\\"")).Append('"');
                    else if (value is bool)
                        text.Append((bool)value ? "true" : "false");
                    else if (value is List<object>)
                    {
                        text.Append('[');
                        List<object> list = (List<object>)value;
                        for (int j = 0; j < list.Count; ++j)
                            text.Append(j > 0 ? ", " : "").Append(((long)list[j]).ToString(CultureInfo.InvariantCulture));
                        text.Append(']');
                    }
                    else if (value is double)
                        text.Append(((double)value).ToString("R", CultureInfo.InvariantCulture));
                    else
                        text.Append(((long)value).ToString(CultureInfo.InvariantCulture));
                }
                text.Append('}');
            }
            text.Append(']');
            return text.Length;
        }

        // A record of the game's kind, written through its members.
        public sealed class Record
        {
            public int id;
            public string name;
            public double score;
            public bool friend;
            public DateTime seen;
            public List<int> ranks;
            public string Alias { get { return name + "!"; } }
        }

        static List<Record> s_Records;

        static List<Record> Records()
        {
            if (s_Records != null)
                return s_Records;
            s_Records = new List<Record>(s_RecordCount);
            DateTime start = new DateTime(2024, 1, 1, 0, 0, 0, DateTimeKind.Utc);
            for (int i = 0; i < s_RecordCount; ++i)
                s_Records.Add(new Record { id = i, name = "bagger " + i, score = i * 0.25, friend = i % 2 == 0,
                    seen = start.AddSeconds(i), ranks = new List<int> { 1, 2, 3 } });
            return s_Records;
        }

        // The reflective codec with the record's member maps built by an earlier call.
        public static int ReflectiveWarm()
        {
            return ReflectiveJson.encode(Records()).Length;
        }

        // The same with a new strategy, so the call builds the maps first.
        public static int ReflectiveFirst()
        {
            ReflectiveJson.currentStrategy = new MemberMapStrategy();
            return ReflectiveJson.encode(Records()).Length;
        }

        // The kit's own writer over the same records.
        public static int PlainRecords()
        {
            return RestKitJson.encode(Records()).Length;
        }

        public static int Run(string loop)
        {
            switch (loop)
            {
                case "ReflectiveWarm": return ReflectiveWarm();
                case "ReflectiveFirst": return ReflectiveFirst();
                case "PlainRecords": return PlainRecords();
                case "BindingCalls": return BindingCalls();
                case "EmptyCalls": return EmptyCalls();
                case "Decode": return Decode();
                case "CharacterLoop": return CharacterLoop();
                case "Encode": return Encode();
                case "HandAppends": return HandAppends();
                case "JpegEncode": return JpegEncode();
                case "PlainDecode": return PlainDecode();
                case "MappingDecode": return MappingDecode();
            }
            throw new ArgumentException(loop);
        }
    }
}
