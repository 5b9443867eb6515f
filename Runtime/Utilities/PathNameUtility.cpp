#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Position of the "." that starts the extension, or npos.
std::size_t ExtensionDot(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return std::string_view::npos;
    return dot;
}
} // namespace

EngineString AppendPathName(std::string_view a, std::string_view b)
{
    if (a.empty())
        return EngineString(b);
    if (b.empty())
        return EngineString(a);

    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    EngineString result;
    result.reserve(a.size() + b.size() + 1);
    result.append(a);
    if (aSlash && bSlash)
        result.append(b.substr(1));
    else
    {
        if (!aSlash && !bSlash)
            result.push_back('/');
        result.append(b);
    }
    return result;
}

EngineString AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    if (extension.empty())
        return EngineString(path);
    EngineString result;
    result.reserve(path.size() + 1 + extension.size());
    result.append(path);
    result.push_back('.');
    result.append(extension);
    return result;
}

EngineString GetPathNameExtension(std::string_view path)
{
    const std::size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos)
        return EngineString();
    return EngineString(path.substr(dot + 1));
}

EngineString DeletePathNameExtension(std::string_view path)
{
    const std::size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos)
        return EngineString(path);
    return EngineString(path.substr(0, dot));
}

EngineString DeleteLastPathNameComponent(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return EngineString();
    return EngineString(path.substr(0, slash));
}

EngineString GetLastPathNameComponent(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return EngineString(path);
    return EngineString(path.substr(slash + 1));
}

void ConvertBackslashesToSlashes(EngineString& path)
{
    if (path.find('\\') == EngineString::npos)
        return;
    path.ModifyInPlace([](char* chars, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            if (chars[i] == '\\')
                chars[i] = '/';
    });
}

void ConvertBackslashesToSlashes(std::string& path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
}
