#pragma once
// The problems of one build, each tied to the place in the scene description that caused it.
//
// A place is a JSON pointer ("/levels/0/gameObjects/2/components/1/class"): every reference
// token after a "/", with "~" written "~0" and "/" written "~1" inside a token, so a reader can
// find the value in the description by hand or with any JSON tool. Problems are collected rather
// than thrown, so one run reports every mistake it can see; a build with any problem writes
// nothing.

#include <cstddef>
#include <string>
#include <vector>

class JsonPath
{
public:
    JsonPath() = default;

    JsonPath Key(const std::string& key) const;
    JsonPath Index(std::size_t index) const;

    // "" for the document itself: shown as "/".
    const std::string& Text() const { return m_Text; }
    std::string Shown() const { return m_Text.empty() ? std::string("/") : m_Text; }

private:
    explicit JsonPath(std::string text) : m_Text(std::move(text)) {}
    std::string m_Text;
};

class BuildErrors
{
public:
    // One line "<path>: <message>".
    void Add(const JsonPath& where, const std::string& message);
    // A problem that belongs to no single value (an unreadable file, a failed write).
    void AddGeneral(const std::string& message);

    bool Empty() const { return m_Lines.empty(); }
    std::size_t Count() const { return m_Lines.size(); }
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    std::vector<std::string> m_Lines;
};
