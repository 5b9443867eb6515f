#pragma once
// Reading the layer's JSON files (the device profile, the bundle's property list, the user
// defaults): a file is read whole and parsed; each field is taken by kind. Every problem is one
// system-log line naming the file and the field, and the caller keeps its default for that field;
// nothing throws out of these functions.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

// Reads and parses a JSON file. False when it cannot be read or parsed; `problem` then says why
// ("cannot be read", "is not valid JSON: ...").
bool ReadJsonFile(const std::string& path, nlohmann::json& result, std::string& problem);

// Field-by-field reading of one JSON object, reporting as "<what> "<file>": field "<name>" ...".
class JsonFields
{
public:
    // `prefix` is put before every field name in reports ("screens[1].").
    JsonFields(const nlohmann::json& object, std::string what, std::string file, std::string prefix = std::string());

    bool Has(const char* field) const;
    // Each returns true when the field is present and valid, having stored it; false (and one log
    // line when the field is present but wrong) otherwise, leaving `value` as it was.
    bool String(const char* field, std::string& value, std::size_t maxLength = 256) const;
    bool Bool(const char* field, bool& value) const;
    bool Int(const char* field, long long& value, long long lowest, long long highest) const;
    bool Number(const char* field, double& value, double lowest, double highest) const;
    bool StringArray(const char* field, std::vector<std::string>& value, std::size_t maxLength = 256) const;

    // Logs "<what> "<file>": field "<name>" <problem>".
    void Report(const char* field, const std::string& problem) const;
    // Logs "<what> "<file>" <problem>".
    void ReportFile(const std::string& problem) const;

    const nlohmann::json& Object() const { return m_Object; }

private:
    const nlohmann::json* Find(const char* field) const;

    const nlohmann::json& m_Object;
    std::string m_What;
    std::string m_File;
    std::string m_Prefix;
};

// True when every byte sequence of the text is well-formed UTF-8 (what a JSON text must hold).
bool IsValidUTF8(const std::string& text);
