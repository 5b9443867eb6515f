using System.Collections.Generic;
using System.Text;

// Indents JSON text for reading in the log: one pass over the characters, breaking lines after
// the braces and the commas of objects, keeping arrays on their line. It reads any text (quotes
// of either kind are tracked, nothing is validated) and never fails. One instance per call.
public sealed class JsonFormatter
{
    const char IndentUnit = '\t';
    const char Separator = ' ';
    static readonly string LineBreak = System.Environment.NewLine;

    enum Context { Object, Array }

    readonly Stack<Context> m_Contexts = new Stack<Context>();
    bool m_InDoubleQuotes;
    bool m_InSingleQuotes;
    bool m_AfterColon;
    char m_Previous;
    StringBuilder m_Output;

    public static string prettyPrint(string json)
    {
        return new JsonFormatter().Format(json ?? "");
    }

    bool InString { get { return m_InDoubleQuotes || m_InSingleQuotes; } }

    void Indent()
    {
        m_Output.Append(IndentUnit, m_Contexts.Count);
    }

    string Format(string json)
    {
        m_Output = new StringBuilder(json.Length * 2);
        foreach (char c in json)
        {
            switch (c)
            {
                case ' ':
                    if (InString)
                        m_Output.Append(c);
                    break;
                case '"':
                    if (!m_InSingleQuotes && m_Previous != '\\')
                        m_InDoubleQuotes = !m_InDoubleQuotes;
                    m_Output.Append(c);
                    break;
                case '\'':
                    if (!m_InDoubleQuotes && m_Previous != '\\')
                        m_InSingleQuotes = !m_InSingleQuotes;
                    m_Output.Append(c);
                    break;
                case '{':
                    if (InString)
                    {
                        m_Output.Append(c);
                        break;
                    }
                    if (m_AfterColon || (m_Contexts.Count > 0 && m_Contexts.Peek() != Context.Array))
                    {
                        m_Output.Append(LineBreak);
                        Indent();
                    }
                    m_Output.Append(c);
                    m_Contexts.Push(Context.Object);
                    m_Output.Append(LineBreak);
                    Indent();
                    break;
                case '}':
                    if (InString)
                    {
                        m_Output.Append(c);
                        break;
                    }
                    m_Output.Append(LineBreak);
                    if (m_Contexts.Count > 0)
                        m_Contexts.Pop();
                    Indent();
                    m_Output.Append(c);
                    break;
                case '[':
                    m_Output.Append(c);
                    if (!InString)
                        m_Contexts.Push(Context.Array);
                    break;
                case ']':
                    if (!InString && m_Contexts.Count > 0)
                        m_Contexts.Pop();
                    m_Output.Append(c);
                    break;
                case ':':
                    m_Output.Append(c);
                    if (!InString)
                    {
                        m_AfterColon = true;
                        m_Output.Append(Separator);
                    }
                    break;
                case ',':
                    m_Output.Append(c);
                    if (!InString)
                    {
                        m_Output.Append(Separator);
                        if (m_Contexts.Count == 0 || m_Contexts.Peek() != Context.Array)
                        {
                            Indent();
                            m_Output.Append(LineBreak);
                            Indent();
                            m_AfterColon = false;
                        }
                    }
                    break;
                default:
                    m_Output.Append(c);
                    break;
            }
            m_Previous = c;
        }
        return m_Output.ToString();
    }
}
