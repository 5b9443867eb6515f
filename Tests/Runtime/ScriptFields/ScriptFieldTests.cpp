// The field walk of script components over the engine API and the scripts of
// Assembly-ScriptFields: stored bytes, type trees, the filter and depth rules, the remap and
// corrupt input.

#include <cstring>
#include "TestPaths.h"
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    // Set once by StartScriptFieldRuntime and shared by the tests that follow; they stay null if
    // the start fails. The image is the one that Class looks in for the test scripts.
    MonoManager* gManager = nullptr;
    MonoImage* gImage = nullptr;

    bool StartScriptFieldRuntime()
    {
        // The runtime is started once per process. Since started is set before the work, a failed
        // start isn't tried again, and later tests get the same false at once.
        static bool started = false;
        static bool ok = false;
        if (started)
            return ok;
        started = true;
        if (!ScriptingTest::StartRuntime(ORVEL_SCRIPTFIELD_DATA))
            return false;
        // The order counts: GetAssemblyImage(2) below asks for the third entry, the test scripts.
        // The assemblies are loaded by ReloadAssembly, so the image can be fetched only after it.
        gManager = ScriptingTest::CreateMonoManager({ "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-ScriptFields.dll" });
        gManager->ReloadAssembly(gManager->BuildLoadableAssemblyMask());
        gImage = gManager->GetAssemblyImage(2);
        ok = gImage != nullptr;
        return ok;
    }

    class ScriptFields : public ::testing::Test
    {
    protected:
        // A failed ASSERT in SetUp keeps the test body from running, so the tests may use the
        // manager and the image without checking them.
        void SetUp() override { ASSERT_TRUE(StartScriptFieldRuntime()) << "the fixture assemblies did not load"; }
    };

    // The scripts have no namespace. An unknown name gives null, which New reports but direct
    // callers have to check themselves.
    MonoClass* Class(const char* name) { return mono_class_from_name(gImage, "", name); }

    // Creating the object doesn't run its constructor, so that is a second step. Without it, the
    // starting values that the script's class gives its fields would be missing. A missing class
    // is a test failure and returns null.
    MonoObject* New(const char* className)
    {
        MonoClass* klass = Class(className);
        EXPECT_NE(nullptr, klass) << className;
        if (klass == nullptr)
            return nullptr;
        MonoObject* object = NewManagedObject(klass);
        InvokeDefaultConstructorAndLog(object);
        return object;
    }

    // Finds the method by name and parameter count, so overloads with the same count can't be told
    // apart. The arguments follow the rules of Mono: a pointer to the value for a value type, the
    // object itself for a reference. A value-type result comes back boxed, and callers unbox it.
    // An exception thrown by the script counts as a test failure.
    MonoObject* Call(MonoObject* object, const char* method, void** arguments = nullptr, int count = 0)
    {
        MonoMethod* m = mono_class_get_method_from_name(mono_object_get_class(object), method, count);
        EXPECT_NE(nullptr, m) << method;
        MonoObject* exception = nullptr;
        MonoObject* result = m ? mono_runtime_invoke(m, object, arguments, &exception) : nullptr;
        EXPECT_EQ(nullptr, exception) << method;
        return result;
    }

    template<class T>
    void SetField(MonoObject* object, const char* name, T value)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        ASSERT_NE(nullptr, field) << name;
        // Mono wants the address of a value-type value, so this helper is for value types. T must
        // have the size of the managed field, because the runtime copies that many bytes.
        mono_field_set_value(object, field, &value);
    }
    // For a reference field Mono takes the object pointer itself, not its address; using SetField
    // here would store the address of a local variable as the reference.
    void SetObjectField(MonoObject* object, const char* name, void* value)
    {
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        ASSERT_NE(nullptr, field) << name;
        mono_field_set_value(object, field, value);
    }
    template<class T>
    T GetField(MonoObject* object, const char* name)
    {
        // Starts zeroed, so a missing field gives a zero or null result besides the failure. The
        // runtime copies the field's size into value, so T can't be smaller than the field;
        // booleans are read as UInt8, references as pointers.
        T value{};
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
        EXPECT_NE(nullptr, field) << name;
        if (field)
            mono_field_get_value(object, field, &value);
        return value;
    }

    // Returns just the bytes of the script's fields, without the component's header. The walk can
    // change the object it writes, since null fields of some kinds are filled with new objects on
    // the way.
    std::vector<UInt8> Write(MonoObject* object)
    {
        dynamic_array<UInt8> buffer(kMemTempAlloc);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer;
        transfer.SetCachedWriter(writer);
        WriteScriptFields(transfer, object, mono_object_get_class(object));
        // The cached writer has to be completed before the buffer is read, or the last bytes could
        // still be missing from it.
        EXPECT_TRUE(transfer.CompleteWriting());
        return std::vector<UInt8>(buffer.begin(), buffer.end());
    }

    // Reads the bytes into the object; the number of bytes the walk read.
    std::size_t Read(const std::vector<UInt8>& bytes, MonoObject* object)
    {
        MemoryCacheReader reader(bytes.data(), bytes.size());
        BinaryReadTransfer transfer;
        // The range is the whole vector, so the count returned at the end can be compared with
        // bytes.size() to show that nothing was left over.
        transfer.SetCachedReader(reader, 0, bytes.size());
        ReadScriptFields(transfer, object, mono_object_get_class(object));
        return transfer.EndReading();
    }

    std::vector<UInt8> Bytes(std::initializer_list<int> values)
    {
        std::vector<UInt8> out;
        for (int v : values)
            out.push_back(UInt8(v));
        return out;
    }
    void AppendInt(std::vector<UInt8>& out, SInt32 value)
    {
        UInt8 raw[4];
        // Copies the value in memory order. Expected streams built this way are in the machine's
        // own byte order, which the tests with literal bytes show as lowest byte first.
        std::memcpy(raw, &value, 4);
        out.insert(out.end(), raw, raw + 4);
    }

    // Declared ahead of its definition further down, because the matrix test needs it earlier.
    void AppendFloat(std::vector<UInt8>& out, float value);

    std::vector<UInt8> Ints(std::initializer_list<SInt32> values)
    {
        std::vector<UInt8> out;
        for (SInt32 v : values)
            AppendInt(out, v);
        return out;
    }

    // One row of a table of corrupt streams read into a script.
    struct CorruptStream
    {
        const char* name;
        std::vector<UInt8> bytes;
    };

    // Reads a corrupt stream into a new object of the script; the read must be reported.
    MonoObject* ReadReported(const std::vector<UInt8>& bytes, const char* script)
    {
        // The capture opens before the object is made and closes when this function returns, so
        // messages from later checks on the object aren't counted. How many bytes were read isn't
        // looked at here.
        LogCapture log;
        MonoObject* target = New(script);
        Read(bytes, target);
        EXPECT_GE(log.Count(), 1u);
        return target;
    }

    // "name type flags" lines, two spaces per level.
    void Describe(const TypeTree& node, int depth, std::string& out)
    {
        char flags[16];
        // The align flag is printed as a word instead, and the flag about aligned children is
        // dropped, so a parent's line doesn't change when a node far below it gains alignment. The
        // rest is printed in hexadecimal.
        std::snprintf(flags, sizeof(flags), "%x", node.m_MetaFlag & ~UInt32(kAlignBytesAfter | kAnyChildAligns));
        out += std::string(std::size_t(depth) * 2, ' ') + node.m_Name.c_str() + " " + node.m_Type.c_str() + " " + flags
             + ((node.m_MetaFlag & kAlignBytesAfter) ? " align" : "") + "\n";
        // Children follow their parent directly, in stored order. Tests rely on this when they
        // search for several lines as one piece of text.
        for (const TypeTree& child : node.m_Children)
            Describe(child, depth + 1, out);
    }

    // The object may be null; the class alone is then enough to describe the fields.
    std::string Tree(MonoObject* object, MonoClass* klass)
    {
        TypeTree root;
        TypeTreeTransfer transfer(root, 0, nullptr, 0);
        // The walk adds nodes under the one that is open, so the root has to be opened before it
        // and closed after it. That is where the "Base MonoBehaviour" line in the expected texts
        // comes from.
        transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
        BuildScriptFieldsTypeTree(transfer, object, klass);
        transfer.EndTransfer();
        std::string out;
        Describe(root, 0, out);
        return out;
    }

    std::vector<std::string> TopFieldNames(MonoObject* object)
    {
        TypeTree root;
        TypeTreeTransfer transfer(root, 0, nullptr, 0);
        transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
        BuildScriptFieldsTypeTree(transfer, object, mono_object_get_class(object));
        transfer.EndTransfer();
        std::vector<std::string> names;
        // Direct children of the root only, in the order in which they are stored; names inside
        // nested values don't appear.
        for (const TypeTree& child : root.m_Children)
            names.push_back(child.m_Name.c_str());
        return names;
    }

    // The native record behind a native-backed field (curve, gradient).
    template<class Record>
    Record* RecordInField(MonoObject* object, const char* name)
    {
        // Gives null for a null field, so callers can test for a missing record. The cast isn't
        // checked: Record has to be the native type that belongs to the field.
        MonoObject* holder = GetField<MonoObject*>(object, name);
        return holder ? static_cast<Record*>(NativeValuePointer(holder)) : nullptr;
    }

    std::string FirstDifference(MonoObject* a, MonoObject* b)
    {
        void* arguments[] = { b };
        // The comparison itself is a method of the script. It returns a null string when the
        // objects agree, which becomes an empty string here, so a failing test prints the
        // difference.
        MonoString* difference = reinterpret_cast<MonoString*>(Call(a, "FirstDifference", arguments, 1));
        if (difference == nullptr)
            return std::string();
        // The UTF-8 copy belongs to the caller, so it is copied into the result and then given
        // back with mono_free.
        char* text = mono_string_to_utf8(difference);
        std::string result(text);
        mono_free(text);
        return result;
    }
}

TEST_F(ScriptFields, ExampleScriptHasTheGoldenTypeTreeAndBytes)
{
    MonoObject* script = New("ExampleScript");
    SetField<SInt32>(script, "count", 7);
    SetObjectField(script, "label", mono_string_new(mono_domain_get(), "abcde"));

    // Nested nodes carry 801 where the fields themselves carry 800. The string's Array node is
    // aligned because its characters can end anywhere in a word.
    EXPECT_EQ(
        "Base MonoBehaviour 0\n"
        "  count int 800\n"
        "  label string 800\n"
        "    Array Array 801 align\n"
        "      size SInt32 801\n"
        "      data char 801\n"
        "  target PPtr<$Transform> 800\n"
        "    m_FileID SInt32 801\n"
        "    m_PathID SInt32 801\n",
        Tree(script, mono_object_get_class(script)));

    // The stream has 24 bytes: the count, the length 5, five characters with three bytes of
    // padding, and two words for the null reference.
    std::vector<UInt8> expected;
    AppendInt(expected, 7);
    AppendInt(expected, 5);
    for (char c : std::string("abcde"))
        expected.push_back(UInt8(c));
    // After 4 + 4 + 5 = 13 bytes, three zeros bring the next field to offset 16.
    expected.insert(expected.end(), 3, 0);
    AppendInt(expected, 0);
    AppendInt(expected, 0);
    EXPECT_EQ(expected, Write(script));
}

TEST_F(ScriptFields, EveryFieldAndElementKindRoundTrips)
{
    MonoObject* source = New("AllKinds");
    Call(source, "Fill");
    const std::vector<UInt8> bytes = Write(source);

    MonoObject* target = New("AllKinds");
    LogCapture log;
    // Reading exactly the written size shows that both directions walk the same fields. A field
    // skipped by one of them would shift the rest.
    EXPECT_EQ(bytes.size(), Read(bytes, target));
    EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.GetMessages()[0] : "");
    EXPECT_EQ("", FirstDifference(source, target));
    // Writing what was read gives the same bytes.
    EXPECT_EQ(bytes, Write(target));
    // The list's item array holds exactly the stored count after the read.
    MonoObject* list = GetField<MonoObject*>(target, "intList");
    ASSERT_NE(nullptr, list);
    // The source list has a larger capacity than its two items, so a length of 2 shows that the
    // array was made from the stored count.
    EXPECT_EQ(2u, mono_array_length(GetField<MonoArray*>(list, "_items")));
}

TEST_F(ScriptFields, TypeTreeNodesOfValueTypesAndArrays)
{
    MonoObject* script = New("AllKinds");
    const std::string tree = Tree(script, mono_object_get_class(script));
    // These are pieces of text searched for anywhere in the tree, not a full listing. Their order
    // isn't checked, and leading spaces set a minimum depth only, because a deeper line contains
    // the same text. Entries with two lines also fix the Array node right below its field.
    const char* expectedLines[] = {
        "  flag UInt8 900 align\n",
        "  small UInt8 800 align\n",
        "  precise double 800\n",
        "  v2 Vector2f 200800\n",
        "  v3 Vector3f 200800\n",
        "  v4 Vector4f 800\n",
        "  m Matrix4x4f 800\n",
        "    e01 float 800\n",
        "  b AABB 800\n",
        "  c32 ColorRGBA 800\n",
        "    rgba UInt32 801\n",
        "  mask BitField 800\n",
        "    m_Bits UInt32 800\n",
        "  byteKind UInt8 800 align\n",
        "  intKind int 800\n",
        "  inner Inner 800\n",
        "    where Vector3f 200800\n",
        "  offset RectOffset 800\n",
        "    m_Left int 800\n",
        "  bytes vector 800\n    Array Array 800 align\n",
        "      data UInt8 800\n",
        "  bools vector 900\n    Array Array 900 align\n",
        "  intList vector 800\n",
        "      data int 800\n",
        "  strings vector 800\n",
        "      data string 800\n",
        "  v3s vector 800\n",
        "      data Vector3f 200800\n",
        "  intKinds vector 800\n",
        "  offsets vector 800\n",
        "      data RectOffset 800\n",
        "  refs vector 800\n",
        "      data PPtr<$Transform> 800\n",
        "  inners Inner 800\n",
        "      data Generic Mono 800\n",
        "        where Vector3f 200800\n",
    };
    for (const char* line : expectedLines)
        EXPECT_NE(std::string::npos, tree.find(line)) << line << "in\n" << tree;
}

TEST_F(ScriptFields, StreamBytesOfSmallFieldsAndArrays)
{
    MonoObject* small = New("Small");
    SetField<UInt8>(small, "flag", 1);
    SetField<SInt32>(small, "number", 0x01020304);
    // One byte for the flag, three of padding up to the next word, then the number with its lowest
    // byte first.
    EXPECT_EQ(Bytes({ 1, 0, 0, 0, 4, 3, 2, 1 }), Write(small));

    MonoObject* arrays = New("Arrays");
    // Null int array, null list of int, null bool array, null list of double, null string.
    const std::vector<UInt8> empty = Write(arrays);
    // Four counts of four zero bytes: ints, intList, bools and title. The list of doubles adds
    // nothing, not even a count.
    EXPECT_EQ(std::vector<UInt8>(16, 0), empty);
    // The list of int became a list; the list of double (not stored) stayed null.
    EXPECT_NE(nullptr, GetField<MonoObject*>(arrays, "intList"));
    EXPECT_EQ(nullptr, GetField<MonoObject*>(arrays, "doubles"));

    MonoObject* back = New("Arrays");
    // A stored count of zero comes back as an empty array or string, never as null, so null and
    // empty can't be told apart after a round trip.
    EXPECT_EQ(empty.size(), Read(empty, back));
    MonoArray* ints = GetField<MonoArray*>(back, "ints");
    ASSERT_NE(nullptr, ints);
    EXPECT_EQ(0u, mono_array_length(ints));
    MonoString* title = GetField<MonoString*>(back, "title");
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(0, mono_string_length(title));
}

TEST_F(ScriptFields, MatricesAreStoredRowByRowAndColoursAndMasksAsOneWord)
{
    MonoObject* source = New("StoredValueTypes");
    Call(source, "Fill");
    // Memory holds element (row r, column c) at index c * 4 + r; the stream e00, e01, ..., e33.
    std::vector<UInt8> expected;
    // The first stored row is therefore 0, 4, 8, 12, the elements at memory indices 0, 4, 8 and
    // 12.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            AppendFloat(expected, float(column * 4 + row));
    // The colour's four bytes are followed by the mask 0x1234 as a 32-bit word, lowest byte first:
    // 34 12 00 00.
    for (int v : { 1, 2, 3, 4, 0x34, 0x12, 0, 0 })
        expected.push_back(UInt8(v));
    // An array with one matrix follows. Its elements start at 100, so they can't be mistaken for
    // those of the single matrix.
    AppendInt(expected, 1);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            AppendFloat(expected, float(100 + column * 4 + row));
    const std::vector<UInt8> bytes = Write(source);
    EXPECT_EQ(expected, bytes);

    // Read back, memory holds the columns again.
    MonoObject* target = New("StoredValueTypes");
    EXPECT_EQ(bytes.size(), Read(bytes, target));
    for (int i = 0; i < 16; ++i)
    {
        // The script methods take an int, so the argument is the address of i. Their float results
        // are boxed and have to be unboxed before the comparison.
        void* index[] = { &i };
        EXPECT_EQ(float(i), *static_cast<float*>(mono_object_unbox(Call(target, "Element", index, 1)))) << i;
        EXPECT_EQ(float(100 + i), *static_cast<float*>(mono_object_unbox(Call(target, "ArrayElement", index, 1)))) << i;
    }
}

TEST_F(ScriptFields, ArraysOfUnsupportedEnumsLeaveNoTraceAndAreReportedOncePerTransfer)
{
    // Stays open through the whole test, so the counts add up: one message per field after the
    // type tree, two after the write, three after the read.
    LogCapture log;
    MonoObject* script = New("UnsupportedEnumElements");
    EXPECT_EQ((std::vector<std::string>{ "after" }), TopFieldNames(script));
    EXPECT_EQ(1u, log.CountContaining("Unsupported enum type: shortKinds"));
    EXPECT_EQ(1u, log.CountContaining("Unsupported enum type: shortKindList"));
    // Four bytes for the field "after" and nothing for the two enum fields. A stray count of zero
    // would make this longer and shift what follows.
    EXPECT_EQ(Ints({ 6 }), Write(script));
    EXPECT_EQ(2u, log.CountContaining("Unsupported enum type: shortKinds"));
    MonoObject* target = New("UnsupportedEnumElements");
    EXPECT_EQ(4u, Read(Ints({ 9 }), target));
    EXPECT_EQ(9, GetField<SInt32>(target, "after"));
    // Left null rather than made empty, since the read doesn't touch a field that isn't stored.
    EXPECT_EQ(nullptr, GetField<MonoArray*>(target, "shortKinds"));
    EXPECT_EQ(3u, log.CountContaining("Unsupported enum type: shortKindList"));
}

namespace
{
    struct RecordingRemap : GenerateIDFunctor
    {
        // Keeps the calls in order as pairs of old ID and flags, which lets a test check which
        // references were visited and in what sequence.
        std::vector<std::pair<SInt32, UInt32>> seen;
        SInt32 GenerateInstanceID(SInt32 oldInstanceID, UInt32 metaFlags) override
        {
            seen.emplace_back(oldInstanceID, metaFlags);
            // Returning the ID unchanged makes the remap a pure visit.
            return oldInstanceID;
        }
    };
}

TEST_F(ScriptFields, EveryKindMakesNullListsOfStoredElementsEmpty)
{
    // One row per kind of walk. The lambdas capture nothing, so they convert to plain function
    // pointers, and each row builds what its walk needs.
    const struct
    {
        const char* name;
        void (*walk)(MonoObject* script);
    } kinds[] = {
        { "stream write", [](MonoObject* script) { Write(script); } },
        { "stream read", [](MonoObject* script) { Read(std::vector<UInt8>(16, 0), script); } },
        { "remap", [](MonoObject* script) {
              PPtrRemapTransfer transfer(0, true);
              RecordingRemap functor;
              // The transfer is given a pointer, so the functor has to live until the walk is
              // over.
              transfer.SetGenerateIDFunctor(&functor);
              RemapScriptFieldReferences(transfer, script, mono_object_get_class(script));
          } },
        { "type tree", [](MonoObject* script) { Tree(script, mono_object_get_class(script)); } },
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        // A new object for each kind, because the first walk fills the list and would hide a later
        // kind that doesn't.
        MonoObject* script = New("Arrays");
        ASSERT_EQ(nullptr, GetField<MonoObject*>(script, "intList"));
        kind.walk(script);
        MonoObject* list = GetField<MonoObject*>(script, "intList");
        ASSERT_NE(nullptr, list);
        // The list object exists and has no items; a script can add to it without a null check.
        EXPECT_EQ(0, GetField<SInt32>(list, "_size"));
        // A list of an element kind that is not stored is left alone.
        EXPECT_EQ(nullptr, GetField<MonoObject*>(script, "doubles"));
    }
}

TEST_F(ScriptFields, ListsStoreTheirCountNotTheirCapacity)
{
    MonoObject* source = New("AllKinds");
    Call(source, "Fill");
    MonoObject* script = New("Arrays");
    // ints = {10, 20, 30} as an array; intList = the fill's list (capacity 8, two items).
    SetObjectField(script, "ints", GetField<MonoArray*>(source, "ints"));
    // The references are copied, not the contents: both scripts now share the same list and
    // arrays, so neither must be changed before the write.
    SetObjectField(script, "intList", GetField<MonoObject*>(source, "intList"));
    SetObjectField(script, "bools", GetField<MonoArray*>(source, "bools"));
    std::vector<UInt8> expected;
    AppendInt(expected, 3);
    AppendInt(expected, 10);
    AppendInt(expected, 20);
    AppendInt(expected, 30);
    // The count of the list is its two items, followed by 4 and 5. Storing the capacity of 8 would
    // put six unused items into the stream.
    AppendInt(expected, 2);
    AppendInt(expected, 4);
    AppendInt(expected, 5);
    AppendInt(expected, 3);
    // Three booleans of one byte each, then one byte of padding.
    for (int v : { 1, 0, 1, 0 })
        expected.push_back(UInt8(v));
    // The title was never set and is stored as a length of zero.
    AppendInt(expected, 0);
    EXPECT_EQ(expected, Write(script));
}

TEST_F(ScriptFields, FilterKeepsOnlyStorableFields)
{
    LogCapture log;
    MonoObject* filtered = New("Filtered");
    // The order is part of the check: the field of the base class comes before those of the class
    // itself.
    EXPECT_EQ((std::vector<std::string>{ "baseField", "shown", "tucked", "last" }), TopFieldNames(filtered));
    EXPECT_EQ(1u, log.CountContaining("Unsupported enum type: unsupported"));
    // Four fields of four bytes. The field with the unsupported enum adds no bytes, and each
    // transfer reports it once more.
    EXPECT_EQ(16u, Write(filtered).size());
    EXPECT_EQ(2u, log.CountContaining("Unsupported enum type: unsupported"));

    EXPECT_EQ((std::vector<std::string>{ "p", "q", "r" }), TopFieldNames(New("PrivateLevel")));
    // The derived class repeats the fields of its base in the same order and puts its own after
    // them.
    EXPECT_EQ((std::vector<std::string>{ "p", "q", "r", "stored" }), TopFieldNames(New("DerivedOfPrivate")));
}

TEST_F(ScriptFields, NestingEndsTheLevelEightBelowTheScript)
{
    MonoObject* deep = New("Deep");
    const std::string tree = Tree(deep, mono_object_get_class(deep));
    // L1 .. L8 are walked; L8 ends at its class-typed field, so its "after" is not stored; the
    // levels above go on. L1's field of its own class is skipped; its array of Inner is stored.
    std::string chain = "  root L1 800\n    before int 800\n";
    // Builds the expected lines from the second level on. Each round adds the "next" line at the
    // current depth, goes two spaces deeper and adds that level's "before".
    std::string indent = "    ";
    for (int level = 2; level <= 8; ++level)
    {
        chain += indent + "next L" + std::to_string(level) + " 800\n";
        indent += "  ";
        chain += indent + "before int 800\n";
    }
    // After the loop the indent is 18 spaces, the depth of L8's fields. Taking off two gives 16,
    // the depth of L7's fields, so an "after" found right behind L8's "before" belongs to L7 and
    // shows that L8 stored nothing more.
    EXPECT_NE(std::string::npos, tree.find(chain + std::string(indent.size() - 2, ' ') + "after int 800\n")) << tree;
    EXPECT_EQ(std::string::npos, tree.find("next L9")) << tree;
    // The name must not appear at all: a field of the class's own type would otherwise nest until
    // the depth limit.
    EXPECT_EQ(std::string::npos, tree.find("self")) << tree;
    EXPECT_NE(std::string::npos, tree.find("    arrayAtDepth1 Inner 800\n")) << tree;
    EXPECT_NE(std::string::npos, tree.find("\n  tail int 800\n")) << tree;

    // The stream holds the same fields: 1 + 7 "before", 7 "after" (L1 .. L7), the array count, tail.
    EXPECT_EQ(std::size_t(4 * (8 + 7 + 1 + 1)), Write(deep).size());
    // Null nested fields were filled by the walk.
    EXPECT_NE(nullptr, GetField<MonoObject*>(deep, "root"));
}


TEST_F(ScriptFields, RemapVisitsEveryReferenceWithTheScriptFieldFlag)
{
    MonoObject* script = New("WithReferences");
    MonoClass* transform = mono_class_from_name(gManager->GetEngineImage(), "OrvelEngine", "Transform");
    ASSERT_NE(nullptr, transform);
    // Two null elements. They count as references and are visited like filled ones, so the array's
    // length shows in the number of calls.
    SetObjectField(script, "many", mono_array_new(mono_domain_get(), transform, 2));

    RecordingRemap functor;
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    RemapScriptFieldReferences(transfer, script, mono_object_get_class(script));
    // single, the two array elements, the new empty list, and Holder.inside.
    ASSERT_EQ(4u, functor.seen.size());
    for (const auto& visit : functor.seen)
    {
        // Null references are passed on as instance ID 0.
        EXPECT_EQ(0, visit.first);
        EXPECT_EQ(0x800u, visit.second);
    }
    EXPECT_NE(nullptr, GetField<MonoObject*>(script, "listed"));
    EXPECT_NE(nullptr, GetField<MonoObject*>(script, "holder"));
}

namespace
{
    // Answers every reference with one instance ID.
    struct ConstantRemap : GenerateIDFunctor
    {
        SInt32 answer = 0;
        // Whatever it is asked, the answer is one chosen ID, so the fields end up pointing at one
        // known object, of the right class or the wrong one.
        SInt32 GenerateInstanceID(SInt32, UInt32) override { return answer; }
    };

    // Both are defined further down in the same unnamed namespace; the remap test needs them
    // before that.
    MonoBehaviour* NewBehaviour(MonoScript* script);
    MonoScript* NewScriptAsset(const char* className);
}

TEST_F(ScriptFields, RemappedReferencesAreStoredOnlyWhenWrittenBackAndOfTheFieldsClass)
{
    Transform* transform = NewObjectWithLabel<Transform>(kMemBaseObject);
    // The remap answers with an instance ID, so the object has to be registered under one before a
    // field can find it.
    AllocateAndRegisterInstanceID(transform);
    MonoScript* exampleScript = NewScriptAsset("ExampleScript");
    MonoScript* linkedScript = NewScriptAsset("Linked");
    MonoBehaviour* example = NewBehaviour(exampleScript);
    // Setting the script in NewBehaviour creates the managed instance. The mismatch case below
    // needs it, since an object without an instance would test something else.
    ASSERT_NE(nullptr, example->GetInstance());

    // The rows separate the two conditions for storing: the transfer has to write back, and the
    // object has to be of the field's class.
    struct Case
    {
        const char* name;
        SInt32 answer;
        bool writeBack;
        bool stored;         // the Transform's wrapper lands in the fields
        std::size_t logged;  // mismatch messages
    } cases[] = {
        { "a Transform, written back", transform->GetInstanceID(), true, true, 0 },
        { "a Transform, not written back", transform->GetInstanceID(), false, false, 0 },
        { "a script of another class, written back", example->GetInstanceID(), true, false, 1 },
    };
    MonoClass* transformClass = mono_class_from_name(gManager->GetEngineImage(), "OrvelEngine", "Transform");
    ASSERT_NE(nullptr, transformClass);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets an empty script and a new array. References stored by an earlier case
        // would otherwise still be there and count as stored.
        MonoObject* script = New("WithReferences");
        SetObjectField(script, "many", mono_array_new(mono_domain_get(), transformClass, 2));
        ConstantRemap functor;
        functor.answer = c.answer;
        PPtrRemapTransfer transfer(0, c.writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        LogCapture log;
        RemapScriptFieldReferences(transfer, script, mono_object_get_class(script));
        // Single, in an array, in a nested object: stored alike, the mismatch told once.
        MonoObject* wrapper = c.stored ? GetManagedWrapper(transform) : nullptr;
        // Compared by address: the field has to hold the transform's one managed wrapper, not
        // another object that stands for it. Where nothing may be stored, the expected value is
        // null.
        EXPECT_EQ(wrapper, GetField<MonoObject*>(script, "single"));
        MonoArray* many = GetField<MonoArray*>(script, "many");
        ASSERT_NE(nullptr, many);
        EXPECT_EQ(wrapper, mono_array_get(many, MonoObject*, 1));
        EXPECT_EQ(wrapper, GetField<MonoObject*>(GetField<MonoObject*>(script, "holder"), "inside"));
        // Four references are refused in the third case, the single one, two array elements and
        // the nested one, but they give one message.
        EXPECT_EQ(c.logged, log.CountContaining("is a ExampleScript, not a Transform; the field is left empty"));
    }

    // The script reference is remapped through SetScript: the instance becomes one of the new class.
    ConstantRemap toLinked;
    // From here the component's own script reference is remapped, not the fields inside the
    // script.
    toLinked.answer = linkedScript->GetInstanceID();
    // The order matters: the pass without writing back has to find the old script still in place,
    // while the second pass replaces it for good.
    for (bool writeBack : { false, true })
    {
        PPtrRemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&toLinked);
        example->TransferRemap(transfer);
        EXPECT_EQ(writeBack ? linkedScript : exampleScript, example->GetScript()) << writeBack;
    }
    ASSERT_NE(nullptr, example->GetInstance());
    // Changing the reference alone isn't enough; the old instance of ExampleScript has to give way
    // to one of the new class.
    EXPECT_EQ(Class("Linked"), mono_object_get_class(example->GetInstance()));

    // The component goes before the script assets that it refers to.
    DestroySingleObject(example);
    DestroySingleObject(linkedScript);
    DestroySingleObject(exampleScript);
    DestroySingleObject(transform);
}

TEST_F(ScriptFields, LongClassNamesAreCutInsideTheBuffer)
{
    MonoObject* script = New("LongReference");
    const std::string tree = Tree(script, mono_object_get_class(script));
    const std::size_t start = tree.find("other ");
    ASSERT_NE(std::string::npos, start);
    // Takes the type out of the line: the 6 skips "other " and the next space ends the type, which
    // works because type names are printed without spaces here.
    const std::string type = tree.substr(start + 6, tree.find(' ', start + 6) - start - 6);
    // 127 characters and the closing zero fill 128 bytes.
    EXPECT_EQ(127u, type.size());
    EXPECT_EQ(0u, type.rfind("PPtr<$ThisClassName", 0));
    // The class name is what gets shortened; the closing bracket is still written, so a cut name
    // has the same form as a full one.
    EXPECT_EQ('>', type.back());

    char small[12];
    std::memset(small, 'x', sizeof(small));
    // The function is told 10 although the buffer has 12 bytes. "PPtr<$Lo>" is 9 characters plus
    // the zero, exactly 10, and the x at index 10 shows that it stops there.
    MakeScriptPPtrTypeName(small, 10, mono_object_get_class(script));
    EXPECT_STREQ("PPtr<$Lo>", small);
    EXPECT_EQ('x', small[10]);
}

TEST_F(ScriptFields, NonCanonicalBoolBytesReadAsTrue)
{
    MonoObject* small = New("Small");
    // The flag byte is 0x7f with three bytes of padding, then the number 1. The flag has to be
    // stored as 1, because managed code expects a boolean to be 0 or 1.
    EXPECT_EQ(8u, Read(Bytes({ 0x7f, 0, 0, 0, 1, 0, 0, 0 }), small));
    EXPECT_EQ(1, GetField<UInt8>(small, "flag"));
    EXPECT_EQ(1, GetField<SInt32>(small, "number"));
}

TEST_F(ScriptFields, CorruptStreamsGiveEmptyFieldsAndNoCrash)
{
    MonoObject* source = New("AllKinds");
    Call(source, "Fill");
    const std::vector<UInt8> good = Write(source);

    // The Arrays script: ints, intList, bools, title.
    std::vector<UInt8> hugeCount;
    // As the first word of the stream this is the length of ints, with no bytes behind it. It must
    // not lead to an array of that size.
    AppendInt(hugeCount, 0x7fffffff);
    std::vector<UInt8> negativeCount;
    AppendInt(negativeCount, -5);
    // The 12 zeros are three empty counts for ints, intList and bools, so the next word is read as
    // the title's length.
    std::vector<UInt8> longString(12, 0);
    AppendInt(longString, 1 << 30);
    CorruptStream cases[] = {
        { "huge count", hugeCount },
        { "negative count", negativeCount },
        { "string past the end", longString },
        { "empty", {} },
    };
    for (const CorruptStream& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* target = ReadReported(c.bytes, "Arrays");
        MonoArray* ints = GetField<MonoArray*>(target, "ints");
        ASSERT_NE(nullptr, ints);
        // Fields that can't be read end as empty objects rather than null, the same state that a
        // stored count of zero gives.
        EXPECT_EQ(0u, mono_array_length(ints));
        MonoString* title = GetField<MonoString*>(target, "title");
        ASSERT_NE(nullptr, title);
        EXPECT_EQ(0, mono_string_length(title));
    }

    // Every cut of the full script's stream reads without a crash and reports it.
    for (std::size_t length : { std::size_t(0), std::size_t(3), good.size() / 3, good.size() / 2, good.size() - 1 })
    {
        SCOPED_TRACE(length);
        // The lengths cover nothing at all, a cut inside the first word, two cuts further on and a
        // stream one byte short. The fields aren't compared, since their state depends on where
        // the cut falls.
        ReadReported(std::vector<UInt8>(good.begin(), good.begin() + std::ptrdiff_t(length)), "AllKinds");
    }
}

TEST_F(ScriptFields, ReadsOnAnotherThreadAttachItForTheWalk)
{
    MonoObject* source = New("AllKinds");
    Call(source, "Fill");
    const std::vector<UInt8> bytes = Write(source);
    // Made here on the main thread; the loader thread only fills it.
    MonoObject* target = New("AllKinds");

    std::size_t read = 0;
    // Starts as true, so the check below can pass only if the thread ran to its end and found
    // itself detached.
    bool attachedAfter = true;
    std::thread loader([&] {
        MemoryCacheReader reader(bytes.data(), bytes.size());
        // The flags tell the transfer that it is a threaded load, unlike the reads in the other
        // tests.
        BinaryReadTransfer transfer(kReadWriteFromSerializedFile | kThreadedLoad);
        transfer.SetCachedReader(reader, 0, bytes.size());
        ReadScriptFields(transfer, target, mono_object_get_class(target));
        read = transfer.EndReading();
        // The walk has to undo its own attachment. A thread left attached would still be known to
        // the runtime after it has ended.
        attachedAfter = IsThreadAttachedToRuntime();
    });
    // Both results are plain variables, so they may be read only after the join.
    loader.join();
    EXPECT_EQ(bytes.size(), read);
    EXPECT_FALSE(attachedAfter);
    EXPECT_EQ("", FirstDifference(source, target));
}

namespace
{
    MonoBehaviour* NewBehaviour(MonoScript* script)
    {
        MonoBehaviour* behaviour = NewObjectWithLabel<MonoBehaviour>(kMemBaseObject);
        AllocateAndRegisterInstanceID(behaviour);
        // Without a script the component stays bare: it has an ID but no managed instance. With
        // one, SetScript also makes the instance, which is why the callers check GetInstance next.
        if (script != nullptr)
            behaviour->SetScript(PPtr<MonoScript>(script));
        return behaviour;
    }

    std::vector<UInt8> WriteObject(Object& object)
    {
        dynamic_array<UInt8> buffer(kMemTempAlloc);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer;
        transfer.SetCachedWriter(writer);
        // Goes through the object's own transfer, so the header is included, unlike in Write.
        object.TransferWrite(transfer);
        EXPECT_TRUE(transfer.CompleteWriting());
        return std::vector<UInt8>(buffer.begin(), buffer.end());
    }
}

TEST_F(ScriptFields, ScriptComponentStoresItsHeaderThenItsFields)
{
    MonoScript* script = NewObjectWithLabel<MonoScript>(kMemScriptManager);
    AllocateAndRegisterInstanceID(script);
    script->Init("AllKinds", "", "Assembly-ScriptFields.dll");
    script->SetName("AllKinds");
    // Ties the asset to the managed class. This has to come before a component uses the script, or
    // there is no class to make an instance of.
    script->RebuildCache(Class("AllKinds"));

    MonoBehaviour* source = NewBehaviour(script);
    ASSERT_NE(nullptr, source->GetInstance());
    Call(source->GetInstance(), "Fill");
    const std::vector<UInt8> bytes = WriteObject(*source);

    // Header: game object (2 words), enabled + alignment, script (2 words), empty name.
    const std::vector<UInt8> fields = Write(source->GetInstance());
    // 8 bytes for the game object, 4 for enabled with its padding, 8 for the script and 4 for the
    // length of the empty name make 24.
    ASSERT_EQ(24u + fields.size(), bytes.size());
    EXPECT_TRUE(std::equal(fields.begin(), fields.end(), bytes.begin() + 24));

    MonoBehaviour* target = NewBehaviour(nullptr);
    {
        MemoryCacheReader reader(bytes.data(), bytes.size());
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, bytes.size());
        // The target has no script yet. The read has to take it from the header and make the
        // instance before it comes to the fields, or the rest of the stream has no object to go
        // into.
        target->TransferRead(transfer);
        EXPECT_EQ(bytes.size(), transfer.EndReading());
    }
    EXPECT_EQ(script, target->GetScript());
    ASSERT_NE(nullptr, target->GetInstance());
    EXPECT_EQ("", FirstDifference(source->GetInstance(), target->GetInstance()));
    EXPECT_EQ(bytes, WriteObject(*target));

    TypeTree root;
    TypeTreeTransfer tree(root, 0, target, sizeof(MonoBehaviour));
    target->TransferTypeTree(tree);
    std::string described;
    Describe(root, 0, described);
    // A position of 0 means that the text starts with the root line, not just that it contains it.
    EXPECT_EQ(0u, described.find("Base MonoBehaviour 0\n")) << described;
    EXPECT_NE(std::string::npos, described.find("  m_Script PPtr<MonoScript> 0\n")) << described;
    // Header nodes lack the 800 that marks the script's own fields, as the name shows here and the
    // flag in the next check.
    EXPECT_NE(std::string::npos, described.find("  m_Name string 1 align\n    Array Array 1 align\n")) << described;
    EXPECT_NE(std::string::npos, described.find("  flag UInt8 900 align\n")) << described;

    // Without a script only the header is stored.
    MonoBehaviour* bare = NewBehaviour(nullptr);
    // The same 24 bytes as above, with zeros in place of the script reference.
    EXPECT_EQ(24u, WriteObject(*bare).size());

    DestroySingleObject(source);
    DestroySingleObject(target);
    DestroySingleObject(bare);
    DestroySingleObject(script);
}

namespace
{
    // Shared between the test and the loading thread. The result and the thread flag are plain
    // values, so the test reads them after the thread has ended; done is atomic because the main
    // loop polls it meanwhile.
    struct LevelLoad
    {
        PersistentManager* manager;
        int result = -1;
        bool onOtherThread = false;
        std::atomic<bool> done{ false };
    };

    void* LoadLevelOnThread(void* data)
    {
        LevelLoad& load = *static_cast<LevelLoad*>(data);
        // Recorded on the thread itself, so the test can show that the load didn't run on the main
        // thread.
        load.onOtherThread = !Thread::CurrentThreadIsMainThread();
        LoadProgress progress;
        load.result = load.manager->LoadFileThreaded("level.assets", nullptr, nullptr, -1, false, &progress);
        // Waits until the loaded objects are integrated, which happens on the main thread. The
        // test therefore has to keep calling IntegrateWithinBudget until done is set; just waiting
        // for the thread would block both.
        load.manager->AllowIntegrationAndWait();
        load.done = true;
        return nullptr;
    }

    MonoScript* NewScriptAsset(const char* className)
    {
        // The name is given both as class name and as asset name, and the cache is rebuilt last,
        // so the returned script is ready for NewBehaviour.
        MonoScript* script = NewObjectWithLabel<MonoScript>(kMemScriptManager);
        AllocateAndRegisterInstanceID(script);
        script->Init(className, "", "Assembly-ScriptFields.dll");
        script->SetName(className);
        script->RebuildCache(Class(className));
        return script;
    }
}

TEST_F(ScriptFields, ALevelOfScriptComponentsLoadsOnTheLoadingThread)
{
    TemporaryFolder folder;
    // The data folder is global. The old one is kept here and put back in the last line, because
    // later tests would otherwise look into a deleted folder.
    const std::string previousDataFolder = GetDataFolder().c_str();
    SetDataFolder(folder.Path());
    PersistentManager* manager = new PathNamePersistentManager(2);

    // shared.assets: the two scripts and a component the level refers to.
    MonoScript* exampleScript = NewScriptAsset("ExampleScript");
    MonoScript* linkedScript = NewScriptAsset("Linked");
    MonoBehaviour* shared = NewBehaviour(exampleScript);
    SerializedFileWriter sharedWriter("shared.assets");
    // The second argument is the local ID in the file. The scripts are stored along with the
    // component that uses them, so the level can refer to all three in the shared file.
    ASSERT_TRUE(sharedWriter.AddObject(*exampleScript, 1));
    ASSERT_TRUE(sharedWriter.AddObject(*linkedScript, 2));
    ASSERT_TRUE(sharedWriter.AddObject(*shared, 3));
    ASSERT_TRUE(sharedWriter.WriteToFile("shared.assets"));

    // level.assets: a Linked component holding references into the shared file.
    MonoBehaviour* linked = NewBehaviour(linkedScript);
    MonoObject* instance = linked->GetInstance();
    ASSERT_NE(nullptr, instance);
    // The managed field holds the other component's instance; the file stores it as a reference to
    // the object in the shared file.
    SetObjectField(instance, "other", shared->GetInstance());
    SetObjectField(instance, "numbers", mono_array_new(mono_domain_get(), mono_get_int32_class(), 3));
    // Two elements stay 0 and the last is 42, so both the length and the position of an element
    // can be checked after the load.
    mono_array_set(GetField<MonoArray*>(instance, "numbers"), SInt32, 2, 42);
    MonoClass* curveClass = mono_class_from_name(gManager->GetEngineImage(), "OrvelEngine", "AnimationCurve");
    ASSERT_NE(nullptr, curveClass);
    MonoObject* curveObject = NewManagedObject(curveClass);
    // The constructor has to run before NativeValuePointer is used, since the key is added to the
    // native record behind the object.
    InvokeDefaultConstructorAndLog(curveObject);
    SetObjectField(instance, "curve", curveObject);
    static_cast<AnimationCurve*>(NativeValuePointer(curveObject))->AddKey(Keyframe(0.5f, 8.0f));
    SerializedFileWriter levelWriter("level.assets");
    ASSERT_TRUE(levelWriter.AddObject(*linked, 1));
    dynamic_array<UInt8> written(kMemSerialization);
    // The same content is written twice: to memory for the comparison at the end, and to the file
    // that is loaded.
    ASSERT_TRUE(levelWriter.WriteToBuffer(written));
    ASSERT_TRUE(levelWriter.WriteToFile("level.assets"));
    // Removes the component so that the load has to make a new one. The shared component and the
    // scripts stay alive, and the references have to find those very objects.
    DestroySingleObject(linked);

    LevelLoad load{ manager };
    {
        LogCapture log;
        Thread thread;
        thread.Run(&LoadLevelOnThread, &load);
        for (int frames = 0; !load.done && frames < 20000; ++frames)
        {
            // The main thread's share of the load. The loop leaves as soon as done is set; the
            // frame limit keeps a load that never finishes from turning forever here.
            manager->IntegrateWithinBudget(0);
            Thread::Sleep(0.001);
        }
        // After this the thread's writes to load can be read without a lock.
        thread.WaitForExit();
        EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.GetMessages()[0] : "");
    }
    EXPECT_TRUE(load.onOtherThread);
    EXPECT_EQ(kLoadFileSuccess, load.result);

    // Local ID 1 is the one that the component was given in levelWriter. The cast also gives null
    // if the file produced an object of another class.
    MonoBehaviour* loaded = dynamic_cast<MonoBehaviour*>(PPtrDereference(manager->GetInstanceIDFromPathAndLocalID("level.assets", 1)));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(linkedScript, loaded->GetScript());
    MonoObject* read = loaded->GetInstance();
    ASSERT_NE(nullptr, read);
    // The reference has to lead to the instance that already exists, not to a second copy loaded
    // from the shared file.
    EXPECT_EQ(shared->GetInstance(), GetField<MonoObject*>(read, "other"));
    MonoArray* numbers = GetField<MonoArray*>(read, "numbers");
    ASSERT_NE(nullptr, numbers);
    ASSERT_EQ(3u, mono_array_length(numbers));
    EXPECT_EQ(42, mono_array_get(numbers, SInt32, 2));
    MonoObject* inner = GetField<MonoObject*>(read, "inner");
    ASSERT_NE(nullptr, inner);
    // This test never sets the value, so the 5 comes from the script's own starting values and has
    // passed through the file.
    EXPECT_EQ(5, GetField<SInt32>(inner, "a"));
    EXPECT_NE(nullptr, GetField<MonoObject*>(read, "others"));
    AnimationCurve* curve = RecordInField<AnimationCurve>(read, "curve");
    ASSERT_NE(nullptr, curve);
    ASSERT_EQ(1, curve->GetKeyCount());
    EXPECT_EQ(8.0f, curve->GetKey(0).value);

    // Written again, the level has the same bytes.
    SerializedFileWriter again("level.assets");
    // The local ID has to be 1 again, as it is part of the file's content.
    ASSERT_TRUE(again.AddObject(*loaded, 1));
    dynamic_array<UInt8> rewritten(kMemSerialization);
    ASSERT_TRUE(again.WriteToBuffer(rewritten));
    // The sizes are compared first, because std::equal goes through as many bytes as the first
    // buffer has and would run past a shorter second one.
    EXPECT_TRUE(written.size() == rewritten.size() && std::equal(written.begin(), written.end(), rewritten.begin()));

    // Finishes work that is still waiting before the manager is deleted.
    if (manager->HasPendingIntegration())
        manager->IntegrateAllThreaded();
    DestroySingleObject(loaded);
    DestroySingleObject(shared);
    DestroySingleObject(linkedScript);
    DestroySingleObject(exampleScript);
    delete manager;
    SetDataFolder(previousDataFolder);
}

TEST_F(ScriptFields, StoredBytesThatAreNotUTF8StillGiveAString)
{
    // Three empty counts put the title next: a length of 2, then 0xff and 0xfe, which never occur
    // in UTF-8, and two bytes of padding.
    std::vector<UInt8> bytes(12, 0);
    AppendInt(bytes, 2);
    for (int v : { 0xff, 0xfe, 0, 0 })
        bytes.push_back(UInt8(v));
    MonoObject* target = New("Arrays");
    EXPECT_EQ(bytes.size(), Read(bytes, target));
    // What the string contains is left open; it just must not be null, so scripts can use it like
    // any other title.
    EXPECT_NE(nullptr, GetField<MonoString*>(target, "title"));
}

namespace
{
    void AppendFloat(std::vector<UInt8>& out, float value)
    {
        // The float counterpart of AppendInt, also in the machine's byte order.
        UInt8 raw[4];
        std::memcpy(raw, &value, 4);
        out.insert(out.end(), raw, raw + 4);
    }

}

TEST_F(ScriptFields, CurveAndGradientFieldsStoreTheirNativeRecords)
{
    MonoObject* source = New("CurveAndGradient");
    ASSERT_EQ(nullptr, GetField<MonoObject*>(source, "curve"));
    ASSERT_EQ(nullptr, GetField<MonoObject*>(source, "gradient"));

    // A walk without an instance describes the same nodes as one with it.
    const std::string tree = Tree(nullptr, mono_object_get_class(source));
    // Compared as a whole up to the second gradient key; the end of the gradient is checked on its
    // own below. Gradient keys carry 801, while the curve's nodes carry 800 throughout.
    EXPECT_EQ(
        "Base MonoBehaviour 0\n"
        "  before int 800\n"
        "  curve AnimationCurve 800\n"
        "    m_Curve vector 800\n"
        "      Array Array 800\n"
        "        size SInt32 800\n"
        "        data Keyframe 800\n"
        "          time float 800\n"
        "          value float 800\n"
        "          inSlope float 800\n"
        "          outSlope float 800\n"
        "    m_PreInfinity int 800\n"
        "    m_PostInfinity int 800\n"
        "  gradient GradientNEW 800\n"
        "    key0 ColorRGBA 801\n"
        "      rgba UInt32 801\n",
        tree.substr(0, tree.find("    key1 ")));
    EXPECT_NE(std::string::npos, tree.find("    atime7 UInt16 801\n    m_NumColorKeys UInt8 801\n    m_NumAlphaKeys UInt8 801 align\n"
                                           "  after int 800\n")) << tree;
    // This call also makes the curve and gradient objects that the next lines use, so it can't be
    // left out or moved below them.
    EXPECT_EQ(tree, Tree(source, mono_object_get_class(source)));
    // Every kind fills null fields with new objects: here the type tree did.
    AnimationCurve* curve = RecordInField<AnimationCurve>(source, "curve");
    GradientNEW* gradient = RecordInField<GradientNEW>(source, "gradient");
    ASSERT_NE(nullptr, curve);
    ASSERT_NE(nullptr, gradient);

    curve->AddKey(Keyframe(0.0f, 1.0f));
    Keyframe second(2.0f, -3.0f);
    // The two slopes differ from each other and from 0, so swapping them in the stream would be
    // noticed.
    second.inSlope = 0.5f;
    second.outSlope = -0.25f;
    curve->AddKey(second);
    curve->SetPostInfinity(kWrapModeLoop);
    const GradientColorKey colors[] = { { ColorRGBAf(1, 0, 0, 1), 0.0f }, { ColorRGBAf(0, 1, 0, 1), 0.5f }, { ColorRGBAf(0, 0, 1, 1), 1.0f } };
    const GradientAlphaKey alphas[] = { { 1.0f, 0.0f }, { 0.0f, 0.75f } };
    gradient->SetKeys(colors, 3, alphas, 2);

    std::vector<UInt8> expected;
    AppendInt(expected, 3);
    AppendInt(expected, 2);
    // Each key is stored as time, value, in slope and out slope: the first is 0, 1, 0, 0 and the
    // second 2, -3, 0.5, -0.25.
    for (float v : { 0.0f, 1.0f, 0.0f, 0.0f, 2.0f, -3.0f, 0.5f, -0.25f })
        AppendFloat(expected, v);
    // The infinity modes are stored as internal codes, not as wrap modes: the one left alone is
    // clamp, and kWrapModeLoop becomes kInternalRepeat.
    AppendInt(expected, kInternalClamp);
    AppendInt(expected, kInternalRepeat);
    const UInt8* raw = reinterpret_cast<const UInt8*>(gradient);
    // The gradient's memory is its stored form, so its layout must not change without changing the
    // stream. Two zeros after it bring the next field to a word boundary.
    expected.insert(expected.end(), raw, raw + sizeof(GradientNEW));
    expected.insert(expected.end(), 2, 0);
    AppendInt(expected, 4);
    const std::vector<UInt8> bytes = Write(source);
    EXPECT_EQ(expected, bytes);

    MonoObject* target = New("CurveAndGradient");
    EXPECT_EQ(bytes.size(), Read(bytes, target));
    AnimationCurve* readCurve = RecordInField<AnimationCurve>(target, "curve");
    GradientNEW* readGradient = RecordInField<GradientNEW>(target, "gradient");
    ASSERT_NE(nullptr, readCurve);
    ASSERT_NE(nullptr, readGradient);
    ASSERT_EQ(2, readCurve->GetKeyCount());
    EXPECT_EQ(-0.25f, readCurve->GetKey(1).outSlope);
    // The internal code is turned back into the wrap mode that was set.
    EXPECT_EQ(kWrapModeLoop, readCurve->GetPostInfinity());
    // Time 3 lies behind the last key at 2, so the result depends on the infinity mode as well as
    // on the keys.
    EXPECT_FLOAT_EQ(curve->Evaluate(3.0f), readCurve->Evaluate(3.0f));
    EXPECT_EQ(0, std::memcmp(gradient, readGradient, sizeof(GradientNEW)));
    EXPECT_EQ(bytes, Write(target));
}

TEST_F(ScriptFields, CurveAndGradientFieldsAreMadeByEveryKind)
{
    RecordingRemap functor;
    MonoObject* remapped = New("CurveAndGradient");
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    RemapScriptFieldReferences(remap, remapped, mono_object_get_class(remapped));
    // Curves and gradients hold no references, so there is nothing to answer, yet the walk still
    // has to make the objects.
    EXPECT_TRUE(functor.seen.empty());
    EXPECT_NE(nullptr, RecordInField<AnimationCurve>(remapped, "curve"));
    EXPECT_NE(nullptr, RecordInField<GradientNEW>(remapped, "gradient"));

    // A written null curve is an empty curve, a null gradient the new gradient's defaults.
    MonoObject* written = New("CurveAndGradient");
    const std::vector<UInt8> bytes = Write(written);
    ASSERT_NE(nullptr, RecordInField<AnimationCurve>(written, "curve"));
    EXPECT_EQ(0, RecordInField<AnimationCurve>(written, "curve")->GetKeyCount());
    const GradientNEW defaults;
    // before, the curve (count 0, two infinity modes), the gradient and its alignment, after.
    ASSERT_EQ(4u + 12u + 68u + 4u, bytes.size());
    // The gradient starts at 16, after the 4 bytes of the first field and the 12 of the empty
    // curve.
    EXPECT_EQ(0, std::memcmp(&defaults, bytes.data() + 16, sizeof(GradientNEW)));

    // Corrupt streams leave the records whole and usable, and are reported.
    CorruptStream cases[] = {
        { "key count past the end", Ints({ 3, 0x7fffffff }) },
        { "negative key count", Ints({ 3, -1 }) },
        { "cut inside the gradient", std::vector<UInt8>(bytes.begin(), bytes.begin() + 30) },
    };
    // The first two streams break at the key count. The third has 30 bytes, so it reads an empty
    // curve and stops 14 bytes into the gradient.
    for (const CorruptStream& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* cut = ReadReported(c.bytes, "CurveAndGradient");
        ASSERT_NE(nullptr, RecordInField<AnimationCurve>(cut, "curve"));
        EXPECT_EQ(0, RecordInField<AnimationCurve>(cut, "curve")->GetKeyCount());
        ASSERT_NE(nullptr, RecordInField<GradientNEW>(cut, "gradient"));
        // A partly read gradient still has to have two keys of each sort, so it can be evaluated
        // without a special case.
        EXPECT_GE(RecordInField<GradientNEW>(cut, "gradient")->GetColorKeyCount(), 2);
        EXPECT_GE(RecordInField<GradientNEW>(cut, "gradient")->GetAlphaKeyCount(), 2);
    }
}

namespace
{
    struct ImageRead
    {
        std::size_t bytesRead = 0;
        // Filled when an array's data stays in a streamed image; it tells where the bytes can be
        // found later.
        BinaryReadTransfer::StreamingInfo streaming;
    };

    // Reads `bytes` into the object with the image selected, as a body does before an array
    // whose data lives outside the object data.
    ImageRead ReadWithImage(const std::vector<UInt8>& bytes, MonoObject* object, ActiveResourceImage selected, ResourceImage* image)
    {
        MemoryCacheReader reader(bytes.data(), bytes.size());
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, bytes.size());
        transfer.SetResourceImage(selected, image);
        // The image has to be set before it is selected here, and both before the walk, since the
        // first array asks for it.
        transfer.SetActiveResourceImage(selected);
        ReadScriptFields(transfer, object, mono_object_get_class(object));
        ImageRead result;
        // Copied before EndReading closes the transfer, so the result doesn't depend on what is
        // left afterwards.
        result.streaming = transfer.GetStreamingInfo();
        result.bytesRead = transfer.EndReading();
        return result;
    }
}

TEST_F(ScriptFields, ArraysReadFromResourceImages)
{
    TemporaryFolder folder;
    // The length of 8 has to be given, because the text starts with a zero byte and would
    // otherwise end up empty. The four bytes at offset 2 are 9, 8, 7 and 6.
    const std::string path = folder.Write("level.resS", std::string("\0\0\x09\x08\x07\x06\0\0", 8));
    // The same file is opened in two ways: false holds the bytes in memory, true leaves them to be
    // streamed.
    ResourceImage inMemory(path, false);
    ResourceImage streamed(path, true);
    ASSERT_EQ(8u, inMemory.GetSize());

    // In place of the array: the block's size (4) and offset (2); then the script's "after".
    std::vector<UInt8> stream;
    // The two words together pick bytes 2 to 5 of the image, and 77 belongs to the next field.
    AppendInt(stream, 4);
    AppendInt(stream, 2);
    AppendInt(stream, 77);

    // Each row pairs a script, and so an element type, with an image and the expected array. The
    // byte array from memory is the one filled from the image; the nested classes keep what they
    // had, and the other rows end empty.
    struct Case
    {
        const char* name;
        const char* script;
        ActiveResourceImage selected;
        ResourceImage* image;
        std::vector<UInt8> elements;  // bytes of the array read (byte arrays), else its length
        int length;
        const char* message;          // logged, or null for none
    } cases[] = {
        { "bytes from an image in memory", "ImageBytes", kResourceImage, &inMemory, { 9, 8, 7, 6 }, 4, nullptr },
        { "bytes from a streamed image", "ImageBytes", kStreamingResourceImage, &streamed, {}, 0, nullptr },
        { "ints from an image in memory", "ImageInts", kResourceImage, &inMemory, {}, 0, nullptr },
        { "ints from a streamed image", "ImageInts", kStreamingResourceImage, &streamed, {}, 0, nullptr },
        { "ints from a missing image", "ImageInts", kResourceImage, nullptr, {}, 0, "couldn't be loaded!" },
        { "ints from a missing streamed image", "ImageInts", kStreamingResourceImage, nullptr, {}, 0, "couldn't be loaded!" },
        { "strings", "ImageStrings", kResourceImage, &inMemory, {}, 0, "Only arrays of plain values" },
        { "nested classes keep their array", "ImageInners", kResourceImage, &inMemory, {}, 2, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* target = New(c.script);
        MonoClassField* dataField = mono_class_get_field_from_name(mono_object_get_class(target), "data");
        // The element class is taken from the field itself, so the array made below fits whichever
        // script the row names.
        MonoClass* elementClass = mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(dataField)));
        // The field holds two elements before the read.
        MonoArray* before = mono_array_new(mono_domain_get(), elementClass, 2);
        // The other element types start at zero or null, but for nested classes the test puts real
        // objects into the array, which the read then has to leave in place.
        if (std::string(c.script) == "ImageInners")
            for (int i = 0; i < 2; ++i)
                mono_array_setref(before, i, New("Inner"));
        SetObjectField(target, "data", before);

        LogCapture log;
        const ImageRead read = ReadWithImage(stream, target, c.selected, c.image);
        // All 12 bytes are used in each case, also when the image is missing or the element type
        // isn't supported. That keeps the following field at the right place, which the 77
        // confirms.
        EXPECT_EQ(stream.size(), read.bytesRead);
        EXPECT_EQ(77, GetField<SInt32>(target, "after"));
        if (c.message)
            EXPECT_EQ(1u, log.CountContaining(c.message));
        else
            EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.GetMessages()[0] : "");

        MonoArray* data = GetField<MonoArray*>(target, "data");
        ASSERT_NE(nullptr, data);
        ASSERT_EQ(std::size_t(c.length), mono_array_length(data));
        // Whether the array is the very object from before the read: true for the nested classes,
        // false for the rest, which have to get a new one even when it is empty.
        EXPECT_EQ(std::string(c.script) == "ImageInners", data == before);
        for (std::size_t i = 0; i < c.elements.size(); ++i)
            EXPECT_EQ(c.elements[i], mono_array_get(data, UInt8, i));
        // Applies to one row, the streamed bytes. The array itself is empty there, so this record
        // is the only way to the data.
        if (c.selected == kStreamingResourceImage && c.image != nullptr && std::string(c.script) == "ImageBytes")
        {
            // The reader keeps where the bytes are, for streaming them later.
            EXPECT_EQ(2u, read.streaming.offset);
            EXPECT_EQ(4u, read.streaming.size);
            EXPECT_EQ(path, read.streaming.path);
        }
    }
}

namespace
{
    // The stored bytes of one style, built from the table of its stored layout.
    void AppendStyle(std::vector<UInt8>& out, const GUIStyle& style)
    {
        // With an empty name a style takes 312 bytes: 4 for the length, 192 for eight states, 64
        // for four offsets and 52 for the rest.
        AppendInt(out, SInt32(style.m_Name.size()));
        out.insert(out.end(), style.m_Name.begin(), style.m_Name.end());
        // Pads by the size of the whole buffer, so the style has to begin at a multiple of 4 in
        // out; otherwise the padding would come out wrong.
        while (out.size() % 4 != 0)
            out.push_back(0);
        for (const GUIStyleState& state : style.m_States)
        {
            // A reference is two words, with 0 as the file ID and then the instance ID. The same
            // form is used for the font below.
            AppendInt(out, 0);
            AppendInt(out, state.background.GetInstanceID());
            for (float v : { state.textColor.r, state.textColor.g, state.textColor.b, state.textColor.a })
                AppendFloat(out, v);
        }
        for (const GUIRectOffset& offset : style.m_Offsets)
            for (SInt32 v : { offset.left, offset.right, offset.top, offset.bottom })
                AppendInt(out, v);
        AppendInt(out, 0);
        AppendInt(out, style.m_Font.GetInstanceID());
        AppendInt(out, style.m_FontSize);
        AppendInt(out, style.m_FontStyle);
        AppendInt(out, style.m_Alignment);
        // Two booleans share a word: one byte each, then two of padding. The stretch flags at the
        // end are stored the same way.
        out.push_back(style.m_WordWrap ? 1 : 0);
        out.push_back(style.m_RichText ? 1 : 0);
        out.insert(out.end(), 2, 0);
        AppendInt(out, style.m_TextClipping);
        AppendInt(out, style.m_ImagePosition);
        AppendFloat(out, style.m_ContentOffset.x);
        AppendFloat(out, style.m_ContentOffset.y);
        AppendFloat(out, style.m_FixedWidth);
        AppendFloat(out, style.m_FixedHeight);
        out.push_back(style.m_StretchWidth ? 1 : 0);
        out.push_back(style.m_StretchHeight ? 1 : 0);
        out.insert(out.end(), 2, 0);
    }

    MonoObject* NewStyle(const char* name)
    {
        // The class comes from the engine image, not from the test scripts, so Class can't be used
        // here.
        MonoClass* klass = mono_class_from_name(gManager->GetEngineImage(), "OrvelEngine", "GUIStyle");
        EXPECT_NE(nullptr, klass);
        MonoObject* style = NewManagedObject(klass);
        InvokeDefaultConstructorAndLog(style);
        static_cast<GUIStyle*>(NativeValuePointer(style))->m_Name = name;
        return style;
    }

    // The pointer leads into the managed object's own record, so changes through it show up in
    // what Write stores.
    GUIStyle* StyleRecord(MonoObject* style) { return style ? static_cast<GUIStyle*>(NativeValuePointer(style)) : nullptr; }
}

TEST_F(ScriptFields, GUIStyleFieldsHaveTheGoldenTypeTree)
{
    const std::string tree = Tree(nullptr, Class("StyleFields"));
    const std::string state = "      m_Background PPtr<Texture2D> 800\n"
                              "        m_FileID SInt32 801\n"
                              "        m_PathID SInt32 801\n"
                              "      m_TextColor ColorRGBA 800\n"
                              "        r float 800\n        g float 800\n        b float 800\n        a float 800\n";
    std::string expected = "Base MonoBehaviour 0\n  before int 800\n  style GUIStyle 800\n"
                           "    m_Name string 800 align\n      Array Array 801 align\n        size SInt32 801\n        data char 801\n";
    // The names are in stored order. Since the whole text is compared, two swapped states or
    // offsets make the test fail.
    for (const char* name : { "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused" })
        expected += std::string("    ") + name + " GUIStyleState 800\n" + state;
    for (const char* name : { "m_Border", "m_Margin", "m_Padding", "m_Overflow" })
        expected += std::string("    ") + name + " RectOffset 800\n      m_Left int 800\n      m_Right int 800\n"
                    "      m_Top int 800\n      m_Bottom int 800\n";
    expected += "    m_Font PPtr<Font> 800\n      m_FileID SInt32 801\n      m_PathID SInt32 801\n"
                "    m_FontSize int 800\n    m_FontStyle int 800\n    m_Alignment int 800\n"
                "    m_WordWrap bool 800\n    m_RichText bool 800 align\n"
                "    m_TextClipping int 800\n    m_ImagePosition int 800\n"
                "    m_ContentOffset Vector2f 200800\n      x float 200800\n      y float 200800\n"
                "    m_FixedWidth float 800\n    m_FixedHeight float 800\n"
                "    m_StretchWidth bool 800\n    m_StretchHeight bool 800 align\n";
    // Covers the tree up to the array of styles. What follows is checked with single searches, as
    // the nodes of a style would just repeat there.
    EXPECT_EQ(expected, tree.substr(0, tree.find("  styles ")));
    EXPECT_NE(std::string::npos, tree.find("  styles vector 800\n    Array Array 800\n      size SInt32 800\n"
                                           "      data GUIStyle 800\n        m_Name string 800 align\n")) << tree;
    EXPECT_NE(std::string::npos, tree.find("  listed vector 800\n")) << tree;
    EXPECT_NE(std::string::npos, tree.find("  after int 800\n")) << tree;
}

TEST_F(ScriptFields, GUIStyleFieldsStoreTheirRecordsAndReadBack)
{
    MonoObject* source = New("StyleFields");
    MonoObject* style = NewStyle("hello");
    // A reference to the native record. The changes below go straight into the object that is
    // later put into the field, and expected bytes are built from the same record.
    GUIStyle& record = *StyleRecord(style);
    record.m_States[GUIStyle::kHover].textColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    record.m_Offsets[GUIStyle::kBorder] = GUIRectOffset{ 1, 2, 3, 4 };
    record.m_Offsets[GUIStyle::kPadding] = GUIRectOffset{ -5, 6, 7, 8 };
    record.m_FontSize = 13;
    record.m_FontStyle = 2;
    record.m_Alignment = 4;
    record.m_WordWrap = true;
    // Set against the default, as is the stretch width further down, so a flag that isn't stored
    // would come back with the wrong value.
    record.m_RichText = false;
    record.m_TextClipping = 1;
    record.m_ImagePosition = 2;
    record.m_ContentOffset = Vector2f(1.5f, -2.5f);
    // Given a value that differs from a new style's, to show that it reaches neither the stream
    // nor the object read back.
    record.clipOffset = Vector2f(9.0f, 9.0f);
    record.m_FixedWidth = 120.0f;
    record.m_FixedHeight = 40.0f;
    record.m_StretchWidth = false;
    record.m_StretchHeight = true;
    SetObjectField(source, "style", style);
    MonoClass* styleClass = mono_object_get_class(style);
    MonoArray* styles = mono_array_new(mono_domain_get(), styleClass, 2);
    mono_array_setref(styles, 0, NewStyle(""));
    SetObjectField(source, "styles", styles);  // element 1 stays null

    const std::vector<UInt8> bytes = Write(source);
    // The expected stream has 960 bytes: 4 for the first field, 320 for the style named "hello", 4
    // for the count, 2 x 312 for the array, and 4 each for the empty list and the last field.
    std::vector<UInt8> expected;
    AppendInt(expected, 3);
    AppendStyle(expected, record);
    AppendInt(expected, 2);
    // One default style for the element with an empty name, and one more for the null element,
    // which is stored as if it were a new style.
    AppendStyle(expected, GUIStyle());
    AppendStyle(expected, GUIStyle());
    AppendInt(expected, 0);  // the null list is stored empty
    AppendInt(expected, 4);
    EXPECT_EQ(expected, bytes);
    // A five-byte name takes 4 + 5 + 3 bytes before the first state.
    EXPECT_EQ(SInt32(5), *reinterpret_cast<const SInt32*>(&bytes[4]));
    // Offset 13 is the first padding byte, after the first field, the length and the five
    // characters.
    EXPECT_EQ(0, bytes[4 + 4 + 5]);

    MonoObject* target = New("StyleFields");
    EXPECT_EQ(bytes.size(), Read(bytes, target));
    GUIStyle* read = StyleRecord(GetField<MonoObject*>(target, "style"));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ("hello", read->m_Name);
    EXPECT_EQ(0.5f, read->m_States[GUIStyle::kHover].textColor.g);
    EXPECT_EQ(-5, read->m_Offsets[GUIStyle::kPadding].left);
    EXPECT_EQ(4, read->m_Offsets[GUIStyle::kBorder].bottom);
    EXPECT_EQ(13, read->m_FontSize);
    EXPECT_EQ(4, read->m_Alignment);
    EXPECT_TRUE(read->m_WordWrap);
    EXPECT_FALSE(read->m_RichText);
    EXPECT_EQ(-2.5f, read->m_ContentOffset.y);
    EXPECT_EQ(40.0f, read->m_FixedHeight);
    EXPECT_TRUE(read->m_StretchHeight);
    // The clip offset is not stored: the new style keeps its own.
    EXPECT_EQ(0.0f, read->clipOffset.x);
    MonoArray* readStyles = GetField<MonoArray*>(target, "styles");
    ASSERT_NE(nullptr, readStyles);
    ASSERT_EQ(2u, mono_array_length(readStyles));
    // The null element came back as a new style with the defaults.
    GUIStyle* second = StyleRecord(mono_array_get(readStyles, MonoObject*, 1));
    ASSERT_NE(nullptr, second);
    // Both flags are true in a new style and were never set on this element, so it wasn't left
    // zeroed.
    EXPECT_TRUE(second->m_StretchWidth);
    EXPECT_TRUE(second->m_RichText);
    EXPECT_NE(nullptr, GetField<MonoObject*>(target, "listed"));
    EXPECT_EQ(bytes, Write(target));
}

TEST_F(ScriptFields, GUIStyleReferencesAreRemappedInStateOrderThenTheFont)
{
    MonoObject* source = New("StyleFields");
    MonoObject* style = NewStyle("s");
    GUIStyle& record = *StyleRecord(style);
    // The backgrounds get 100 to 107 and the font 200, so the position of each call shows which
    // reference it was for.
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        record.m_States[i].background.SetInstanceID(100 + i);
    record.m_Font.SetInstanceID(200);
    SetObjectField(source, "style", style);

    struct Shifting : GenerateIDFunctor
    {
        std::vector<std::pair<SInt32, UInt32>> seen;
        SInt32 GenerateInstanceID(SInt32 oldInstanceID, UInt32 metaFlags) override
        {
            seen.emplace_back(oldInstanceID, metaFlags);
            // Adding 1000 makes the result differ from the input, so a reference that was visited
            // but not written back is noticed.
            return oldInstanceID + 1000;
        }
    } functor;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    RemapScriptFieldReferences(remap, source, mono_object_get_class(source));
    // The style's nine references; the array and list made for the null fields hold none.
    ASSERT_EQ(9u, functor.seen.size());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(100 + i, functor.seen[std::size_t(i)].first);
        EXPECT_EQ(0x800u, functor.seen[std::size_t(i)].second);
        // Checked through the record taken at the start: the remap has to change the style in
        // place and not put a new one into the field.
        EXPECT_EQ(1100 + i, record.m_States[i].background.GetInstanceID());
    }
    EXPECT_EQ(200, functor.seen[8].first);
    EXPECT_EQ(1200, record.m_Font.GetInstanceID());
}

TEST_F(ScriptFields, CorruptStyleStreamsAreReportedAndNeverCrash)
{
    // The 3 is the first field, then comes a whole style, so the bad count that follows is read as
    // the length of the array of styles.
    std::vector<UInt8> lyingCount = Ints({ 3 });
    AppendStyle(lyingCount, GUIStyle());
    // A count like this has to be checked against the bytes left before memory is taken for that
    // many styles.
    AppendInt(lyingCount, 0x7fffffff);  // far more styles than bytes left
    std::vector<UInt8> negativeCount = Ints({ 3 });
    AppendStyle(negativeCount, GUIStyle());
    AppendInt(negativeCount, -4);
    const CorruptStream cases[] = {
        { "a name longer than the stream", Ints({ 3, 0x7fffffff }) },
        { "a style cut in its states", Ints({ 3, 0, 0, 0 }) },
        { "a style count past the end", lyingCount },
        { "a negative style count", negativeCount },
    };
    // The stream cut in its states holds an empty name and one background reference, and ends
    // before the first text colour.
    for (const CorruptStream& row : cases)
    {
        SCOPED_TRACE(row.name);
        MonoObject* target = ReadReported(row.bytes, "StyleFields");
        // The style object has to be there even when its data ran out, with whatever was read
        // before the end.
        EXPECT_NE(nullptr, GetField<MonoObject*>(target, "style"));
        MonoArray* styles = GetField<MonoArray*>(target, "styles");
        // Either outcome is accepted for the array; what must not happen is an array with the bad
        // count or with half-made styles.
        EXPECT_TRUE(styles == nullptr || mono_array_length(styles) == 0);
    }
}
