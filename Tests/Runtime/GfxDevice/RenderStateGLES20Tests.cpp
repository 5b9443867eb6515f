/*
 * Checks how the device turns state descriptions into objects and applies them. The Create calls
 * return one shared object per distinct description; the Set calls send GL only what differs from
 * the state the device has cached. Tests therefore look from two sides: GL queries show what
 * really took effect, and a GLCallRecorder shows how many calls it took. Direct gl calls bypass
 * the cache, so tests change GL behind the device's back only after ForgetCachedState.
 */
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

using namespace gltest;

using RenderStateGLES20Test = GLES20DeviceTest;

namespace
{
// Alpha is left out of the write mask, so the colour mask this state sets can be told apart from
// the default one, which writes all four channels.
GfxBlendState AlphaBlend()
{
    GfxBlendState desc;
    desc.srcBlend = desc.srcBlendAlpha = kBlendSrcAlpha;
    desc.dstBlend = desc.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    desc.renderTargetWriteMask = kColorWriteR | kColorWriteG | kColorWriteB;
    return desc;
}

void ExpectColorMask(bool r, bool g, bool b, bool a)
{
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] != 0, r);
    EXPECT_EQ(mask[1] != 0, g);
    EXPECT_EQ(mask[2] != 0, b);
    EXPECT_EQ(mask[3] != 0, a);
}
} // namespace

// Pointers are compared, not contents: equal descriptions must give the same object, so that
// applying it again can be recognised. Every field counts, even alphaToMask, which makes no
// difference to the GL calls.
TEST_F(RenderStateGLES20Test, OneObjectPerDescription)
{
    GfxBlendState a = AlphaBlend();
    GfxBlendState b = AlphaBlend();
    EXPECT_EQ(Device().CreateBlendState(a), Device().CreateBlendState(b));
    b.alphaToMask = 1;
    EXPECT_NE(Device().CreateBlendState(a), Device().CreateBlendState(b));

    GfxDepthState d;
    EXPECT_EQ(Device().CreateDepthState(d), Device().CreateDepthState(GfxDepthState()));
    GfxStencilState s;
    s.stencilEnable = true;
    EXPECT_EQ(Device().CreateStencilState(s), Device().CreateStencilState(s));
    EXPECT_NE(Device().CreateStencilState(s), Device().CreateStencilState(GfxStencilState()));
    GfxRasterState r;
    EXPECT_EQ(Device().CreateRasterState(r), Device().CreateRasterState(GfxRasterState()));
}

TEST_F(RenderStateGLES20Test, BlendStateReachesGLOnceAndAgainAfterForgettingTheCache)
{
    const DeviceBlendState* blend = Device().CreateBlendState(AlphaBlend());
    {
        GLCallRecorder calls;
        Device().SetBlendState(blend, 0.0f);
        EXPECT_GT(calls.Count(), 0u);
    }
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    ExpectColorMask(true, true, true, false);

    {
        GLCallRecorder calls;
        Device().SetBlendState(blend, 0.0f);
        // Nothing has changed since the last call, so not a single call may go out.
        EXPECT_EQ(calls.Count(), 0u);
    }

    // A reset leaves GL unknown: the same object must be sent in full again.
    Device().ForgetCachedState();
    // GL is put into the opposite of what the object asks for. If the device still trusted its old
    // cache it would send nothing, and blending would stay off.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    GLCallRecorder calls;
    Device().SetBlendState(blend, 0.0f);
    EXPECT_EQ(calls.CountOf("glBlendFuncSeparate"), 1u);
    EXPECT_EQ(calls.CountOf("glEnable"), 1u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
}

TEST_F(RenderStateGLES20Test, DescriptionsThatDifferOnlyInAlphaToMaskApplyIdentically)
{
    GfxBlendState a = AlphaBlend();
    GfxBlendState b = a;
    b.alphaToMask = 1;
    Device().SetBlendState(Device().CreateBlendState(a), 0.0f);
    // These are two different objects, so the device cannot skip the work by comparing pointers.
    // No calls means that each value was compared with the cache.
    GLCallRecorder calls;
    Device().SetBlendState(Device().CreateBlendState(b), 0.0f);
    EXPECT_EQ(calls.Count(), 0u);
}

TEST_F(RenderStateGLES20Test, OneZeroBlendingIsOffWhateverItsEquations)
{
    // Turns blending on first; otherwise the check that it is off would pass without the device
    // doing anything.
    Device().SetBlendState(Device().CreateBlendState(AlphaBlend()), 0.0f);
    GfxBlendState opaque;
    // The default factors are one and zero. Reverse subtract would compute destination * 0 -
    // source * 1, but the factors alone decide: blending goes off and the equation is not sent.
    opaque.blendOp = kBlendOpRevSub;
    GLCallRecorder calls;
    Device().SetBlendState(Device().CreateBlendState(opaque), 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(calls.CountOf("glBlendEquationSeparate"), 0u);
    ExpectColorMask(true, true, true, true);
}

TEST_F(RenderStateGLES20Test, MinMaxEquationsNeedTheExtension)
{
    GfxBlendState desc = AlphaBlend();
    desc.blendOp = desc.blendOpAlpha = kBlendOpMax;
    const DeviceBlendState* maxBlend = Device().CreateBlendState(desc);

    // The object already exists when the flag changes, so the capability is read when the state is
    // applied, not when it is created. Without it the equation falls back to add.
    GetGraphicsCaps().hasBlendMinMax = false;
    Device().SetBlendState(maxBlend, 0.0f);
    EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);

    GetGraphicsCaps().hasBlendMinMax = true;
    // The same object is current, so without this the next call could be skipped as a repeat.
    Device().ForgetCachedState();
    Device().SetBlendState(maxBlend, 0.0f);
    EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_MAX_EXT);
}

TEST_F(RenderStateGLES20Test, LowAlphaTestIsSkippedWhereTheDriverWantsIt)
{
    GfxBlendState desc;
    desc.alphaTest = kFuncGreater;
    const DeviceBlendState* object = Device().CreateBlendState(desc);
    Device().SetBlendState(object, 0.005f);
    // Read from the device's own state, because OpenGL ES 2.0 has no fixed alpha test that could
    // be queried.
    EXPECT_EQ(Device().GetState().alphaFunc, kFuncGreater);

    GetGraphicsCaps().skipLowAlphaTest = true;
    // A new reference value, so the call is not a repeat of the one above. 0.006 is low enough to
    // drop the test, while 0.5 below keeps it.
    Device().SetBlendState(object, 0.006f);
    EXPECT_EQ(Device().GetState().alphaFunc, kFuncDisabled);
    Device().SetBlendState(object, 0.5f);
    EXPECT_EQ(Device().GetState().alphaFunc, kFuncGreater);
    EXPECT_FLOAT_EQ(Device().GetState().alphaValue, 0.5f);
}

// Never and disabled are different things: never keeps the test on and rejects every fragment,
// disabled switches the test off and lets every fragment pass.
TEST_F(RenderStateGLES20Test, DepthNeverRejectsEverythingAndDisabledTurnsTheTestOff)
{
    GfxDepthState never;
    never.depthFunc = kFuncNever;
    never.depthWrite = false;
    Device().SetDepthState(Device().CreateDepthState(never));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_NEVER);
    EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_FALSE);

    GfxDepthState off;
    off.depthFunc = kFuncDisabled;
    off.depthWrite = true;
    Device().SetDepthState(Device().CreateDepthState(off));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // This is only the mask; GL does not write depth while the depth test is off, whatever the
    // mask says.
    EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_TRUE);

    // Follows the disabled state on purpose, so the test has to be switched on again as well as
    // given a new function.
    GfxDepthState lequal;
    lequal.depthFunc = kFuncLEqual;
    const DeviceDepthState* object = Device().CreateDepthState(lequal);
    Device().SetDepthState(object);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LEQUAL);
    GLCallRecorder calls;
    Device().SetDepthState(object);
    EXPECT_EQ(calls.Count(), 0u);
}

TEST_F(RenderStateGLES20Test, ForgettingTheCacheSendsTheCurrentDepthAndStencilAgain)
{
    GfxDepthState depthDesc;
    depthDesc.depthFunc = kFuncGreater;
    const DeviceDepthState* depth = Device().CreateDepthState(depthDesc);
    GfxStencilState stencilDesc;
    stencilDesc.stencilEnable = true;
    const DeviceStencilState* stencil = Device().CreateStencilState(stencilDesc);
    Device().SetDepthState(depth);
    Device().SetStencilState(stencil, 3);

    // The device must forget which objects are current as well as the cached values, since the
    // same two pointers are passed again below.
    Device().ForgetCachedState();
    glDepthFunc(GL_LESS);
    glDisable(GL_STENCIL_TEST);
    Device().SetDepthState(depth);
    Device().SetStencilState(stencil, 3);
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_GREATER);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(RenderStateGLES20Test, StencilStateAppliesBothFacesAndItsReference)
{
    GfxStencilState desc;
    desc.stencilEnable = true;
    // The two masks differ, and so do the operations for each case, so a swapped argument shows up
    // in the queries below.
    desc.readMask = 0x3C;
    desc.writeMask = 0x0F;
    desc.stencilFuncFront = kFuncEqual;
    desc.stencilPassOpFront = kStencilOpReplace;
    desc.stencilFailOpFront = kStencilOpIncrWrap;
    desc.stencilZFailOpFront = kStencilOpInvert;
    desc.stencilFuncBack = kFuncNotEqual;
    // The saturating form maps to GL_DECR, which stops at zero, while the wrapping increment above
    // maps to GL_INCR_WRAP.
    desc.stencilPassOpBack = kStencilOpDecrSat;
    const DeviceStencilState* object = Device().CreateStencilState(desc);
    Device().SetStencilState(object, 7);

    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GetInt(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(GetInt(GL_STENCIL_REF), 7);
    EXPECT_EQ(GetInt(GL_STENCIL_VALUE_MASK), 0x3C);
    EXPECT_EQ(GetInt(GL_STENCIL_WRITEMASK), 0x0F);
    EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_EQ(GetInt(GL_STENCIL_FAIL), GL_INCR_WRAP);
    EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_FAIL), GL_INVERT);
    EXPECT_EQ(GetInt(GL_STENCIL_BACK_FUNC), GL_NOTEQUAL);
    EXPECT_EQ(GetInt(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_DECR);

    {
        GLCallRecorder calls;
        Device().SetStencilState(object, 7);
        EXPECT_EQ(calls.Count(), 0u);
    }
    // The object is the same but the reference is not, so the call must not be skipped, and both
    // faces have to get the new value.
    Device().SetStencilState(object, 9);
    EXPECT_EQ(GetInt(GL_STENCIL_REF), 9);
    EXPECT_EQ(GetInt(GL_STENCIL_BACK_REF), 9);
}

TEST_F(RenderStateGLES20Test, RasterStateCullsAndBiases)
{
    GfxRasterState front;
    front.cullMode = kCullFront;
    front.depthBias = 2;
    // The slope value becomes the polygon offset factor and the constant bias its units. The
    // values 1 and 2 differ so that a swap would be noticed.
    front.slopeScaledDepthBias = 1.0f;
    Device().SetRasterState(Device().CreateRasterState(front));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FLOAT_EQ(GetFloat(GL_POLYGON_OFFSET_FACTOR), 1.0f);
    EXPECT_FLOAT_EQ(GetFloat(GL_POLYGON_OFFSET_UNITS), 2.0f);

    // The bias fields keep their defaults here, and the polygon offset set above has to be
    // switched off again.
    GfxRasterState off;
    off.cullMode = kCullOff;
    const DeviceRasterState* object = Device().CreateRasterState(off);
    Device().SetRasterState(object);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLCallRecorder calls;
    Device().SetRasterState(object);
    EXPECT_EQ(calls.Count(), 0u);
}

// Null means "no change" for all four kinds of state; it does not reset GL to defaults.
TEST_F(RenderStateGLES20Test, NullStateObjectsLeaveGLAlone)
{
    GLCallRecorder calls;
    Device().SetBlendState(nullptr, 0.0f);
    Device().SetDepthState(nullptr);
    Device().SetStencilState(nullptr, 0);
    Device().SetRasterState(nullptr);
    EXPECT_EQ(calls.Count(), 0u);
}

TEST_F(RenderStateGLES20Test, ClearingColourAndDepthForgetsTheirCurrentObjects)
{
    const DeviceBlendState* blend = Device().CreateBlendState(AlphaBlend()); // writes RGB only
    GfxDepthState noWrite;
    noWrite.depthWrite = false;
    const DeviceDepthState* depth = Device().CreateDepthState(noWrite);
    // Closes the alpha channel and depth writes. glClear obeys these masks, so Clear has to open
    // them itself or it would leave alpha and depth as they were.
    Device().SetBlendState(blend, 0.0f);
    Device().SetDepthState(depth);

    const float color[4] = { 0, 0, 0, 0 };
    Device().Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    ExpectColorMask(true, true, true, true);
    EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_TRUE);

    // The same objects as before the clear. If the device still took them for current, it would
    // skip them and leave the masks open.
    Device().SetBlendState(blend, 0.0f);
    Device().SetDepthState(depth);
    ExpectColorMask(true, true, true, false);
    EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_FALSE);
}

TEST_F(RenderStateGLES20Test, StencilClearOpensTheWriteMaskAndReappliesTheStencilObject)
{
    GfxStencilState desc;
    desc.stencilEnable = true;
    // With only the low four bits writable, a clear to 0xAB would store just 0xB in them and keep
    // the old high bits, so Clear has to open the mask to 0xFF.
    desc.writeMask = 0x0F;
    const DeviceStencilState* object = Device().CreateStencilState(desc);
    Device().SetStencilState(object, 1);

    const float color[4] = { 0, 0, 0, 0 };
    Device().Clear(kGfxClearStencil, color, 1.0f, 0xAB);
    EXPECT_EQ(GetInt(GL_STENCIL_WRITEMASK), 0xFF);
    EXPECT_EQ(GetInt(GL_STENCIL_CLEAR_VALUE), 0xAB);
    {
        GLCallRecorder calls;
        Device().Clear(kGfxClearStencil, color, 1.0f, 0xAB);
        EXPECT_EQ(calls.CountOf("glStencilMask"), 0u); // the cached mask is already open
    }
    // Object and reference are unchanged, yet the call must go through, because the clear replaced
    // the write mask.
    Device().SetStencilState(object, 1);
    EXPECT_EQ(GetInt(GL_STENCIL_WRITEMASK), 0x0F);
}

// Mirroring and the user flip each reverse the winding, so together they cancel out: clockwise,
// then counter-clockwise with mirroring, then clockwise again with both.
TEST_F(RenderStateGLES20Test, FrontFaceFollowsMirroringAndUserFlip)
{
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
    Device().SetTransformFlags(0, true);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
    Device().SetFlipFrontFace(true);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
    GLCallRecorder calls;
    Device().SetFlipFrontFace(true);
    // The first argument changes but mirroring does not, so the front face stays as it is and no
    // call is sent.
    Device().SetTransformFlags(1, true);
    EXPECT_EQ(calls.Count(), 0u);
}

TEST_F(RenderStateGLES20Test, SyncDepthTestDisabledMakesTheNextDepthStateApplyAgain)
{
    const DeviceDepthState* depth = Device().CreateDepthState(GfxDepthState());
    Device().SetDepthState(depth);
    // Switches the depth test off outside any state object, so the device may no longer treat the
    // last depth object as applied. Otherwise the repeated SetDepthState would be skipped and the
    // test would stay off.
    Device().SyncDepthTestDisabled();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    Device().SetDepthState(depth);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LESS);
}
