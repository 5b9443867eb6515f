// The character level of JSON reading: a state machine of 28 states, one handler per state, that
// cuts the text into tokens (structural characters, numbers, the three literals and the content
// of strings). Comments and single-quoted strings are accepted.
using System;
using System.IO;
using System.Text;

namespace JsonMapping
{
    public class FsmContext
    {
        public JsonScanner L;
        public bool Return;
        public int NextState;
        public int StateStack;
    }

    public delegate bool StateHandler(FsmContext context);

    public class JsonScanner
    {
        readonly FsmContext m_Context;
        readonly TextReader m_Reader;
        readonly StringBuilder m_Buffer = new StringBuilder(128);
        string m_StringValue = string.Empty;
        bool m_AllowComments = true;
        bool m_AllowSingleQuotedStrings = true;
        bool m_EndOfInput;
        int m_PushedBack;
        int m_Current = -1;
        int m_State = 1;
        int m_Token;

        static readonly StateHandler[] s_Handlers;
        static readonly int[] s_ReturnTable;

        static JsonScanner()
        {
            s_Handlers = new StateHandler[]
            {
                State1, State2, State3, State4, State5, State6, State7, State8, State9, State10,
                State11, State12, State13, State14, State15, State16, State17, State18, State19, State20,
                State21, State22, State23, State24, State25, State26, State27, State28
            };
            const int C = (int)ParserSymbol.Char, N = (int)ParserSymbol.Number, S = (int)ParserSymbol.CharSeq;
            s_ReturnTable = new int[]
            {
                C, 0, N, N, 0, N, 0, N, 0, 0,
                (int)ParserSymbol.True, 0, 0, 0, (int)ParserSymbol.False, 0, 0, (int)ParserSymbol.Null, S, C,
                0, 0, S, C, 0, 0, 0, 0
            };
        }

        public JsonScanner(TextReader reader)
        {
            m_Reader = reader;
            m_Context = new FsmContext();
            m_Context.L = this;
        }

        public bool AllowComments { get { return m_AllowComments; } set { m_AllowComments = value; } }
        public bool AllowSingleQuotedStrings { get { return m_AllowSingleQuotedStrings; } set { m_AllowSingleQuotedStrings = value; } }
        public bool EndOfInput { get { return m_EndOfInput; } }
        public int Token { get { return m_Token; } }
        public string StringValue { get { return m_StringValue; } }

        public bool NextToken()
        {
            while (true)
            {
                m_Context.Return = false;
                if (!s_Handlers[m_State - 1](m_Context))
                    throw new JsonError(m_Current);
                if (m_EndOfInput)
                    return false;
                if (m_Context.Return)
                {
                    m_StringValue = m_Buffer.ToString();
                    m_Buffer.Length = 0;
                    m_Token = s_ReturnTable[m_State - 1];
                    if (m_Token == (int)ParserSymbol.Char)
                        m_Token = m_Current;
                    m_State = m_Context.NextState;
                    return true;
                }
                m_State = m_Context.NextState;
            }
        }

        // ---- Character primitives --------------------------------------------------------------

        int NextChar()
        {
            if (m_PushedBack != 0)
            {
                int c = m_PushedBack;
                m_PushedBack = 0;
                return c;
            }
            return m_Reader.Read();
        }

        bool GetChar()
        {
            m_Current = NextChar();
            if (m_Current == -1)
            {
                m_EndOfInput = true;
                return false;
            }
            return true;
        }

        void PushBack() { m_PushedBack = m_Current; }
        void Append() { m_Buffer.Append((char)m_Current); }

        static bool IsWhiteSpace(int c) { return c == ' ' || (c >= 9 && c <= 13); }
        static bool IsDigit(int c) { return c >= '0' && c <= '9'; }
        static bool EndsNumber(int c) { return c == ',' || c == ']' || c == '}'; }

        static int HexValue(int c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }

        static char Unescape(int c)
        {
            switch (c)
            {
                case '"': case '\'': case '/': case '\\': return (char)c;
                case 'b': return '\b';
                case 'f': return '\f';
                case 'n': return '\n';
                case 'r': return '\r';
                case 't': return '\t';
                default: return '?';
            }
        }

        // ---- States ----------------------------------------------------------------------------

        static bool State1(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            while (s.GetChar())
            {
                int c = s.m_Current;
                if (IsWhiteSpace(c))
                    continue;
                if (c >= '1' && c <= '9') { s.Append(); ctx.NextState = 3; return true; }
                switch (c)
                {
                    case '"': ctx.NextState = 19; ctx.Return = true; return true;
                    case ',': case ':': case '[': case ']': case '{': case '}':
                        ctx.NextState = 1; ctx.Return = true; return true;
                    case '-': s.Append(); ctx.NextState = 2; return true;
                    case '0': s.Append(); ctx.NextState = 4; return true;
                    case 'f': ctx.NextState = 12; return true;
                    case 'n': ctx.NextState = 16; return true;
                    case 't': ctx.NextState = 9; return true;
                    case '\'':
                        if (!s.m_AllowSingleQuotedStrings)
                            return false;
                        s.m_Current = '"';
                        ctx.NextState = 23; ctx.Return = true; return true;
                    case '/':
                        if (!s.m_AllowComments)
                            return false;
                        ctx.NextState = 25; return true;
                    default: return false;
                }
            }
            return true;
        }

        static bool State2(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            if (!s.GetChar())
                return true;
            int c = s.m_Current;
            if (c >= '1' && c <= '9') { s.Append(); ctx.NextState = 3; return true; }
            if (c == '0') { s.Append(); ctx.NextState = 4; return true; }
            return false;
        }

        // After the digits of a number: its end, a fraction or an exponent.
        static bool NumberContinues(FsmContext ctx, bool fraction, bool exponent)
        {
            JsonScanner s = ctx.L;
            int c = s.m_Current;
            if (IsWhiteSpace(c)) { ctx.Return = true; ctx.NextState = 1; return true; }
            if (EndsNumber(c)) { s.PushBack(); ctx.Return = true; ctx.NextState = 1; return true; }
            if (fraction && c == '.') { s.Append(); ctx.NextState = 5; return true; }
            if (exponent && (c == 'e' || c == 'E')) { s.Append(); ctx.NextState = 7; return true; }
            return false;
        }

        static bool State3(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            while (s.GetChar())
            {
                if (IsDigit(s.m_Current)) { s.Append(); continue; }
                return NumberContinues(ctx, true, true);
            }
            return true;
        }

        static bool State4(FsmContext ctx)
        {
            if (!ctx.L.GetChar())
                return true;
            return NumberContinues(ctx, true, true);
        }

        static bool State5(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            if (!s.GetChar())
                return true;
            if (IsDigit(s.m_Current)) { s.Append(); ctx.NextState = 6; return true; }
            return false;
        }

        static bool State6(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            while (s.GetChar())
            {
                if (IsDigit(s.m_Current)) { s.Append(); continue; }
                return NumberContinues(ctx, false, true);
            }
            return true;
        }

        static bool State7(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            if (!s.GetChar())
                return true;
            int c = s.m_Current;
            if (IsDigit(c) || c == '+' || c == '-') { s.Append(); ctx.NextState = 8; return true; }
            return false;
        }

        static bool State8(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            while (s.GetChar())
            {
                if (IsDigit(s.m_Current)) { s.Append(); continue; }
                return NumberContinues(ctx, false, false);
            }
            return true;
        }

        // One letter of a literal; the last one returns its token.
        static bool Letter(FsmContext ctx, char expected, int next, bool last)
        {
            JsonScanner s = ctx.L;
            if (!s.GetChar())
                return true;
            if (s.m_Current != expected)
                return false;
            ctx.NextState = next;
            ctx.Return = last;
            return true;
        }

        static bool State9(FsmContext ctx) { return Letter(ctx, 'r', 10, false); }
        static bool State10(FsmContext ctx) { return Letter(ctx, 'u', 11, false); }
        static bool State11(FsmContext ctx) { return Letter(ctx, 'e', 1, true); }
        static bool State12(FsmContext ctx) { return Letter(ctx, 'a', 13, false); }
        static bool State13(FsmContext ctx) { return Letter(ctx, 'l', 14, false); }
        static bool State14(FsmContext ctx) { return Letter(ctx, 's', 15, false); }
        static bool State15(FsmContext ctx) { return Letter(ctx, 'e', 1, true); }
        static bool State16(FsmContext ctx) { return Letter(ctx, 'u', 17, false); }
        static bool State17(FsmContext ctx) { return Letter(ctx, 'l', 18, false); }
        static bool State18(FsmContext ctx) { return Letter(ctx, 'l', 1, true); }

        // The content of a string up to its closing quote.
        static bool StringContent(FsmContext ctx, int quote, int self, int closing)
        {
            JsonScanner s = ctx.L;
            while (s.GetChar())
            {
                int c = s.m_Current;
                if (c == quote) { s.PushBack(); ctx.Return = true; ctx.NextState = closing; return true; }
                if (c == '\\') { ctx.StateStack = self; ctx.NextState = 21; return true; }
                s.Append();
            }
            return true;
        }

        static bool State19(FsmContext ctx) { return StringContent(ctx, '"', 19, 20); }

        static bool State20(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            if (!s.GetChar())
                return true;
            if (s.m_Current != '"')
                return false;
            ctx.Return = true;
            ctx.NextState = 1;
            return true;
        }

        static bool State21(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            if (!s.GetChar())
                return true;
            int c = s.m_Current;
            switch (c)
            {
                case 'u': ctx.NextState = 22; return true;
                case '"': case '\'': case '/': case '\\': case 'b': case 'f': case 'n': case 'r': case 't':
                    s.m_Buffer.Append(Unescape(c));
                    ctx.NextState = ctx.StateStack;
                    return true;
                default: return false;
            }
        }

        // Four hexadecimal digits: the code, or -1 when a character is not a digit, -2 at the end
        // of the input.
        static int ReadHexCode(JsonScanner s)
        {
            int code = 0;
            for (int i = 0; i < 4; ++i)
            {
                if (!s.GetChar())
                    return -2;
                int digit = HexValue(s.m_Current);
                if (digit < 0)
                    return -1;
                code = code * 16 + digit;
            }
            return code;
        }

        // A character by its code. A high surrogate must be followed at once by the escape of a low
        // one, and a low one never stands alone, so strings always hold whole UTF-16 pairs.
        static bool State22(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            int code = ReadHexCode(s);
            if (code == -2)
                return true;
            if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF))
                return false;
            if (code >= 0xD800 && code <= 0xDBFF)
            {
                if (!s.GetChar())
                    return true;
                if (s.m_Current != '\\')
                    return false;
                if (!s.GetChar())
                    return true;
                if (s.m_Current != 'u')
                    return false;
                int low = ReadHexCode(s);
                if (low == -2)
                    return true;
                if (low < 0xDC00 || low > 0xDFFF)
                    return false;
                s.m_Buffer.Append((char)code);
                s.m_Buffer.Append((char)low);
            }
            else
            {
                s.m_Buffer.Append((char)code);
            }
            ctx.NextState = ctx.StateStack;
            return true;
        }

        static bool State23(FsmContext ctx) { return StringContent(ctx, '\'', 23, 24); }

        static bool State24(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            if (!s.GetChar())
                return true;
            if (s.m_Current != '\'')
                return false;
            s.m_Current = '"';
            ctx.Return = true;
            ctx.NextState = 1;
            return true;
        }

        static bool State25(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            if (!s.GetChar())
                return true;
            if (s.m_Current == '*') { ctx.NextState = 27; return true; }
            if (s.m_Current == '/') { ctx.NextState = 26; return true; }
            return false;
        }

        static bool State26(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            while (s.GetChar())
            {
                if (s.m_Current == '\n')
                {
                    ctx.NextState = 1;
                    return true;
                }
            }
            return true;
        }

        static bool State27(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            while (s.GetChar())
            {
                if (s.m_Current == '*')
                {
                    ctx.NextState = 28;
                    return true;
                }
            }
            return true;
        }

        static bool State28(FsmContext ctx)
        {
            JsonScanner s = ctx.L;
            while (s.GetChar())
            {
                if (s.m_Current == '*')
                    continue;
                ctx.NextState = s.m_Current == '/' ? 1 : 27;
                return true;
            }
            return true;
        }
    }
}
