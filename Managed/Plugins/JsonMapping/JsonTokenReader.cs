// The token level of JSON reading: a table-driven LL(1) parser over the scanner's tokens that
// delivers a flat stream of JSON tokens (object start, property name, value, end ...), one per
// Read(). Several JSON texts may follow each other in one input.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;

namespace JsonMapping
{
    public class JsonTokenReader
    {
        readonly Stack<int> m_AutomatonStack = new Stack<int>();
        readonly JsonScanner m_Scanner;
        TextReader m_Reader;
        object m_TokenValue;
        int m_CurrentInput;
        int m_CurrentSymbol;
        bool m_EndOfJson;
        bool m_EndOfInput;
        bool m_InString;
        bool m_Return;
        bool m_ReadStarted;
        readonly bool m_ReaderOwned;
        JsonTokenKind m_Token;

        static readonly Dictionary<int, Dictionary<int, int[]>> s_ParseTable = BuildParseTable();

        public JsonTokenReader(string json) : this(new StringReader(json), true) {}

        public JsonTokenReader(TextReader reader) : this(reader, false) {}

        public JsonTokenReader(TextReader reader, bool owned)
        {
            if (reader == null)
                throw new ArgumentNullException("reader", JsonTexts.NullReader);
            m_Reader = reader;
            m_ReaderOwned = owned;
            m_AutomatonStack.Push((int)ParserSymbol.End);
            m_AutomatonStack.Push((int)ParserSymbol.Text);
            m_Scanner = new JsonScanner(reader);
        }

        public JsonTokenKind Token { get { return m_Token; } }
        public object Value { get { return m_TokenValue; } }
        public bool EndOfInput { get { return m_EndOfInput; } }
        public bool EndOfJson { get { return m_EndOfJson; } }
        public bool AllowComments { get { return m_Scanner.AllowComments; } set { m_Scanner.AllowComments = value; } }
        public bool AllowSingleQuotedStrings
        {
            get { return m_Scanner.AllowSingleQuotedStrings; }
            set { m_Scanner.AllowSingleQuotedStrings = value; }
        }

        public void Close()
        {
            if (m_EndOfInput)
                return;
            m_EndOfInput = true;
            m_EndOfJson = true;
            if (m_ReaderOwned && m_Reader != null)
                m_Reader.Close();
            m_Reader = null;
        }

        public bool Read()
        {
            if (m_EndOfInput)
                return false;
            if (m_EndOfJson)
            {
                m_EndOfJson = false;
                m_AutomatonStack.Clear();
                m_AutomatonStack.Push((int)ParserSymbol.End);
                m_AutomatonStack.Push((int)ParserSymbol.Text);
            }
            m_InString = false;
            m_Return = false;
            m_Token = JsonTokenKind.None;
            m_TokenValue = null;

            if (!m_ReadStarted)
            {
                m_ReadStarted = true;
                if (!ReadToken())
                    return false;
            }

            while (true)
            {
                if (m_Return)
                {
                    if (m_AutomatonStack.Count > 0 && m_AutomatonStack.Peek() == (int)ParserSymbol.End)
                        m_EndOfJson = true;
                    return true;
                }
                if (m_AutomatonStack.Count == 0)
                    throw new JsonError(JsonTexts.PrematureEnd);
                m_CurrentSymbol = m_AutomatonStack.Pop();
                ProcessSymbol();
                if (m_CurrentSymbol == m_CurrentInput)
                {
                    if (!ReadToken())
                    {
                        if (m_AutomatonStack.Count == 0 || m_AutomatonStack.Peek() != (int)ParserSymbol.End)
                            throw new JsonError(JsonTexts.PrematureEnd);
                        return m_Return;
                    }
                    continue;
                }
                int[] entry;
                try
                {
                    entry = s_ParseTable[m_CurrentSymbol][m_CurrentInput];
                }
                catch (KeyNotFoundException e)
                {
                    throw new JsonError((ParserSymbol)m_CurrentInput, e);
                }
                if (entry[0] == (int)ParserSymbol.Epsilon)
                    continue;
                for (int i = entry.Length - 1; i >= 0; --i)
                    m_AutomatonStack.Push(entry[i]);
            }
        }

        bool ReadToken()
        {
            if (m_EndOfInput)
                return false;
            m_Scanner.NextToken();
            if (m_Scanner.EndOfInput)
            {
                Close();
                return false;
            }
            m_CurrentInput = m_Scanner.Token;
            return true;
        }

        void ProcessSymbol()
        {
            switch (m_CurrentSymbol)
            {
                case '[': m_Token = JsonTokenKind.ArrayStart; m_Return = true; break;
                case ']': m_Token = JsonTokenKind.ArrayEnd; m_Return = true; break;
                case '{': m_Token = JsonTokenKind.ObjectStart; m_Return = true; break;
                case '}': m_Token = JsonTokenKind.ObjectEnd; m_Return = true; break;
                case '"':
                    if (m_InString)
                    {
                        m_InString = false;
                        m_Return = true;
                    }
                    else
                    {
                        if (m_Token == JsonTokenKind.None)
                            m_Token = JsonTokenKind.String;
                        m_InString = true;
                    }
                    break;
                case (int)ParserSymbol.CharSeq: m_TokenValue = m_Scanner.StringValue; break;
                case (int)ParserSymbol.False: m_Token = JsonTokenKind.Boolean; m_TokenValue = false; m_Return = true; break;
                case (int)ParserSymbol.True: m_Token = JsonTokenKind.Boolean; m_TokenValue = true; m_Return = true; break;
                case (int)ParserSymbol.Null: m_Token = JsonTokenKind.Null; m_Return = true; break;
                case (int)ParserSymbol.Number: ProcessNumber(m_Scanner.StringValue); m_Return = true; break;
                case (int)ParserSymbol.Pair: m_Token = JsonTokenKind.PropertyName; break;
            }
        }

        // A number with a fraction or an exponent is a double; an integer is an int when it fits,
        // else a long, else a double while that is finite. Beyond the double range the text is
        // refused: it cannot be read back as the number it says.
        void ProcessNumber(string text)
        {
            CultureInfo invariant = CultureInfo.InvariantCulture;
            double d;
            if ((text.IndexOf('.') >= 0 || text.IndexOf('e') >= 0 || text.IndexOf('E') >= 0) &&
                double.TryParse(text, NumberStyles.Float, invariant, out d) && IsFinite(d))
            {
                m_Token = JsonTokenKind.Double;
                m_TokenValue = d;
                return;
            }
            int i;
            if (int.TryParse(text, NumberStyles.Integer, invariant, out i))
            {
                m_Token = JsonTokenKind.Int;
                m_TokenValue = i;
                return;
            }
            long l;
            if (long.TryParse(text, NumberStyles.Integer, invariant, out l))
            {
                m_Token = JsonTokenKind.Long;
                m_TokenValue = l;
                return;
            }
            if (double.TryParse(text, NumberStyles.Float, invariant, out d) && IsFinite(d))
            {
                m_Token = JsonTokenKind.Double;
                m_TokenValue = d;
                return;
            }
            throw new JsonError(ParserSymbol.Number, new OverflowException(text));
        }

        static bool IsFinite(double d) { return !double.IsNaN(d) && !double.IsInfinity(d); }

        static Dictionary<int, Dictionary<int, int[]>> BuildParseTable()
        {
            var table = new Dictionary<int, Dictionary<int, int[]>>();
            const int Quote = '"';
            int[] valueStarts = { Quote, '[', '{', (int)ParserSymbol.Number, (int)ParserSymbol.True,
                (int)ParserSymbol.False, (int)ParserSymbol.Null };

            foreach (int start in valueStarts)
                Add(table, ParserSymbol.ArrayPrime, start, (int)ParserSymbol.Value, (int)ParserSymbol.ValueRest, ']');
            Add(table, ParserSymbol.Array, '[', '[', (int)ParserSymbol.ArrayPrime);
            Add(table, ParserSymbol.ArrayPrime, ']', ']');
            Add(table, ParserSymbol.Object, '{', '{', (int)ParserSymbol.ObjectPrime);
            Add(table, ParserSymbol.ObjectPrime, Quote, (int)ParserSymbol.Pair, (int)ParserSymbol.PairRest, '}');
            Add(table, ParserSymbol.ObjectPrime, '}', '}');
            Add(table, ParserSymbol.Pair, Quote, (int)ParserSymbol.String, ':', (int)ParserSymbol.Value);
            Add(table, ParserSymbol.PairRest, ',', ',', (int)ParserSymbol.Pair, (int)ParserSymbol.PairRest);
            Add(table, ParserSymbol.PairRest, '}', (int)ParserSymbol.Epsilon);
            Add(table, ParserSymbol.String, Quote, Quote, (int)ParserSymbol.CharSeq, Quote);
            Add(table, ParserSymbol.Text, '[', (int)ParserSymbol.Array);
            Add(table, ParserSymbol.Text, '{', (int)ParserSymbol.Object);
            Add(table, ParserSymbol.Value, Quote, (int)ParserSymbol.String);
            Add(table, ParserSymbol.Value, '[', (int)ParserSymbol.Array);
            Add(table, ParserSymbol.Value, '{', (int)ParserSymbol.Object);
            foreach (ParserSymbol literal in new[] { ParserSymbol.Number, ParserSymbol.True, ParserSymbol.False, ParserSymbol.Null })
                Add(table, ParserSymbol.Value, (int)literal, (int)literal);
            Add(table, ParserSymbol.ValueRest, ',', ',', (int)ParserSymbol.Value, (int)ParserSymbol.ValueRest);
            Add(table, ParserSymbol.ValueRest, ']', (int)ParserSymbol.Epsilon);
            return table;
        }

        static void Add(Dictionary<int, Dictionary<int, int[]>> table, ParserSymbol rule, int input, params int[] symbols)
        {
            Dictionary<int, int[]> row;
            if (!table.TryGetValue((int)rule, out row))
            {
                row = new Dictionary<int, int[]>();
                table[(int)rule] = row;
            }
            row[input] = symbols;
        }
    }
}
