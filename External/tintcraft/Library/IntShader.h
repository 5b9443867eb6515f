#pragma once
// A parsed shader: its alternatives (sub-shaders) in source order followed by copies of the
// fallback's, the sub-shader chosen per render path, the queue and the declared defaults. Also
// the whole road from shader text to these objects (ParseShader).

#include "External/tintcraft/Library/SubShader.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Shader;
class ShaderErrors;
struct ParserShader;

namespace Tintcraft
{
class PropertySheet;
class IntShader;

// Where a parse finds the shaders it names (fallbacks, dependencies, UsePass): the Shader
// asset's dependency list and whether names resolve within that list only (a baked shader).
// Without a list, names go to the ScriptMapper and nothing is recorded. A shader that is being
// parsed is never found, so fallback and UsePass cycles end; neither is a shader that did not
// parse, whose parsed form is the shared default.
struct ShaderLookup
{
    std::vector<PPtr<::Shader>>* dependencies = nullptr;
    bool listOnly = false;

    // The parsed form of the named shader, or null.
    IntShader* Find(const std::string& name) const;
};

class IntShader
{
public:
    IntShader();
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    // shaderName: the declared name of the shader being parsed, for the console lines.
    void ResolveFallback(const std::string& shaderName, const ShaderLookup& lookup);
    void ResolveDependencies(const std::string& shaderName, const ShaderLookup& lookup);
    void PostLoadSetup();
    std::int32_t GetQueue(int subShaderIndex) const;
    // A copy of the declared defaults, owned by the caller.
    PropertySheet* CreatePropertySheet() const;
    void ReleaseMainThreadResources();
    // With activeOnly the active sub-shader's tags, else the first sub-shader holding the tag.
    std::int32_t GetTagValue(std::int32_t tag, bool activeOnly) const;

    int GetSubShaderCount() const { return int(subShaders.size()); }
    SubShader& GetSubShader(int i) const { return *subShaders[std::size_t(i)]; }
    SubShader& GetActiveSubShader() const { return *subShaders[std::size_t(activeSubShader)]; }

    std::vector<SubShader*> subShaders;
    std::int32_t pathSubShader[4] = { -1, -1, -1, -1 };
    std::int32_t activeSubShader = 0;
    std::int32_t queue = 2000;
    std::int32_t maximumLOD = -1;
    bool ignoreProjector = false;
    PropertySheet* defaultProperties = nullptr;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
};

// Parses the text and builds the shader; null after a parse error or when no sub-shader can run
// (messages in errors). *parseTreeOut receives the tree whenever one was built; the caller
// destroys it with DestroyParserShader.
IntShader* ParseShader(const char* text, std::size_t length, const ShaderLookup& lookup,
    ParserShader** parseTreeOut, ::ShaderErrors& errors, int rendererKind);
} // namespace Tintcraft
