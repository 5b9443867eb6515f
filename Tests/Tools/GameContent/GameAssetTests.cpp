// The game's assets as its code meets them, over the bundle the build writes: every resource path
// of the game's names loads through Resources.Load with the type of what the content describes
// there, every built-in resource comes back with its class, and the kit's font parser finds a
// glyph for every character of every text of every sheet, all without a logged line. Then a
// player run over the game's content with a probe level: the clips sample to their key tables,
// the mascot's clips' events reach a script in the order they are played, the particle prefabs
// play (the celebration with its renderer-less child systems) and draw on Mesa, and a line of
// every sheet in every font covers the rectangle the kit laid it out in.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include "Classes/ShellServices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/BundleLoadCheck.h"
#include "Tests/Common/ManagedCalls.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/Tools/GameContent/LanguageSheet.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptMessages.h"
#include "Tools/GameContent/BitmapFonts.h"
#include "Tools/GameContent/GeneratedContent.h"

namespace
{
    const std::string kBundle = ORVEL_GAME_BUNDLE;

    bool EndsWith(const std::string& text, const std::string& suffix)
    {
        return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    // Resource path -> the class the content stores there (a prefab's root is a GameObject).
    std::map<std::string, std::string> ResourceClasses()
    {
        const nlohmann::json content = BuiltGameContent(true);
        std::map<std::string, std::string> classes;
        for (const nlohmann::json& asset : content["resources"]["assets"])
            classes[asset["path"].get<std::string>()] = asset.value("class", asset.contains("script") ? "MonoBehaviour" : "");
        for (const nlohmann::json& prefab : content["resources"]["prefabs"])
            classes[prefab["path"].get<std::string>()] = "GameObject";
        return classes;
    }

    // Resources.Load(path, typeof(OrvelEngine.<type>)).
    Object* LoadThroughResources(const std::string& path, const std::string& type, std::vector<std::string>& problems)
    {
        MonoImage* engine = GetMonoManager()->GetEngineImage();
        MonoClass* resources = mono_class_from_name(engine, "OrvelEngine", "Resources");
        MonoClass* wanted = mono_class_from_name(engine, "OrvelEngine", type.c_str());
        if (resources == nullptr || wanted == nullptr)
        {
            problems.push_back("no engine class for " + type + " (" + path + ")");
            return nullptr;
        }
        void* arguments[] = { mono_string_new(mono_domain_get(), path.c_str()), mono_type_get_object(mono_domain_get(), mono_class_get_type(wanted)) };
        return WrapperNativePointer(InvokeManaged(mono_class_get_method_from_name(resources, "Load", 2), nullptr, arguments, problems));
    }

    // Every resource path of the game's names (the constants ending in "Path") is described in the
    // content, and Resources.Load with the described class's managed type (or its nearest base's)
    // finds an object of that class there (each clip with the default Posarin constant of a legacy
    // clip); the primitives' default material draws with the content's "Diffuse" shader; every row
    // of the built-in resource table comes back from GetResource with its class (the code-drawn
    // exit words white on clear); nothing is logged on the way.
    void CheckResourcePathsAndBuiltins(const std::map<std::string, std::string>& names, const std::map<std::string, std::string>& classes,
        std::vector<std::string>& problems)
    {
        LogCapture log;
        std::size_t loaded = 0;
        static const float identityDoF[posarin::kHumanMuscleCount] = {};
        for (const auto& [constant, path] : names)
        {
            if (!EndsWith(constant, "Path"))
                continue;
            const auto described = classes.find(path);
            if (described == classes.end() || described->second.empty())
            {
                problems.push_back(constant + ": the content describes no resource at \"" + path + "\"");
                continue;
            }
            // Through the managed type of the class, or of its nearest base where the engine API
            // has no type of its own for the class (the shaders load as text assets).
            const int classID = StringToClassID(described->second.c_str());
            std::string type = described->second;
            MonoImage* engine = GetMonoManager()->GetEngineImage();
            for (int base = classID; base > 0 && mono_class_from_name(engine, "OrvelEngine", type.c_str()) == nullptr;)
            {
                base = GetSuperClassID(base);
                type = base > 0 ? ClassIDToString(base) : "Object";
            }
            Object* object = LoadThroughResources(path, type, problems);
            if (object == nullptr || classID < 0 || !object->IsDerivedFrom(classID))
                problems.push_back(constant + ": Resources.Load(\"" + path + "\", typeof(" + described->second + ")) finds no such object");
            else
                ++loaded;
            // A legacy clip carries the default Posarin constant: the zero pose, identity
            // transforms, no index into any curve, and so no muscle clip to play.
            if (AnimationClip* clip = dynamic_cast<AnimationClip*>(object))
            {
                const posarin::ClipMuscleConstant* constant = clip->GetMuscleClipRaw();
                bool valid = constant != nullptr && clip->GetMuscleClip() == nullptr && !clip->IsHumanClip();
                const posarin::xform identity;
                for (int i = 0; valid && i < posarin::kClipIndexSlotCount; ++i)
                    valid = constant->m_IndexArray[i] == -1;
                for (const posarin::xform* x : { &constant->m_StartX, &constant->m_MotionStartX, &constant->m_MotionStopX,
                         &constant->m_DeltaPose.m_RootX })
                    valid = valid && std::memcmp(x, &identity, sizeof(identity)) == 0;
                for (float dof : constant != nullptr ? constant->m_DeltaPose.m_DoFArray : identityDoF)
                    valid = valid && dof == 0;
                if (!valid)
                    problems.push_back(path + ": the clip's Posarin constant is not the default one");
            }
        }
        CHECK_THAT(loaded >= 100);

        // The primitives' default material draws with the content's "Diffuse" shader, which the
        // shader name table finds by that name.
        Shader* diffuse = GetScriptMapper() != nullptr ? GetScriptMapper()->LookupShader(names.at("DiffuseShader")) : nullptr;
        Material* material = dynamic_cast<Material*>(GetDefaultDiffuseMaterial());
        CHECK_THAT(diffuse != nullptr && diffuse == GetResourceManager()->FindResource(ToLowerCopy(names.at("DiffuseShaderPath")).c_str(), ClassID(Shader)));
        CHECK_THAT(material != nullptr && material->GetShader() == diffuse);

        BuiltinResourceManager& table = GetBuiltinResourceManager();
        CHECK_THAT(table.GetResources().size() == 64);
        for (const BuiltinResourceManager::Resource& row : table.GetResources())
        {
            Object* resource = table.GetResource(row.classID, row.name);
            if (resource == nullptr || !resource->IsDerivedFrom(row.classID))
                problems.push_back(std::string("the built-in resource ") + row.name + " of class " + ClassIDToString(row.classID) + " is missing");
        }
        Texture2D* words = dynamic_cast<Texture2D*>(table.GetResource(ClassID(Texture2D), "EscToExit_text.png"));
        CHECK_THAT(words != nullptr && words->GetDataWidth() == 256 && words->GetDataHeight() == 32 && words->GetRawImageData() != nullptr);
        if (words != nullptr && words->GetRawImageData() != nullptr)
        {
            std::size_t opaque = 0, clear = 0;
            const unsigned char* texels = words->GetRawImageData();
            for (int i = 0; i < 256 * 32; ++i)
            {
                opaque += texels[i * 4 + 3] == 255 && texels[i * 4] == 255 ? 1 : 0;
                clear += texels[i * 4 + 3] == 0 ? 1 : 0;
            }
            CHECK_THAT(opaque > 300 && clear + opaque == 256 * 32);
        }
        for (const std::string& line : log.GetMessages())
            problems.push_back("logged: " + line);
    }

    TEST(GameAssets, EveryResourcePathOfTheGameNamesLoadsWithItsTypeAndEveryBuiltinResourceWithItsClass)
    {
        const std::map<std::string, std::string> names = GameNameTable();
        ASSERT_FALSE(names.empty());
        const std::map<std::string, std::string> classes = ResourceClasses();
        EXPECT_EXIT(StartLoadAndCheck(kBundle, [&](std::vector<std::string>& problems) { CheckResourcePathsAndBuiltins(names, classes, problems); },
            &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    MonoClass* GameClass(const char* name)
    {
        MonoManager* mono = GetMonoManager();
        MonoImage* game = mono != nullptr ? mono->GetAssemblyImage(mono->GetAssemblyIndexFromAssemblyName("Assembly-Game.dll")) : nullptr;
        return game != nullptr ? mono_class_from_name(game, "", name) : nullptr;
    }

    // new BitmapFont(TextAsset): the kit's font parser over a stored font.
    MonoObject* ParseFont(Object& definition, std::vector<std::string>& problems)
    {
        MonoClass* font = GameClass("BitmapFont");
        void* iterator = nullptr;
        while (MonoMethod* method = font != nullptr ? mono_class_get_methods(font, &iterator) : nullptr)
        {
            MonoMethodSignature* signature = mono_method_signature(method);
            void* parameters = nullptr;
            MonoType* first = mono_signature_get_param_count(signature) == 1 ? mono_signature_get_params(signature, &parameters) : nullptr;
            if (std::string(mono_method_get_name(method)) != ".ctor" || first == nullptr
                || std::string(mono_type_get_name(first)) != "OrvelEngine.TextAsset")
                continue;
            MonoObject* made = mono_object_new(mono_domain_get(), font);
            void* arguments[] = { GetManagedWrapper(&definition) };
            InvokeManaged(method, made, arguments, problems);
            return made;
        }
        problems.push_back("BitmapFont has no constructor of a TextAsset");
        return nullptr;
    }

    // Every character of every text of every sheet (the sheet paths of the game's names), as the
    // sheet holds it and upper-cased as the kit shows it, has a glyph in every font of the game's
    // names, by the kit's own parser; the parser logs nothing.
    void CheckSheetGlyphs(const std::map<std::string, std::string>& names, std::vector<std::string>& problems)
    {
        LogCapture log;
        std::vector<std::pair<std::string, std::uint32_t>> fonts;   // held by handles from the collector
        std::vector<std::string> sheets;
        for (const auto& [constant, path] : names)
        {
            if (EndsWith(constant, "FontPath"))
            {
                Object* definition = LoadThroughResources(path, "TextAsset", problems);
                MonoObject* parsed = definition != nullptr ? ParseFont(*definition, problems) : nullptr;
                if (parsed == nullptr)
                    problems.push_back("the font " + path + " does not parse");
                else
                    fonts.emplace_back(path, mono_gchandle_new(parsed, false));
            }
            if (EndsWith(constant, "SheetPath"))
                sheets.push_back(path);
        }
        CHECK_THAT(fonts.size() >= 2 && sheets.size() >= 2);
        MonoMethod* containsChar = GameClass("BitmapFont") != nullptr ? mono_class_get_method_from_name(GameClass("BitmapFont"), "ContainsChar", 1) : nullptr;
        CHECK_THAT(containsChar != nullptr);
        std::size_t checked = 0;
        for (const std::string& sheet : sheets)
        {
            TextAsset* text = dynamic_cast<TextAsset*>(LoadThroughResources(sheet, "TextAsset", problems));
            if (text == nullptr)
            {
                problems.push_back("the sheet " + sheet + " does not load");
                continue;
            }
            std::set<char32_t> characters;
            for (const std::string& value : SheetValueTexts(text->GetScriptText().c_str()))
                for (char32_t c : CodePointsOfUtf8(value))
                    for (char32_t shown : { c, UpperCaseOf(c) })
                        if (shown != U'\n' && shown != U'\r' && shown != U'\t')
                            characters.insert(shown);
            CHECK_THAT(characters.size() > 40);
            for (char32_t c : characters)
                for (const auto& [font, handle] : fonts)
                {
                    if (containsChar == nullptr || c > 0xFFFF)
                        continue;
                    mono_unichar2 unit = mono_unichar2(c);
                    void* argument[] = { &unit };
                    MonoObject* has = InvokeManaged(containsChar, mono_gchandle_get_target(handle), argument, problems);
                    ++checked;
                    if (has == nullptr || !*static_cast<bool*>(mono_object_unbox(has)))
                        problems.push_back(font + " has no glyph for U+" + std::to_string(unsigned(c)) + ", which " + sheet + " shows");
                }
        }
        CHECK_THAT(checked > 0);
        for (const auto& [font, handle] : fonts)
            mono_gchandle_free(handle);
        for (const std::string& line : log.GetMessages())
            problems.push_back("logged: " + line);
    }

    TEST(GameAssets, EveryCharacterOfEveryTextOfEverySheetHasAGlyphInEveryFont)
    {
        const std::map<std::string, std::string> names = GameNameTable();
        ASSERT_FALSE(names.empty());
        EXPECT_EXIT(StartLoadAndCheck(kBundle, [&](std::vector<std::string>& problems) { CheckSheetGlyphs(names, problems); }, &StartManagedRuntimeOver),
            ::testing::ExitedWithCode(0), "");
    }

    // A clip recipe becomes a legacy clip's fields: vector keys with the slopes of their
    // neighbours, rotations as quaternions (packed by the engine's codec when compressed), the
    // events and the wrap mode; recipes of the wrong form are refused at their place.
    TEST(AnimationClips, ARecipeBecomesALegacyClipsFieldsOrIsRefusedAtItsPlace)
    {
        nlohmann::json asset = { { "path", "Animations/Test/Wave" },
            { "clip", { { "wrap", "loop" },
                          { "curves", { { { "path", "Body" }, { "position", { { 0, 0, 0, 0 }, { 0.5, 0, 1, 0 }, { 1, 0, 0, 0 } } } },
                                          { { "path", "" }, { "rotation", { { 0, 0, 0, 0 }, { 1, 0, 0, 90 } } } },
                                          { { "path", "Body" }, { "classID", 4 }, { "attribute", "m_LocalScale.x" }, { "float", { { 0, 1 }, { 1, 2 } } } } } },
                          { "events", { { { "time", 0.5 }, { "function", "OnHalf" }, { "int", 3 } } } } } } };
        nlohmann::json description = { { "resources", { { "assets", { asset } } } } };
        BuildErrors errors;
        ASSERT_TRUE(ExpandGeneratedContent(description, errors)) << errors.Lines()[0];
        const nlohmann::json& made = description["resources"]["assets"][0];
        EXPECT_EQ(made["class"], "AnimationClip");
        EXPECT_FALSE(made.contains("clip"));
        const nlohmann::json& fields = made["fields"];
        EXPECT_EQ(fields["m_WrapMode"], 2);
        EXPECT_EQ(fields["m_AnimationType"], 1);
        EXPECT_EQ(fields["m_Compressed"], false);
        const nlohmann::json& keys = fields["m_PositionCurves"][0]["curve"]["m_Curve"];
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_EQ(fields["m_PositionCurves"][0]["path"], "Body");
        EXPECT_EQ(keys[1]["value"], nlohmann::json({ 0.0, 1.0, 0.0 }));
        EXPECT_EQ(keys[0]["outSlope"], nlohmann::json({ 0.0, 2.0, 0.0 }));   // one-sided at the start
        EXPECT_EQ(keys[1]["inSlope"], nlohmann::json({ 0.0, 0.0, 0.0 }));    // between its neighbours
        const nlohmann::json& turn = fields["m_RotationCurves"][0]["curve"]["m_Curve"][1]["value"];
        EXPECT_NEAR(turn[2].get<double>(), std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(turn[3].get<double>(), std::sqrt(0.5), 1e-6);
        EXPECT_EQ(fields["m_FloatCurves"][0]["classID"], 4);
        EXPECT_EQ(fields["m_FloatCurves"][0]["attribute"], "m_LocalScale.x");
        EXPECT_EQ(fields["m_Events"][0]["functionName"], "OnHalf");
        EXPECT_EQ(fields["m_Events"][0]["intParameter"], 3);

        asset["clip"]["compressed"] = true;
        description = { { "resources", { { "assets", { asset } } } } };
        ASSERT_TRUE(ExpandGeneratedContent(description, errors)) << errors.Lines()[0];
        const nlohmann::json& packed = description["resources"]["assets"][0]["fields"];
        EXPECT_EQ(packed["m_Compressed"], true);
        EXPECT_TRUE(packed["m_RotationCurves"].empty());
        ASSERT_EQ(packed["m_CompressedRotationCurves"].size(), 1u);
        EXPECT_EQ(packed["m_CompressedRotationCurves"][0]["m_Times"]["m_NumItems"], 2);
        EXPECT_EQ(packed["m_CompressedRotationCurves"][0]["m_Values"]["m_Data"].size(), 8u);

        struct Refused { const char* what; nlohmann::json clip; const char* place; };
        const nlohmann::json table = { { 0, 0, 0, 0 }, { 1, 0, 1, 0 } };
        const Refused refused[] = {
            { "an unknown wrap mode", { { "wrap", "sometimes" } }, "clip/wrap" },
            { "an unknown key", { { "speed", 2 } }, "clip/speed" },
            { "falling key times", { { "curves", { { { "path", "" }, { "scale", { { 1, 1, 1, 1 }, { 0.5, 1, 1, 1 } } } } } } }, "clip/curves/0/scale/1" },
            { "a negative key time", { { "curves", { { { "path", "" }, { "scale", { { -1, 1, 1, 1 } } } } } } }, "clip/curves/0/scale/0" },
            { "a short key", { { "curves", { { { "path", "" }, { "position", { { 0, 1 } } } } } } }, "clip/curves/0/position/0" },
            { "a compressed time finer than hundredths", { { "compressed", true },
                { "curves", { { { "path", "" }, { "rotation", { { 0, 0, 0, 0 }, { 0.333, 0, 0, 9 } } } } } } }, "clip/curves/0/rotation/1" },
            { "two key tables in one curve", { { "curves", { { { "path", "" }, { "position", table }, { "scale", table } } } } }, "clip/curves/0: " },
            { "a float curve without its class", { { "curves", { { { "path", "" }, { "attribute", "a" }, { "float", { { 0, 1 } } } } } } }, "clip/curves/0: " },
            { "an event without its function", { { "events", { { { "time", 1 } } } } }, "clip/events/0: " },
            { "events out of order", { { "events", { { { "time", 1 }, { "function", "A" } }, { { "time", 0.5 }, { "function", "B" } } } } }, "clip/events/1/time" },
        };
        for (const Refused& item : refused)
        {
            SCOPED_TRACE(item.what);
            nlohmann::json bad = { { "resources", { { "assets", { { { "path", "Animations/Bad" }, { "clip", item.clip } } } } } } };
            BuildErrors problems;
            EXPECT_FALSE(ExpandGeneratedContent(bad, problems));
            ASSERT_FALSE(problems.Empty());
            EXPECT_NE(problems.Lines()[0].find(std::string("/resources/assets/0/") + item.place), std::string::npos) << problems.Lines()[0];
        }
    }

#if defined(ORVEL_GAME_PROBES_DIR)
    // One clip's recipe, from the content's key tables.
    struct ClipTable
    {
        std::string path;
        nlohmann::json recipe;
    };

    std::vector<ClipTable> ClipTables(const nlohmann::json& content)
    {
        std::vector<ClipTable> clips;
        for (const nlohmann::json& asset : content["resources"]["assets"])
            if (asset.contains("clip"))
                clips.push_back({ asset["path"].get<std::string>(), asset["clip"] });
        return clips;
    }

    const char* const kProbePrefix = "asset probe: ";

    // A key time as the probe's samples name it.
    std::string TimeText(const nlohmann::json& time)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", time.get<double>());
        return text;
    }

    std::vector<std::string> ProbeLines(const std::string& printed, const std::string& kind)
    {
        std::vector<std::string> lines;
        const std::string prefix = kProbePrefix + kind + " ";
        for (std::size_t at = printed.find(prefix); at != std::string::npos; at = printed.find(prefix, at + 1))
            lines.push_back(printed.substr(at + prefix.size(), printed.find('\n', at) - at - prefix.size()));
        return lines;
    }

    // The numbers after `label` in a sample line ("... body p x y z r x y z w s x y z").
    std::vector<double> PoseNumbers(const std::string& line, const std::string& label)
    {
        std::istringstream words(line.substr(line.find(" " + label + " ") + label.size() + 2));
        std::vector<double> numbers;
        std::string word;
        while (numbers.size() < 10 && words >> word)
            if (word != "p" && word != "r" && word != "s")
                numbers.push_back(std::stod(word));
        return numbers;
    }

    struct ParticleSpot { const char* constant; float y; int dominant; int weakest; };
    // Each prefab's place (world y at x = kParticleX, the camera's view 10 units high) and the
    // channels of its start colour that lead and trail.
    const ParticleSpot kParticleSpots[] = { { "CritterTrailParticlesPath", 3, 2, 0 }, { "CritterCalmParticlesPath", 1, 1, 0 },
        { "CritterAgitatedParticlesPath", -1, 0, 2 }, { "CelebrationParticlesPath", -3.2f, 0, 2 } };
    constexpr float kParticleX = 1.7f;
    // The text lines: one per font and sheet, their upper left corners down the view's left side,
    // clear of the particles.
    constexpr float kTextLeft = -2.7f, kTextTop = 4.5f, kTextStep = 0.7f;

    constexpr int kCountFrame = 15;

    TEST(GameAssets, ClipsSampleToTheirKeysTheirEventsReachAScriptAndParticlePrefabsPlayAndDraw)
    {
        const std::map<std::string, std::string> names = GameNameTable();
        ASSERT_FALSE(names.empty());
        nlohmann::json content = nlohmann::json::parse(ReadWholeFile(ORVEL_GAME_CONTENT));
        BuildErrors errors;
        ASSERT_TRUE(ExpandSceneFiles(content, errors, GameContentFolder())) << errors.Lines()[0];
        nlohmann::json resolved = content;
        ASSERT_TRUE(ResolveNamedConstantsWith(resolved, { kBundle + "/Data/Managed/Assembly-Game.dll" }, errors)) << errors.Lines()[0];
        const std::vector<ClipTable> clips = ClipTables(resolved);
        ASSERT_GE(clips.size(), 15u);

        // The probe level, played first: the camera, the animated object with its body, the probe.
        nlohmann::json clipPaths = nlohmann::json::array(), samples = nlohmann::json::array();
        for (const ClipTable& clip : clips)
        {
            clipPaths.push_back(clip.path);
            std::set<std::string> times;
            for (const nlohmann::json& curve : clip.recipe["curves"])
                for (const char* kind : { "position", "rotation", "scale" })
                    if (curve.contains(kind))
                        for (const nlohmann::json& key : curve[kind])
                            times.insert(TimeText(key[0]));
            for (const std::string& time : times)
                samples.push_back(clip.path + "@" + time);
        }
        const std::vector<std::string> played = { names.at("MascotShowClipPath"), names.at("MascotIdle1ClipPath"), names.at("MascotEndClipPath") };
        nlohmann::json particlePaths = nlohmann::json::array(), particleSpots = nlohmann::json::array();
        for (const ParticleSpot& spot : kParticleSpots)
        {
            particlePaths.push_back(names.at(spot.constant));
            particleSpots.push_back({ kParticleX, spot.y, 0 });
        }
        // A text of every sheet in every font (a text with a letter outside ASCII where the sheet
        // has one there), by the content's font and material paths.
        nlohmann::json texts = nlohmann::json::array(), textFonts = nlohmann::json::array(), textMaterials = nlohmann::json::array(),
                       textSpots = nlohmann::json::array();
        for (const char* sheet : { "English.xml", "French.xml" })
            for (const char* font : { "TitleFont", "BodyFont" })
            {
                texts.push_back(SheetText(ReadSheet(GameContentFolder() + "/Text/" + sheet), names.at("PopupRetryTextKey")));
                textFonts.push_back(names.at(std::string(font) + "Path"));
                textMaterials.push_back(names.at(std::string(font) + "MaterialPath"));
                textSpots.push_back({ kTextLeft, kTextTop - kTextStep * float(textSpots.size()), 0 });
                EXPECT_FALSE(texts.back().get<std::string>().empty()) << sheet;
            }
        const std::string body = names.at("AnimatedBodyObject");
        nlohmann::json level = { { "name", "Levels/AssetProbe.level" },
            { "gameObjects",
                { { { "path", "Main Camera" }, { "tag", "MainCamera" },
                      { "components",
                          { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 0, 0, -10 } } } } },
                              { { "class", "Camera" },
                                  { "fields", { { "m_ClearFlags", 2 }, { "m_BackGroundColor", { { "r", 0 }, { "g", 0 }, { "b", 0 }, { "a", 1 } } },
                                                  { "orthographic", true }, { "orthographic size", 5.0 } } } } } } },
                    { { "path", "Clips" }, { "components",
                          { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 100, 0, 0 } } } } },
                              { { "class", "Animation" }, { "fields", { { "m_PlayAutomatically", false } } } },
                              { { "script", "AssetProbe" }, { "fields", { { "clipPaths", clipPaths }, { "samples", samples }, { "playedPaths", played },
                                                                   { "particlePaths", particlePaths }, { "particleSpots", particleSpots },
                                                                   { "countFrame", kCountFrame }, { "texts", texts }, { "textFonts", textFonts },
                                                                   { "textMaterials", textMaterials }, { "textSpots", textSpots } } } } } } },
                    { { "path", "Clips/" + body } } } } };
        content["levels"].insert(content["levels"].begin(), level);
        content["managers"]["MonoManager"]["m_AssemblyNames"].push_back("Assembly-GameProbes.dll");

        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const ChildRun built = RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM,
            { "--managed", ORVEL_MANAGED_FOLDER, "--managed", ORVEL_GAME_PROBES_DIR, WriteGameContent(work, content), bundle });
        ASSERT_EQ(built.status, 0) << built.errors;
        const std::string captures = work / "captures";
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", bundle, "--frames", "120", "--capture-dir", captures,
            "--capture-frames", std::to_string(kCountFrame) }, { { "XDG_DATA_HOME", work / "Home" } });
        const std::string printed = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << printed;
        for (const char* fault : { "Exception", "could not be loaded", "no clip", "no particle system", "no Animation", "no font",
                 "gets no font" })
            EXPECT_EQ(printed.find(fault), std::string::npos) << fault << "\n" << printed;

        // Each clip: its name, its length (its last key or event) and its wrap mode.
        const std::map<std::string, int> wraps = { { "default", 0 }, { "once", 1 }, { "loop", 2 }, { "pingPong", 4 }, { "clampForever", 8 } };
        const std::vector<std::string> clipLines = ProbeLines(printed, "clip");
        ASSERT_EQ(clipLines.size(), clips.size()) << printed;
        for (std::size_t i = 0; i < clips.size(); ++i)
        {
            const ClipTable& clip = clips[i];
            double length = 0;
            for (const nlohmann::json& curve : clip.recipe["curves"])
                for (const char* kind : { "position", "rotation", "scale", "float" })
                    if (curve.contains(kind))
                        length = std::max(length, curve[kind].back()[0].get<double>());
            for (const nlohmann::json& event : clip.recipe.value("events", nlohmann::json::array()))
                length = std::max(length, event["time"].get<double>());
            char expected[256];
            std::snprintf(expected, sizeof(expected), "%s name %s length ", clip.path.c_str(), clip.path.substr(clip.path.rfind('/') + 1).c_str());
            EXPECT_EQ(clipLines[i].rfind(expected, 0), 0u) << clipLines[i];
            const std::size_t at = clipLines[i].find(" length ");
            EXPECT_NEAR(std::stod(clipLines[i].substr(at + 8)), length, 1e-5) << clip.path;
            EXPECT_EQ(std::stoi(clipLines[i].substr(clipLines[i].rfind(' ') + 1)), wraps.at(clip.recipe.value("wrap", "default"))) << clip.path;
        }

        // Each sample at a key time holds every curve's key there: positions and scales to the
        // float, rotations (from the table's Euler degrees) up to the compressed form's precision.
        std::map<std::string, std::string> sampled;
        for (const std::string& line : ProbeLines(printed, "sample"))
            sampled[line.substr(0, line.find(' '))] = line;
        ASSERT_EQ(sampled.size(), samples.size()) << printed;
        std::size_t compared = 0;
        for (const ClipTable& clip : clips)
            for (const nlohmann::json& curve : clip.recipe["curves"])
                for (const char* kind : { "position", "rotation", "scale" })
                {
                    if (!curve.contains(kind))
                        continue;
                    const std::string target = curve["path"] == "" ? "self" : "body";
                    const bool compressed = clip.recipe.value("compressed", false);
                    for (const nlohmann::json& key : curve[kind])
                    {
                        const std::string label = clip.path + "@" + TimeText(key[0]);
                        SCOPED_TRACE(label + " " + kind);
                        const std::vector<double> pose = PoseNumbers(sampled[label], target);
                        ASSERT_EQ(pose.size(), 10u) << sampled[label];
                        if (std::string(kind) == "rotation")
                        {
                            constexpr double kRadians = 3.14159265358979323846 / 180.0;
                            const Quaternionf q = EulerToQuaternion(Vector3f(float(key[1].get<double>() * kRadians),
                                float(key[2].get<double>() * kRadians), float(key[3].get<double>() * kRadians)));
                            const double dot = q.x * pose[3] + q.y * pose[4] + q.z * pose[5] + q.w * pose[6];
                            EXPECT_GT(std::fabs(dot), compressed ? 0.9995 : 0.999999);
                        }
                        else
                        {
                            const std::size_t first = std::string(kind) == "position" ? 0 : 7;
                            for (int c = 0; c < 3; ++c)
                                EXPECT_NEAR(pose[first + c], key[1 + c].get<double>(), 1e-4) << "component " << c;
                        }
                        ++compared;
                    }
                }
        EXPECT_GT(compared, 60u);

        // The played clips' events, in the order played, each during its own clip.
        std::vector<std::string> expectedEvents;
        for (const std::string& path : played)
            for (const ClipTable& clip : clips)
                if (clip.path == path)
                    for (const nlohmann::json& event : clip.recipe["events"])
                        expectedEvents.push_back(event["function"].get<std::string>() + " during " + path.substr(path.rfind('/') + 1));
        EXPECT_EQ(ProbeLines(printed, "event"), expectedEvents) << printed;
        EXPECT_EQ(expectedEvents.size(), 3u);

        // The particle prefabs play: every system has particles, the celebration's two children
        // without renderers of their own.
        const std::vector<std::string> particleLines = ProbeLines(printed, "particles");
        ASSERT_EQ(particleLines.size(), std::size(kParticleSpots)) << printed;
        for (const std::string& line : particleLines)
        {
            std::istringstream words(line);
            std::string path, name, rendered;
            int count = 0;
            words >> path >> count;
            EXPECT_GT(count, 0) << line;
            int children = 0;
            while (words >> name >> count >> rendered)
            {
                ++children;
                EXPECT_GT(count, 0) << line;
                EXPECT_EQ(rendered, "unrendered") << line;
            }
            EXPECT_EQ(children, path == names.at("CelebrationParticlesPath") ? 2 : 0) << line;
        }

        // And they draw: around each prefab's place the lit pixels show its start colour's balance.
        PngCapture capture;
        ASSERT_TRUE(DecodePngCapture(captures + "/frame" + std::to_string(kCountFrame) + ".png", capture)) << printed;
        const double pixelsPerUnit = capture.height / 10.0;
        for (const ParticleSpot& spot : kParticleSpots)
        {
            SCOPED_TRACE(spot.constant);
            const int cx = int(capture.width / 2 + kParticleX * pixelsPerUnit), cy = int(capture.height / 2 - spot.y * pixelsPerUnit);
            long sums[3] = { 0, 0, 0 };
            int lit = 0;
            for (int y = cy - 90; y <= cy + 90; ++y)
                for (int x = cx - 90; x <= cx + 90; ++x)
                {
                    const unsigned char* p = capture.At(x, y);
                    if (p[0] + p[1] + p[2] < 60)
                        continue;
                    ++lit;
                    for (int c = 0; c < 3; ++c)
                        sums[c] += p[c];
                }
            EXPECT_GT(lit, 20);
            EXPECT_GT(sums[spot.dominant], sums[spot.weakest]);
        }

        // Each text line covers its laid-out rectangle with glyphs (white on the black view) and
        // leaves a band around it dark.
        const std::vector<std::string> textLines = ProbeLines(printed, "text");
        ASSERT_EQ(textLines.size(), texts.size()) << printed;
        for (const std::string& line : textLines)
        {
            SCOPED_TRACE(line);
            std::istringstream words(line);
            int index = -1;
            double low[2], high[2];
            words >> index >> low[0] >> low[1] >> high[0] >> high[1];
            ASSERT_TRUE(index >= 0 && index < int(texts.size()));
            // The rectangle starts at the line's place (its glyphs' tops a little below it).
            EXPECT_NEAR(low[0], kTextLeft, 0.05);
            EXPECT_LT(high[1], textSpots[index][1].get<double>() + 0.01);
            EXPECT_GT(high[1], textSpots[index][1].get<double>() - 0.2);
            EXPECT_GT(high[0] - low[0], 0.5);
            EXPECT_GT(high[1] - low[1], 0.2);
            const int left = int(std::floor(capture.width / 2 + low[0] * pixelsPerUnit));
            const int right = int(std::ceil(capture.width / 2 + high[0] * pixelsPerUnit));
            const int top = int(std::floor(capture.height / 2 - high[1] * pixelsPerUnit));
            const int bottom = int(std::ceil(capture.height / 2 - low[1] * pixelsPerUnit));
            int inside = 0, outside = 0, area = 0;
            for (int y = top - 12; y <= bottom + 12; ++y)
                for (int x = left - 12; x <= right + 12; ++x)
                {
                    const unsigned char* p = capture.At(x, y);
                    const bool lit = p[0] > 100 && p[1] > 100 && p[2] > 100;
                    const bool within = x >= left && x <= right && y >= top && y <= bottom;
                    const bool band = x < left - 3 || x > right + 3 || y < top - 3 || y > bottom + 3;
                    area += within ? 1 : 0;
                    inside += within && lit ? 1 : 0;
                    outside += band && lit ? 1 : 0;
                }
            EXPECT_GT(inside, area / 20) << inside << " of " << area;
            EXPECT_EQ(outside, 0);
        }
    }
#endif

    // The score widgets write their number into every text of their view: a view shows it once,
    // its first text in front and any other text a shadow just behind it, never a second number
    // beside the first.
    TEST(GameAssets, EachScoreWidgetViewShowsItsNumberOnceWithAnyOtherTextAsItsShadow)
    {
        const nlohmann::json content = BuiltGameContent(false);
        int views = 0;
        for (const nlohmann::json& prefab : content["resources"]["prefabs"])
        {
            const std::string path = prefab["path"].get<std::string>();
            if (path != "Screens/CounterView" && path != "Screens/TimerView" && path != "Screens/MeterView")
                continue;
            ++views;
            std::vector<std::pair<std::string, std::vector<double>>> texts;
            for (const nlohmann::json& object : prefab.value("gameObjects", nlohmann::json::array()))
            {
                bool text = false;
                std::vector<double> at = { 0, 0, 0 };
                for (const nlohmann::json& component : object["components"])
                {
                    text = text || component.value("script", "") == "SpriteText";
                    if (component.value("class", "") == "Transform")
                        at = component["fields"]["m_LocalPosition"].get<std::vector<double>>();
                }
                if (text)
                    texts.push_back({ object["path"].get<std::string>(), at });
            }
            ASSERT_FALSE(texts.empty()) << path;
            const std::vector<double>& front = texts[0].second;
            for (std::size_t i = 1; i < texts.size(); ++i)
            {
                const std::vector<double>& shadow = texts[i].second;
                EXPECT_LE(std::hypot(shadow[0] - front[0], shadow[1] - front[1]), 0.15) << path << ": " << texts[i].first << " stands apart";
                EXPECT_GT(shadow[2], front[2]) << path << ": " << texts[i].first << " is not behind " << texts[0].first;
            }
        }
        EXPECT_EQ(views, 3);
    }
}
