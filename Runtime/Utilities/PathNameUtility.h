#pragma once
// Path names. "/" is the only separator; an extension is the text after the last "." that comes
// after the last "/". Every function returns a new string and leaves its input alone.

#include "Runtime/Utilities/EngineString.h"

#include <string>
#include <string_view>

// a and b with exactly one "/" between them; an empty side gives the other side.
EngineString AppendPathName(std::string_view a, std::string_view b);
// path + "." + extension; the path unchanged for an empty extension.
EngineString AppendPathNameExtension(std::string_view path, std::string_view extension);
// The extension, empty when there is none.
EngineString GetPathNameExtension(std::string_view path);
// The path without its extension (and its "."); unchanged when it has none.
EngineString DeletePathNameExtension(std::string_view path);
// The text before the last "/"; empty when there is no "/".
EngineString DeleteLastPathNameComponent(std::string_view path);
// The text after the last "/"; the whole path when there is none.
EngineString GetLastPathNameComponent(std::string_view path);

// Turns every "\" of the text into "/" (in place).
void ConvertBackslashesToSlashes(EngineString& path);
void ConvertBackslashesToSlashes(std::string& path);
