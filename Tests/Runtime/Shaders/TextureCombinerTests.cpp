/*
 * Checks two decoders: one splits a packed texture combiner into sources, operands, operation and
 * scale, the other sorts GPU program names and program text into kinds. Both are tested on values
 * alone, without a device.
 */
#include "Runtime/GfxDevice/GpuProgramKinds.h"
#include "Runtime/GfxDevice/TextureCombiners.h"

#include <gtest/gtest.h>

TEST(TextureCombiners, DecodeFields)
{
    // texture * primary, scale 2
    DecodedTextureCombiner d = DecodeTextureCombiner(0x02010103);
    EXPECT_EQ(d.sourceA, kCombinerSourceTexture);
    EXPECT_EQ(d.operandA, kCombinerOperandColor);
    EXPECT_EQ(d.sourceB, kCombinerSourcePrimary);
    EXPECT_EQ(d.operation, kCombinerModulate);
    EXPECT_EQ(d.scale, 2);
    // A combiner with two arguments reports -1 for the third source.
    EXPECT_EQ(d.sourceC, -1);

    // alpha of the texture: operand 1; "one minus" alpha: operand 3
    d = DecodeTextureCombiner(MakeAlphaCombiner(MakeTextureCombiner(int(kCombinerSourceTexture) | kCombinerArgOneMinus, 0, 0, 1)));
    // The one-minus flag was set on the first argument alone, so the second keeps plain alpha.
    EXPECT_EQ(d.operandA, kCombinerOperandOneMinusAlpha);
    EXPECT_EQ(d.operandB, kCombinerOperandAlpha);

    // previous * texture + primary: multiply-add with C = texture, taken as alpha
    d = DecodeTextureCombiner(0x0100A103);
    EXPECT_EQ(d.operation, kCombinerMultiplyAdd);
    EXPECT_EQ(d.sourceA, kCombinerSourcePrevious);
    EXPECT_EQ(d.sourceB, kCombinerSourcePrimary);
    EXPECT_EQ(d.sourceC, kCombinerSourceTexture);
    EXPECT_EQ(d.operandC, kCombinerOperandAlpha);

    EXPECT_EQ(DecodeTextureCombiner(0x01018200).operation, kCombinerLerp);
    EXPECT_EQ(DecodeTextureCombiner(0x0101EA03).operation, kCombinerMultiplySub);
    EXPECT_EQ(DecodeTextureCombiner(0x0101EA03).operandC, kCombinerOperandOneMinusAlpha);
    d = DecodeTextureCombiner(0x0101C403);
    // The operation still reads as lerp here; only unsupportedKind tells this combiner from a
    // usable one.
    EXPECT_EQ(d.operation, kCombinerLerp);
    EXPECT_TRUE(d.unsupportedKind);
}

TEST(GpuProgramKinds, KindsAndTextTags)
{
    EXPECT_EQ(GpuProgramKindFromString("vp"), kGpuProgramVertex);
    EXPECT_EQ(GpuProgramKindFromString("dp"), kGpuProgramDomain);
    // Names must match whole and in lower case; a trailing blank is enough to fail.
    EXPECT_EQ(GpuProgramKindFromString("VP"), kGpuProgramNone);
    EXPECT_EQ(GpuProgramKindFromString("vp "), kGpuProgramNone);
    EXPECT_STREQ(GetGpuProgramKindString(kGpuProgramFragment), "fp");
    EXPECT_STREQ(GetGpuProgramKindString(9), "");

    // "!!GLES" is a prefix of "!!GLES3", so the longer tag has to be told apart first.
    EXPECT_EQ(GetGpuProgramTextKind("!!GLES3 x"), kGpuProgramTextGLES3);
    EXPECT_EQ(GetGpuProgramTextKind("!!GLES x"), kGpuProgramTextGLES);
    // The tag is recognised even behind a leading "3.0-".
    EXPECT_EQ(GetGpuProgramTextKind("3.0-!!ARBfp1.0"), kGpuProgramTextARBFragment);
    EXPECT_EQ(GetGpuProgramTextKind("vs_4_0_level_9_1"), kGpuProgramTextD3D);
    EXPECT_EQ(GetGpuProgramTextKind("agal_ps"), kGpuProgramTextConsole);
    EXPECT_EQ(GetGpuProgramTextKind(""), kGpuProgramTextUnrecognized);

    // The answer depends on the text and the number together: the same "!!GLES" text is accepted
    // with 8 and 10 but refused with 7.
    EXPECT_TRUE(DetectGpuProgramType("!!GLES\n", 8));
    EXPECT_FALSE(DetectGpuProgramType("!!GLES3\n", 8));
    EXPECT_FALSE(DetectGpuProgramType("!!GLES\n", 7));
    EXPECT_TRUE(DetectGpuProgramType("!!GLES\n", 10));
    EXPECT_FALSE(DetectGpuProgramType("ps_2_0", 8));
    EXPECT_TRUE(DetectGpuProgramType("ps_2_0", 4));
    // Error text and unrecognised text are both accepted with 8, unlike the known but unsuitable
    // tag in the last check.
    EXPECT_TRUE(DetectGpuProgramType("!!error", 8));
    EXPECT_TRUE(DetectGpuProgramType("garbage", 8));
    EXPECT_FALSE(DetectGpuProgramType("!!ATIfs1.0", 8));
}
