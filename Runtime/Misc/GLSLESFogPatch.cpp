/*
 * Adds fog to a pair of GLSL texts by plain text search, without parsing them. PatchGLSLForFog
 * first inserts matching declarations into both texts, then puts the fog factor after the vertex
 * position statement, and last redirects the fragment output to a local variable that is blended
 * and written out. Offsets found in a string go stale with insertions before them, so the order of
 * searches and insertions matters. The other public functions answer questions about versions,
 * varying limits and uniform names.
 */
#include "Runtime/Misc/GLSLESFogPatch.h"

#include <cstring>

namespace
{
    inline bool IsSpace(char c) { return (c >= 9 && c <= 13) || c == ' '; }

    // Returns the text's size when nothing but white space is left, so callers must check before
    // indexing.
    size_t SkipSpace(const std::string& text, size_t at)
    {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        return at;
    }

    // The first character that is not white space and not on a line starting with "#".
    size_t FindDeclarationPoint(const std::string& text)
    {
        // Declarations have to come after a leading "#version" line, which GLSL wants first. For
        // "#version 100" followed by a line end and "void main", the result is 13, the "v".
        size_t at = SkipSpace(text, 0);
        while (at < text.size() && text[at] == '#')
        {
            while (at < text.size() && text[at] != '\n' && text[at] != '\r')
                ++at;
            at = SkipSpace(text, at);
        }
        return at;
    }

    // Just past the first ";" at or after from and any following line ends; npos when that is not
    // inside the text.
    size_t FindStatementEnd(const std::string& text, size_t from)
    {
        size_t at = text.find(';', from);
        if (at == std::string::npos)
            return std::string::npos;
        ++at;
        while (at < text.size() && (text[at] == '\n' || text[at] == '\r'))
            ++at;
        // Text must follow the statement, as at least a closing brace does in a function body. In
        // "a;", line end, "b" the result is 3; without the "b" it is npos.
        return at < text.size() ? at : std::string::npos;
    }

    size_t FindStatementStart(const std::string& text, size_t at)
    {
        // Walks back to just behind the previous ";" or "{", or to the start of the text, then
        // forward over white space to the statement's first character.
        size_t start = at;
        while (start > 0 && text[start - 1] != ';' && text[start - 1] != '{')
            --start;
        return SkipSpace(text, start);
    }

    const char* VertexDeclarations(bool perVertexColor, bool modern)
    {
        if (perVertexColor)
            return modern
                ? "uniform highp vec4 _orvel_FogParams;\nuniform lowp vec4 _orvel_FogColor;\nout lowp vec4 _orvel_FogColorPreMul;\nout lowp vec4 _orvel_FogVar;\n"
                : "uniform highp vec4 _orvel_FogParams;\nuniform lowp vec4 _orvel_FogColor;\nvarying lowp vec4 _orvel_FogColorPreMul;\nvarying lowp vec4 _orvel_FogVar;\n";
        return modern
            ? "uniform highp vec4 _orvel_FogParams;\nout lowp float _orvel_FogVar;\n"
            : "uniform highp vec4 _orvel_FogParams;\nvarying lowp float _orvel_FogVar;\n";
    }

    // Names and types must match the vertex outputs for the program to link. With per-vertex
    // colour the fog colour arrives already multiplied, so the fragment text needs no uniform.
    const char* FragmentDeclarations(bool perVertexColor, bool modern)
    {
        if (perVertexColor)
            return modern
                ? "in lowp vec4 _orvel_FogColorPreMul;\nin lowp vec4 _orvel_FogVar;\n"
                : "varying lowp vec4 _orvel_FogColorPreMul;\nvarying lowp vec4 _orvel_FogVar;\n";
        return modern
            ? "uniform lowp vec4 _orvel_FogColor;\nin lowp float _orvel_FogVar;\n"
            : "uniform lowp vec4 _orvel_FogColor;\nvarying lowp float _orvel_FogVar;\n";
    }

    // The factor is 1 for no fog and 0 for full fog: exponential with y = 0.5 at depth 2 gives
    // exp2(-1) = 0.5. The per-vertex variants force the factor's alpha to 1, which makes the fog
    // colour's alpha term 0 and so preserves the fragment's alpha. fogMode should be one of the
    // three enum values, since the fragment blend reads what is written here.
    const char* VertexFogCode(int fogMode, bool perVertexColor)
    {
        switch (fogMode)
        {
        case kGLSLFogLinear:
            return perVertexColor
                ? "  _orvel_FogVar = vec4(clamp (_orvel_FogParams.z * gl_Position.z + _orvel_FogParams.w, 0.0, 1.0)); _orvel_FogVar.a = 1.0;\n  _orvel_FogColorPreMul = _orvel_FogColor * (vec4(1.0)-_orvel_FogVar);\n"
                : "  _orvel_FogVar = clamp (_orvel_FogParams.z * gl_Position.z + _orvel_FogParams.w, 0.0, 1.0);\n";
        case kGLSLFogExp:
            return perVertexColor
                ? "  float _patchFog = _orvel_FogParams.y * gl_Position.z;\n  _orvel_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _orvel_FogVar.a = 1.0;\n  _orvel_FogColorPreMul = _orvel_FogColor * (vec4(1.0)-_orvel_FogVar);\n"
                : "  float _patchFog = _orvel_FogParams.y * gl_Position.z;\n  _orvel_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
        case kGLSLFogExp2:
            return perVertexColor
                ? "  float _patchFog = _orvel_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  _orvel_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _orvel_FogVar.a = 1.0;\n  _orvel_FogColorPreMul = _orvel_FogColor * (vec4(1.0)-_orvel_FogVar);\n"
                : "  float _patchFog = _orvel_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  _orvel_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
        default:
            return "";
        }
    }
}

int GetGLSLVersion(const std::string& source)
{
    size_t at = SkipSpace(source, 0);
    if (at < source.size() && source[at] == '#')
        at = SkipSpace(source, at + 1);
    // At the end of the text the comparison sees an empty string and fails, so empty source gives
    // 0.
    if (source.compare(at, 7, "version") != 0)
        return 0;
    at = SkipSpace(source, at + 7);
    int version = 0;
    // The bound stops the loop after six significant digits, well before int overflows: 1234567 is
    // read as 123456.
    while (at < source.size() && source[at] >= '0' && source[at] <= '9' && version < 100000)
        version = version * 10 + (source[at++] - '0');
    return version;
}

bool VaryingsFit(const std::string& vertexSource, int maxVaryingVectors)
{
    int count = 0;
    for (size_t at = vertexSource.find("varying "); at != std::string::npos; at = vertexSource.find("varying ", at + 8))
        ++count;
    // The two extra are the fog factor and the pre-multiplied colour. Three declared varyings need
    // a limit of at least 5.
    return maxVaryingVectors >= count + 2;
}

bool PatchGLSLForFog(std::string& vs, std::string& fs, int fogMode, bool perVertexColor)
{
    const size_t vertexDeclarations = FindDeclarationPoint(vs);
    const size_t fragmentDeclarations = FindDeclarationPoint(fs);
    // One flag serves both texts, so their declarations use the same keywords. "#version 300 es"
    // selects in/out; version 100 or no directive selects varying.
    const bool modern = GetGLSLVersion(perVertexColor ? vs : fs) >= 150;

    vs.insert(vertexDeclarations, VertexDeclarations(perVertexColor, modern));
    fs.insert(fragmentDeclarations, FragmentDeclarations(perVertexColor, modern));

    // Searched after the declarations went in, so the offset is valid for the current text; the
    // declarations themselves do not contain this name.
    const size_t position = vs.find("gl_Position");
    if (position == std::string::npos)
        return false;
    const size_t vertexEnd = FindStatementEnd(vs, position);
    if (vertexEnd == std::string::npos)
        return false;
    vs.insert(vertexEnd, VertexFogCode(fogMode, perVertexColor));

    std::string outputName = "gl_FragData[0]";
    size_t output = fs.find(outputName);
    if (output == std::string::npos)
    {
        outputName = "gl_FragColor";
        output = fs.find(outputName);
    }
    if (output == std::string::npos)
        return false;

    // All uses of the output become a local variable, which the blend can read back. The search
    // resumes behind each replacement, and output stays valid because it marks the first one, with
    // nothing before it changed.
    static const char kLocalColor[] = "_patchFragColor";
    for (size_t at = fs.find(outputName); at != std::string::npos; at = fs.find(outputName, at + sizeof(kLocalColor) - 1))
        fs.replace(at, outputName.size(), kLocalColor);

    // Found after the replacements, because they change the length: "gl_FragColor" has 12
    // characters, the local name 15.
    size_t fragmentEnd = FindStatementEnd(fs, output);
    if (fragmentEnd == std::string::npos)
        return false;

    static const char kLocalDeclaration[] = "lowp vec4 _patchFragColor;\n";
    fs.insert(FindStatementStart(fs, output), kLocalDeclaration);
    // The declaration went in ahead of the statement, so its end moves by the inserted length, not
    // counting the terminating zero.
    fragmentEnd += sizeof(kLocalDeclaration) - 1;

    // mix returns the fragment colour at factor 1 and the fog colour at 0; using just rgb leaves
    // alpha alone. The original output name is then written from the local.
    std::string blend = perVertexColor
        ? "  _patchFragColor = _patchFragColor * _orvel_FogVar + _orvel_FogColorPreMul; "
        : "  _patchFragColor.rgb = mix (_orvel_FogColor.rgb, _patchFragColor.rgb, _orvel_FogVar); ";
    blend += outputName;
    blend += " = _patchFragColor;\n";
    fs.insert(fragmentEnd, blend);
    return true;
}

bool IsUniformArrayName(const char* name, int nameLength, int arraySize, bool* endsWithArrayIndex)
{
    // Four characters leave at least one before the "[0]", so "a[0]" counts and a bare "[0]" does
    // not. The name needs no terminator, as nameLength bounds the comparison.
    const bool indexed = name != nullptr && nameLength >= 4 && std::strncmp(name + nameLength - 3, "[0]", 3) == 0;
    if (endsWithArrayIndex != nullptr)
        *endsWithArrayIndex = indexed;
    // A one-element array reported as "lights[0]" with size 1 is still recognised by its suffix;
    // with a null name the size alone decides.
    return arraySize > 1 || indexed;
}
