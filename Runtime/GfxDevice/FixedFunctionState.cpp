/*
 * Sets the default fixed-function state and defines three orderings over it, for use as keys in
 * sorted containers. The full ordering compares vertex fields, then texture stages with combiners,
 * then the alpha test; the vertex and fragment orderings each leave out part of that. States that
 * differ only in omitted fields count as equivalent, so they share one key. Two helpers do the
 * field comparisons and report through decided whether they found a difference.
 */
#include "Runtime/GfxDevice/FixedFunctionState.h"

FixedFunctionState::FixedFunctionState()
    : texUnitCount(0)
    , lightType(0)
    , texUnitMatrix(0)
    , lightingEnabled(false)
    , specularEnabled(true)
    , onlyDirectionalLights(false)
    , lightCount(0)
    , fogMode(0)
    , alphaTest(0)
    , useUniformColor(false)
    , colorMaterialAmbientDiffuse(false)
    , colorMaterialEmission(false)
{
    // All stages get neutral values although texUnitCount starts at 0, so raising the count later
    // exposes no uninitialized entries.
    for (int i = 0; i < kFixedFunctionMaxStages; ++i)
    {
        texUnitColorCombiner[i] = kTextureCombinerUnused;
        texUnitAlphaCombiner[i] = kTextureCombinerUnused;
        texUnitCube[i] = false;
        texUnitTexGen[i] = kTexGenNone;
    }
}

// Each step returns from the comparison at the first field that differs.
#define ORVEL_FF_COMPARE(x, y)   \
    do                           \
    {                            \
        if ((x) != (y))          \
            return (x) < (y);    \
    } while (0)

namespace
{
// The fields both shaders read (fog and the stage count and kinds) come in each ordering.
bool CompareVertexFields(const FixedFunctionState& a, const FixedFunctionState& b, bool& decided)
{
    // Set before the comparisons because the macro returns straight out of this function. With
    // lightCount 2 against 3 and the earlier fields equal, it returns true with decided still
    // true. Only when all fields match is decided cleared, and the false result then means equal
    // so far.
    decided = true;
    ORVEL_FF_COMPARE(a.lightingEnabled, b.lightingEnabled);
    ORVEL_FF_COMPARE(a.specularEnabled, b.specularEnabled);
    ORVEL_FF_COMPARE(a.lightCount, b.lightCount);
    ORVEL_FF_COMPARE(a.onlyDirectionalLights, b.onlyDirectionalLights);
    ORVEL_FF_COMPARE(a.lightType, b.lightType);
    ORVEL_FF_COMPARE(a.texUnitMatrix, b.texUnitMatrix);
    ORVEL_FF_COMPARE(a.useUniformColor, b.useUniformColor);
    ORVEL_FF_COMPARE(a.colorMaterialAmbientDiffuse, b.colorMaterialAmbientDiffuse);
    ORVEL_FF_COMPARE(a.colorMaterialEmission, b.colorMaterialEmission);
    ORVEL_FF_COMPARE(a.fogMode, b.fogMode);
    decided = false;
    return false;
}

// Per-stage fields; withCombiners adds the combiner words (unsigned comparison).
bool CompareStages(const FixedFunctionState& a, const FixedFunctionState& b, bool withCombiners, bool& decided)
{
    decided = true;
    ORVEL_FF_COMPARE(a.texUnitCount, b.texUnitCount);
    // The counts are equal by now, so a's count serves both states; the clamp keeps the loop
    // inside the arrays. Stages past the count are ignored, so leftover values there do not make
    // two states differ.
    const int count = a.texUnitCount < kFixedFunctionMaxStages ? a.texUnitCount : kFixedFunctionMaxStages;
    for (int i = 0; i < count; ++i)
    {
        ORVEL_FF_COMPARE(a.texUnitCube[i], b.texUnitCube[i]);
        // Compared as unsigned, so a negative value would sort after the positive ones.
        ORVEL_FF_COMPARE(std::uint32_t(a.texUnitTexGen[i]), std::uint32_t(b.texUnitTexGen[i]));
        if (withCombiners)
        {
            ORVEL_FF_COMPARE(a.texUnitColorCombiner[i], b.texUnitColorCombiner[i]);
            ORVEL_FF_COMPARE(a.texUnitAlphaCombiner[i], b.texUnitAlphaCombiner[i]);
        }
    }
    decided = false;
    return false;
}
} // namespace

bool FixedFunctionStateLess::operator()(const FixedFunctionState& a, const FixedFunctionState& b) const
{
    bool decided;
    bool less = CompareVertexFields(a, b, decided);
    if (decided)
        return less;
    less = CompareStages(a, b, true, decided);
    if (decided)
        return less;
    return a.alphaTest < b.alphaTest;
}

bool FixedFunctionVertexLess::operator()(const FixedFunctionState& a, const FixedFunctionState& b) const
{
    bool decided;
    bool less = CompareVertexFields(a, b, decided);
    if (decided)
        return less;
    // When nothing differs this returns false, which marks the states as equivalent. Combiners and
    // alpha test are left out, so states differing only there share a vertex key.
    return CompareStages(a, b, false, decided);
}

bool FixedFunctionFragmentLess::operator()(const FixedFunctionState& a, const FixedFunctionState& b) const
{
    // Fog is the one field from CompareVertexFields that also counts here; lighting and
    // colour-material differences do not split fragment keys.
    if (a.fogMode != b.fogMode)
        return a.fogMode < b.fogMode;
    bool decided;
    bool less = CompareStages(a, b, true, decided);
    if (decided)
        return less;
    return a.alphaTest < b.alphaTest;
}

#undef ORVEL_FF_COMPARE
