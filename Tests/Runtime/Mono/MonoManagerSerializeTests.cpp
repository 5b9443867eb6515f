/*
 * Writes a manager's script set and assembly names into a byte buffer, compares the bytes with a
 * hand-made layout, reads them into a second manager, then checks that the type tree describes the
 * same two fields. The reading step uses the bytes of the writing step, so the order matters. Both
 * managers live outside the context slot and are deleted by the test itself.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    std::vector<UInt8> Write(Object& object)
    {
        dynamic_array<UInt8> buffer(kMemSerialization);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer(0);
        transfer.SetCachedWriter(writer);
        object.TransferWrite(transfer);
        EXPECT_TRUE(transfer.CompleteWriting());
        return std::vector<UInt8>(buffer.begin(), buffer.end());
    }

    // A manager that is not in the context slot (so the shared test manager keeps its place).
    MonoManager* DetachedManager()
    {
        // Read before the new manager is created and put back afterwards, so the slot ends as it
        // began whatever the creation did to it.
        MonoManager* current = GetMonoManagerPtr();
        MonoManager* manager = NewObjectWithLabel<MonoManager>(kMemScriptManager);
        SetManagerInContext(ManagerContext::kMonoManager, current);
        return manager;
    }
}

TEST(MonoManagerSerialize, ScriptSetAndAssemblyNamesRoundTrip)
{
    ScriptingTest::InitializeEngineClasses();
    MonoManager* source = DetachedManager();
    source->SetAssemblyNames({ "OrvelEngine.dll", "", "Assembly-Game.dll" });
    std::vector<UInt8> bytes = Write(*source);

    // Layout: empty script set (count 0), then three length-prefixed names padded to 4 bytes.
    const UInt8 expected[] = { 0, 0, 0, 0, 3, 0, 0, 0,
        15, 0, 0, 0, 'O', 'r', 'v', 'e', 'l', 'E', 'n', 'g', 'i', 'n', 'e', '.', 'd', 'l', 'l', 0,
        0, 0, 0, 0,
        17, 0, 0, 0, 'A', 's', 's', 'e', 'm', 'b', 'l', 'y', '-', 'G', 'a', 'm', 'e', '.', 'd', 'l', 'l', 0, 0, 0 };
    // The sizes add up as 8 for the two counts, 4 + 15 + 1 for the first name, 4 for the empty one
    // and 4 + 17 + 3 for the last: 56 bytes.
    EXPECT_EQ(std::vector<UInt8>(expected, expected + sizeof(expected)), bytes);

    MonoManager* target = DetachedManager();
    MemoryCacheReader reader(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.SetCachedReader(reader, 0, bytes.size());
    target->TransferRead(transfer);
    // A reader that left out the final padding would stop short of 56 even with all names right.
    EXPECT_EQ(bytes.size(), transfer.EndReading());
    EXPECT_EQ(source->GetAssemblyNames(), target->GetAssemblyNames());

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, source, sizeof(MonoManager));
    source->TransferTypeTree(typeTree);
    EXPECT_STREQ("MonoManager", tree.m_Type.c_str());
    EXPECT_EQ(2, tree.m_Version);
    // Fatal, because front() and back() need a non-empty list.
    ASSERT_EQ(2u, tree.m_Children.size());
    EXPECT_STREQ("m_Scripts", tree.m_Children.front().m_Name.c_str());
    EXPECT_STREQ("set", tree.m_Children.front().m_Type.c_str());
    EXPECT_STREQ("m_AssemblyNames", tree.m_Children.back().m_Name.c_str());
    EXPECT_STREQ("vector", tree.m_Children.back().m_Type.c_str());

    DeleteObjectMemory(source);
    DeleteObjectMemory(target);
}
