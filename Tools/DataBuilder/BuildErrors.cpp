/*
 * Paths grow by copying, so one parent path can serve many children; problems become finished text
 * when added.
 */
#include "Tools/DataBuilder/BuildErrors.h"

JsonPath JsonPath::Key(const std::string& key) const
{
    std::string text = m_Text;
    text += '/';
    for (char c : key)
    {
        // Escaping in a single pass keeps new "~" signs from being escaped again: "a/b" becomes
        // "a~1b".
        if (c == '~')
            text += "~0";
        else if (c == '/')
            text += "~1";
        else
            text += c;
    }
    return JsonPath(std::move(text));
}

JsonPath JsonPath::Index(std::size_t index) const
{
    return JsonPath(m_Text + "/" + std::to_string(index));
}

void BuildErrors::Add(const JsonPath& where, const std::string& message)
{
    m_Lines.push_back(where.Shown() + ": " + message);
}

void BuildErrors::AddGeneral(const std::string& message)
{
    m_Lines.push_back(message);
}
