#pragma once
// The messages of one shader parse: the scanner's and parser's errors, the warnings of the
// line directives, and what the tree-to-shader step and the device's program checks report.
// Records are kept ordered by line, then by message (byte-wise); a record with the same line and
// message as one already present is not added again.
//
// Header-only so that the graphics device can report into it without linking the shader library.

#include <cstdint>
#include <set>
#include <string>

class ShaderErrors
{
public:
    struct ShaderError
    {
        std::string message;
        std::string file;      // empty for everything the shader language reports
        std::int32_t line = 0; // -1 or 0 when the message has no source line
        bool warning = false;
        bool persistent = false; // survives ClearNonPersistent

        bool operator<(const ShaderError& o) const
        {
            if (line != o.line)
                return line < o.line;
            return message < o.message;
        }
    };

    typedef std::set<ShaderError> ErrorSet;
    typedef ErrorSet::const_iterator const_iterator;

    void AddError(const std::string& message, int line, bool warning, bool persistent = false)
    {
        ShaderError e;
        e.message = message;
        e.line = line;
        e.warning = warning;
        e.persistent = persistent;
        m_Errors.insert(std::move(e));
    }

    void ClearNonPersistent()
    {
        for (ErrorSet::iterator it = m_Errors.begin(); it != m_Errors.end();)
        {
            if (!it->persistent)
                it = m_Errors.erase(it);
            else
                ++it;
        }
    }

    void Clear() { m_Errors.clear(); }

    // At least one record that is not a warning.
    bool HasErrors() const
    {
        for (const ShaderError& e : m_Errors)
            if (!e.warning)
                return true;
        return false;
    }

    bool IsEmpty() const { return m_Errors.empty(); }
    std::size_t GetCount() const { return m_Errors.size(); }
    const ErrorSet& GetErrors() const { return m_Errors; }
    const_iterator begin() const { return m_Errors.begin(); }
    const_iterator end() const { return m_Errors.end(); }

private:
    ErrorSet m_Errors;
};
