/*
 * Checks the tables of type and field renames that registration calls fill in one shared object.
 * An old type name leads to a list of new names with duplicates kept, while a type and its new
 * field name lead to a set of old names. The two helpers read the tables directly and the tests
 * compare whole lists. Since the tables outlive a test, each test clears them before it registers
 * anything and again at its end, or leftover entries would upset the exact counts.
 */
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferNameConversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Entries with equal keys come back in the order they were registered, so callers can compare
    // whole lists. A name without conversions gives an empty list.
    std::vector<std::string> NewTypeNamesOf(const char* oldName)
    {
        std::vector<std::string> names;
        auto range = TransferNameConversions::Get().m_AllowTypeNameConversions.equal_range(oldName);
        for (auto it = range.first; it != range.second; ++it)
            names.push_back(it->second);
        return names;
    }

    std::vector<std::string> OldFieldNamesOf(const char* typeName, const char* newName)
    {
        const auto& renames = TransferNameConversions::Get().m_FieldRenames;
        // The key joins the type with the new field name, so m_Mesh of MeshFilter and m_Mesh of
        // SkinnedMeshRenderer are separate entries.
        auto it = renames.find(TransferNameConversions::TypeAndFieldName(typeName, newName));
        if (it == renames.end())
            return {};
        return std::vector<std::string>(it->second.begin(), it->second.end());
    }
}

TEST(TransferNameConversions, TypeNameTableOfTheFormat)
{
    ClearNameConversions();
    SerializedFile::RegisterTypeNameConversions();
    EXPECT_EQ(TransferNameConversions::Get().m_AllowTypeNameConversions.size(), 28u);

    struct Case
    {
        const char* oldName;
        std::vector<std::string> newNames;
    };
    // The last case has no conversion of its own: vector_set is a key, and its prefix must not
    // match it.
    const Case cases[] = {
        {"PPtr<FileTexture>", {"PPtr<Texture2D>", "PPtr<Texture>"}},
        {"Generic Mono", {"GUIStyle", "RectOffset", "GUIStyleState"}},
        {"Vector3f", {"Vector2f", "Vector4f"}},
        {"TypelessData", {"dynamic_array"}},
        {"AvatarSkeletonMaskElement", {"TransformMaskElement"}},
        {"vector", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.oldName);
        // Looked up by text, not by pointer.
        const std::string key = c.oldName;
        EXPECT_EQ(NewTypeNamesOf(key.c_str()), c.newNames);
    }

    // Keys are ordered byte-wise ('G' < 'P' < 'U' < 'V' < 'd').
    std::vector<std::string> keys;
    for (const auto& pair : TransferNameConversions::Get().m_AllowTypeNameConversions)
        keys.push_back(pair.first);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.front(), "AvatarSkeletonMaskElement");
    EXPECT_EQ(keys.back(), "vector_set");
    ClearNameConversions();
}

TEST(TransferNameConversions, RegistrationsAccumulateAndClear)
{
    ClearNameConversions();
    RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    EXPECT_EQ(NewTypeNamesOf("PPtr<LodMesh>"), (std::vector<std::string>{"PPtr<Mesh>", "PPtr<Mesh>"}))
        << "a type conversion registered twice is kept twice";

    const std::string oldName = "m_LodMesh"; // another pointer to the same text
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("MeshFilter", oldName.c_str(), "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_OlderName", "m_AnimatePhysics");
    EXPECT_EQ(OldFieldNamesOf("MeshFilter", "m_Mesh"), (std::vector<std::string>{"m_LodMesh"}))
        << "the same rename twice keeps one old name";
    // Old names come back in text order, not in registration order: m_OlderName was added second
    // but sorts first.
    EXPECT_EQ(OldFieldNamesOf("Animation", "m_AnimatePhysics"),
        (std::vector<std::string>{"m_OlderName", "m_PlayFixedFrameRate"}));
    EXPECT_EQ(OldFieldNamesOf("SkinnedMeshRenderer", "m_Mesh"), (std::vector<std::string>{"m_LodMesh"}));
    // Six registrations leave four keys: the repeated MeshFilter rename and the second old name of
    // m_AnimatePhysics add none.
    EXPECT_EQ(TransferNameConversions::Get().m_FieldRenames.size(), 4u);
    EXPECT_EQ(TransferNameConversions::Get().m_FieldRenames.begin()->first.first, std::string("Animation"));

    ClearNameConversions();
    EXPECT_TRUE(TransferNameConversions::Get().m_AllowTypeNameConversions.empty());
    EXPECT_TRUE(TransferNameConversions::Get().m_FieldRenames.empty());
}
