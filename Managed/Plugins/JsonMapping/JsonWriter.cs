// Writes compact JSON text token by token, optionally checking that the calls form one
// well-formed JSON text. No white space is ever written.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;

namespace JsonMapping
{
    enum WriterCondition
    {
        InArray = 0,
        InObject = 1,
        NotAProperty = 2,
        Property = 3,
        Value = 4
    }

    class WriterFrame
    {
        public int Count;
        public bool InArray;
        public bool InObject;
        public bool ExpectingValue;
        public int Padding; // widest property name, for an indented form this writer never uses
    }

    public class JsonWriter
    {
        WriterFrame m_Context;
        readonly Stack<WriterFrame> m_Frames = new Stack<WriterFrame>();
        readonly char[] m_HexBuffer = new char[4];
        readonly StringBuilder m_Builder;
        readonly TextWriter m_Writer;
        bool m_HasReachedEnd;
        // Indentation settings of an indented form; this writer always writes compact text.
        int m_Indentation;
        int m_IndentStep = 4;
        bool m_PrettyPrint;
        bool m_Validate = true;

        static readonly NumberFormatInfo s_NumberFormat = NumberFormatInfo.InvariantInfo;

        public JsonWriter()
        {
            m_Builder = new StringBuilder();
            m_Writer = new StringWriter(m_Builder, CultureInfo.InvariantCulture);
            Init();
        }

        public JsonWriter(StringBuilder builder) : this(new StringWriter(builder, CultureInfo.InvariantCulture)) {}

        public JsonWriter(TextWriter writer)
        {
            if (writer == null)
                throw new ArgumentNullException("writer", JsonTexts.NullWriter);
            m_Writer = writer;
            Init();
        }

        void Init()
        {
            m_HasReachedEnd = false;
            m_Indentation = 0;
            m_IndentStep = 4;
            m_PrettyPrint = false;
            m_Validate = true;
            m_Frames.Clear();
            m_Context = new WriterFrame();
            m_Frames.Push(m_Context);
        }

        public TextWriter TextWriter { get { return m_Writer; } }
        public bool Validate { get { return m_Validate; } set { m_Validate = value; } }

        public void Reset()
        {
            m_HasReachedEnd = false;
            m_Frames.Clear();
            m_Context = new WriterFrame();
            m_Frames.Push(m_Context);
            if (m_Builder != null)
                m_Builder.Length = 0;
        }

        public override string ToString() { return m_Builder != null ? m_Builder.ToString() : string.Empty; }

        void DoValidation(WriterCondition condition)
        {
            if (!m_Context.ExpectingValue)
                m_Context.Count++;
            if (!m_Validate)
                return;
            if (m_HasReachedEnd)
                throw new JsonError(JsonTexts.WriterDone);
            switch (condition)
            {
                case WriterCondition.InArray:
                    if (!m_Context.InArray)
                        throw new JsonError(JsonTexts.WriterCantCloseArray);
                    break;
                case WriterCondition.InObject:
                    if (!m_Context.InObject || m_Context.ExpectingValue)
                        throw new JsonError(JsonTexts.WriterCantCloseObject);
                    break;
                case WriterCondition.NotAProperty:
                    if (m_Context.InObject && !m_Context.ExpectingValue)
                        throw new JsonError(JsonTexts.WriterExpectedProperty);
                    break;
                case WriterCondition.Property:
                    if (!m_Context.InObject || m_Context.ExpectingValue)
                        throw new JsonError(JsonTexts.WriterCantAddProperty);
                    break;
                case WriterCondition.Value:
                    if (!m_Context.InArray && !(m_Context.InObject && m_Context.ExpectingValue))
                        throw new JsonError(JsonTexts.WriterCantAddValue);
                    break;
            }
        }

        void PutSeparator()
        {
            if (!m_Context.ExpectingValue && m_Context.Count > 1)
                m_Writer.Write(',');
        }

        void PutString(string text)
        {
            m_Writer.Write('"');
            for (int i = 0; i < text.Length; ++i)
            {
                char c = text[i];
                switch (c)
                {
                    case '\b': m_Writer.Write("\\b"); continue;
                    case '\t': m_Writer.Write("\\t"); continue;
                    case '\n': m_Writer.Write("\\n"); continue;
                    case '\f': m_Writer.Write("\\f"); continue;
                    case '\r': m_Writer.Write("\\r"); continue;
                    case '"': case '\\':
                        m_Writer.Write('\\');
                        m_Writer.Write(c);
                        continue;
                }
                if (c >= ' ' && c <= '~')
                {
                    m_Writer.Write(c);
                    continue;
                }
                int code = c;
                for (int digit = 3; digit >= 0; --digit)
                {
                    int value = code % 16;
                    m_HexBuffer[digit] = (char)(value < 10 ? '0' + value : 'A' + value - 10);
                    code >>= 4;
                }
                m_Writer.Write("\\u");
                m_Writer.Write(m_HexBuffer);
            }
            m_Writer.Write('"');
        }

        void BeginValue()
        {
            DoValidation(WriterCondition.Value);
            PutSeparator();
        }

        public void Write(bool value)
        {
            BeginValue();
            m_Writer.Write(value ? "true" : "false");
            m_Context.ExpectingValue = false;
        }

        public void Write(decimal value)
        {
            BeginValue();
            m_Writer.Write(value.ToString(s_NumberFormat));
            m_Context.ExpectingValue = false;
        }

        // Not-a-number and the infinities have no JSON form: refused before anything is counted
        // or written.
        public void Write(double value)
        {
            if (double.IsNaN(value) || double.IsInfinity(value))
                throw new JsonError(string.Format(JsonTexts.WriterNotFinite, value.ToString(s_NumberFormat)));
            BeginValue();
            string text = value.ToString("R", s_NumberFormat);
            m_Writer.Write(text);
            if (text.IndexOf('.') < 0 && text.IndexOf('E') < 0)
                m_Writer.Write(".0");
            m_Context.ExpectingValue = false;
        }

        public void Write(int value)
        {
            BeginValue();
            m_Writer.Write(value.ToString(s_NumberFormat));
            m_Context.ExpectingValue = false;
        }

        public void Write(long value)
        {
            BeginValue();
            m_Writer.Write(value.ToString(s_NumberFormat));
            m_Context.ExpectingValue = false;
        }

        public void Write(ulong value)
        {
            BeginValue();
            m_Writer.Write(value.ToString(s_NumberFormat));
            m_Context.ExpectingValue = false;
        }

        public void Write(string value)
        {
            BeginValue();
            if (value == null)
                m_Writer.Write("null");
            else
                PutString(value);
            m_Context.ExpectingValue = false;
        }

        public void WriteArrayStart()
        {
            DoValidation(WriterCondition.NotAProperty);
            PutSeparator();
            m_Writer.Write('[');
            PushFrame(true);
        }

        public void WriteObjectStart()
        {
            DoValidation(WriterCondition.NotAProperty);
            PutSeparator();
            m_Writer.Write('{');
            PushFrame(false);
        }

        public void WriteArrayEnd()
        {
            DoValidation(WriterCondition.InArray);
            PopFrame();
            m_Writer.Write(']');
        }

        public void WriteObjectEnd()
        {
            DoValidation(WriterCondition.InObject);
            PopFrame();
            m_Writer.Write('}');
        }

        public void WritePropertyName(string name)
        {
            DoValidation(WriterCondition.Property);
            PutSeparator();
            PutString(name);
            m_Writer.Write(':');
            m_Context.ExpectingValue = true;
        }

        void PushFrame(bool array)
        {
            m_Context = new WriterFrame();
            m_Context.InArray = array;
            m_Context.InObject = !array;
            m_Frames.Push(m_Context);
        }

        void PopFrame()
        {
            if (m_Frames.Count > 1)
                m_Frames.Pop();
            if (m_Frames.Count == 1)
                m_HasReachedEnd = true;
            m_Context = m_Frames.Peek();
            m_Context.ExpectingValue = false;
        }
    }
}
