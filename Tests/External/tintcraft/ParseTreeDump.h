#pragma once
// A small readable text form of a parse tree, for comparing whole trees in tests. Render states
// list only the fields that differ from the state a parse starts with.

#include <string>

struct ParserShader;
struct ParserShaderState;

std::string DumpParseTree(const ParserShader& shader);
std::string DumpStateChanges(const ParserShaderState& state);
