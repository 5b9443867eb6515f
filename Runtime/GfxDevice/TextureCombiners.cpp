/*
 * Unpacks a packed texture combiner into separate sources, operands, operation and scale, with one
 * bit of the operation field choosing between the two-argument and three-argument layouts.
 */
#include "Runtime/GfxDevice/TextureCombiners.h"

DecodedTextureCombiner DecodeTextureCombiner(TextureCombiner combiner)
{
    DecodedTextureCombiner d;
    const std::uint32_t a = GetCombinerArgA(combiner);
    const std::uint32_t b = GetCombinerArgB(combiner);
    const std::uint32_t op = GetCombinerOperationField(combiner);
    d.sourceA = int(a & kCombinerArgSourceMask);
    d.operandA = int(a >> 2);
    d.sourceB = int(b & kCombinerArgSourceMask);
    d.operandB = int(b >> 2);
    d.scale = int(GetCombinerScale(combiner));
    d.unsupportedKind = false;
    if (op & kCombinerThreeArgBit)
    {
        d.sourceC = int(op & 3u);
        // Maps the two bits 0 to 3 onto the odd codes 1, 3, 5 and 7.
        d.operandC = 1 + 2 * int((op >> 3) & 3u);
        switch ((op >> 5) & 3u)
        {
            case 0: d.operation = kCombinerLerp; break;
            case 1: d.operation = kCombinerMultiplyAdd; break;
            case 3: d.operation = kCombinerMultiplySub; break;
            // Only the value 2 gets here; it decodes as a lerp, and the flag tells it from a real
            // one.
            default: d.operation = kCombinerLerp; d.unsupportedKind = true; break;
        }
    }
    else
    {
        d.sourceC = -1;
        d.operandC = -1;
        d.operation = int(op);
    }
    return d;
}
