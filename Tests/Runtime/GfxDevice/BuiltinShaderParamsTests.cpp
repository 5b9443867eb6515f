/*
 * Checks the tables that tie built-in shader parameter names to fixed slots, in both directions.
 * Names and their aliases go through the Find functions to an index, and the index goes back
 * through the Get functions to a single name. The Add functions are then tried on a
 * BuiltinParamIndices, where a recognised name records a uniform location and size and other names
 * are refused. The last test stands apart and looks only at the starting values of
 * BuiltinShaderParamValues.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <gtest/gtest.h>

#include <cstring>

class BuiltinShaderParamsTest : public ::testing::Test
{
protected:
    void SetUp() override { BuiltinShaderParamNames::Init(); }
};

TEST_F(BuiltinShaderParamsTest, NamesAndAliasesFindTheirSlots)
{
    // A function pointer per row lets one table drive the vector, matrix, per-draw matrix, object
    // scale and texture lookups, which keep separate index ranges.
    struct Case { bool (*find)(const char*, int*); const char* name; int index; };
    const Case cases[] = {
        { FindBuiltinVectorParam, "glstate_light2_position", 10 },
        { FindBuiltinVectorParam, "orvel_LightPosition2", 10 },
        { FindBuiltinVectorParam, "glstate_light3_attenuation", 27 },
        { FindBuiltinVectorParam, "glstate_light0_diffuse", 0 },
        { FindBuiltinVectorParam, "_Time", 63 },
        { FindBuiltinVectorParam, "_glesFrontMaterial.shininess", 114 },
        { FindBuiltinVectorParam, "orvel_RandomRotation16_TexelSize", 100 },
        { FindBuiltinMatrixParam, "orvel_World2Shadow0", 5 },
        { FindBuiltinMatrixParam, "_World2Shadow", 5 },
        { FindBuiltinMatrixParam, "orvel_World2Shadow3", 8 },
        { FindBuiltinMatrixParam, "_LightMatrix0", 14 },
        { FindBuiltinPerDrawMatrixParam, "_Object2World", 2 },
        { FindBuiltinPerDrawMatrixParam, "glstate_matrix_texture7", 13 },
        { FindBuiltinPerDrawMatrixParam, "_glesNormalMatrix", 14 },
        { FindBuiltinObjectScaleParam, "orvel_Scale", 0 },
        { FindBuiltinTexEnvParam, "greyscaleRamp", 6 },
        { FindBuiltinTexEnvParam, "orvel_RandomRotation16", 13 },
    };
    for (const Case& c : cases)
    {
        int index = -1;
        EXPECT_TRUE(c.find(c.name, &index)) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST_F(BuiltinShaderParamsTest, UnknownNamesLeaveTheIndexAlone)
{
    // 77 is a marker: a failed lookup that wrote to its output would change it before the final
    // check.
    int index = 77;
    // This name exists, but as a per-draw matrix, so the plain matrix lookup must refuse it.
    EXPECT_FALSE(FindBuiltinMatrixParam("_Object2World", &index));
    EXPECT_FALSE(FindBuiltinVectorParam("glstate_light4_position", &index)); // aliases stop at light 3
    EXPECT_FALSE(FindBuiltinVectorParam("_time", &index));
    EXPECT_FALSE(FindBuiltinTexEnvParam(nullptr, &index));
    EXPECT_EQ(index, 77);
}

TEST_F(BuiltinShaderParamsTest, IndexToNameGivesNoAliases)
{
    EXPECT_STREQ(GetBuiltinVectorParamName(117), "_glesFogParams");
    EXPECT_STREQ(GetBuiltinVectorParamName(10), "orvel_LightPosition2");
    // Slot 5 is found by two names, yet the way back gives only this one.
    EXPECT_STREQ(GetBuiltinMatrixParamName(5), "_World2Shadow");
    EXPECT_STREQ(GetBuiltinPerDrawMatrixName(0), "glstate_matrix_mvp");
    EXPECT_STREQ(GetBuiltinTexEnvParamName(0), "white");
    EXPECT_EQ(GetBuiltinVectorParamName(118), nullptr);
    EXPECT_EQ(GetBuiltinMatrixParamName(-1), nullptr);
    // Every vector name finds its own index back.
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam(GetBuiltinVectorParamName(i), &index)) << i;
        EXPECT_EQ(index, i);
    }
}

TEST_F(BuiltinShaderParamsTest, PerDrawMatrixAndObjectScaleLocations)
{
    BuiltinParamIndices indices;
    // -1 means unset, because 0 is a valid uniform location in GL.
    EXPECT_EQ(indices.mat[kShaderMatMVP].location, -1);
    EXPECT_TRUE(AddPerDrawMatrixParam(indices, "glstate_matrix_mvp", 4, 4, 4));
    EXPECT_EQ(indices.mat[kShaderMatMVP].location, 4);
    EXPECT_EQ(indices.mat[kShaderMatMVP].rows, 4);
    EXPECT_TRUE(AddPerDrawMatrixParam(indices, "_glesNormalMatrix", 9, 3, 3));
    EXPECT_EQ(indices.mat[kShaderMatNormalMatrix].columns, 3);
    EXPECT_FALSE(AddPerDrawMatrixParam(indices, "orvel_MatrixV", 5, 4, 4));
    EXPECT_FALSE(AddObjectScaleParam(indices, "glstate_matrix_mvp", 6, 4));
    EXPECT_TRUE(AddObjectScaleParam(indices, "orvel_Scale", 6, 3));
    // The object scale shares the mat array with the matrices, and its dimension of 3 lands in
    // rows.
    EXPECT_EQ(indices.mat[kShaderInstanceObjectScale].location, 6);
    EXPECT_EQ(indices.mat[kShaderInstanceObjectScale].rows, 3);
}

TEST(BuiltinShaderParamValues, StartZeroedWithFourLightPositionsOnX)
{
    BuiltinShaderParamValues values;
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        // The four light positions start as (1, 0, 0, 0), every other vector as zero.
        const float x = (i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 4) ? 1.0f : 0.0f;
        EXPECT_EQ(values.vectors[i], Vector4f(x, 0.0f, 0.0f, 0.0f)) << i;
    }
    EXPECT_EQ(values.objectScale, Vector4f::zero);
    EXPECT_EQ(values.matrices[kShaderMatViewProj][0], 0.0f);
}
