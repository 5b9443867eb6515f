#pragma once
// The front end of the shader language: the scanner and the parser over one source text, and
// the parse entry that turns a text into a parse tree (ParserShader).
//
// A parse uses one TintcraftParseContext: the scanner, the temporary allocator the token strings
// come from ("ALLOC_TEMP_STRINGS"), the error list, the tree under construction, the stack of
// render states of the open blocks, the six pending program slots and the skip flag of the
// sub-program being read. Parsing runs on the main thread.

#include "External/tintcraft/Library/ShaderParserInterm.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class ShaderErrors;
class StackAllocator;
union TINTCRAFTYYSTYPE;

struct TintcraftParseContext
{
    TintcraftParseContext(ShaderErrors& errorList, int renderer);
    ~TintcraftParseContext();

    TintcraftParseContext(const TintcraftParseContext&) = delete;
    TintcraftParseContext& operator=(const TintcraftParseContext&) = delete;

    // Token strings. NewTokenString copies length bytes and terminates them; null when memory
    // runs out. ReleaseTokenString ignores null.
    char* NewTokenString(const char* text, std::size_t length);
    void ReleaseTokenString(char* text);

    // The state of the innermost open block.
    ParserShaderState& CurrentState() { return *states.back(); }
    // Pushes a copy of the current state / pops (and destroys) the top one. The bottom state is
    // never popped by the grammar.
    void PushState();
    void PopState();
    // Destroys the pending programs.
    void ClearProgramSlots();

    // Render states are copied for every nested block and every pass, so a hostile source (a
    // long name or many tags followed by many passes) could make the copies grow with the square
    // of its length. The bytes copied are charged against a budget that grows with the source;
    // past it the parse ends with "memory exhausted" (the scanner stops, the parse fails).
    void ChargeCopy(std::size_t bytes);
    static std::size_t StateCopyCost(const ParserShaderState& state);

    ShaderErrors& errors;
    int rendererKind;
    ParserShader* shader = nullptr;                // the tree under construction
    std::deque<ParserShaderState*> states;         // bottom first
    ParserShaderState* bottomState = nullptr;      // owned by the parse entry, not by the stack
    ParserProgram* programSlots[kGpuProgramKindCount] = {};
    bool skipSubProgram = false;

    // Scanner.
    void* scanner = nullptr;                       // the generated scanner's handle
    char* scanBuffer = nullptr;                    // the scanner's copy of the source
    std::int32_t line = 1;                         // current line
    int directiveReturnState = 0;                  // scanner state to go back to after a directive
    int commentDepth = 0;                          // nesting of the open block comment
    std::int32_t directiveLine = 0;                // line of the "#warning"/"#error" being read
    std::int64_t lineDirectiveValue = 0;           // number of the "#line" being read
    bool directiveIsError = false;                 // "#error" rather than "#warning"
    std::string directiveMessage;
    bool scanEnded = false;                        // end of input returned
    bool scannerFailed = false;                    // the scanner's fatal error: fail the parse
    bool valueOutOfRange = false;                  // a number out of its range: fail the parse
    bool memoryExhausted = false;                  // the copy budget ran out: fail the parse
    std::size_t copyBudget = SIZE_MAX;             // bytes of state copies allowed
    std::size_t copiedBytes = 0;

    // Token strings: from this allocator during a parse ("ALLOC_TEMP_STRINGS"), from the heap
    // under the shader label when there is none (scanning on its own).
    StackAllocator* tempStrings = nullptr;
    int tokenStringCount = 0;                      // handed out during this parse
    int liveTokenStrings = 0;                      // not released yet
};

// Scanner. Each context has its own (reentrant) scanner; a context scans one text at a time.
// BeginScan copies the bytes (up to the first zero byte) into a fresh input buffer, sets the line
// to 1 and the initial state. NextToken returns the token class (0 at the end of the input) with
// its value in *value; a string value comes from the context's token strings and belongs to the
// caller. EndScan frees the buffer and the scanner.
bool BeginScan(TintcraftParseContext& ctx, const char* source, std::size_t length);
int NextToken(TintcraftParseContext& ctx, TINTCRAFTYYSTYPE* value);
void EndScan(TintcraftParseContext& ctx);

// Parser: 0 when the whole input was one shader, 1 after a syntax, scanner or range error, 2 when
// the parser's stack would grow beyond 10000 entries or the state copies ran out of budget.
int ParseTokens(TintcraftParseContext& ctx);
// Adds "Parse error: <message>" at the current line as an error. Always returns 0.
int ReportParseError(TintcraftParseContext& ctx, const char* message);

// Whether a compiled sub-program for the given platform is skipped on a device of this renderer
// kind. A null platform string never skips.
bool SkipSubProgramForPlatform(int rendererKind, const char* platformString);

// The parse entry: runs the scanner and the parser over the text (a leading UTF-8 byte-order
// mark is skipped) and returns the tree, or null after an error. Messages go to errors.
ParserShader* ParseShaderSource(const char* text, std::size_t length, int rendererKind, ShaderErrors& errors);
void DestroyParserShader(ParserShader* shader);

// The shader name the last parse read from its source ("Shader" followed by the name), kept
// until the next parse starts (or ResetCurrentShaderName).
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);
void ResetCurrentShaderName();

// Figures of the last ParseShaderSource, for tests and benchmarks.
struct TintcraftParseStats
{
    int tokenStrings = 0;       // token strings handed out
    int unreleasedStrings = 0;  // of those, not released by the parser before it ended
    int result = -1;            // ParseTokens result
};
const TintcraftParseStats& GetLastParseStats();

// Test hook: the scanner's own allocations fail once this many more have been made (-1 = never).
void SetScannerAllocationFailureCountdown(int allocations);
