/*
 * These tests check the registry of internal calls against the group tables it is gathered from.
 * Entries are looked at from two sides, through the flat list of GetAllInternalCalls and through
 * the groups, and small helpers turn an entry into its class name or its place in the flat list.
 * The first test holds the ordering rules for the whole registry, the second the letters of a
 * signature, the last the exact calls of four classes.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
    // Cuts at the first "::", so "OrvelEngine.Font::get_material" gives "OrvelEngine.Font". A name
    // without "::" gives an empty string, which the ordering test rejects.
    std::string ClassOf(const char* name)
    {
        const char* separator = std::strstr(name, "::");
        return separator ? std::string(name, separator) : std::string();
    }

    std::string Lower(std::string text)
    {
        // std::tolower is undefined for negative values other than EOF, hence the step through
        // unsigned char.
        for (char& c : text)
            c = (char)std::tolower((unsigned char)c);
        return text;
    }

    // The search compares addresses, not names. An entry absent from the flat list gets the rank
    // all.size().
    int Rank(const InternalCallEntry* entry)
    {
        const auto& all = GetAllInternalCalls();
        return (int)(std::find(all.begin(), all.end(), entry) - all.begin());
    }
}

TEST(InternalCallRegistration, ClassesAlphabeticalWithoutCaseAndCallsInDeclarationOrder)
{
    const auto& all = GetAllInternalCalls();
    size_t total = 0;
    for (const InternalCallGroup* group : GetInternalCallGroups())
        total += (size_t)group->count;
    // Equal sums show that the flat list has as many entries as the tables together.
    ASSERT_EQ(total, all.size());

    for (size_t i = 0; i < all.size(); ++i)
    {
        const std::string cls = ClassOf(all[i]->name);
        ASSERT_FALSE(cls.empty()) << all[i]->name;
        EXPECT_EQ(std::string::npos, std::string(all[i]->nativeSignature).find('?'))
            << all[i]->name << " has a parameter type the tables do not know";
        if (i + 1 < all.size())
        {
            EXPECT_LE(Lower(cls), Lower(ClassOf(all[i + 1]->name))) << all[i]->name;
        }
    }
    // Within a class, the order of its group's table.
    for (const InternalCallGroup* group : GetInternalCallGroups())
    {
        // Kept per class, because a table may hold several classes whose blocks the flat list
        // sorts apart.
        std::map<std::string, int> lastRank;
        for (int i = 0; i < group->count; ++i)
        {
            const InternalCallEntry* entry = &group->entries[i];
            const std::string cls = ClassOf(entry->name);
            const int rank = Rank(entry);
            if (lastRank.count(cls))
            {
                EXPECT_LT(lastRank[cls], rank) << entry->name;
            }
            lastRank[cls] = rank;
        }
    }
}

TEST(InternalCallRegistration, SignaturesRecordTheNativeParameterKinds)
{
    struct Probe
    {
        static ScriptingBool Flag(MonoObject*, ScriptingBool, SInt32, float) { return 0; }
        static void Text(MonoString*, double, std::int64_t, void*) {}
    };
    const InternalCallEntry flag = ORVEL_INTERNAL_CALL("Probe::Flag", Probe::Flag);
    const InternalCallEntry text = ORVEL_INTERNAL_CALL("Probe::Text", Probe::Text);
    // The return type comes first, then the parameters: b for ScriptingBool, o for MonoObject*, b,
    // i for SInt32, f for float.
    EXPECT_STREQ("bobif", flag.nativeSignature);
    EXPECT_STREQ("vsdlp", text.nativeSignature);
}

// The font and screen-space GUI element calls: exactly these, each class's in this order (the
// classes themselves go in the registrar's alphabetical order).
TEST(InternalCallRegistration, FontAndGUIElementCallsRegisterInTheirOrder)
{
    const std::vector<std::vector<std::string>> classes = {
        { "OrvelEngine.GUIElement::INTERNAL_CALL_HitTest" },
        { "OrvelEngine.GUITexture::set_texture", "OrvelEngine.GUITexture::INTERNAL_get_pixelInset",
            "OrvelEngine.GUITexture::INTERNAL_set_pixelInset" },
        { "OrvelEngine.Font::Internal_CreateFont", "OrvelEngine.Font::get_material", "OrvelEngine.Font::set_material",
            "OrvelEngine.Font::HasCharacter", "OrvelEngine.Font::get_fontNames", "OrvelEngine.Font::set_fontNames",
            "OrvelEngine.Font::get_characterInfo", "OrvelEngine.Font::set_characterInfo",
            "OrvelEngine.Font::RequestCharactersInTexture", "OrvelEngine.Font::GetCharacterInfo" },
        { "OrvelEngine.GUILayer::INTERNAL_CALL_HitTest" },
    };
    const auto& all = GetAllInternalCalls();
    for (const std::vector<std::string>& calls : classes)
    {
        const std::string cls = ClassOf(calls.front().c_str());
        std::vector<std::string> registered;
        for (const InternalCallEntry* entry : all)
            if (ClassOf(entry->name) == cls)
                registered.push_back(entry->name);
        // Comparing whole lists catches a missing, an extra and a swapped call alike.
        EXPECT_EQ(calls, registered) << cls;
    }
}
