/*
 * Gives the shader-language tests two ways into the parser library: ScanAll drives the scanner
 * alone and Parse builds a whole tree. The Describe functions turn tokens and errors into short
 * strings that tests can compare directly. TokenName, HasString and HasInt classify token kinds,
 * and both ScanAll and DescribeTokens rely on the same classification, so a new token kind that
 * carries a value must be added there as well as to the name list.
 */
#include "Tests/External/tintcraft/TintcraftTestUtilities.h"

#include "tintcraft/TintcraftGrammar.h"

#include <cstdio>

namespace
{
// Returns null for kinds without a name here, chiefly single characters, which the grammar passes
// as their own code. Callers must check for that.
const char* TokenName(int kind)
{
    switch (kind)
    {
// One entry supplies both the constant and its text: T(LOD) becomes case TC_LOD returning "LOD".
#define T(name) case TC_##name: return #name;
        T(SHADER) T(PROPERTIES) T(RANGE) T(SUBSHADER) T(CATEGORY) T(FALLBACK) T(DEPENDENCY)
        T(CUSTOMEDITOR) T(TAGS) T(LOD) T(NAME) T(PASS) T(GRABPASS) T(USEPASS) T(PROGRAM)
        T(SUBPROGRAM) T(BINDCHANNELS) T(MATERIAL) T(AMBIENT) T(DIFFUSE) T(SPECULAR) T(EMISSION)
        T(SHININESS) T(LIGHTING) T(SEPARATESPECULAR) T(COLOR) T(ZWRITE) T(ALPHATOMASK) T(CULL)
        T(BLEND) T(BLENDOP) T(OFFSET) T(BIND) T(ZTEST) T(ALPHATEST) T(COLORMASK) T(FOG) T(STENCIL)
        T(COLORMATERIAL) T(ON) T(OFF) T(SETTEXTURE) T(FLOAT) T(VECTOR) T(MATRIX) T(KEYWORDS)
        T(CONSTBUFFER) T(BINDCB) T(SETBUFFER) T(CONSTANTCOLOR) T(COMBINE) T(ONE) T(QUAD) T(DOUBLE)
        T(LERP) T(DOT3) T(DOT3RGBA) T(LIGHTMAPMODE) T(TEXGEN) T(MODE) T(DENSITY) T(REF)
        T(READMASK) T(WRITEMASK) T(COMP) T(COMPFRONT) T(COMPBACK) T(SPASS) T(SFAIL) T(SZFAIL)
        T(SPASSFRONT) T(SFAILFRONT) T(SZFAILFRONT) T(SPASSBACK) T(SFAILBACK) T(SZFAILBACK)
        T(NUMBER) T(STRING) T(IDENTIFIER) T(PROPREF) T(COMPARISON) T(BLENDFACTOR) T(BLENDOPVAL)
        T(CULLFACE) T(COLORMASKVAL) T(VERTEXCHANNEL) T(FOGMODE) T(COMBSOURCE) T(TEXDIM)
        T(COLORMATMODE) T(STENCILCOMP) T(STENCILOPVAL) T(TEXGENMODE)
#undef T
        default: return nullptr;
    }
}

// These kinds own a string that ScanAll has to release; one left out of this list would lose its
// text and never be released.
bool HasString(int kind)
{
    return kind == TC_STRING || kind == TC_IDENTIFIER || kind == TC_PROPREF;
}

bool HasInt(int kind)
{
    switch (kind)
    {
        case TC_COMPARISON: case TC_BLENDFACTOR: case TC_BLENDOPVAL: case TC_CULLFACE:
        case TC_COLORMASKVAL: case TC_VERTEXCHANNEL: case TC_FOGMODE: case TC_COMBSOURCE:
        case TC_TEXDIM: case TC_COLORMATMODE: case TC_STENCILCOMP: case TC_STENCILOPVAL:
        case TC_TEXGENMODE:
            return true;
        default:
            return false;
    }
}
} // namespace

std::vector<ScannedToken> ScanAll(const std::string& text, ShaderErrors* errors)
{
    ShaderErrors localErrors;
    TintcraftParseContext ctx(errors ? *errors : localErrors, 8);
    std::vector<ScannedToken> tokens;
    BeginScan(ctx, text.data(), text.size());
    // Kind 0 marks the end of the text. The bound stops a scanner that never reports the end from
    // hanging the test.
    for (int guard = 0; guard < 100000; ++guard)
    {
        TINTCRAFTYYSTYPE value;
        value.str = nullptr;
        const int kind = NextToken(ctx, &value);
        if (kind == 0)
            break;
        ScannedToken t{ kind, 0, 0.0f, std::string(), ctx.line };
        if (HasString(kind))
        {
            // Copy first: the pointer must not be read once the string has been released.
            t.str = value.str;
            ctx.ReleaseTokenString(value.str);
        }
        else if (HasInt(kind))
            t.ival = value.ival;
        else if (kind == TC_NUMBER)
            t.fval = value.fval;
        tokens.push_back(t);
    }
    EndScan(ctx);
    return tokens;
}

std::vector<std::string> DescribeTokens(const std::vector<ScannedToken>& tokens)
{
    std::vector<std::string> out;
    for (const ScannedToken& t : tokens)
    {
        const char* name = TokenName(t.kind);
        std::string text;
        if (name == nullptr)
        {
            char buffer[16];
            // Codes 33 to 126 are visible characters, so 123 gives '{' in quotes, while a space
            // gives char:32.
            if (t.kind >= 33 && t.kind < 127)
                std::snprintf(buffer, sizeof(buffer), "'%c'", char(t.kind));
            else
                std::snprintf(buffer, sizeof(buffer), "char:%d", t.kind);
            text = buffer;
        }
        else
        {
            text = name;
            if (HasString(t.kind))
                text += ":" + t.str;
            else if (HasInt(t.kind))
                text += ":" + std::to_string(t.ival);
            else if (t.kind == TC_NUMBER)
            {
                char buffer[32];
                // %g keeps six significant digits: 1.5 gives NUMBER:1.5, but 1234567 gives
                // NUMBER:1.23457e+06. Compare fval where more precision matters.
                std::snprintf(buffer, sizeof(buffer), ":%g", double(t.fval));
                text += buffer;
            }
        }
        out.push_back(text);
    }
    return out;
}

std::vector<std::string> ScanDescribe(const std::string& text)
{
    return DescribeTokens(ScanAll(text));
}

ParserShaderPtr Parse(const std::string& text, ShaderErrors& errors, int rendererKind)
{
    // The returned pointer owns the tree and is null when the parser produces none; the reasons
    // are then looked up in errors.
    return ParserShaderPtr(ParseShaderSource(text.data(), text.size(), rendererKind, errors));
}

std::vector<std::string> DescribeErrors(const ShaderErrors& errors)
{
    std::vector<std::string> out;
    for (const ShaderErrors::ShaderError& e : errors)
        out.push_back(std::to_string(e.line) + ": " + e.message + (e.warning ? " (warning)" : ""));
    return out;
}
