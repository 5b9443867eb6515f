#pragma once
// A language sheet of the game's content (Text/*.xml) read as the tests need it: its text records
// (key and value, the value's entities decoded) and its style names, in the document's order.

#include <string>
#include <utility>
#include <vector>

#include "Tests/Common/ChildProcess.h"

struct LanguageSheet
{
    std::string file;
    std::vector<std::pair<std::string, std::string>> texts;   // key, value (entities decoded)
    std::vector<std::string> styles;
};

namespace LanguageSheetText
{
// The text between the first open mark at or after `from` and the close mark after it.
inline std::string Between(const std::string& text, const std::string& open, const std::string& close, std::size_t from = 0)
{
    const std::size_t at = text.find(open, from);
    if (at == std::string::npos)
        return "";
    const std::size_t start = at + open.size(), end = text.find(close, start);
    return end == std::string::npos ? "" : text.substr(start, end - start);
}

inline std::string DecodeEntities(const std::string& value)
{
    static const std::pair<std::string, std::string> kEntities[] = {
        { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" }, { "&apos;", "'" }, { "&amp;", "&" } };
    std::string decoded;
    for (std::size_t i = 0; i < value.size();)
    {
        bool replaced = false;
        for (const auto& [entity, text] : kEntities)
            if (value.compare(i, entity.size(), entity) == 0)
            {
                decoded += text;
                i += entity.size();
                replaced = true;
                break;
            }
        if (!replaced)
            decoded += value[i++];
    }
    return decoded;
}
}

// The sheet's <text> records and <style> names, in the document's order.
inline LanguageSheet ReadSheet(const std::string& file)
{
    using namespace LanguageSheetText;
    LanguageSheet sheet;
    sheet.file = file;
    const std::string document = ReadWholeFile(file);
    for (std::size_t at = document.find("<text>"); at != std::string::npos; at = document.find("<text>", at + 1))
    {
        const std::string record = Between(document, "<text>", "</text>", at);
        sheet.texts.emplace_back(Between(record, "<key>", "</key>"), DecodeEntities(Between(record, "<value>", "</value>")));
    }
    for (std::size_t at = document.find("<style>"); at != std::string::npos; at = document.find("<style>", at + 1))
        sheet.styles.push_back(Between(Between(document, "<style>", "</style>", at), "<name>", "</name>"));
    return sheet;
}

// The value of a key in a sheet (matched exactly), or the empty text.
inline std::string SheetText(const LanguageSheet& sheet, const std::string& key)
{
    for (const auto& [k, value] : sheet.texts)
        if (k == key)
            return value;
    return "";
}
