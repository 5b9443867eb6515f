/*
 * Runs one parse of a shader text from start to finish and manages the memory it uses.
 * ParseShaderSource builds a context on its stack, gives it a copy budget, a bottom render state
 * and a string allocator, then scans and parses, and hands back the tree or null. Meanwhile the
 * context's methods supply token strings and push and pop render states. The current shader name
 * and the last statistics live in file-level variables without locking, so parses must not
 * overlap.
 */
#include "External/tintcraft/Library/TintcraftParse.h"

#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// Token strings of one parse come from a stack allocator over one block of this size; a string
// that does not fit goes to the heap.
const std::size_t kTempStringBlockSize = 0x8000;

// Bytes of render-state copies a parse may make: a fixed allowance plus a multiple of the source
// length (ordinary shaders stay far below it).
const std::size_t kCopyBudgetBase = 4u << 20;
const std::size_t kCopyBudgetPerSourceByte = 256;

std::string s_CurrentShaderName;
TintcraftParseStats s_LastParseStats;
} // namespace

TintcraftParseContext::TintcraftParseContext(ShaderErrors& errorList, int renderer)
    : errors(errorList), rendererKind(renderer)
{
}

TintcraftParseContext::~TintcraftParseContext()
{
    EndScan(*this);
    ClearProgramSlots();
    while (!states.empty())
    {
        // The bottom state is a local of ParseShaderSource and was not made with new, so it is
        // only compared by address and never deleted.
        if (states.back() != bottomState)
            delete states.back();
        states.pop_back();
    }
}

char* TintcraftParseContext::NewTokenString(const char* text, std::size_t length)
{
    char* s;
    if (tempStrings != nullptr)
        s = static_cast<char*>(tempStrings->Allocate(length + 1, kDefaultMemoryAlignment));
    else
        s = static_cast<char*>(LabeledMalloc(length + 1, kDefaultMemoryAlignment, kMemShader,
            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (s == nullptr)
        return nullptr;
    std::memcpy(s, text, length);
    s[length] = 0;
    ++tokenStringCount;
    ++liveTokenStrings;
    return s;
}

// The allocator is chosen by what tempStrings holds now, so a string must be released under the
// same setting it was made with.
void TintcraftParseContext::ReleaseTokenString(char* text)
{
    if (text == nullptr)
        return;
    --liveTokenStrings;
    if (tempStrings != nullptr)
        tempStrings->Deallocate(text);
    else
        LabeledFree(text, kMemShader);
}

// The copy is charged first but made even when the budget runs out, so the PopState that matches
// this call still removes the right entry.
void TintcraftParseContext::PushState()
{
    ChargeCopy(StateCopyCost(CurrentState()));
    states.push_back(new ParserShaderState(CurrentState()));
}

std::size_t TintcraftParseContext::StateCopyCost(const ParserShaderState& state)
{
    return sizeof(ParserShaderState) + state.name.size();
}

void TintcraftParseContext::ChargeCopy(std::size_t bytes)
{
    // The sum saturates instead of wrapping: with 10 bytes left below SIZE_MAX, a charge of 20
    // gives SIZE_MAX. A wrapped total would look small and slip under the budget.
    copiedBytes = bytes > SIZE_MAX - copiedBytes ? SIZE_MAX : copiedBytes + bytes;
    if (copiedBytes <= copyBudget || memoryExhausted)
        return;
    memoryExhausted = true;
    ReportParseError(*this, "memory exhausted");
    scanEnded = true; // the parser sees the end of the input next and unwinds
}

void TintcraftParseContext::PopState()
{
    if (states.size() <= 1)
        return;
    if (states.back() != bottomState)
        delete states.back();
    states.pop_back();
}

// Each slot is nulled because the destructor runs this again and would otherwise delete the same
// program twice.
void TintcraftParseContext::ClearProgramSlots()
{
    for (ParserProgram*& program : programSlots)
    {
        delete program;
        program = nullptr;
    }
}

int ReportParseError(TintcraftParseContext& ctx, const char* message)
{
    ctx.errors.AddError(FormatString("Parse error: %s", message).c_str(), ctx.line, false);
    return 0;
}

bool SkipSubProgramForPlatform(int rendererKind, const char* platformString)
{
    if (platformString == nullptr)
        return false;
    const char* word;
    switch (rendererKind)
    {
        case 0: word = "opengl"; break;
        case 1: word = "d3d9"; break;
        case 2: word = "d3d11"; break;
        case 3: word = "ps3"; break;
        case 5: return true;
        case 6: word = "xbox360"; break;
        // The trailing space keeps this from matching "glesdesktop ", where "gles" is followed by
        // "d"; kind 8 therefore skips a string that lists only that platform.
        case 8: word = "gles "; break;
        case 9: word = "flash"; break;
        case 10: word = "glesdesktop "; break;
        default: return false;
    }
    return std::strstr(platformString, word) == nullptr;
}

ParserShader* ParseShaderSource(const char* text, std::size_t length, int rendererKind, ShaderErrors& errors)
{
    if (text == nullptr)
        length = 0;
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB
        && static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }

    s_LastParseStats = TintcraftParseStats();
    s_CurrentShaderName.clear();
    s_CurrentShaderName.reserve(99);

    int result = 1;
    ParserShader* shader = nullptr;
    {
        TintcraftParseContext ctx(errors, rendererKind);
        // A 1000-byte source gets 4194304 + 256000 = 4450304 bytes. The division tests for
        // overflow before multiplying, and a length too large gets SIZE_MAX in total.
        ctx.copyBudget = kCopyBudgetBase
            + (length > (SIZE_MAX - kCopyBudgetBase) / kCopyBudgetPerSourceByte
                ? SIZE_MAX - kCopyBudgetBase : length * kCopyBudgetPerSourceByte);
        ParserShaderState bottom = ParserShaderState::MakeDefault();
        ctx.bottomState = &bottom;
        ctx.states.push_back(&bottom);
        shader = new ParserShader();
        ctx.shader = shader;

        StackAllocator tempStrings(kTempStringBlockSize, "ALLOC_TEMP_STRINGS");
        ctx.tempStrings = &tempStrings;
        try
        {
            BeginScan(ctx, text, length);
            result = ParseTokens(ctx);
        }
        catch (const std::bad_alloc&)
        {
            ReportParseError(ctx, "memory exhausted");
            result = 2;
        }
        // The context's destructor calls EndScan again, so it has to tolerate a context whose scan
        // has already ended.
        EndScan(ctx);

        s_LastParseStats.tokenStrings = ctx.tokenStringCount;
        s_LastParseStats.unreleasedStrings = ctx.liveTokenStrings;
        s_LastParseStats.result = result;

        // The context's destructor empties the state stack and the pending program slots; the
        // allocator (declared after the context) goes first, taking any string still held.
        ctx.tempStrings = nullptr;
    }

    if (result != 0)
    {
        // A failed parse may have filled part of the tree, which is freed here; callers get either
        // a whole tree or null.
        DestroyParserShader(shader);
        return nullptr;
    }
    return shader;
}

void DestroyParserShader(ParserShader* shader)
{
    delete shader;
}

const std::string& GetCurrentShaderName()
{
    return s_CurrentShaderName;
}

void SetCurrentShaderName(const std::string& name)
{
    s_CurrentShaderName = name;
}

void ResetCurrentShaderName()
{
    s_CurrentShaderName.clear();
}

const TintcraftParseStats& GetLastParseStats()
{
    return s_LastParseStats;
}
