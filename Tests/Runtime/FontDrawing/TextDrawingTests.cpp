// Text drawn on the ES 2.0 device of a headless context through the font shader, read back by
// pixels: a static font over an atlas made here, the built-in dynamic font loaded from a built-in
// resource file written here, and a dynamic font's glyph texture as the device holds it after
// sub-rectangle uploads and after whole uploads.
//
// Alpha8 is not colour-renderable, so glyph textures are checked by drawing them.

#include <fstream>
#include <map>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Filters/Misc/BuiltinFontResources.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextFormat.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DFontUploads.h"
#include "Tests/Runtime/Filters/Misc/TestFontBuilder.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tools/DataBuilder/BuiltinFonts.h"

using namespace shadertest;

namespace
{
    const char* const kResourcesPath = "library/orvel default resources";

    class TextDrawing : public AssetTest
    {
    protected:
        void SetUp() override
        {
            AssetTest::SetUp();
            // A fatal failure in the base SetUp only returns from that function, so without this
            // check the lines below would run on a fixture that is half set up.
            if (HasFatalFailure())
                return;
            TextMeshGenerator::Flush();
            // Text space: pixels, x to the right and y downward from the top left corner.
            Matrix4x4f projection;
            // Bottom 48 and top 0 turn y downward, one unit per pixel. Reads count rows from the
            // bottom, so Coverage flips them: text row 15 is read as row 32.
            projection.SetOrtho(0.0f, 64.0f, 48.0f, 0.0f, -1.0f, 1.0f);
            Device().SetProjectionMatrix(projection);
            Clear(0, 0, 0);
        }
        void TearDown() override
        {
            // Generators go first, while the fonts they were laid out with still exist.
            TextMeshGenerator::Flush();
            GetBuiltinResourceManager().Clear();
            for (Object* object : m_Made)
                DestroySingleObject(object);
            DestroyAll(ClassID(Font));
            DestroyAll(ClassID(Texture2D));
            // The capabilities are shared by the process, so the flag one test sets would
            // otherwise carry over into the next.
            GetGraphicsCaps().avoidPartialTextureUploads = false;
            AssetTest::TearDown();
        }

        template<class T>
        T* Make(MemLabelId label)
        {
            // The result is not entered in m_Made. Fonts and textures are picked up by the
            // DestroyAll calls in TearDown, so using this for another class calls for clean-up of
            // its own.
            T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, label, kCreateObjectDefault));
            object->Reset();
            object->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            return object;
        }
        Material* FontMaterial(Texture2D* texture)
        {
            Material* material = Material::CreateForShader(NewShader(GetFontShaderSource()), 0);
            material->SetTexture(FastPropertyName("_MainTex"), texture);
            // A white tint over the black clear makes the red channel of a pixel equal to the
            // glyph's alpha, which is what Coverage relies on.
            material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
            return material;
        }
        // Draws the generator with the material, its origin at (x, y) of text space.
        void Draw(TextMeshGenerator& generator, Material& material, float x, float y)
        {
            Matrix4x4f world;
            world.SetTranslate(Vector3f(x, y, 0.0f));
            Device().SetWorldMatrix(world);
            // The pass is applied after the world matrix is set and before the geometry is drawn,
            // and the tests go through here to keep that order.
            material.ApplyPass(0);
            generator.RenderRaw();
        }
        // The red channel of the pixel at (x, y) of text space (rows counted from the top).
        int Coverage(int x, int y) { return Read(x, 47 - y)[0]; }

        std::vector<Object*> m_Made;
    };

    std::vector<std::uint8_t> ReadFile(const std::string& path)
    {
        // A file that cannot be opened gives an empty vector, which the caller has to check.
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

TEST_F(TextDrawing, TwoGlyphsOfAHandMadeAtlasDrawWhereTheLayoutPutsThem)
{
    // A 16 x 8 atlas: 'A' is the left half at full alpha, 'B' the right half at half alpha.
    Texture2D* atlas = Make<Texture2D>(kMemTexture);
    ASSERT_TRUE(Texture2DInitAlpha8Image(*atlas, 16, 8));
    std::vector<std::uint8_t> texels(16 * 8);
    // Every row is the same, so the test tells left from right in the atlas but not top from
    // bottom.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            texels[std::size_t(y * 16 + x)] = x < 8 ? 255 : 128;
    Texture2DUploadAlpha8Region(*atlas, texels.data(), 16, 0, 0, 16, 8);
    Texture2DApplyPixelCopy(*atlas);
    atlas->SetFilterMode(0);

    // 8 x 10 quads standing on the pen line; advances of 10.
    Font* font = Make<Font>(kMemFont);
    font->m_FontSize = 16;
    font->m_LineSpacing = 16.0f;
    dynamic_array<CharacterInfo> rects(kMemFont);
    for (int i = 0; i < 2; ++i)
    {
        CharacterInfo glyph;
        glyph.index = UInt32('A' + i);
        glyph.width = 10.0f;
        // The top is 10 above the pen line and the negative height runs down to it. The quad is 8
        // wide and the advance 10, which leaves a gap of 2 pixels.
        glyph.vert = Rectf(0.0f, 10.0f, 8.0f, -10.0f);
        // 'A' takes u from 0 to 0.5 and 'B' from 0.5 to 1, matching the two halves of the atlas.
        glyph.uv = Rectf(0.5f * float(i), 0.0f, 0.5f, 1.0f);
        rects.push_back(glyph);
    }
    font->SetCharacterRects(rects);
    Material* material = FontMaterial(atlas);
    font->m_DefaultMaterial = material;
    font->m_Texture = atlas;

    TextMeshGenerator* g = TextMeshGenerator::Get(UTF16String("AB"), font, 0, 0, 0.0f, 16.0f, 1.0f, false, true,
        ColorRGBA(255, 255, 255, 255), 0, 0);
    Draw(*g, *material, 4.0f, 20.0f);

    // The quads as laid out: slot i from corner 0 (top left) to corner 2 (bottom right).
    const std::vector<TextVertex>& v = g->GetVertices();
    // Slots for 'A', 'B' and the end of the text. The loop below indexes up to vertex 6, so a
    // shorter result has to stop here.
    ASSERT_EQ(12u, v.size());
    const struct { int slot; int alpha; } glyphs[] = { { 0, 255 }, { 1, 128 } };
    for (const auto& glyph : glyphs)
    {
        const Vector3f& topLeft = v[std::size_t(4 * glyph.slot)].position;
        const Vector3f& bottomRight = v[std::size_t(4 * glyph.slot + 2)].position;
        EXPECT_EQ(8.0f, bottomRight.x - topLeft.x);
        EXPECT_EQ(10.0f, bottomRight.y - topLeft.y);
        // The 4 and 20 repeat the origin passed to Draw and must change along with it. 'B' starts
        // at 4 + 10 = 14, and its top is 20 - 10 = 10.
        const int left = 4 + int(topLeft.x), top = 20 + int(topLeft.y);
        SCOPED_TRACE("glyph " + std::to_string(glyph.slot));
        // Samples stay at least one pixel inside the quad, on rows 11, 14 and 17, so that edge
        // pixels cannot disturb the result. The tolerance of 2 leaves room for rounding in the
        // blend.
        for (int y = top + 1; y < top + 9; y += 3)
            for (int x = left + 1; x < left + 7; x += 2)
                EXPECT_NEAR(glyph.alpha, Coverage(x, y), 2) << x << "," << y;
        EXPECT_EQ(0, Coverage(left - 1, top + 5)) << "left of the quad";
        EXPECT_EQ(0, Coverage(left + 4, top - 1)) << "above the quad";
        EXPECT_EQ(0, Coverage(left + 4, top + 10)) << "below the quad";
    }
    // 'A' covers columns 4 to 11 and 'B' starts at 14, so column 13 must stay black.
    EXPECT_EQ(0, Coverage(4 + 8 + 1, 15)) << "the gap between the glyphs";
    EXPECT_EQ(0, Coverage(40, 15)) << "past the text";
}

TEST_F(TextDrawing, TextWithoutAFontDrawsTheBuiltinFontInsideItsRect)
{
    // These bytes are also handed to FreeType further down, to compute the metrics the loaded font
    // should have.
    const std::vector<std::uint8_t> file = ReadFile(GetBuiltinFontFilePath());
    ASSERT_FALSE(file.empty()) << "the built-in font's file " << GetBuiltinFontFilePath();

    // The built-in resource file with the font's four objects, as the player reads it.
    TemporaryFolder folder;
    SetDataFolder(folder.Path());
    PathNamePersistentManager* manager = new PathNamePersistentManager(2);
    // Loads from the built-in resource path now open the file written below in the temporary
    // folder.
    manager->RemapPath(kResourcesPath, folder / "orvel default resources");
    {
        // Made as the data-folder builder makes built-in resources, and filled by its step.
        std::map<int, Object*> made;
        const struct { int localID; int classID; } rows[] = { { kBuiltinFontMaterialLocalID, ClassID(Material) },
            { kBuiltinFontShaderLocalID, ClassID(Shader) }, { kBuiltinFontLocalID, ClassID(Font) },
            { kBuiltinFontTextureLocalID, ClassID(Texture2D) } };
        SerializedFileWriter writer(kResourcesPath);
        for (const auto& row : rows)
        {
            Object* object = Object::Produce(row.classID, 0, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(nullptr, object);
            object->Reset();
            made[row.localID] = object;
            // Objects are added while still empty and filled afterwards, so their content is taken
            // when the file is written. They have to stay alive until WriteToFile returns.
            ASSERT_TRUE(writer.AddObject(*object, row.localID));
        }
        BuildErrors errors;
        // Looking up a local ID that is not among the rows gives null, because the map's
        // operator[] adds an empty entry for it.
        ASSERT_TRUE(FillBuiltinFontResources([&made](int localID) { return made[localID]; }, JsonPath(), errors))
            << (errors.Count() ? errors.Lines()[0] : std::string());
        ASSERT_TRUE(writer.WriteToFile("orvel default resources"));
        // Only the file holds them now.
        for (const auto& entry : made)
            DestroySingleObject(entry.second);
    }
    // Comes after the path is remapped and the file is written, since the font is looked up there.
    GetBuiltinResourceManager().InitializeResources();
    // Starts after the file is built, so only messages from loading and drawing count.
    gltest::LogMessages log;

    // A null font selects the built-in one, and the generator reports which font it ended up with.
    TextMeshGenerator* g = TextMeshGenerator::Get(UTF16String("Hi"), nullptr, 0, 0, 0.0f, 16.0f, 1.0f, false, true,
        ColorRGBA(255, 255, 255, 255), 0, 0);
    Font* font = g->GetFont();
    ASSERT_NE(nullptr, font);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_STREQ("Arial.ttf", font->GetName());
    EXPECT_EQ(16, font->m_FontSize);
    Material* material = DynamicCastByClassID<Material>(font->m_DefaultMaterial.GetObject());
    ASSERT_NE(nullptr, material);
    Texture2D* glyphs = DynamicCastByClassID<Texture2D>(font->m_Texture.GetObject());
    ASSERT_NE(nullptr, glyphs);
    EXPECT_EQ(glyphs, material->GetTexture(FastPropertyName("_MainTex"))) << "the material draws the glyph texture";
    EXPECT_STREQ("GUI/Text", material->GetShader()->GetName());

    // The metrics are FreeType's own at 16 pixels.
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face face = nullptr;
    // FreeType reads the font from this buffer without copying it, so the vector must outlive the
    // face.
    ASSERT_EQ(0, FT_New_Memory_Face(library, file.data(), FT_Long(file.size()), 0, &face));
    ASSERT_EQ(0, FT_Set_Pixel_Sizes(face, 0, 16));
    // FreeType gives these metrics in 1/64 pixel, hence the division.
    EXPECT_EQ(float(face->size->metrics.ascender) / 64.0f, font->m_Ascent);
    EXPECT_EQ(float(face->size->metrics.height) / 64.0f, font->m_LineSpacing);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const Rectf& rect = g->GetRect();
    // An empty or tiny rect would make the inside test below nearly meaningless.
    ASSERT_GT(rect.width, 4.0f);
    ASSERT_GT(rect.height, 8.0f);
    // Leaves free pixels to the left of and above the text, so that strays on those sides land in
    // the frame and are counted.
    const int ox = 6, oy = 10;
    Draw(*g, *material, float(ox), float(oy));

    int covered = 0, strayed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // The right and bottom edges are excluded: a rect from 0 to 20 covers pixels 0 to 19,
            // shifted by the origin.
            const bool inside = x >= ox + int(rect.x) && x < ox + int(rect.x + rect.width) && y >= oy + int(rect.y) &&
                y < oy + int(rect.y + rect.height);
            const int c = Coverage(x, y);
            // The two counts differ in strictness: inside, only pixels above 128 count as covered,
            // so faint edges are ignored, while outside any value above 0 is a stray.
            if (inside && c > 128)
                ++covered;
            if (!inside && c != 0)
                ++strayed;
        }
    EXPECT_GT(covered, 20) << "the glyphs of \"Hi\" cover pixels inside the text's rect";
    EXPECT_EQ(0, strayed) << "nothing is drawn outside the rect";
    EXPECT_EQ(0u, log.Count()) << "loaded and drawn without a message: " << (log.Count() ? log.Messages()[0] : "");

    // The manager's remapped path points into the temporary folder, so it goes before the data
    // folder is cleared and the folder itself is removed.
    delete manager;
    ClearDataFolder();
}

TEST_F(TextDrawing, BothUploadPathsLeaveTheSameGlyphTexture)
{
    const std::vector<std::uint8_t> face = TestFont::Build(TestFont::AsciiBars("Orvel Upload Sans", "Regular", 0));
    // 95 characters, the space included. The space has no pixels, so a size needs 94 glyph
    // uploads.
    const std::string printable = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    const std::vector<UInt16> units(printable.begin(), printable.end());

    // Per path: what the device holds (alpha of every texel) and the font's own copy.
    std::vector<std::uint8_t> device[2], copy[2];
    // Index 0 holds the run with sub-rectangle uploads and index 1 the run with whole uploads.
    for (int whole = 0; whole < 2; ++whole)
    {
        SCOPED_TRACE(whole ? "whole uploads" : "sub-rectangle uploads");
        // Set before the texture and font exist, so that all of a run's uploads take the same
        // path.
        GetGraphicsCaps().avoidPartialTextureUploads = whole != 0;
        Texture2D* texture = Make<Texture2D>(kMemTexture);
        Font* font = Make<Font>(kMemFont);
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontSize = 16;
        font->SetFontData(face.data(), face.size());
        font->GetFontNamesForEdit() = { "Orvel Upload Sans" };
        font->m_Texture = texture;
        // Waking comes after the data, names and texture are in place, as for a font read from
        // disk.
        font->AwakeAfterLoad(kDidLoadFromDisk);
        // The first request may size and fill the texture from scratch. It happens before
        // recording starts, so its uploads are not counted.
        ASSERT_TRUE(font->CacheFontForText(units.data(), int(units.size()), 16, 0, {}));
        {
            // The second size fits beside the first: one upload per glyph, or one for the request.
            gltest::GLCallRecorder calls;
            const std::size_t before = font->GetCharacterRects().size();
            ASSERT_TRUE(font->CacheFontForText(units.data(), int(units.size()), 24, 0, {}));
            // A rebuild would drop or repack glyphs and change the number of uploads. Exactly 95
            // more records show that the glyphs of size 16 were kept.
            ASSERT_EQ(before + units.size(), font->GetCharacterRects().size()) << "no rebuild";
            // Both GL calls are added up, so the count holds whichever of them a path uses.
            const std::size_t uploads = calls.CountOf("glTexSubImage2D") + calls.CountOf("glTexImage2D");
            if (whole)
                EXPECT_EQ(1u, uploads);
            else
                EXPECT_EQ(units.size() - 1, uploads) << "every glyph but the space has pixels";
        }

        const int w = int(font->m_TexWidth), h = int(font->m_TexHeight);
        ASSERT_EQ(w, texture->GetDataWidth());
        ASSERT_EQ(h, texture->GetDataHeight());
        const std::vector<std::uint8_t> rgba = textest::ReadBackTexture(TextureIdMap::Query(texture->GetTextureID()), w, h);
        // Starts at 3 and steps by 4 to take the alpha of each RGBA texel, the only channel the
        // font fills.
        for (std::size_t i = 3; i < rgba.size(); i += 4)
            device[whole].push_back(rgba[i]);
        copy[whole].assign(font->GetTexturePixels().begin(), font->GetTexturePixels().end());
        EXPECT_EQ(copy[whole], device[whole]) << "the device holds what the font packed";
        std::size_t inked = 0;
        // Two blank textures would also be equal, so the comparison after the loop needs proof
        // that something was drawn.
        for (std::uint8_t a : device[whole])
            inked += a != 0;
        EXPECT_GT(inked, std::size_t(1000)) << "glyph bars were drawn into the texture";
    }
    EXPECT_EQ(device[0], device[1]);
}

TEST_F(TextDrawing, GeneratorsAndTextMeshesTakeTheirMeshesWithThem)
{
    // Counts every Mesh object in the process, so the checks compare with a count taken beforehand
    // instead of fixed numbers.
    auto liveMeshes = [] {
        std::vector<Object*> meshes;
        Object::FindAllDerivedObjectPointers(ClassID(Mesh), &meshes, false);
        return meshes.size();
    };
    // The font has no glyph records. A generator creates its mesh all the same, and that is all
    // this test needs.
    Font* font = Make<Font>(kMemFont);
    font->m_FontSize = 16;
    font->m_LineSpacing = 16.0f;
    const std::size_t before = liveMeshes();

    TextMeshGenerator* first = TextMeshGenerator::Get(UTF16String("one"), font, 0, 0, 0.0f, 16.0f, 1.0f, false, false,
        ColorRGBA(255, 255, 255, 255), 0, 0);
    TextMeshGenerator::Get(UTF16String("two"), font, 0, 0, 0.0f, 16.0f, 1.0f, false, false,
        ColorRGBA(255, 255, 255, 255), 0, 0);
    ASSERT_NE(nullptr, first->GetMesh());
    EXPECT_EQ(ClassID(Mesh), first->GetMesh()->GetClassID());
    EXPECT_EQ(before + 2, liveMeshes()) << "one hidden mesh per generator";
    {
        TextMesh textMesh;
        textMesh.font = PPtr<Object>(font);
        textMesh.text = "three";
        // Adds two meshes: one owned by the text mesh and one owned by the generator it obtains
        // for "three".
        textMesh.ApplyToMesh();
        ASSERT_NE(nullptr, textMesh.GetMesh());
        EXPECT_EQ(before + 4, liveMeshes()) << "the text mesh's own mesh and its generator's";
    }
    // That generator stays in the cache after the text mesh is destroyed, so the count drops by
    // one, not two.
    EXPECT_EQ(before + 3, liveMeshes()) << "the text mesh's own mesh went with it";
    TextMeshGenerator::Flush();
    EXPECT_EQ(before, liveMeshes()) << "every generator's mesh went with it";
}

TEST_F(TextDrawing, ADeviceLimitOf2048StopsTheTextureGrowing)
{
    // Set before the font wakes, so the limit holds from the first time the texture is sized.
    GetGraphicsCaps().maxTextureSize = 2048;
    const std::vector<std::uint8_t> face = TestFont::Build(TestFont::AsciiBars("Orvel Limit Sans", "Regular", 0));
    Texture2D* texture = Make<Texture2D>(kMemTexture);
    Font* font = Make<Font>(kMemFont);
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontSize = 16;
    font->SetFontData(face.data(), face.size());
    font->GetFontNamesForEdit() = { "Orvel Limit Sans" };
    font->m_Texture = texture;
    font->AwakeAfterLoad(kDidLoadFromDisk);

    // Every printable glyph at the largest glyph size needs far more than 2048 x 2048.
    const std::string printable = "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    const std::vector<UInt16> units(printable.begin(), printable.end());
    gltest::LogMessages log;
    // The request fails as a whole once the texture cannot grow further.
    EXPECT_FALSE(font->CacheFontForText(units.data(), int(units.size()), kMaxGlyphPixelSize, 0, {}));
    std::size_t limitMessages = 0;
    // Adds 1 for a message that begins with this text. A total of 1 means the failure is reported
    // once, not once per attempt to grow.
    for (const std::string& message : log.Messages())
        limitMessages += message.find("Failed to generate dynamic font texture, because all the needed characters do "
                                      "not fit onto a single texture. Try using less text or a smaller font size.") == 0;
    EXPECT_EQ(1u, limitMessages);
    EXPECT_EQ(2048u, font->m_TexWidth);
    EXPECT_EQ(2048u, font->m_TexHeight);
    // Only an upper limit is checked for the texture object, while the font's own size must be
    // exactly 2048.
    EXPECT_LE(texture->GetDataWidth(), 2048);
    EXPECT_LE(texture->GetDataHeight(), 2048);

    // Text that fits is served again at the limit's size.
    const std::vector<UInt16> small = { 'a', 'b' };
    // The failure does not stick: a request that fits succeeds on the same font and its glyphs can
    // be found.
    EXPECT_TRUE(font->CacheFontForText(small.data(), 2, 16, 0, {}));
    EXPECT_TRUE(font->HasCharacterInTexture('a', 16, 0));
}
