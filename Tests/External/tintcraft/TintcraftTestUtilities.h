#pragma once
// Helpers shared by the shader-language tests.

#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/Shaders/ShaderErrors.h"

#include <memory>
#include <string>
#include <vector>

// One scanned token with its value and the line the scanner stood on after it.
struct ScannedToken
{
    int kind;
    int ival;
    float fval;
    std::string str;
    int line;
};

// Scans the whole text; the scanner's messages go to errors when given.
std::vector<ScannedToken> ScanAll(const std::string& text, ShaderErrors* errors = nullptr);

// "kind:value" texts of the tokens, for compact comparisons ("SHADER", "NUMBER:1.5",
// "IDENTIFIER:foo", "'{'", "COMPARISON:4", ...).
std::vector<std::string> DescribeTokens(const std::vector<ScannedToken>& tokens);
std::vector<std::string> ScanDescribe(const std::string& text);

struct ParserShaderDeleter
{
    void operator()(ParserShader* shader) const { DestroyParserShader(shader); }
};
typedef std::unique_ptr<ParserShader, ParserShaderDeleter> ParserShaderPtr;

// Parses for the ES 2.0 device (renderer kind 8) unless another kind is given.
ParserShaderPtr Parse(const std::string& text, ShaderErrors& errors, int rendererKind = 8);

// "line: message" texts of every record, "(warning)" appended to warnings, in list order.
std::vector<std::string> DescribeErrors(const ShaderErrors& errors);

// Number of heap blocks currently allocated by the process (see HeapCounter.cpp).
long LiveHeapBlocks();
