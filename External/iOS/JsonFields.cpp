/*
 * Loads JSON files and reads single fields by kind, logging a line for each value it refuses. The
 * typed readers share one path: Find looks the field up, tests of kind and, where there is one, of
 * limit follow, and only then is the caller's variable written, so a default placed there
 * beforehand survives a failure. ReadJsonFile logs nothing itself; it returns the reason as text,
 * which a caller can pass to ReportFile.
 */
#include "External/iOS/JsonFields.h"

#include "External/iOS/NSLog.h"

#include <cmath>
#include <fstream>
#include <sstream>

bool ReadJsonFile(const std::string& path, nlohmann::json& result, std::string& problem)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
    {
        problem = "cannot be read";
        return false;
    }
    std::stringstream text;
    text << stream.rdbuf();
    // An empty file gets past this test and is refused by the parser instead.
    if (stream.bad())
    {
        problem = "cannot be read";
        return false;
    }
    // The false argument turns off the parser's exceptions; malformed text gives a discarded
    // value, which is what result holds after a failure.
    result = nlohmann::json::parse(text.str(), nullptr, false);
    if (result.is_discarded())
    {
        problem = "is not valid JSON";
        return false;
    }
    return true;
}

// Only a reference to the object is kept, so the object must outlive this reader. It may be filled
// after construction, since each look-up goes to it afresh.
JsonFields::JsonFields(const nlohmann::json& object, std::string what, std::string file, std::string prefix)
    : m_Object(object), m_What(std::move(what)), m_File(std::move(file)), m_Prefix(std::move(prefix))
{
}

// Null means absent, also when the JSON value is not an object. A field holding JSON null counts
// as present, so the typed readers report it as the wrong kind.
const nlohmann::json* JsonFields::Find(const char* field) const
{
    if (!m_Object.is_object())
        return nullptr;
    auto found = m_Object.find(field);
    return found == m_Object.end() ? nullptr : &*found;
}

bool JsonFields::Has(const char* field) const { return Find(field) != nullptr; }

void JsonFields::Report(const char* field, const std::string& problem) const
{
    NSLog("%s \"%s\": field \"%s%s\" %s", m_What.c_str(), m_File.c_str(), m_Prefix.c_str(), field, problem.c_str());
}

void JsonFields::ReportFile(const std::string& problem) const
{
    NSLog("%s \"%s\" %s", m_What.c_str(), m_File.c_str(), problem.c_str());
}

bool JsonFields::String(const char* field, std::string& value, std::size_t maxLength) const
{
    const nlohmann::json* found = Find(field);
    if (!found)
        return false;
    if (!found->is_string())
    {
        Report(field, "is not a text; the default is used");
        return false;
    }
    const std::string& text = found->get_ref<const std::string&>();
    if (text.size() > maxLength)
    {
        Report(field, "is longer than " + std::to_string(maxLength) + " bytes; the default is used");
        return false;
    }
    value = text;
    return true;
}

bool JsonFields::Bool(const char* field, bool& value) const
{
    const nlohmann::json* found = Find(field);
    if (!found)
        return false;
    if (!found->is_boolean())
    {
        Report(field, "is not true or false; the default is used");
        return false;
    }
    value = found->get<bool>();
    return true;
}

bool JsonFields::Int(const char* field, long long& value, long long lowest, long long highest) const
{
    const nlohmann::json* found = Find(field);
    if (!found)
        return false;
    if (!found->is_number_integer())
    {
        Report(field, "is not a whole number; the default is used");
        return false;
    }
    // Values above the signed maximum must be caught before the conversion: 18446744073709551615
    // would turn into -1 and pass a range that starts at -1.
    const bool tooLarge = found->is_number_unsigned() && found->get<unsigned long long>() > 0x7fffffffffffffffull;
    const long long number = tooLarge ? 0 : found->get<long long>();
    if (tooLarge || number < lowest || number > highest)
    {
        Report(field, "is outside " + std::to_string(lowest) + ".." + std::to_string(highest) + "; the default is used");
        return false;
    }
    value = number;
    return true;
}

bool JsonFields::Number(const char* field, double& value, double lowest, double highest) const
{
    const nlohmann::json* found = Find(field);
    if (!found)
        return false;
    if (!found->is_number())
    {
        Report(field, "is not a number; the default is used");
        return false;
    }
    const double number = found->get<double>();
    // NaN needs its own test, because both range comparisons are false for it.
    if (!std::isfinite(number) || number < lowest || number > highest)
    {
        Report(field, "is outside the allowed range; the default is used");
        return false;
    }
    value = number;
    return true;
}

bool JsonFields::StringArray(const char* field, std::vector<std::string>& value, std::size_t maxLength) const
{
    const nlohmann::json* found = Find(field);
    if (!found)
        return false;
    if (!found->is_array())
    {
        Report(field, "is not a list of texts; the default is used");
        return false;
    }
    // Entries are gathered aside so that one bad entry leaves the caller's list untouched. An
    // empty array is valid and empties that list.
    std::vector<std::string> texts;
    for (const nlohmann::json& entry : *found)
    {
        if (!entry.is_string() || entry.get_ref<const std::string&>().size() > maxLength)
        {
            Report(field, "holds an entry that is not a text of at most " + std::to_string(maxLength) +
                " bytes; the default is used");
            return false;
        }
        texts.push_back(entry.get<std::string>());
    }
    value = std::move(texts);
    return true;
}

// Decodes each sequence: the lead byte gives the length and top bits, and each following byte adds
// six bits. E2 82 AC starts as 2, becomes 0x82, then 0x20AC. C0, C1 and F5 upwards can start no
// valid sequence. Empty text is valid.
bool IsValidUTF8(const std::string& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
    {
        const unsigned char lead = *p++;
        int continuation;
        unsigned int codePoint;
        if (lead < 0x80)
            continue;
        else if (lead >= 0xC2 && lead <= 0xDF)
            continuation = 1, codePoint = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            continuation = 2, codePoint = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            continuation = 3, codePoint = lead & 0x07;
        else
            return false;
        // Keeps the loop below from reading past the end when the text stops inside a sequence.
        if (end - p < continuation)
            return false;
        for (int i = 0; i < continuation; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        }
        p += continuation;
        // Refuses overlong forms, surrogates and values beyond Unicode: E0 80 80 decodes to 0 and
        // ED A0 80 to 0xD800. Two-byte forms need no test, as lead C2 already starts at 0x80.
        if ((continuation == 2 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) ||
            (continuation == 3 && (codePoint < 0x10000 || codePoint > 0x10FFFF)))
            return false;
    }
    return true;
}
