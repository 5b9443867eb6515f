// Text assets: the UTF-8 check of set texts, on attached and unattached threads, and the
// stored form, which keeps any bytes as they are.

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    // Supplies a registered asset without a wrapper, since these tests work on the native text
    // directly.
    class TextAssetTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(ScriptingTest::Startup().started);
            m_Asset = NewObjectWithLabel<TextAsset>(kMemTextAsset);
            AllocateAndRegisterInstanceID(m_Asset);
        }
        void TearDown() override { DestroySingleObject(m_Asset); }

        // Passes the size along so that zero bytes inside the text survive; from the pointer
        // alone, "nul\0inside" would come back as "nul".
        std::string Text() const { return std::string(m_Asset->GetScriptText().c_str(), m_Asset->GetScriptText().size()); }

        TextAsset* m_Asset = nullptr;
    };
}

TEST_F(TextAssetTest, SetTextsAreCheckedAsUTF8)
{
    struct Case { std::string text; bool skipCheck; std::string stored; };
    const std::string latin1 = "caf\xE9 au lait";
    const std::string utf8 = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC 100 \xF0\x9F\x8D\x8E";
    // Valid UTF-8 is stored unchanged; in an invalid text every byte from 127 up is dropped. In
    // the fifth row 0xFF, 0x7F and 0x80 go and "abc" stays, while the fourth row keeps its 0x7F
    // because the whole text is valid. The literals are split after \x7F because a hex escape runs
    // on through every hex digit, and "a" and "b" are hex digits.
    const Case cases[] = {
        { latin1, false, "caf au lait" },
        { latin1, true, latin1 },
        { utf8, false, utf8 },
        { std::string("a\x7F" "b", 3), false, std::string("a\x7F" "b", 3) },  // valid: DEL stays
        { std::string("\xFF\x7F" "abc\x80", 6), false, "abc" },              // invalid: 127 and up go
        { std::string("nul\0inside", 10), false, std::string("nul\0inside", 10) },
        { "ab\xC3(", false, "ab(" },                                        // lead byte without continuation
        { "\xC0\xAF", false, "" },                                          // overlong '/'
        { "caf\xC3", false, "caf" },                                         // cut off at the end
        { "", false, "" },
    };
    for (const Case& c : cases)
    {
        // The setter reports true even when it had to drop bytes, so its result doesn't tell
        // whether the text was changed.
        EXPECT_TRUE(m_Asset->SetScriptTextValidated(c.text, c.skipCheck));
        EXPECT_EQ(Text(), c.stored) << "text of " << c.text.size() << " bytes, skip " << c.skipCheck;
    }
    m_Asset->SetScriptTextChecked(latin1);
    EXPECT_EQ(Text(), "caf au lait");
    m_Asset->SetScriptText(latin1);
    EXPECT_EQ(Text(), latin1) << "the unchecked setter keeps every byte";
}

// An engine thread that sets a text is attached for the check and detached again.
TEST_F(TextAssetTest, CheckOnAnUnattachedThread)
{
    // Both flags start as true, the opposite of what is expected, so the checks fail unless the
    // worker has written them.
    bool accepted = true;
    bool attachedAfter = true;
    std::thread worker([&] {
        accepted = IsTextAcceptedAsManagedString("caf\xE9");
        m_Asset->SetScriptTextChecked("caf\xE9!");
        attachedAfter = IsThreadAttachedToRuntime();
    });
    worker.join();
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(attachedAfter);
    EXPECT_EQ(Text(), "caf!");
    // A valid text is accepted, which shows that the refusal above depends on the bytes.
    EXPECT_TRUE(IsTextAcceptedAsManagedString("\xE2\x82\xAC"));
}

// Stored form: name, then the text, then the path, each string padded to 4 bytes.
TEST_F(TextAssetTest, StoredFormKeepsTheBytes)
{
    m_Asset->SetName("T");
    // Not valid UTF-8 and with a zero byte inside, so the unchecked setter is needed to get it
    // into the asset whole.
    m_Asset->SetScriptText(std::string("\xE9\0z", 3));
    m_Asset->SetPathName("p/a");

    dynamic_array<UInt8> buffer(kMemSerialization);
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer write(0);
    write.SetCachedWriter(writer);
    m_Asset->TransferWrite(write);
    // Writing has to be completed before the buffer is compared or read back.
    ASSERT_TRUE(write.CompleteWriting());
    // Each string is a four-byte little-endian length, its bytes and zero padding. The length
    // leaves out the padding: "T" has length 1 and three zeros after it, the three-byte strings
    // one zero, which makes 24 bytes in all.
    const std::vector<UInt8> expected = {
        1, 0, 0, 0, 'T', 0, 0, 0,
        3, 0, 0, 0, 0xE9, 0, 'z', 0,
        3, 0, 0, 0, 'p', '/', 'a', 0 };
    EXPECT_EQ(std::vector<UInt8>(buffer.begin(), buffer.end()), expected);

    TextAsset* copy = NewObjectWithLabel<TextAsset>(kMemTextAsset);
    AllocateAndRegisterInstanceID(copy);
    MemoryCacheReader reader(buffer);
    BinaryReadTransfer read;
    read.SetCachedReader(reader, 0, buffer.size());
    copy->TransferRead(read);
    copy->AwakeAfterLoad(kDidLoadFromDisk);
    // A UTF-8 check on loading would have dropped 0xE9 and left two bytes, so this shows that
    // reading takes the text as stored.
    EXPECT_EQ(std::string(copy->GetScriptText().c_str(), copy->GetScriptText().size()), std::string("\xE9\0z", 3));
    EXPECT_STREQ(copy->GetPathName().c_str(), "p/a");
    EXPECT_STREQ(copy->GetName(), "T");
    EXPECT_STREQ(copy->GetScriptClassName(), "");
    DestroySingleObject(copy);
}
