// The game's bundle as the build writes it (orvel-game-content over Tools/GameContent/Game.json):
// started through the engine's own start-up path (in child processes: the engine starts once per
// process), its global managers read back by their accessors, its tags and layers named as the
// game's names class names them, every sound of the game's names found by its resource path; and
// the program's determinism and refusals.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include "Classes/ShellServices.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <functional>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Common/BundleLoadCheck.h"
#include "Tests/Common/ManagedCalls.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/External/FMOD/WavMeasure.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/Runtime/Misc/Lifecycle/TestDataFolder.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptMessages.h"
#include "Tools/GameContent/BitmapFonts.h"
#include "Tools/GameContent/GeneratedContent.h"

namespace
{
    // The path carries no closing slash: the code below appends parts such as "/Data/mainData" and
    // "/Data/Managed/" to it.
    const std::string kGameBundlePath = ORVEL_GAME_BUNDLE;

    // Selects by the constant's name but returns the constant's text, in the order of the
    // constants' names. The comparison of sizes is strict, so a constant that is nothing but the
    // suffix is left out. With "Layer", "BeltLayer" (9 characters against 5) is compared from
    // position 4 and matches. Two constants with the same text both stay in the result, so the
    // counts checked by the callers are counts of constants.
    std::vector<std::string> NamesEndingIn(const std::map<std::string, std::string>& names, const std::string& suffix)
    {
        std::vector<std::string> found;
        for (const auto& [constant, text] : names)
            if (constant.size() > suffix.size() && constant.compare(constant.size() - suffix.size(), suffix.size(), suffix) == 0)
                found.push_back(text);
        return found;
    }

    // The tolerance is absolute. Around 347, neighbouring floats lie about 3e-5 apart, so there
    // the test amounts to exact equality; for 0.02 or -9.81 it leaves room for rounding of the
    // last digits.
    bool Near(float a, float b) { return std::fabs(a - b) < 1e-5f; }

    // Runs inside the child process, after the bundle has loaded. Findings go into problems
    // instead of gtest expectations, since a failure recorded in the child would not reach the
    // parent test. Managers that are used for more than one expression are tested for null again
    // before use, so one missing manager is noted and the remaining ones are still examined.
    void CheckManagers(std::vector<std::string>& problems)
    {
        PlayerSettings* settings = GetPlayerSettings();
        CHECK_THAT(settings != nullptr);
        if (settings != nullptr)
        {
            CHECK_THAT(settings->targetGlesGraphics == 1);   // OpenGL ES 2.0
            CHECK_THAT(settings->defaultScreenOrientation == PlayerSettings::kPortrait);
            CHECK_THAT(settings->allowedAutorotateToPortrait && !settings->allowedAutorotateToLandscapeLeft
                && !settings->allowedAutorotateToLandscapeRight);
            CHECK_THAT(settings->overrideIPodMusic && !settings->prepareIOSForRecording);
        }
        TimeManager* time = GetTimeManager();
        CHECK_THAT(time != nullptr && Near(time->GetFixedDeltaTime(), 0.02f));
        PhysicsManager* physics = GetPhysicsManager();
        CHECK_THAT(physics != nullptr && physics->GetRaycastsHitTriggers());
        CHECK_THAT(physics != nullptr && Near(physics->GetGravity().y, -9.81f));
        AudioManager* audio = GetAudioManager();
        CHECK_THAT(audio != nullptr && Near(audio->GetVolume(), 1) && Near(audio->GetSpeedOfSound(), 347)
            && Near(audio->GetDopplerFactor(), 1) && Near(audio->GetRolloffScale(), 1) && !audio->GetDisableAudio());
        MonoManager* mono = GetMonoManager();
        CHECK_THAT(mono != nullptr);
        if (mono != nullptr)
        {
            // The order of the names matters here: the first and last entries are compared by
            // position. The file loop below starts at index 2, so of the eight names it looks for
            // six files, and entries 0 and 1 are not looked for in Data/Managed by this test.
            const std::vector<std::string>& assemblies = mono->GetAssemblyNames();
            CHECK_THAT(assemblies.size() == 8 && assemblies[0] == "OrvelEngine.dll" && assemblies.back() == "Assembly-Game.dll");
            // Every assembly the player loads is in the bundle.
            for (std::size_t i = 2; i < assemblies.size(); ++i)
                if (!IsFileCreated(kGameBundlePath + "/Data/Managed/" + assemblies[i]))
                    problems.push_back("no Data/Managed/" + assemblies[i]);
        }
        // The scene list: the start scene, the menu, the achievements, then every pack's levels in
        // the catalogue's order, each under its pack text's scene name.
        BuildSettings* build = GetBuildSettings();
        CHECK_THAT(build != nullptr);
        if (build != nullptr)
        {
            // Built independently of the bundle, from the pack texts beside the content
            // description, and compared as a whole vector: a missing, extra or swapped scene makes
            // the two lists differ. Adding a pack means changing the loop's upper bound and,
            // unless its file follows the PackNN pattern, the choice of file name.
            std::vector<std::string> expected = { "Start", "Menu", "Achievements" };
            const std::string content = ORVEL_GAME_CONTENT;
            // Cuts the description's file name off its path, leaving the folder that holds Levels.
            // This relies on ORVEL_GAME_CONTENT containing a slash.
            const std::string levels = content.substr(0, content.rfind('/')) + "/Levels/";
            for (int pack = 1; pack <= 11; ++pack)
            {
                char file[32];
                // Packs 1 to 10 read Pack01.txt to Pack10.txt; number 11 takes the other format,
                // which has no conversion, so the surplus pack argument is ignored, as the C
                // standard allows.
                std::snprintf(file, sizeof(file), pack <= 10 ? "Pack%02d.txt" : "OnlineExtra.txt", pack);
                // Declared inside the loop so that one pack's text cannot be counted again for the
                // next. A file that cannot be read is noted, and the loop goes on to the other
                // packs.
                std::string text;
                if (!ReadFileToString(levels + file, text))
                    problems.push_back(std::string("cannot read ") + file);
                for (const std::string& scene : PackSceneNames(text))
                    expected.push_back(scene);
            }
            std::vector<std::string> listed;
            for (int i = 0; i < build->GetLevelCount(); ++i)
                listed.push_back(build->GetLevelName(i));
            // Only the two sizes are printed, so two lists of equal length that differ in a name
            // or in order give a message with the same number twice.
            if (listed != expected)
                problems.push_back("the scene list has " + std::to_string(listed.size()) + " scenes, not the " + std::to_string(expected.size())
                    + " of the start, menu, achievements and pack scenes in order");
        }
        // Every slot whose class is registered has its manager; the network slot has none.
        CHECK_THAT(GetManagerFromContext(ManagerContext::kNetworkManager) == nullptr);
        // Each slot is asked for separately and named by its number in the message, so several
        // absent managers show up in one run.
        for (int slot : { ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kTagManager,
                 ManagerContext::kAudioManager, ManagerContext::kScriptMapper, ManagerContext::kMonoManager,
                 ManagerContext::kTimeManager, ManagerContext::kPhysicsManager, ManagerContext::kBuildSettings,
                 ManagerContext::kResourceManager, ManagerContext::kNavMeshLayers })
            if (GetManagerFromContext(slot) == nullptr)
                problems.push_back("no manager in slot " + std::to_string(slot));
    }

    // Works from the names class towards the tag manager: it takes each layer and tag text the
    // game uses and asks the engine for its index. The fixed counts of 11 and 10 guard the suffix
    // search itself, which would otherwise pass with nothing to check if the constants were
    // renamed. MainCameraTag ends in "Tag" too, so it is one of the ten.
    void CheckTagsAndLayers(const std::map<std::string, std::string>& names, std::vector<std::string>& problems)
    {
        const std::vector<std::string> layers = NamesEndingIn(names, "Layer");
        const std::vector<std::string> tags = NamesEndingIn(names, "Tag");
        CHECK_THAT(layers.size() == 11);
        CHECK_THAT(tags.size() == 10);
        // Two layer names that resolve to the same index collapse to one entry here, which the
        // size comparison after the loop detects. An index already reported as too low is inserted
        // as well, so the loop needs no special case for it.
        std::set<int> indices;
        for (const std::string& layer : layers)
        {
            const int index = LayerIndexFromName(layer);
            if (index < kFirstUserLayer)
                problems.push_back("layer \"" + layer + "\" is not a user layer of the tag manager");
            indices.insert(index);
        }
        CHECK_THAT(indices.size() == layers.size());
        for (const std::string& tag : tags)
            if (TagNumberFromName(tag) < 0)
                problems.push_back("tag \"" + tag + "\" is not defined");
        // The touch dragging's pick mask: three distinct layers.
        const int pick = (1 << LayerIndexFromName(names.at("BeltLayer"))) | (1 << LayerIndexFromName(names.at("PlayLayer")))
            | (1 << LayerIndexFromName(names.at("PickLayer")));
        CHECK_THAT(__builtin_popcount(unsigned(pick)) == 3);
        // The level's camera carries the built-in main camera tag by the game's name for it.
        GameObject* camera = LifecycleTest::FindGameObject("Main Camera");
        CHECK_THAT(camera != nullptr && camera->GetTag() == kMainCameraTag);
        CHECK_THAT(TagNumberFromName(names.at("MainCameraTag")) == kMainCameraTag);
    }

    // The game's content description, with its resource files read in and its generated content
    // expanded.
    nlohmann::json ExpandedContent()
    {
        nlohmann::json description = nlohmann::json::parse(ReadWholeFile(ORVEL_GAME_CONTENT));
        BuildErrors errors;
        const std::string content = ORVEL_GAME_CONTENT;
        // The order is fixed by what each step leaves for the next: scene files are read in first,
        // then game names are replaced using the built Assembly-Game.dll, then recipes are turned
        // into data. The && chain stops at the first step that fails. The expectation is not
        // fatal, so after a failure the caller still receives the description as far as it got.
        EXPECT_TRUE(ExpandSceneFiles(description, errors, content.substr(0, content.rfind('/')))
            && ResolveNamedConstantsWith(description, { kGameBundlePath + "/Data/Managed/Assembly-Game.dll" }, errors)
            && ExpandGeneratedContent(description, errors, content.substr(0, content.rfind('/'))))
            << (errors.Empty() ? "" : errors.Lines()[0]);
        return description;
    }

    // What the description asks of each sound: its length in samples and its load mode, by the
    // resource path its game name stands for.
    struct SoundAsked
    {
        // Counted at 44.1 kHz, the rate CheckSounds requires of the clip, so it can be compared
        // directly with the clip's sample count.
        unsigned samples;
        // Compared with the clip's GetStreamMode; a recipe without "stream" counts as 0.
        int stream;
    };

    // Reads the description with only its scene files expanded. The recipes are therefore still
    // present as "sound" objects and each path is still an object holding a gameName, which is
    // looked up in names here. A game name that the table lacks throws from at().
    std::map<std::string, SoundAsked> SoundsOfTheDescription(const std::map<std::string, std::string>& names)
    {
        nlohmann::json description = nlohmann::json::parse(ReadWholeFile(ORVEL_GAME_CONTENT));
        BuildErrors errors;
        const std::string content = ORVEL_GAME_CONTENT;
        EXPECT_TRUE(ExpandSceneFiles(description, errors, content.substr(0, content.rfind('/'))));
        std::map<std::string, SoundAsked> sounds;
        for (const nlohmann::json& asset : description["resources"]["assets"])
            if (asset.contains("sound"))
            {
                const nlohmann::json& recipe = asset["sound"];
                const std::string path = names.at(asset["path"]["gameName"].get<std::string>());
                // Rounded to the nearest sample, not truncated, because the product of a decimal
                // fraction and 44100 may fall just below a whole number. A recipe of 0.1 seconds
                // asks for 4410 samples.
                sounds[path] = { unsigned(std::lround(recipe["seconds"].get<double>() * 44100)), recipe.value("stream", 0) };
            }
        return sounds;
    }

    // Every sound of the game's names is an AudioClip under its resource path, named after the
    // path's last part (the sound groups find clips by that name), a WAV of 16-bit PCM at 44.1 kHz
    // of exactly its length, loaded as its description says.
    void CheckSounds(const std::map<std::string, std::string>& names, const std::map<std::string, SoundAsked>& asked,
        std::vector<std::string>& problems)
    {
        ResourceManager* resources = GetResourceManager();
        CHECK_THAT(resources != nullptr);
        if (resources == nullptr)
            return;
        // The fixed count keeps the loop from passing over an empty or shortened list. A new sound
        // constant ending in "SoundPath" needs this number raised, and the one in
        // EverySoundOfTheGameIsItsOwn along with it.
        const std::vector<std::string> paths = NamesEndingIn(names, "SoundPath");
        CHECK_THAT(paths.size() == 57);
        for (const std::string& path : paths)
        {
            // The path is put in lower case for the engine's lookup, while the map of wanted
            // sounds is searched with the text as the names class spells it. A resource of another
            // class makes the cast give null, so it is reported like an absent one.
            AudioClip* clip = dynamic_cast<AudioClip*>(resources->FindResource(ToLowerCopy(path).c_str(), ClassID(AudioClip)));
            const auto wanted = asked.find(path);
            if (clip == nullptr || wanted == asked.end())
            {
                problems.push_back("no AudioClip at " + path + (wanted == asked.end() ? " in the description" : ""));
                // Leaves before the code below uses clip or wanted, one of which is null or the
                // end of the map at this point.
                continue;
            }
            // A path without a slash is its own name: rfind then returns npos, and adding 1 wraps
            // it to 0. "Sounds/Click" would give "Click".
            const std::string name = path.substr(path.rfind('/') + 1);
            if (std::string(clip->GetName()) != name)
                problems.push_back(path + ": the clip is named " + clip->GetName());
            if (clip->GetType() != 20 || clip->GetStreamMode() != wanted->second.stream)
                problems.push_back(path + ": type " + std::to_string(clip->GetType()) + ", load mode " + std::to_string(clip->GetStreamMode()));
            // The sample count must match exactly, without tolerance, so the sound generator and
            // SoundsOfTheDescription have to round a recipe's seconds in the same way.
            if (clip->GetFrequency() != 44100 || clip->GetChannelCount() != 1 || clip->GetBitsPerSample() != 16
                || clip->GetSampleCount() != wanted->second.samples)
                problems.push_back(path + ": " + std::to_string(clip->GetFrequency()) + " Hz, " + std::to_string(clip->GetChannelCount())
                    + " channels, " + std::to_string(clip->GetSampleCount()) + " samples");
        }
    }

    // The shader name table finds each of the game's shaders by the name it declares: the shader
    // stored under its resource path. (They are parsed once a device draws: the pixel test.)
    void CheckShaders(const std::map<std::string, std::string>& names, std::vector<std::string>& problems)
    {
        ScriptMapper* mapper = GetScriptMapper();
        ResourceManager* resources = GetResourceManager();
        CHECK_THAT(mapper != nullptr && resources != nullptr);
        if (mapper == nullptr || resources == nullptr)
            return;
        std::size_t found = 0;
        for (const auto& [constant, name] : names)
        {
            // At least one character must stand before the six of "Shader". Constants such as
            // those ending in "ShaderPath" do not end in "Shader" and are passed over here; they
            // are fetched below as the partner of the name.
            if (constant.size() < 7 || constant.compare(constant.size() - 6, 6, "Shader") != 0)
                continue;
            ++found;
            Shader* byName = mapper->LookupShader(name);
            // Pairs two constants by their spelling: the constant plus "Path" holds the resource
            // path of the shader that the constant names. A shader name without such a partner
            // leaves byPath null and is reported.
            const auto path = names.find(constant + "Path");
            Object* byPath = path != names.end() ? resources->FindResource(ToLowerCopy(path->second).c_str(), ClassID(Shader)) : nullptr;
            // Compares object identity, so a second shader declaring the same name under another
            // path is caught. The separate null test is needed because two failed lookups would
            // compare equal.
            if (byName == nullptr || byName != byPath)
                problems.push_back("the shader \"" + name + "\" is not the one its name finds");
        }
        CHECK_THAT(found == 8);
    }

    // The name table and the wanted sounds are worked out in the parent before EXPECT_EXIT, so a
    // failure there is an ordinary test failure. The child then loads the bundle once and runs the
    // checks on it, and the parent sees only whether the child ended with code 0. These checks
    // read native objects only, which is why no managed runtime starter is passed, unlike in the
    // later tests.
    TEST(GameBundle, ManagersTagsLayersSoundsAndShadersReadBackThroughTheEngine)
    {
        ASSERT_TRUE(IsFileCreated(kGameBundlePath + "/Data/mainData"));
        const std::map<std::string, std::string> names = GameNameTable();
        ASSERT_FALSE(names.empty());
        const std::map<std::string, SoundAsked> asked = SoundsOfTheDescription(names);
        EXPECT_EXIT(StartLoadAndCheck(kGameBundlePath, [&](std::vector<std::string>& problems) {
            CheckManagers(problems);
            CheckTagsAndLayers(names, problems);
            CheckSounds(names, asked, problems);
            CheckShaders(names, problems);
            // The built-in images drawn by code, at their sizes; the soft spot opaque at its centre
            // and clear at its corner.
            for (const auto& [image, size] : { std::pair<const char*, std::pair<int, int>>("Soft.psd", { 64, 64 }),
                     { "WarningSign.psd", { 64, 64 } }, { "EscToExit_back.png", { 256, 32 } } })
            {
                Texture2D* texture = dynamic_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(ClassID(Texture2D), image));
                // The sizes and the data pointer are tested first, and only a texture that passes
                // has its pixels read. With four bytes to a pixel and rows of 64, the centre pixel
                // (32, 32) has its fourth byte at (32 * 64 + 32) * 4 + 3 = 8323, and the corner
                // pixel has it at 3.
                if (texture == nullptr || texture->GetDataWidth() != size.first || texture->GetDataHeight() != size.second
                    || texture->GetRawImageData() == nullptr)
                    problems.push_back(std::string("the built-in image ") + image + " is not drawn");
                else if (std::string(image) == "Soft.psd")
                    CHECK_THAT(texture->GetRawImageData()[(32 * 64 + 32) * 4 + 3] > 240 && texture->GetRawImageData()[3] == 0);
            }
            // The atlases, by their resource paths, at their tables' sizes.
            for (const auto& [path, size] : { std::pair<const char*, std::pair<int, int>>("HudAtlasPath", { 256, 128 }),
                     { "IconsAtlasPath", { 128, 128 } } })
            {
                // The loop variable holds the constant's name, not the path itself; names.at turns
                // it into the resource path, which is lowered for the lookup as for the sounds.
                Texture2D* atlas = dynamic_cast<Texture2D*>(
                    GetResourceManager()->FindResource(ToLowerCopy(names.at(path)).c_str(), ClassID(Texture2D)));
                if (atlas == nullptr || atlas->GetDataWidth() != size.first || atlas->GetDataHeight() != size.second)
                    problems.push_back(std::string("no atlas of its size at ") + names.at(path));
            }
        }), ::testing::ExitedWithCode(0), "");
    }

    // Runs in the test process, since it needs only the expanded description and no engine. A set
    // of the clips' whole audio data drops exact duplicates, so two recipes that generate the same
    // bytes leave the set smaller than the count. It compares complete data and would not notice
    // two sounds that are merely alike.
    TEST(GameBundle, EverySoundOfTheGameIsItsOwn)
    {
        const nlohmann::json description = ExpandedContent();
        std::set<nlohmann::json> data;
        std::size_t sounds = 0;
        for (const nlohmann::json& asset : description["resources"]["assets"])
            if (asset.value("class", "") == "AudioClip")
            {
                ++sounds;
                data.insert(asset["fields"]["m_AudioData"]);
            }
        EXPECT_EQ(sounds, 57u);
        EXPECT_EQ(data.size(), sounds);
    }

    // Visits every object of a description, depth first, with the key it stands under.
    void EachObject(const nlohmann::json& node, const std::string& key, const std::function<void(const nlohmann::json&, const std::string&)>& visit)
    {
        // An object is visited before its members. Elements of an array inherit the array's own
        // key, so every reference in a list called "musicClips" is visited under "musicClips"; the
        // looping test relies on this to recognise lists. Numbers, strings and other plain values
        // are not visited.
        if (node.is_object())
        {
            visit(node, key);
            for (auto item = node.begin(); item != node.end(); ++item)
                EachObject(item.value(), item.key(), visit);
        }
        else if (node.is_array())
            for (const nlohmann::json& item : node)
                EachObject(item, key, visit);
    }

    std::string Lower(std::string text)
    {
        // The lambda takes an unsigned char because std::tolower is undefined for negative values
        // other than EOF, which a plain char can hold for bytes above 127.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    }

    // The largest step from one output sample to the next as the kit's mixer plays a clip looping,
    // across its seams (from its last sample to its first) and inside it.
    struct LoopSteps
    {
        // All three start at zero, and MeasureLoop returns them so when a clip cannot be played;
        // the caller's demand that inside be above zero then fails as well.
        double seam = 0, inside = 0, peak = 0;
    };
    // Plays the WAV through a mixer of its own with no sound device, captures what comes out and
    // compares neighbouring frames. Measuring the output, not the stored samples, includes
    // whatever the mixer does as it wraps from the end to the start.
    LoopSteps MeasureLoop(const std::vector<unsigned char>& wav)
    {
        LoopSteps steps;
        FMOD::System* system = nullptr;
        FMOD::Sound* sound = nullptr;
        unsigned int length = 0;
        // Each step needs the one before it, and the || chain stops at the first failure. A clip
        // of fewer than two samples is refused too, since it would have no step inside to compare
        // a seam with.
        if (FMOD::System_Create(&system) != FMOD_OK || system->setOutput(FMOD_OUTPUTTYPE_NOSOUND) != FMOD_OK
            || system->init(4, FMOD_INIT_NORMAL, nullptr) != FMOD_OK
            || (sound = wavtest::SoundFromWav(system, wav, FMOD_LOOP_NORMAL | FMOD_2D)) == nullptr
            || sound->getLength(&length, FMOD_TIMEUNIT_PCM) != FMOD_OK || length < 2)
        {
            ADD_FAILURE() << "the clip does not play";
            return steps;
        }
        // Three times round: two seams.
        const unsigned int frames = 3 * length;
        // Capturing has to be set up before the frames are mixed, with room for everything that
        // mixFrames will produce.
        system->setOutputCapture(frames);
        system->playSound(FMOD_CHANNEL_FREE, sound, false, nullptr);
        system->mixFrames(frames);
        const std::vector<float>& out = system->getOutputCapture();
        // The capture holds two values per frame, so the frame count is half its size, and only
        // the first value of each pair is looked at. Counting starts at 1 because every step needs
        // a frame before it.
        for (std::size_t frame = 1; frame < out.size() / 2; ++frame)
        {
            steps.peak = std::max(steps.peak, std::fabs(double(out[2 * frame])));
            const double step = std::fabs(double(out[2 * frame]) - double(out[2 * frame - 2]));
            // The frames at multiples of length are the first of a new round. For a length of 100
            // the loop covers frames 1 to 299, of which 100 and 200 count as seams and the rest as
            // inside. This holds only while the mixer puts out one frame per sample of the clip; a
            // clip at another rate than the output's would have its seams elsewhere.
            double& largest = frame % length == 0 ? steps.seam : steps.inside;
            largest = std::max(largest, step);
        }
        // Comes after the last use of out, which refers to a buffer belonging to the system.
        system->release();
        return steps;
    }

    // Every clip the game plays looping ends where it begins: the music of the menu and the levels
    // (the music resources, and the clips a scene's music list names) and every clip a field of a
    // loop or of the ambience names carry "loop" in their recipes, and played looping
    // through the kit's mixer, the step across each seam is no larger than the largest step inside;
    // in the music no step comes near the waveform's own swing.
    TEST(GameBundle, EveryLoopingClipEndsWhereItBegins)
    {
        // The description with its names resolved, before and after its recipes are expanded.
        nlohmann::json description = nlohmann::json::parse(ReadWholeFile(ORVEL_GAME_CONTENT));
        BuildErrors errors;
        const std::string content = ORVEL_GAME_CONTENT, folder = content.substr(0, content.rfind('/'));
        ASSERT_TRUE(ExpandSceneFiles(description, errors, folder)
            && ResolveNamedConstantsWith(description, { kGameBundlePath + "/Data/Managed/Assembly-Game.dll" }, errors));
        // A copy is expanded, because both forms are needed: the "sound" recipes with their "loop"
        // flag are read from description, the generated audio data from expanded. The paths are
        // already resolved to plain text, so the same path serves as the key in both.
        nlohmann::json expanded = description;
        ASSERT_TRUE(ExpandGeneratedContent(expanded, errors, folder)) << errors.Lines()[0];
        std::map<nlohmann::json, bool> looping;   // by the recipe's path: whether it says "loop"
        std::set<nlohmann::json> played;          // the paths the game plays looping
        EachObject(description, "", [&](const nlohmann::json& node, const std::string& key) {
            if (node.contains("sound") && node.contains("path"))
            {
                // Recorded for every recipe, looping or not, so that a path can later be told
                // apart from a reference to something that is no sound at all.
                looping[node["path"]] = node["sound"].value("loop", false);
                // Mode A's music alternates with its event clip in a playlist of two: it ends, and
                // fades out as one-shots do, where the other tracks loop onto themselves.
                const std::string path = Lower(node["path"].get<std::string>());
                if (path.find("music") != std::string::npos && path.find("mode_a_music") == std::string::npos)
                    played.insert(node["path"]);
            }
            // A reference is judged by the key it stands under, not by what it points to. Lower
            // case makes a field such as "stressLoop" match "loop". The consequence for new
            // content is that a one-shot clip stored under a key containing one of these words is
            // treated as looping and must say so in its recipe.
            const std::string lower = Lower(key);
            if (node.contains("ref") && (lower.find("loop") != std::string::npos || lower.find("ambience") != std::string::npos
                    || lower.find("music") != std::string::npos))
                played.insert(node["ref"]);
        });
        for (const nlohmann::json& path : played)
        {
            // Keys such as "musicPlayer" may refer to objects that are not sounds, so paths
            // without a recipe are passed over. Asking count first also keeps operator[] from
            // adding them to the map.
            if (looping.count(path) != 0)
            {
                EXPECT_TRUE(looping[path]) << path.dump() << " is played looping but its recipe does not say \"loop\"";
            }
        }
        std::set<nlohmann::json> measured;
        EachObject(expanded, "", [&](const nlohmann::json& node, const std::string&) {
            // Takes a clip if its recipe says "loop" or if the game plays it looping, so a clip
            // that is flagged but not referenced is measured too. The insertion into measured
            // stands last in the condition, so only clips that qualify enter the set, and a path
            // met twice is measured once.
            if (!node.contains("path") || node.value("class", "") != "AudioClip" || (!looping[node["path"]] && played.count(node["path"]) == 0)
                || !measured.insert(node["path"]).second)
                return;
            const LoopSteps steps = MeasureLoop(node["fields"]["m_AudioData"].get<std::vector<unsigned char>>());
            // Without this a silent clip would pass: its seam step of 0 is no larger than its
            // inside step of 0.
            EXPECT_GT(steps.inside, 0.0) << node["path"].dump();
            // The clip's own steepest step is the yardstick, so a noisy ambience may have a larger
            // step at its seam than a soft tone may.
            EXPECT_LE(steps.seam, steps.inside) << node["path"].dump() << ": a click at the seam";
            // A melody's waveform never jumps: not where a note or the bass changes, nor at the seam.
            if (played.count(node["path"]) != 0 && Lower(node["path"].get<std::string>()).find("music") != std::string::npos)
            {
                // The limit scales with loudness: a track peaking at 0.8 may have no step of 0.2
                // or more. It applies to clips in played whose path contains "music", which leaves
                // out effects, where sharp steps can be intended.
                EXPECT_LT(std::max(steps.seam, steps.inside), steps.peak / 4) << node["path"].dump() << ": a click in the music";
            }
        });
        // The menu, level and mode music, the bagging music and ambience, and the loops of the
        // critter, the bagging level and the fragile groceries' stress.
        EXPECT_GE(measured.size(), 13u);
        EXPECT_GE(played.size(), 12u);
    }

    // Mono allocates the UTF-8 buffer and leaves it to the caller, so the text is copied before
    // mono_free. A null string becomes an empty one, which lets callers compare results without a
    // test of their own.
    std::string ManagedText(MonoString* text)
    {
        if (text == nullptr)
            return "";
        char* utf8 = mono_string_to_utf8(text);
        std::string copy(utf8);
        mono_free(utf8);
        return copy;
    }

    // The game's own loaders over the bundle: every sound group of the sound library loads its
    // paths through Resources.Load and finds each clip (and the menu's curtain texture) by its
    // name, with no line logged; and every
    // sound path of the game's names loads through Resources.Load as an AudioClip.
    void CheckSoundLibrary(const std::map<std::string, std::string>& names, std::vector<std::string>& problems)
    {
        // Follows the path the game's scripts take: SoundLibrary.Init creates the groups, each
        // ResourceHandle loads its paths, and Get returns an asset by its short name. Each managed
        // result is then traced to its native object, because a wrapper alone does not show that
        // an asset of the right class stands behind it.
        MonoManager* mono = GetMonoManager();
        MonoImage* game = mono != nullptr ? mono->GetAssemblyImage(mono->GetAssemblyIndexFromAssemblyName("Assembly-Game.dll")) : nullptr;
        CHECK_THAT(game != nullptr && mono->GetEngineImage() != nullptr);
        if (game == nullptr || mono->GetEngineImage() == nullptr)
            return;
        MonoClass* library = mono_class_from_name(game, "", "SoundLibrary");
        MonoClass* handleClass = mono_class_from_name(game, "", "ResourceHandle");
        CHECK_THAT(library != nullptr && handleClass != nullptr);
        if (library == nullptr || handleClass == nullptr)
            return;
        // Looked up once and used for every group. The number after a method's name is its
        // parameter count, which picks the overload.
        MonoClassField* pathsField = mono_class_get_field_from_name(handleClass, "paths");
        MonoMethod* loadAll = mono_class_get_method_from_name(handleClass, "LoadAll", 0);
        MonoMethod* get = mono_class_get_method_from_name(handleClass, "Get", 1);

        // Created before Init so that lines logged while the groups are being set up are captured
        // as well.
        LogCapture log;
        InvokeManaged(mono_class_get_method_from_name(library, "Init", 0), nullptr, nullptr, problems);
        MonoArray* handles = reinterpret_cast<MonoArray*>(InvokeManaged(mono_class_get_method_from_name(library, "get_Handles", 0),
            nullptr, nullptr, problems));
        CHECK_THAT(handles != nullptr && mono_array_length(handles) == 6);
        std::size_t found = 0;
        // The groups mix clips and pictures, and a path does not tell its class. The constants
        // ending in "TexturePath" decide which of the two classes is expected for a path.
        std::set<std::string> pictures;
        for (const std::string& path : NamesEndingIn(names, "TexturePath"))
            pictures.insert(path);
        for (std::size_t h = 0; handles != nullptr && h < mono_array_length(handles); ++h)
        {
            MonoObject* handle = mono_array_get(handles, MonoObject*, h);
            // Must come before the calls of Get below, which ask the group for assets by name.
            InvokeManaged(loadAll, handle, nullptr, problems);
            MonoArray* paths = nullptr;
            mono_field_get_value(handle, pathsField, &paths);
            for (std::size_t i = 0; paths != nullptr && i < mono_array_length(paths); ++i)
            {
                const std::string path = ManagedText(mono_array_get(paths, MonoString*, i));
                // Get is given the last part of the path alone, so within one group two paths with
                // the same last part could not be told apart.
                void* arguments[] = { mono_string_new(mono_domain_get(), path.substr(path.rfind('/') + 1).c_str()) };
                MonoObject* asset = InvokeManaged(get, handle, arguments, problems);
                // The menu's group also holds the curtain's texture.
                const bool texture = pictures.count(path) != 0;
                if (texture && dynamic_cast<Texture2D*>(WrapperNativePointer(asset)) == nullptr)
                    problems.push_back("the sound group does not give a texture for " + path);
                else if (!texture && dynamic_cast<AudioClip*>(WrapperNativePointer(asset)) == nullptr)
                    problems.push_back("the sound group does not give a clip for " + path);
                else
                    ++found;
            }
        }
        // Counts the assets of all six groups, pictures included. With 57 sound paths in the names
        // class, the groups cannot cover all of them, which is why the loop over Resources.Load
        // follows.
        CHECK_THAT(found == 48);
        // Read at this point, so lines logged by the Resources.Load calls further down are not
        // part of this check.
        for (const std::string& line : log.GetMessages())
            problems.push_back("logged while the sound groups loaded: " + line);

        // Resources.Load(path, typeof(AudioClip)) as scripts call it, for every sound path.
        MonoClass* resources = mono_class_from_name(mono->GetEngineImage(), "OrvelEngine", "Resources");
        MonoClass* clipClass = mono_class_from_name(mono->GetEngineImage(), "OrvelEngine", "AudioClip");
        MonoMethod* load = resources != nullptr ? mono_class_get_method_from_name(resources, "Load", 2) : nullptr;
        CHECK_THAT(clipClass != nullptr && load != nullptr);
        if (clipClass == nullptr || load == nullptr)
            return;
        for (const std::string& path : NamesEndingIn(names, "SoundPath"))
        {
            // Managed objects are passed to Mono as the pointers themselves, in the order of the
            // method's parameters. The second one is the managed Type object made from the class,
            // the equivalent of typeof in a script.
            void* arguments[] = { mono_string_new(mono_domain_get(), path.c_str()),
                mono_type_get_object(mono_domain_get(), mono_class_get_type(clipClass)) };
            MonoObject* loaded = InvokeManaged(load, nullptr, arguments, problems);
            if (dynamic_cast<AudioClip*>(WrapperNativePointer(loaded)) == nullptr)
                problems.push_back("Resources.Load does not find the clip " + path);
        }
    }

    TEST(GameBundle, TheGamesSoundLibraryFindsEveryClipThroughResourcesLoad)
    {
        const std::map<std::string, std::string> names = GameNameTable();
        ASSERT_FALSE(names.empty());
        EXPECT_EXIT(StartLoadAndCheck(kGameBundlePath, [&](std::vector<std::string>& problems) { CheckSoundLibrary(names, problems); },
            &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    // Returns null when the mono manager, the assembly or the class is missing. Callers that go on
    // to use the class test for this first, as CheckTexts does before anything else.
    MonoClass* BundleGameClass(const char* name)
    {
        MonoManager* mono = GetMonoManager();
        MonoImage* game = mono != nullptr ? mono->GetAssemblyImage(mono->GetAssemblyIndexFromAssemblyName("Assembly-Game.dll")) : nullptr;
        return game != nullptr ? mono_class_from_name(game, "", name) : nullptr;
    }

    // For static methods only: the object argument passed on is always null. The parameter count
    // must match the method exactly, because it selects the overload, and arguments must hold that
    // many entries, or may be null when the count is 0.
    MonoObject* CallStatic(const char* className, const char* method, int count, void** arguments, std::vector<std::string>& problems)
    {
        MonoClass* klass = BundleGameClass(className);
        return InvokeManaged(klass != nullptr ? mono_class_get_method_from_name(klass, method, count) : nullptr, nullptr, arguments, problems);
    }

    MonoString* ManagedString(const std::string& text) { return mono_string_new(mono_domain_get(), text.c_str()); }

    // Resources.Load(path, typeof(OrvelEngine.<type>)).
    MonoObject* LoadThroughResources(const std::string& path, const char* type, std::vector<std::string>& problems)
    {
        // Uses the manager without a null test, so it may be called only once the managed runtime
        // is running. CheckTexts makes sure of that by finding its two game classes beforehand.
        MonoImage* engine = GetMonoManager()->GetEngineImage();
        MonoClass* resources = mono_class_from_name(engine, "OrvelEngine", "Resources");
        MonoClass* wanted = mono_class_from_name(engine, "OrvelEngine", type);
        if (resources == nullptr || wanted == nullptr)
        {
            problems.push_back(std::string("no engine class for ") + type);
            return nullptr;
        }
        void* arguments[] = { ManagedString(path), mono_type_get_object(mono_domain_get(), mono_class_get_type(wanted)) };
        return InvokeManaged(mono_class_get_method_from_name(resources, "Load", 2), nullptr, arguments, problems);
    }

    // new BitmapFont(TextAsset), the kit's font parser over a stored font.
    MonoObject* ParseFont(MonoObject* definition, std::vector<std::string>& problems)
    {
        MonoClass* font = BundleGameClass("BitmapFont");
        if (font == nullptr)
            return nullptr;
        // Mono keeps its place in the method list through this pointer; it has to start as null,
        // and the loop ends when no method is left. The methods are walked one by one because a
        // lookup by name and count could not tell apart constructors that each take a single
        // parameter.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(font, &iterator))
        {
            MonoMethodSignature* signature = mono_method_signature(method);
            void* parameters = nullptr;
            // The parameter type is fetched only for methods with exactly one parameter; for the
            // others first stays null and the condition below skips them.
            MonoType* first = mono_signature_get_param_count(signature) == 1 ? mono_signature_get_params(signature, &parameters) : nullptr;
            if (std::string(mono_method_get_name(method)) != ".ctor" || first == nullptr
                || std::string(mono_type_get_name(first)) != "OrvelEngine.TextAsset")
                continue;
            // mono_object_new only allocates the object. The constructor found above is then
            // invoked on it as an ordinary method, and that is what does the parsing.
            MonoObject* made = mono_object_new(mono_domain_get(), font);
            void* arguments[] = { definition };
            InvokeManaged(method, made, arguments, problems);
            return made;
        }
        problems.push_back("BitmapFont has no constructor of a TextAsset");
        return nullptr;
    }

    // The text table over the game's bundle: the language list names both languages with English
    // the default; each sheet loads without a logged line and holds every text key of the game's
    // names, with the placeholders its popup fills; each font parses without a logged line, has
    // its page texture and a glyph for every character of every text in either form the kit shows.
    void CheckTexts(const std::map<std::string, std::string>& names, std::vector<std::string>& problems)
    {
        CHECK_THAT(BundleGameClass("TextTable") != nullptr && BundleGameClass("BitmapFont") != nullptr);
        if (BundleGameClass("TextTable") == nullptr || BundleGameClass("BitmapFont") == nullptr)
            return;
        // Captures everything until the end of the function, so one unexpected line from the
        // configuration, the fonts or either sheet is reported.
        LogCapture log;
        // The configuration (its fonts built from their definitions) and the language list.
        CallStatic("TextConfigLoader", "Load", 0, nullptr, problems);
        CHECK_THAT(CallStatic("TextTable", "get_Config", 0, nullptr, problems) != nullptr);
        ResourceManager* resources = GetResourceManager();
        for (const char* font : { "TitleFont", "BodyFont" })
        {
            // Each font has two constants: "TitleFont" is the name the text configuration knows it
            // by, and "TitleFontPath" is where it is stored. The same name finds both the font
            // record and its texture record.
            const std::string name = names.at(font);
            void* argument[] = { ManagedString(name) };
            MonoObject* record = CallStatic("TextTable", "FindFont", 1, argument, problems);
            MonoObject* bitmapFont = nullptr;
            if (record != nullptr)
                mono_field_get_value(record, mono_class_get_field_from_name(mono_object_get_class(record), "bitmapFont"), &bitmapFont);
            MonoObject* material = record != nullptr
                ? InvokeManaged(mono_class_get_method_from_name(mono_object_get_class(record), "GetMaterial", 0), record, nullptr, problems) : nullptr;
            MonoObject* texture = CallStatic("TextTable", "FindTexture", 1, argument, problems);
            MonoObject* textureObject = nullptr;
            if (texture != nullptr)
                mono_field_get_value(texture, mono_class_get_field_from_name(mono_object_get_class(texture), "texture"), &textureObject);
            const std::string path = names.at(std::string(font) + "Path");
            // Tests that the configuration refers to the very objects stored under the font's path
            // plus " Material" and " Texture", not to others that look the same. The null tests
            // come first in the || chain, so the pointers are only followed when all three objects
            // exist.
            if (bitmapFont == nullptr || material == nullptr || textureObject == nullptr
                || WrapperNativePointer(material) != resources->FindResource(ToLowerCopy(path + " Material").c_str(), ClassID(Material))
                || WrapperNativePointer(textureObject) != resources->FindResource(ToLowerCopy(path + " Texture").c_str(), ClassID(Texture2D)))
                problems.push_back("the text configuration's font " + name + " lacks its bitmap font, material or texture");
        }
        for (const char* language : { "EnglishLanguage", "FrenchLanguage" })
        {
            void* arguments[] = { ManagedString(names.at(language)) };
            MonoObject* known = CallStatic("TextTable", "IsKnownLanguage", 1, arguments, problems);
            // A bool returned through Mono arrives boxed, so it is unboxed before it is read; a
            // null result counts as a failure too.
            if (known == nullptr || !*static_cast<bool*>(mono_object_unbox(known)))
                problems.push_back("the language list does not describe " + names.at(language));
        }
        CHECK_THAT(ManagedText(reinterpret_cast<MonoString*>(CallStatic("TextTable", "DefaultLanguage", 0, nullptr, problems)))
            == names.at("EnglishLanguage"));

        // Held by handles: the collector does not see this vector.
        std::vector<std::uint32_t> fonts;
        for (const char* font : { "TitleFontPath", "BodyFontPath" })
        {
            MonoObject* definition = LoadThroughResources(names.at(font), "TextAsset", problems);
            MonoObject* texture = LoadThroughResources(names.at(font) + " Texture", "Texture2D", problems);
            MonoObject* parsed = definition != nullptr ? ParseFont(definition, problems) : nullptr;
            if (parsed == nullptr || texture == nullptr)
                problems.push_back("the font " + names.at(font) + " or its texture does not load");
            else
                fonts.push_back(mono_gchandle_new(parsed, false));
        }
        MonoClass* fontClass = BundleGameClass("BitmapFont");
        MonoMethod* containsChar = mono_class_get_method_from_name(fontClass, "ContainsChar", 1);

        const std::vector<std::string> keys = NamesEndingIn(names, "TextKey");
        CHECK_THAT(keys.size() == 72);
        for (const char* sheetName : { "EnglishSheet", "FrenchSheet" })
        {
            void* load[] = { ManagedString(names.at(sheetName)) };
            MonoObject* sheet = CallStatic("TextTable", "LoadSheet", 1, load, problems);
            if (sheet == nullptr)
            {
                problems.push_back("the sheet " + names.at(sheetName) + " does not load");
                continue;
            }
            // Value types are passed by address, unlike objects: the second entry has to point at
            // a bool that lives until the call returns. AddSheet comes before the lookups because
            // Lookup is given a key and no sheet, so the table must already hold the language
            // under test.
            void* add[] = { sheet, nullptr };
            bool current = true;
            add[1] = &current;
            CallStatic("TextTable", "AddSheet", 2, add, problems);
            for (const std::string& key : keys)
            {
                void* lookup[] = { ManagedString(key) };
                MonoString* found = reinterpret_cast<MonoString*>(CallStatic("TextTable", "Lookup", 1, lookup, problems));
                if (found == nullptr || mono_string_length(found) == 0)
                {
                    problems.push_back(names.at(sheetName) + " has no text for " + key);
                    continue;
                }
                const mono_unichar2* units = mono_string_chars(found);
                // Each UTF-16 unit is tried as written and in upper case, against each loaded
                // font, so with two fonts one character costs four calls. A new text with a
                // character that one of the fonts lacks fails here, even if that text is only ever
                // shown in the other font. Line breaks are exempt, having no glyph.
                for (int i = 0; i < mono_string_length(found); ++i)
                    for (mono_unichar2 shown : { units[i], mono_unichar2(UpperCaseOf(units[i])) })
                        for (std::uint32_t handle : fonts)
                        {
                            MonoObject* font = mono_gchandle_get_target(handle);
                            void* argument[] = { &shown };
                            MonoObject* has = InvokeManaged(containsChar, font, argument, problems);
                            if (shown != '\n' && (has == nullptr || !*static_cast<bool*>(mono_object_unbox(has))))
                                problems.push_back("a font has no glyph for U+" + std::to_string(unsigned(shown)) + " of " + key);
                        }
            }
            // Reads from the sheet added in this round of the loop, so it has to stay after
            // AddSheet. The argument is the name of a constant, which is first turned into the
            // key.
            const auto textOf = [&](const char* keyName) {
                void* lookup[] = { ManagedString(names.at(keyName)) };
                return ManagedText(reinterpret_cast<MonoString*>(CallStatic("TextTable", "Lookup", 1, lookup, problems)));
            };
            // Placeholders are compared as literal text: a translation that alters or drops one
            // would leave the popup nothing to replace. Checking this for each sheet catches a
            // slip in one language alone.
            for (const char* placeholder : { "InviteCountPlaceholder", "InviteSentPlaceholder", "InviteJoinPlaceholder", "InviteCoinsPlaceholder" })
                if (textOf("PopupInviteTextKey").find(names.at(placeholder)) == std::string::npos)
                    problems.push_back(names.at(sheetName) + ": the invitation lacks " + names.at(placeholder));
            for (const char* formatted : { "PopupCoinsBodyTextKey", "PopupFreeCoinsTextKey", "PopupLevelTextTextKey" })
                if (textOf(formatted).find(names.at("NumberPlaceholder")) == std::string::npos)
                    problems.push_back(names.at(sheetName) + ": " + formatted + " lacks its number");
        }
        // A handle keeps its object alive until it is freed, so each one made above is released
        // here.
        for (std::uint32_t handle : fonts)
            mono_gchandle_free(handle);
        for (const std::string& line : log.GetMessages())
            problems.push_back("logged while the texts loaded: " + line);
    }

    TEST(GameBundle, TheTextTableReadsEverySheetAndTheKitEveryFont)
    {
        const std::map<std::string, std::string> names = GameNameTable();
        ASSERT_FALSE(names.empty());
        EXPECT_EXIT(StartLoadAndCheck(kGameBundlePath, [&](std::vector<std::string>& problems) { CheckTexts(names, problems); },
            &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    // Gives -1 for a null object, so a pack that failed to build shows up as a wrong number in the
    // caller's comparison and needs no branch there. The named field must exist and be a 32-bit
    // integer, since Mono copies the field's bytes straight into value.
    int IntField(MonoObject* object, const char* name)
    {
        int value = -1;
        if (object != nullptr)
            mono_field_get_value(object, mono_class_get_field_from_name(mono_object_get_class(object), name), &value);
        return value;
    }

    // The counterpart for fields that hold references. A null object gives null, which lets calls
    // be chained: a missing bonus definition passes through build and levelCount and ends as -1.
    MonoObject* ObjectField(MonoObject* object, const char* name)
    {
        MonoObject* value = nullptr;
        if (object != nullptr)
            mono_field_get_value(object, mono_class_get_field_from_name(mono_object_get_class(object), name), &value);
        return value;
    }

    // The catalogue prefab builds the expected packs through the game's pack parser, without a
    // logged line: packs 1 to 10 in order with their level counts, each for build level 2, and the
    // online extra as the bonus.
    void CheckCatalogue(const std::map<std::string, std::string>& names, std::vector<std::string>& problems)
    {
        ResourceManager* resources = GetResourceManager();
        MonoBehaviour* catalogue = dynamic_cast<MonoBehaviour*>(
            resources->FindResource(ToLowerCopy(names.at("CataloguePath")).c_str(), ClassID(MonoBehaviour)));
        // The native component can exist without its managed instance, so both are tested;
        // everything below reads fields of that instance.
        CHECK_THAT(catalogue != nullptr && catalogue->GetInstance() != nullptr);
        if (catalogue == nullptr || catalogue->GetInstance() == nullptr)
            return;
        LogCapture log;
        const auto build = [&](MonoObject* definition) -> MonoObject* {
            return definition == nullptr ? nullptr
                : InvokeManaged(mono_class_get_method_from_name(mono_object_get_class(definition), "Build", 0), definition, nullptr, problems);
        };
        const auto levelCount = [&](MonoObject* pack) {
            MonoObject* levels = ObjectField(pack, "levels");
            MonoObject* count = levels != nullptr
                ? InvokeManaged(mono_class_get_method_from_name(mono_object_get_class(levels), "get_Count", 0), levels, nullptr, problems) : nullptr;
            return count != nullptr ? *static_cast<int*>(mono_object_unbox(count)) : -1;
        };
        MonoArray* definitions = reinterpret_cast<MonoArray*>(ObjectField(catalogue->GetInstance(), "definitions"));
        // Level counts by position, pack 1 first: seven packs of 16 and three of 1, 115 levels in
        // all. The table must be changed together with the pack texts.
        const int expected[] = { 16, 16, 16, 1, 1, 1, 16, 16, 16, 16 };
        CHECK_THAT(definitions != nullptr && mono_array_length(definitions) == 10);
        // The bound of 10 keeps the index inside the expected table when the catalogue holds more
        // definitions; that case is already noted by the length check.
        for (std::size_t i = 0; definitions != nullptr && i < mono_array_length(definitions) && i < 10; ++i)
        {
            MonoObject* definition = mono_array_get(definitions, MonoObject*, i);
            MonoObject* pack = build(definition);
            // Index 0 must build pack number 1, and so on, which checks the order as well as the
            // content. The test on buildLevel accepts 2 and anything above it.
            if (IntField(pack, "packNumber") != int(i) + 1 || levelCount(pack) != expected[i] || IntField(definition, "buildLevel") < 2)
                problems.push_back("pack " + std::to_string(i + 1) + ": number " + std::to_string(IntField(pack, "packNumber")) + ", "
                    + std::to_string(levelCount(pack)) + " levels");
        }
        MonoObject* bonus = build(ObjectField(catalogue->GetInstance(), "bonus"));
        CHECK_THAT(IntField(bonus, "packNumber") == 11 && levelCount(bonus) == 1);
        // The pack parser's own lines (a level's record also starts the game's root, whose
        // libraries are not in this bundle yet).
        for (const std::string& line : log.GetMessages())
            if (line.find("Level pack") != std::string::npos)
                problems.push_back("logged while the packs were read: " + line);
    }

    TEST(GameBundle, TheCatalogueBuildsEveryPackThroughThePackParser)
    {
        const std::map<std::string, std::string> names = GameNameTable();
        ASSERT_FALSE(names.empty());
        EXPECT_EXIT(StartLoadAndCheck(kGameBundlePath, [&](std::vector<std::string>& problems) { CheckCatalogue(names, problems); },
            &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    // The resource libraries load as GameResources loads them: each prefab by its path as a game
    // object with its data components, without a logged line, and the settings read back.
    void CheckLibraries(const std::map<std::string, std::string>& names, std::vector<std::string>& problems)
    {
        LogCapture log;
        // Pairs each library path with the script classes its prefab must carry. Extra components
        // do not matter: the check looks for each listed class and ignores the others.
        for (const auto& [path, components] : std::vector<std::pair<std::string, std::vector<const char*>>>{
                 { names.at("LibraryPath"), { "SoundLibraryData", "PrefabLibrary", "UIPrefabLibrary" } },
                 { names.at("SettingsLibraryPath"), { "SettingsLibrary" } } })
        {
            void* argument[] = { ManagedString(path) };
            MonoObject* library = CallStatic("GameResources", "LoadLibrary", 1, argument, problems);
            GameObject* prefab = dynamic_cast<GameObject*>(WrapperNativePointer(library));
            if (prefab == nullptr)
            {
                problems.push_back("no library prefab at " + path);
                continue;
            }
            for (const char* component : components)
            {
                bool found = false;
                // The scripts all appear natively as MonoBehaviour, so they are told apart by the
                // class name of their managed instance. Native components fail the cast and are
                // skipped, as are behaviours without an instance.
                for (int i = 0; i < prefab->GetComponentCount(); ++i)
                    if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(prefab->GetComponentPtrAtIndex(i)))
                        if (behaviour->GetInstance() != nullptr
                            && std::string(mono_class_get_name(mono_object_get_class(behaviour->GetInstance()))) == component)
                        {
                            found = true;
                            // A sample value showing that stored fields reach the script and not
                            // just its class. The number has to follow the settings library's
                            // buildNumber when that changes.
                            if (std::string(component) == "SettingsLibrary")
                                CHECK_THAT(IntField(behaviour->GetInstance(), "buildNumber") == 422);
                        }
                if (!found)
                    problems.push_back(path + " has no " + component);
            }
        }
        for (const std::string& line : log.GetMessages())
            problems.push_back("logged while the libraries loaded: " + line);
    }

    TEST(GameBundle, TheResourceLibrariesLoadAsTheGameLoadsThem)
    {
        const std::map<std::string, std::string> names = GameNameTable();
        ASSERT_FALSE(names.empty());
        EXPECT_EXIT(StartLoadAndCheck(kGameBundlePath, [&](std::vector<std::string>& problems) { CheckLibraries(names, problems); },
            &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    // Returns the exit status and error text of a complete run, so the tests exercise the same
    // program the build uses. The description may be the game's own or one written by a test.
    ChildRun RunContentProgram(const std::string& description, const std::string& bundle)
    {
        return RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM, { "--managed", ORVEL_MANAGED_FOLDER, description, bundle });
    }

    // Relative path to bytes, for every file below the folder.
    void ReadTree(const std::string& root, const std::string& relative, std::map<std::string, std::string>& files)
    {
        // Keys are relative to root and begin with a slash, so two trees in different folders can
        // be compared entry by entry. Starting with an empty relative path, the entry "Data"
        // becomes "/Data", and the recursion then yields "/Data/mainData". Folders themselves are
        // not recorded, so an empty one leaves no trace in files.
        std::set<EngineString> entries;
        GetFolderContentsAtPath(root + relative, entries);
        for (const EngineString& entry : entries)
        {
            const std::string path(entry.c_str());
            const std::string below = relative + path.substr(path.rfind('/'));
            if (IsDirectoryCreated(path))
                ReadTree(root, below, files);
            else
                files[below] = ReadWholeFile(path);
        }
    }

    TEST(GameBundle, TwoBuildsWriteTheSameBytes)
    {
        TemporaryFolder folder;
        ASSERT_EQ(RunContentProgram(ORVEL_GAME_CONTENT, folder / "First").status, 0);
        ASSERT_EQ(RunContentProgram(ORVEL_GAME_CONTENT, folder / "Second").status, 0);
        std::map<std::string, std::string> first, second;
        ReadTree(folder / "First", "", first);
        ReadTree(folder / "Second", "", second);
        // Makes sure there is something to compare: two runs that wrote nothing would otherwise
        // count as equal.
        EXPECT_TRUE(first.count("/Data/mainData") == 1 && first.count("/Data/resources.assets") == 1);
        // Equal sizes, together with finding every path of the first build in the second, prove
        // that both hold the same files; a file present only in the second build fails here. It is
        // fatal so that the loop does not add a list of follow-on failures.
        ASSERT_EQ(first.size(), second.size());
        for (const auto& [path, bytes] : first)
        {
            // count is asked before at, which would throw for a path the second build lacks.
            EXPECT_TRUE(second.count(path) == 1 && second.at(path) == bytes) << path;
        }
    }

    TEST(GameBundle, UnknownGameNamesAndRefusedRecipesWriteNothing)
    {
        TemporaryFolder folder;
        // Holds two separate mistakes, a game name that does not exist and one given as a number.
        // Both messages are expected from a single run, so the program must go on collecting
        // errors after the first. Each is located by its path within the document, with array
        // positions counted from 0.
        const std::string description = folder.Write("content.json", R"({ "levels": [ { "name": "Levels/A.level",
            "gameObjects": [ { "path": { "gameName": "NoSuchName" } }, { "path": "B", "layer": { "gameName": 7 } } ] } ],
            "resources": { "assets": [ { "path": "s", "sound": { "voice": "click", "seconds": 0.1 } } ] } })");
        const ChildRun refused = RunContentProgram(description, folder / "Refused");
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.errors.find("/levels/0/gameObjects/0/path/gameName: no game name NoSuchName in the script assemblies' GameNames"),
            std::string::npos) << refused.errors;
        EXPECT_NE(refused.errors.find("/levels/0/gameObjects/1/layer/gameName: wrong kind of value: a game name is named by a string"),
            std::string::npos) << refused.errors;
        EXPECT_FALSE(IsFileCreated(folder / "Refused"));

        // Contains no game names, so the unknown voice is found when the recipes are expanded and
        // is not hidden behind errors from resolving names. Here the expected message also starts
        // with the description's file path.
        const std::string recipe = folder.Write("recipe.json", R"({ "levels": [ { "name": "Levels/A.level" } ],
            "resources": { "assets": [ { "path": "s", "sound": { "voice": "whistle", "seconds": 0.1 } } ] } })");
        const ChildRun refusedRecipe = RunContentProgram(recipe, folder / "Refused");
        EXPECT_EQ(refusedRecipe.status, 1);
        EXPECT_NE(refusedRecipe.errors.find(recipe + ": /resources/assets/0/sound/voice: unknown voice \"whistle\""), std::string::npos)
            << refusedRecipe.errors;
        EXPECT_FALSE(IsFileCreated(folder / "Refused"));

        // One argument instead of the folder option, description and bundle. The status is 1 as
        // for a refused description, so the text "usage:" is what tells the two cases apart.
        const ChildRun usage = RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM, { description });
        EXPECT_EQ(usage.status, 1);
        EXPECT_NE(usage.errors.find("usage:"), std::string::npos);
    }
}
