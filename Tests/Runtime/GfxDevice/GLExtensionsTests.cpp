/*
 * Checks how extension names are matched against a blank-separated list and how optional entry
 * points are found. The matching test works on plain strings, while the other two need a GL
 * context. Those two install a substitute, either a lookup function or an extension string, and
 * pass nullptr afterwards to return to the driver's own.
 */
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <cstring>

using namespace gltest;

TEST(FindExtensionInString, MatchesWholeWordsOnly)
{
    const char* list = "GL_OES_depth24_ext GL_EXT_a GL_OES_mapbuffer GL_EXT_last";
    struct Case { const char* name; bool found; };
    const Case cases[] = {
        { "GL_OES_mapbuffer", true },
        { "GL_EXT_last", true },
        { "GL_EXT_a", true },
        { "GL_OES_depth24", false }, // only as the start of a longer name
        { "OES_mapbuffer", false },  // only as the end of a longer name
        { "GL_EXT_a GL_OES_mapbuffer", false }, // names never contain blanks
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindExtensionInString(list, c.name), c.found) << c.name;
    EXPECT_FALSE(FindExtensionInString(list, nullptr));
    EXPECT_FALSE(FindExtensionInString(nullptr, "GL_EXT_a"));
    // A later whole-word occurrence after a partial one still counts.
    EXPECT_TRUE(FindExtensionInString("GL_X_long GL_X", "GL_X"));
}

namespace
{
int gLookups = 0;
void* CountingLookup(const char* name)
{
    ++gLookups;
    // The function's own address serves as a recognisable non-null result. It is only compared,
    // never called as glMapBufferOES.
    return std::strcmp(name, "glMapBufferOES") == 0 ? reinterpret_cast<void*>(&CountingLookup) : nullptr;
}
} // namespace

using GLExtensionsTest = GLContextTest;

TEST_F(GLExtensionsTest, EntryPointLookupIsReplaceable)
{
    gLookups = 0;
    SetGLProcAddressLookup(&CountingLookup);
    GLExtensionEntryPoints entryPoints = {};
    LoadGLExtensionEntryPoints(entryPoints);
    // Dividing by the pointer size gives the number of members, which holds only while the struct
    // consists of pointers. Each one is looked up exactly once.
    EXPECT_EQ(gLookups, int(sizeof(GLExtensionEntryPoints) / sizeof(void*)));
    EXPECT_EQ(reinterpret_cast<void*>(entryPoints.mapBuffer), reinterpret_cast<void*>(&CountingLookup));
    EXPECT_EQ(entryPoints.unmapBuffer, nullptr);
    EXPECT_EQ(entryPoints.bindVertexArray, nullptr);

    SetGLProcAddressLookup(nullptr); // back to the driver's
    LoadGLExtensionEntryPoints(entryPoints);
    EXPECT_NE(entryPoints.bindVertexArray, nullptr);
    EXPECT_NE(entryPoints.generateMipmapOES, nullptr);
}

TEST_F(GLExtensionsTest, ExtensionStringIsQueriedOnceAndCanBeReplaced)
{
    EXPECT_TRUE(IsGLExtensionSupported("GL_OES_packed_depth_stencil"));
    {
        GLCallRecorder calls;
        EXPECT_TRUE(IsGLExtensionSupported("GL_OES_vertex_array_object"));
        EXPECT_FALSE(IsGLExtensionSupported("GL_IMG_texture_compression_pvrtc"));
        // The query before this block already fetched the string, so hits and misses alike are
        // answered without a GL call.
        EXPECT_EQ(calls.Count(), 0u);
    }
    SetGLExtensionStringOverride("GL_IMG_texture_compression_pvrtc");
    EXPECT_TRUE(IsGLExtensionSupported("GL_IMG_texture_compression_pvrtc"));
    EXPECT_FALSE(IsGLExtensionSupported("GL_OES_packed_depth_stencil"));
    SetGLExtensionStringOverride(nullptr);
    GLCallRecorder calls;
    EXPECT_TRUE(IsGLExtensionSupported("GL_OES_packed_depth_stencil"));
    // Dropping the override makes the driver's string be fetched anew, once.
    EXPECT_EQ(calls.CountOf("glGetString"), 1u);
}
