/*
 * Grammar of the shader language, with the actions that build the parse tree.
 *
 * A source is exactly one shader. The actions build ParserShader and below; the render state of
 * the open blocks is a stack of ParserShaderState records in the parse context: Category,
 * SubShader and Pass blocks push a copy of the current state at "{" and pop it at "}", so
 * commands apply to everything nested inside and never leak out of a pass. Material, Fog and
 * Stencil blocks work on a copy and write back only their own fields.
 *
 * The parser stops at the first token no rule accepts ("syntax error"); there is no recovery.
 * Values still on the stack are destroyed by the %destructor declarations, token strings are
 * released as soon as an action has used them.
 */

%code requires {
#include "External/tintcraft/Library/ShaderParserInterm.h"

#include <string>
#include <vector>

struct TintcraftParseContext;

// Value of a float value rule: a literal or a property reference.
struct TintcraftFloatValue
{
    float val;
    int property;
};

// Four numbers of a vector literal.
struct TintcraftVector4
{
    float v[4];
};

struct TintcraftTextureOptions
{
    std::string matrixName;
    int texGen = 0;
};
}

%code top {
#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstdint>

#include <cmath>
#include <cstring>
#include <utility>

// The stacks start with room for 200 entries and double up to 10000; deeper nesting ends the
// parse with "memory exhausted".
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%define api.pure full
%define api.prefix {tintcraftyy}
%define api.token.prefix {TC_}
%define parse.error simple
%parse-param {TintcraftParseContext* ctx}
%lex-param {TintcraftParseContext* ctx}

%code {
namespace
{
int tintcraftyylex(TINTCRAFTYYSTYPE* value, TintcraftParseContext* ctx)
{
    return NextToken(*ctx, value);
}

void tintcraftyyerror(TintcraftParseContext* ctx, const char* message)
{
    // Once the copy budget ran out the input was cut short: that report stands alone.
    if (ctx->memoryExhausted)
        return;
    ReportParseError(*ctx, message);
}

std::string TakeString(TintcraftParseContext* ctx, char*& text)
{
    std::string result(text ? text : "");
    ctx->ReleaseTokenString(text);
    text = nullptr;
    return result;
}

void ReleaseString(TintcraftParseContext* ctx, char*& text)
{
    ctx->ReleaseTokenString(text);
    text = nullptr;
}

int InternAndRelease(TintcraftParseContext* ctx, char*& text)
{
    const int id = FastPropertyName::Intern(text ? text : "");
    ReleaseString(ctx, text);
    return id;
}

// Float to integer, toward zero, for the numbers that must be integers. A value outside
// [minimum, maximum] (or not a number) is a parse error: it is reported, the parse goes on to
// the end of the input (so that everything built is still released by the usual paths) and
// then fails.
int ToInt(TintcraftParseContext* ctx, float value, int minimum, int maximum)
{
    if (!(value > double(minimum) - 1.0 && value < double(maximum) + 1.0))
    {
        ReportParseError(*ctx, "number out of range");
        ctx->valueOutOfRange = true;
        return minimum;
    }
    return int(value);
}

ParserVectorValue VectorFromColor(const ParserColorValue* c)
{
    return static_cast<const ParserVectorValue&>(*c);
}

void SetTagPair(TintcraftParseContext* ctx, ParserTagMap* tags, char*& key, char*& value)
{
    const int keyID = GetShaderTagID(key ? key : "");
    const int valueID = GetShaderTagID(value ? value : "");
    tags->Set(keyID, valueID);
    ReleaseString(ctx, key);
    ReleaseString(ctx, value);
}

// Combiner words: argument B in bits 0-7, operation in 8-15, argument A in 16-23, scale in 24-31.
unsigned Combiner(unsigned a, unsigned b, unsigned operation)
{
    return MakeTextureCombiner(a, b, operation, 0);
}

void PlaceProgram(TintcraftParseContext* ctx, char*& kindText, ParserProgram* program)
{
    const std::string kind = TakeString(ctx, kindText);
    const GpuProgramKind slot = GpuProgramKindFromString(kind.c_str());
    if (slot == kGpuProgramNone)
    {
        ctx->errors.AddError("Shader program had errors", ctx->line, false);
        delete program;
        return;
    }
    if (ctx->programSlots[slot] != nullptr)
    {
        ctx->errors.AddError(FormatString("Shader program of type '%s' already exists", kind.c_str()).c_str(),
            ctx->line, false);
        delete ctx->programSlots[slot];
    }
    ctx->programSlots[slot] = program;
}

Tintcraft::ParserPass* BuildPass(TintcraftParseContext* ctx, std::vector<ParserTextureStage>* stages)
{
    ctx->ChargeCopy(TintcraftParseContext::StateCopyCost(ctx->CurrentState())
        + stages->size() * sizeof(ParserTextureStage));
    Tintcraft::ParserPass* pass = new Tintcraft::ParserPass();
    pass->state = ctx->CurrentState();
    for (int i = 0; i < kGpuProgramKindCount; ++i)
    {
        pass->programs[i].reset(ctx->programSlots[i]);
        ctx->programSlots[i] = nullptr;
    }
    pass->textureStages = std::move(*stages);
    delete stages;
    return pass;
}
} // namespace
}

%union {
    int ival;
    float fval;
    char* str;
    unsigned combiner;
    TintcraftFloatValue fvalue;
    TintcraftVector4 vec4;
    ParserColorValue* color;
    ParserProperty* property;
    ParserPropertyList* properties;
    TintcraftTextureOptions* texOptions;
    ParserTagMap* tags;
    ParserChannelBindings* bindings;
    ParserTextureStage* stage;
    std::vector<ParserTextureStage>* stages;
    ParserSubProgram* subProgram;
    ParserProgram* program;
    std::vector<std::string>* strings;
    Tintcraft::ParserBasePass* pass;
    Tintcraft::ParserGrabPass* grabPass;
    std::vector<std::unique_ptr<Tintcraft::ParserBasePass>>* passes;
    ParserSubShader* subShader;
}

/* Keywords. */
%token SHADER PROPERTIES RANGE SUBSHADER CATEGORY FALLBACK DEPENDENCY CUSTOMEDITOR TAGS LOD NAME
%token PASS GRABPASS USEPASS PROGRAM SUBPROGRAM BINDCHANNELS MATERIAL AMBIENT DIFFUSE SPECULAR
%token EMISSION SHININESS LIGHTING SEPARATESPECULAR COLOR ZWRITE ALPHATOMASK CULL BLEND BLENDOP
%token OFFSET BIND ZTEST ALPHATEST COLORMASK FOG STENCIL COLORMATERIAL ON OFF
%token SETTEXTURE FLOAT VECTOR MATRIX KEYWORDS CONSTBUFFER BINDCB SETBUFFER
%token CONSTANTCOLOR COMBINE ONE QUAD DOUBLE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN
%token MODE DENSITY
%token REF READMASK WRITEMASK COMP COMPFRONT COMPBACK SPASS SFAIL SZFAIL SPASSFRONT SFAILFRONT
%token SZFAILFRONT SPASSBACK SFAILBACK SZFAILBACK

/* Value tokens. */
%token <fval> NUMBER
%token <str> STRING IDENTIFIER PROPREF
%token <ival> COMPARISON BLENDFACTOR BLENDOPVAL CULLFACE COLORMASKVAL VERTEXCHANNEL FOGMODE
%token <ival> COMBSOURCE TEXDIM COLORMATMODE STENCILCOMP STENCILOPVAL TEXGENMODE

%type <ival> toggle prop_attributes comb_arg comb_scale
%type <fvalue> float_value
%type <vec4> vector_literal
%type <color> color_value
%type <combiner> combiner comb_expr
%type <property> property
%type <properties> property_list
%type <texOptions> texture_options texture_option_list
%type <tags> tag_list
%type <bindings> binding_list
%type <stage> texture_stage stage_commands
%type <stages> texture_stages
%type <subProgram> subprogram subprogram_items
%type <program> subprograms
%type <strings> keyword_strings
%type <pass> pass
%type <grabPass> grab_items
%type <passes> pass_list
%type <subShader> subshader

%destructor { ctx->ReleaseTokenString($$); } <str>
%destructor { delete $$; } <color> <property> <properties> <texOptions> <tags> <bindings>
%destructor { delete $$; } <stage> <stages> <subProgram> <program> <strings> <pass> <grabPass>
%destructor { delete $$; } <passes> <subShader>

%start shader

%%

shader
    : SHADER STRING
        {
            ctx->shader->name = std::string($2 ? $2 : "");
            SetCurrentShaderName(ctx->shader->name);
            ReleaseString(ctx, $2);
        }
      '{' opt_properties body '}'
    ;

opt_properties
    : %empty
    | PROPERTIES '{' property_list '}'
        { ctx->shader->properties = std::move(*$3); delete $3; }
    ;

property_list
    : %empty                    { $$ = new ParserPropertyList(); }
    | property_list property    { $$ = $1; $$->push_back(std::move(*$2)); delete $2; }
    ;

prop_attributes
    : %empty                    { $$ = 0; }
    | prop_attributes PROPREF
        {
            $$ = $1;
            if (StrICmp($2 ? $2 : "", "HideInInspector") == 0)
                $$ |= kParserPropHideInInspector;
            ReleaseString(ctx, $2);
        }
    ;

property
    : prop_attributes IDENTIFIER '(' STRING ',' COLOR ')' '=' vector_literal
        {
            ParserPropertyList list;
            AddColorProperty(list, TakeString(ctx, $2), TakeString(ctx, $4), $1, $9.v[0], $9.v[1], $9.v[2], $9.v[3]);
            $$ = new ParserProperty(std::move(list.back()));
        }
    | prop_attributes IDENTIFIER '(' STRING ',' VECTOR ')' '=' vector_literal
        {
            ParserPropertyList list;
            AddVectorProperty(list, TakeString(ctx, $2), TakeString(ctx, $4), $1, $9.v[0], $9.v[1], $9.v[2], $9.v[3]);
            $$ = new ParserProperty(std::move(list.back()));
        }
    | prop_attributes IDENTIFIER '(' STRING ',' FLOAT ')' '=' vector_literal
        {
            ParserPropertyList list;
            AddVectorProperty(list, TakeString(ctx, $2), TakeString(ctx, $4), $1, $9.v[0], $9.v[1], $9.v[2], $9.v[3]);
            $$ = new ParserProperty(std::move(list.back()));
        }
    | prop_attributes IDENTIFIER '(' STRING ',' FLOAT ')' '=' NUMBER
        {
            ParserPropertyList list;
            AddFloatProperty(list, TakeString(ctx, $2), TakeString(ctx, $4), $1, $9);
            $$ = new ParserProperty(std::move(list.back()));
        }
    | prop_attributes IDENTIFIER '(' STRING ',' RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        {
            ParserPropertyList list;
            AddRangeProperty(list, TakeString(ctx, $2), TakeString(ctx, $4), $1, $14, $8, $10);
            $$ = new ParserProperty(std::move(list.back()));
        }
    | prop_attributes IDENTIFIER '(' STRING ',' TEXDIM ')' '=' STRING texture_options
        {
            ParserTextureDefaults defaults;
            defaults.defaultTexture = TakeString(ctx, $9);
            defaults.dimension = $6;
            if ($10)
            {
                defaults.matrixName = $10->matrixName;
                defaults.texGen = $10->texGen;
                delete $10;
            }
            ParserPropertyList list;
            AddTextureProperty(list, TakeString(ctx, $2), TakeString(ctx, $4), $1, defaults);
            $$ = new ParserProperty(std::move(list.back()));
        }
    ;

texture_options
    : %empty                            { $$ = nullptr; }
    | '{' texture_option_list '}'       { $$ = $2; }
    ;

texture_option_list
    : %empty                                    { $$ = new TintcraftTextureOptions(); }
    | texture_option_list TEXGEN TEXGENMODE     { $$ = $1; $$->texGen = $3; }
    | texture_option_list MATRIX PROPREF        { $$ = $1; $$->matrixName = TakeString(ctx, $3); }
    | texture_option_list LIGHTMAPMODE          { $$ = $1; }
    | texture_option_list TEXDIM                { $$ = $1; }
    ;

vector_literal
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'   { $$.v[0] = $2; $$.v[1] = $4; $$.v[2] = $6; $$.v[3] = $8; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')'              { $$.v[0] = $2; $$.v[1] = $4; $$.v[2] = $6; $$.v[3] = 1.0f; }
    ;

body
    : %empty
    | body body_item
    ;

body_item
    : category
    | subshader                 { ctx->shader->subShaders.emplace_back($1); }
    | FALLBACK STRING           { ctx->shader->fallbackName = TakeString(ctx, $2); }
    | FALLBACK STRING ',' NUMBER { ctx->shader->fallbackName = TakeString(ctx, $2); }
    | FALLBACK OFF              { ctx->shader->fallbackOff = true; }
    | DEPENDENCY STRING '=' STRING
        {
            std::string dependency = TakeString(ctx, $2);
            ctx->shader->dependencies.emplace_back(std::move(dependency), TakeString(ctx, $4));
        }
    | CUSTOMEDITOR STRING       { ctx->shader->customEditorName = TakeString(ctx, $2); }
    ;

category
    : CATEGORY '{' { ctx->PushState(); } state_commands body '}' { ctx->PopState(); }
    ;

subshader
    : SUBSHADER '{' { ctx->PushState(); } state_commands pass_list '}'
        {
            ParserSubShader* subShader = new ParserSubShader();
            subShader->passes = std::move(*$5);
            delete $5;
            subShader->tags = ctx->CurrentState().tags;
            subShader->lod = ctx->CurrentState().lod;
            ctx->PopState();
            $$ = subShader;
        }
    ;

pass_list
    : pass                          { $$ = new std::vector<std::unique_ptr<Tintcraft::ParserBasePass>>(); $$->emplace_back($1); }
    | pass_list state_commands pass { $$ = $1; $$->emplace_back($3); }
    ;

pass
    : PASS '{' { ctx->PushState(); ctx->ClearProgramSlots(); } state_commands texture_stages '}'
        {
            $$ = BuildPass(ctx, $5);
            ctx->PopState();
        }
    | GRABPASS '{' grab_items '}'   { $$ = $3; }
    | USEPASS STRING                { $$ = new Tintcraft::ParserUsePass(TakeString(ctx, $2)); }
    ;

grab_items
    : %empty                        { $$ = new Tintcraft::ParserGrabPass(); }
    | grab_items TAGS '{' tag_list '}'
        { $$ = $1; ctx->ChargeCopy($$->tags.MergeKeepExisting(*$4) * sizeof(ParserTagMap::Entry)); delete $4; }
    | grab_items NAME STRING        { $$ = $1; $$->name = ToUpperShaderName(TakeString(ctx, $3)); }
    | grab_items STRING             { $$ = $1; $$->textureName = TakeString(ctx, $2); }
    ;

tag_list
    : %empty                                { $$ = new ParserTagMap(); }
    | tag_list IDENTIFIER '=' IDENTIFIER    { $$ = $1; SetTagPair(ctx, $$, $2, $4); }
    | tag_list STRING '=' STRING            { $$ = $1; SetTagPair(ctx, $$, $2, $4); }
    ;

texture_stages
    : %empty                        { $$ = new std::vector<ParserTextureStage>(); }
    | texture_stages texture_stage  { $$ = $1; $$->push_back(*$2); delete $2; }
    ;

texture_stage
    : SETTEXTURE PROPREF
        { $$ = new ParserTextureStage(); $$->texture = InternAndRelease(ctx, $2); }
    | SETTEXTURE PROPREF '{' stage_commands '}'
        { $$ = $4; $$->texture = InternAndRelease(ctx, $2); }
    ;

stage_commands
    : %empty                                        { $$ = new ParserTextureStage(); }
    | stage_commands CONSTANTCOLOR color_value
        { $$ = $1; $$->constantColor = VectorFromColor($3); $$->hasConstantColor = true; delete $3; }
    | stage_commands COMBINE combiner
        { $$ = $1; $$->colorCombiner = $3; $$->alphaCombiner = $3; }
    | stage_commands COMBINE combiner ',' combiner
        { $$ = $1; $$->colorCombiner = $3; $$->alphaCombiner = MakeAlphaCombiner($5); }
    | stage_commands MATRIX PROPREF
        { $$ = $1; $$->matrix = InternAndRelease(ctx, $3); }
    ;

combiner
    : comb_expr comb_scale          { $$ = $1 | (unsigned($2) << 24); }
    ;

comb_scale
    : %empty                        { $$ = 1; }
    | DOUBLE                        { $$ = 2; }
    | QUAD                          { $$ = 4; }
    ;

comb_expr
    : comb_arg                                      { $$ = Combiner($1, 0, 0); }
    | comb_arg '*' comb_arg                         { $$ = Combiner($1, $3, 1); }
    | comb_arg '+' comb_arg                         { $$ = Combiner($1, $3, 2); }
    | comb_arg '+' '-' comb_arg                     { $$ = Combiner($1, $4, 3); }
    | comb_arg '-' comb_arg                         { $$ = Combiner($1, $3, 4); }
    | comb_arg DOT3 comb_arg                        { $$ = Combiner($1, $3, 6); }
    | comb_arg DOT3RGBA comb_arg                    { $$ = Combiner($1, $3, 7); }
    | comb_arg LERP '(' comb_arg ')' comb_arg       { $$ = Combiner($1, $6, 0x80 + $4); }
    | comb_arg '*' comb_arg '+' comb_arg            { $$ = Combiner($1, $5, $3 + 0xA0); }
    | comb_arg '*' comb_arg '+' '-' comb_arg        { $$ = Combiner($1, $6, $3 + 0xC0); }
    | comb_arg '*' comb_arg '-' comb_arg            { $$ = Combiner($1, $5, $3 + 0xE0); }
    ;

comb_arg
    : COMBSOURCE                    { $$ = $1; }
    | ONE '-' COMBSOURCE            { $$ = $3 | kCombinerArgOneMinus; }
    ;

state_commands
    : %empty
    | state_commands state_command
    ;

state_command
    : LOD NUMBER                    { int lod; lod = ToInt(ctx, $2, INT32_MIN, INT32_MAX); ctx->CurrentState().lod = lod; }
    | NAME STRING                   { ctx->CurrentState().name = ToUpperShaderName(TakeString(ctx, $2)); }
    | TAGS '{' tag_list '}'
        { ctx->ChargeCopy(ctx->CurrentState().tags.MergeKeepExisting(*$3) * sizeof(ParserTagMap::Entry)); delete $3; }
    | BINDCHANNELS '{' binding_list '}'
        { $3->MergeInto(ctx->CurrentState().channelBindings); delete $3; }
    | MATERIAL '{' { ctx->PushState(); } material_commands '}'
        {
            ParserShaderState& block = ctx->CurrentState();
            ctx->states[ctx->states.size() - 2]->CopyMaterialFrom(block);
            ctx->PopState();
        }
    | FOG '{' { ctx->PushState(); } fog_commands '}'
        {
            ParserShaderState& block = ctx->CurrentState();
            ctx->states[ctx->states.size() - 2]->CopyFogFrom(block);
            ctx->PopState();
        }
    | STENCIL '{' { ctx->PushState(); } stencil_commands '}'
        {
            ParserShaderState& block = ctx->CurrentState();
            ctx->states[ctx->states.size() - 2]->CopyStencilFrom(block);
            ctx->PopState();
        }
    | COLOR color_value             { ctx->CurrentState().color = VectorFromColor($2); delete $2; }
    | LIGHTING toggle               { ctx->CurrentState().lighting = $2 != 0; }
    | SEPARATESPECULAR toggle       { ctx->CurrentState().separateSpecular = $2 != 0; }
    | ALPHATOMASK toggle            { ctx->CurrentState().alphaToMask = $2 != 0; }
    | ZWRITE toggle                 { ctx->CurrentState().zWrite = $2 != 0; }
    | ZTEST COMPARISON              { ctx->CurrentState().zTest = $2; }
    | ZTEST OFF                     { ctx->CurrentState().zTest = kFuncDisabled; }
    | ALPHATEST COMPARISON float_value
        {
            ctx->CurrentState().alphaTest = $2;
            ctx->CurrentState().alphaTestValue = ParserFloatValue($3.val, $3.property);
        }
    | ALPHATEST OFF                 { ctx->CurrentState().alphaTest = kFuncDisabled; }
    | CULL CULLFACE                 { ctx->CurrentState().cull = $2; }
    | CULL OFF                      { ctx->CurrentState().cull = kCullOff; }
    | BLEND BLENDFACTOR BLENDFACTOR
        {
            ParserShaderState& s = ctx->CurrentState();
            s.srcBlend = s.srcBlendAlpha = $2;
            s.dstBlend = s.dstBlendAlpha = $3;
        }
    | BLEND BLENDFACTOR BLENDFACTOR ',' BLENDFACTOR BLENDFACTOR
        {
            ParserShaderState& s = ctx->CurrentState();
            s.srcBlend = $2;
            s.dstBlend = $3;
            s.srcBlendAlpha = $5;
            s.dstBlendAlpha = $6;
        }
    | BLEND OFF
        {
            ParserShaderState& s = ctx->CurrentState();
            s.srcBlend = s.srcBlendAlpha = kBlendOne;
            s.dstBlend = s.dstBlendAlpha = kBlendZero;
        }
    | BLENDOP BLENDOPVAL            { ctx->CurrentState().blendOp = ctx->CurrentState().blendOpAlpha = $2; }
    | BLENDOP BLENDOPVAL ',' BLENDOPVAL
        { ctx->CurrentState().blendOp = $2; ctx->CurrentState().blendOpAlpha = $4; }
    | COLORMASK COLORMASKVAL        { ctx->CurrentState().colorMask = $2; }
    | COLORMATERIAL COLORMATMODE    { ctx->CurrentState().colorMaterial = $2; }
    | OFFSET NUMBER ',' NUMBER      { ctx->CurrentState().offsetFactor = $2; ctx->CurrentState().offsetUnits = $4; }
    | PROGRAM STRING '{' subprograms '}'
        { PlaceProgram(ctx, $2, $4); }
    ;

binding_list
    : BIND STRING ',' VERTEXCHANNEL
        {
            $$ = new ParserChannelBindings();
            $$->Bind(VertexChannelFromName(TakeString(ctx, $2)), $4, true, &ctx->errors);
        }
    | binding_list BIND STRING ',' VERTEXCHANNEL
        {
            $$ = $1;
            $$->Bind(VertexChannelFromName(TakeString(ctx, $3)), $5, true, &ctx->errors);
        }
    ;

material_commands
    : %empty
    | material_commands AMBIENT color_value     { ctx->CurrentState().ambient = VectorFromColor($3); delete $3; }
    | material_commands DIFFUSE color_value     { ctx->CurrentState().diffuse = VectorFromColor($3); delete $3; }
    | material_commands SPECULAR color_value    { ctx->CurrentState().specular = VectorFromColor($3); delete $3; }
    | material_commands EMISSION color_value    { ctx->CurrentState().emission = VectorFromColor($3); delete $3; }
    | material_commands SHININESS float_value   { ctx->CurrentState().shininess = ParserFloatValue($3.val, $3.property); }
    ;

fog_commands
    : %empty
    | fog_commands COLOR color_value            { ctx->CurrentState().fogColor = VectorFromColor($3); delete $3; }
    | fog_commands MODE FOGMODE                 { ctx->CurrentState().fogMode = $3; }
    | fog_commands DENSITY float_value          { ctx->CurrentState().fogDensity = ParserFloatValue($3.val, $3.property); }
    | fog_commands RANGE float_value ',' float_value
        {
            ctx->CurrentState().fogStart = ParserFloatValue($3.val, $3.property);
            ctx->CurrentState().fogEnd = ParserFloatValue($5.val, $5.property);
        }
    ;

stencil_commands
    : %empty
    | stencil_commands REF float_value
        {
            if ($3.property == -1)
                ToInt(ctx, $3.val, 0, 255);
            ctx->CurrentState().stencilRef = ParserFloatValue($3.val, $3.property);
        }
    | stencil_commands READMASK NUMBER
        { int mask; mask = ToInt(ctx, $3, 0, 255); ctx->CurrentState().stencilReadMask = std::uint8_t(mask); }
    | stencil_commands WRITEMASK NUMBER
        { int mask; mask = ToInt(ctx, $3, 0, 255); ctx->CurrentState().stencilWriteMask = std::uint8_t(mask); }
    | stencil_commands COMP STENCILCOMP             { ctx->CurrentState().stencilComp = $3; }
    | stencil_commands COMPFRONT STENCILCOMP        { ctx->CurrentState().stencilCompFront = $3; }
    | stencil_commands COMPBACK STENCILCOMP         { ctx->CurrentState().stencilCompBack = $3; }
    | stencil_commands SPASS STENCILOPVAL           { ctx->CurrentState().stencilPass = $3; }
    | stencil_commands SFAIL STENCILOPVAL           { ctx->CurrentState().stencilFail = $3; }
    | stencil_commands SZFAIL STENCILOPVAL          { ctx->CurrentState().stencilZFail = $3; }
    | stencil_commands SPASSFRONT STENCILOPVAL      { ctx->CurrentState().stencilPassFront = $3; }
    | stencil_commands SFAILFRONT STENCILOPVAL      { ctx->CurrentState().stencilFailFront = $3; }
    | stencil_commands SZFAILFRONT STENCILOPVAL     { ctx->CurrentState().stencilZFailFront = $3; }
    | stencil_commands SPASSBACK STENCILOPVAL       { ctx->CurrentState().stencilPassBack = $3; }
    | stencil_commands SFAILBACK STENCILOPVAL       { ctx->CurrentState().stencilFailBack = $3; }
    | stencil_commands SZFAILBACK STENCILOPVAL      { ctx->CurrentState().stencilZFailBack = $3; }
    ;

toggle
    : ON                            { $$ = 1; }
    | OFF                           { $$ = 0; }
    ;

float_value
    : NUMBER                        { $$.val = $1; $$.property = -1; }
    | PROPREF                       { $$.val = 0.0f; $$.property = InternAndRelease(ctx, $1); }
    ;

color_value
    : '(' float_value ',' float_value ',' float_value ',' float_value ')'
        {
            $$ = new ParserColorValue();
            $$->x = ParserFloatValue($2.val, $2.property);
            $$->y = ParserFloatValue($4.val, $4.property);
            $$->z = ParserFloatValue($6.val, $6.property);
            $$->w = ParserFloatValue($8.val, $8.property);
        }
    | '(' float_value ',' float_value ',' float_value ')'
        {
            $$ = new ParserColorValue();
            $$->x = ParserFloatValue($2.val, $2.property);
            $$->y = ParserFloatValue($4.val, $4.property);
            $$->z = ParserFloatValue($6.val, $6.property);
            $$->w = ParserFloatValue(1.0f, -1);
        }
    | PROPREF
        {
            $$ = new ParserColorValue();
            $$->x = $$->y = $$->z = $$->w = ParserFloatValue(0.0f, -1);
            $$->propertyName = $1 ? $1 : "";
            $$->property = InternAndRelease(ctx, $1);
        }
    ;

/* ---- compiled programs ---- */

subprograms
    : %empty                        { $$ = new ParserProgram(); }
    | subprograms subprogram        { $$ = $1; if ($2) $$->subPrograms.emplace_back($2); }
    ;

subprogram
    : SUBPROGRAM STRING '{'
        {
            ctx->skipSubProgram = SkipSubProgramForPlatform(ctx->rendererKind, $2 ? $2 : "");
            ReleaseString(ctx, $2);
        }
      subprogram_items '}'
        { $$ = $5; ctx->skipSubProgram = false; }
    | SUBPROGRAM '{' subprogram_items '}'
        { $$ = $3; ctx->skipSubProgram = false; }
    ;

subprogram_items
    : %empty
        { $$ = ctx->skipSubProgram ? nullptr : new ParserSubProgram(); }
    | subprogram_items STRING
        {
            $$ = $1;
            if ($$)
                $$->text = TakeString(ctx, $2);
            else
                ReleaseString(ctx, $2);
        }
    | subprogram_items BIND STRING VERTEXCHANNEL
        {
            $$ = $1;
            if ($$)
                $$->bindings.Bind(VertexChannelFromName(TakeString(ctx, $3)), $4, false, nullptr);
            else
                ReleaseString(ctx, $3);
        }
    | subprogram_items FLOAT NUMBER PROPREF
        {
            $$ = $1;
            if ($$)
            {
                int index;
                index = ToInt(ctx, $3, 0, INT32_MAX);
                $$->AddVectorParam(index, 1, TakeString(ctx, $4));
            }
            ReleaseString(ctx, $4);
        }
    | subprogram_items VECTOR NUMBER PROPREF
        {
            $$ = $1;
            if ($$)
            {
                int index;
                index = ToInt(ctx, $3, 0, INT32_MAX);
                $$->AddVectorParam(index, 4, TakeString(ctx, $4));
            }
            ReleaseString(ctx, $4);
        }
    | subprogram_items VECTOR NUMBER PROPREF NUMBER
        {
            $$ = $1;
            if ($$)
            {
                int index, dim;
                index = ToInt(ctx, $3, 0, INT32_MAX);
                dim = ToInt(ctx, $5, 1, 4);
                $$->AddVectorParam(index, dim, TakeString(ctx, $4));
            }
            ReleaseString(ctx, $4);
        }
    | subprogram_items MATRIX NUMBER PROPREF
        {
            $$ = $1;
            if ($$)
            {
                int index;
                index = ToInt(ctx, $3, 0, INT32_MAX);
                $$->AddMatrixParam(index, TakeString(ctx, $4), 4);
            }
            ReleaseString(ctx, $4);
        }
    | subprogram_items MATRIX NUMBER PROPREF NUMBER
        {
            $$ = $1;
            if ($$)
            {
                int index, rows;
                index = ToInt(ctx, $3, 0, INT32_MAX);
                rows = ToInt(ctx, $5, 1, 4);
                $$->AddMatrixParam(index, TakeString(ctx, $4), rows);
            }
            ReleaseString(ctx, $4);
        }
    | subprogram_items SETTEXTURE NUMBER PROPREF TEXDIM NUMBER
        {
            $$ = $1;
            if ($$)
            {
                int unit, sampler;
                unit = ToInt(ctx, $3, 0, INT32_MAX);
                sampler = ToInt(ctx, $6, 0, INT32_MAX);
                $$->AddTextureParam(unit, TakeString(ctx, $4), $5, sampler);
            }
            ReleaseString(ctx, $4);
        }
    | subprogram_items SETTEXTURE NUMBER PROPREF TEXDIM
        {
            $$ = $1;
            if ($$)
            {
                int unit;
                unit = ToInt(ctx, $3, 0, INT32_MAX);
                $$->AddTextureParam(unit, TakeString(ctx, $4), $5, unit);
            }
            ReleaseString(ctx, $4);
        }
    | subprogram_items SETTEXTURE PROPREF TEXDIM
        {
            $$ = $1;
            if ($$)
            {
                const int unit = int($$->textureParams.size());
                $$->AddTextureParam(unit, TakeString(ctx, $3), $4, unit);
            }
            ReleaseString(ctx, $3);
        }
    | subprogram_items KEYWORDS '{' keyword_strings '}'
        {
            $$ = $1;
            if ($$)
                $$->SetKeywords(*$4);
            delete $4;
        }
    | subprogram_items CONSTBUFFER STRING NUMBER
        {
            $$ = $1;
            if ($$)
            {
                int size;
                size = ToInt(ctx, $4, 0, INT32_MAX);
                $$->AddConstantBuffer(TakeString(ctx, $3), size);
            }
            ReleaseString(ctx, $3);
        }
    | subprogram_items BINDCB STRING NUMBER
        {
            $$ = $1;
            if ($$)
            {
                int index;
                index = ToInt(ctx, $4, 0, INT32_MAX);
                $$->AddConstantBufferBinding(TakeString(ctx, $3), index);
            }
            ReleaseString(ctx, $3);
        }
    | subprogram_items SETBUFFER NUMBER PROPREF
        {
            $$ = $1;
            if ($$)
            {
                int index;
                index = ToInt(ctx, $3, 0, INT32_MAX);
                $$->AddBuffer(index, TakeString(ctx, $4));
            }
            ReleaseString(ctx, $4);
        }
    ;

keyword_strings
    : %empty                        { $$ = new std::vector<std::string>(); }
    | keyword_strings STRING        { $$ = $1; $$->push_back(TakeString(ctx, $2)); }
    ;

%%

int ParseTokens(TintcraftParseContext& ctx)
{
    int result = tintcraftyyparse(&ctx);
    if (ctx.memoryExhausted)
        result = 2;
    else if (result == 0 && (ctx.scannerFailed || ctx.valueOutOfRange))
        result = 1;
    return result;
}
