#include "Tools/GameContent/GeneratedContent.h"

#include <string>

#include "Tools/GameContent/SoundSynthesis.h"

namespace
{
    // FMOD's file type and sample format numbers, as an AudioClip stores them.
    constexpr int kWavFileType = 20;
    constexpr int kPcm16Format = 2;

    bool ExpandSound(nlohmann::json& asset, const JsonPath& at, BuildErrors& errors)
    {
        const std::size_t problems = errors.Count();
        const nlohmann::json& recipe = asset["sound"];
        const JsonPath where = at.Key("sound");
        if (!recipe.is_object())
        {
            errors.Add(where, std::string("wrong kind of value: a sound recipe is an object, not ") + recipe.type_name());
            return false;
        }
        for (auto item = recipe.begin(); item != recipe.end(); ++item)
            if (item.key() != "voice" && item.key() != "seconds" && item.key() != "stream" && item.key() != "3D")
                errors.Add(where.Key(item.key()), "unknown key \"" + item.key() + "\"");

        SoundRecipe made;
        const auto voice = recipe.find("voice");
        if (voice == recipe.end() || !voice->is_string())
            errors.Add(where.Key("voice"), "a sound recipe needs a voice (a string)");
        else if (!IsSoundVoice(voice->get<std::string>()))
        {
            std::string known;
            for (const std::string& name : SoundVoiceNames())
                known += (known.empty() ? "" : ", ") + name;
            errors.Add(where.Key("voice"), "unknown voice \"" + voice->get<std::string>() + "\" (voices: " + known + ")");
        }
        else
            made.voice = voice->get<std::string>();

        const auto seconds = recipe.find("seconds");
        if (seconds == recipe.end() || !seconds->is_number())
            errors.Add(where.Key("seconds"), "a sound recipe needs its length in seconds (a number)");
        else if (!(seconds->get<double>() > 0 && seconds->get<double>() <= kLongestGeneratedSound))
            errors.Add(where.Key("seconds"), "a sound lasts more than 0 and at most 60 seconds, not " + seconds->dump());
        else
            made.seconds = seconds->get<double>();

        int stream = 0;
        if (const auto found = recipe.find("stream"); found != recipe.end())
        {
            if (!found->is_number_integer() || found->get<int>() < 0 || found->get<int>() > 2)
                errors.Add(where.Key("stream"), "a clip's load mode is 0, 1 or 2, not " + found->dump());
            else
                stream = found->get<int>();
        }
        bool positional = false;
        if (const auto found = recipe.find("3D"); found != recipe.end())
        {
            if (!found->is_boolean())
                errors.Add(where.Key("3D"), std::string("wrong kind of value: \"3D\" takes true or false, not ") + found->type_name());
            else
                positional = found->get<bool>();
        }

        if (const auto cls = asset.find("class"); cls != asset.end() && *cls != "AudioClip")
            errors.Add(at.Key("class"), "an asset with a sound recipe is an AudioClip, not " + cls->dump());
        if (const auto fields = asset.find("fields"); fields != asset.end() && fields->is_object() && fields->contains("m_AudioData"))
            errors.Add(at.Key("fields").Key("m_AudioData"), "the clip's data is made by its sound recipe");
        if (!asset.contains("path"))
            errors.Add(at, "an asset with a sound recipe needs its path (the seed of its sound)");
        if (errors.Count() != problems)
            return false;

        made.seed = SoundSeedFromText(asset["path"].dump());
        const std::vector<unsigned char> wav = EncodeWavPcm16(SynthesiseSamples(made));
        nlohmann::json& fields = asset["fields"];
        if (fields.is_null())
            fields = nlohmann::json::object();
        fields["m_Type"] = kWavFileType;
        fields["m_Format"] = kPcm16Format;
        fields["m_Stream"] = stream;
        fields["m_3D"] = positional;
        fields["m_UseHardware"] = false;
        fields["m_AudioData"] = wav;
        asset["class"] = "AudioClip";
        asset.erase("sound");
        return true;
    }

    void ExpandAssets(nlohmann::json& owner, const JsonPath& at, BuildErrors& errors)
    {
        if (!owner.is_object())
            return;
        const auto assets = owner.find("assets");
        if (assets == owner.end() || !assets->is_array())
            return;
        for (std::size_t i = 0; i < assets->size(); ++i)
        {
            nlohmann::json& asset = (*assets)[i];
            if (asset.is_object() && asset.contains("sound"))
                ExpandSound(asset, at.Key("assets").Index(i), errors);
        }
    }

    void ExpandEach(nlohmann::json& description, const char* key, BuildErrors& errors)
    {
        const auto list = description.find(key);
        if (list == description.end() || !list->is_array())
            return;
        for (std::size_t i = 0; i < list->size(); ++i)
            ExpandAssets((*list)[i], JsonPath().Key(key).Index(i), errors);
    }
}

bool ExpandGeneratedContent(nlohmann::json& description, BuildErrors& errors)
{
    const std::size_t problems = errors.Count();
    if (!description.is_object())
        return true;   // the builder reports a description of the wrong kind
    if (const auto resources = description.find("resources"); resources != description.end())
        ExpandAssets(*resources, JsonPath().Key("resources"), errors);
    ExpandEach(description, "levels", errors);
    ExpandEach(description, "assetBundles", errors);
    return errors.Count() == problems;
}
