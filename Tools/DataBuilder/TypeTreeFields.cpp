/*
 * Sets and reads an object's stored fields by name, using its type tree as the map of its
 * serialized bytes. SetFieldsFromJson writes the object to a buffer, has DataRewriter walk tree
 * and bytes together into a second buffer, and loads that back only when the walk met no problem.
 * ReadStoredFields makes the same walk with DataReader, which turns bytes into JSON. Both walks
 * need tree and bytes to agree to the last byte. Trees come from StoredTypeTree, kept one per
 * class, or rebuilt in one shared place for objects whose fields vary by instance.
 */
#include "Tools/DataBuilder/TypeTreeFields.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tools/DataBuilder/ScriptComponents.h"

#include <cfloat>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace
{
    // Decides which JSON kind a scalar takes, how its range is checked, and whether reading it
    // back extends the sign.
    enum class LeafKind { kBool, kSigned, kUnsigned, kFloat };

    // A scalar is recognised by name and size together; a known name with another size counts as
    // unknown, so its bytes are never interpreted wrongly.
    struct LeafType
    {
        const char* name;
        int byteSize;
        LeafKind kind;
    };

    // The scalar types the transfer families store, by their type-tree names.
    const LeafType kLeafTypes[] = {
        { "bool", 1, LeafKind::kBool },
        { "char", 1, LeafKind::kSigned },
        { "SInt8", 1, LeafKind::kSigned },
        { "UInt8", 1, LeafKind::kUnsigned },
        { "SInt16", 2, LeafKind::kSigned },
        { "UInt16", 2, LeafKind::kUnsigned },
        { "SInt32", 4, LeafKind::kSigned },
        { "int", 4, LeafKind::kSigned },
        { "UInt32", 4, LeafKind::kUnsigned },
        { "unsigned int", 4, LeafKind::kUnsigned },
        { "SInt64", 8, LeafKind::kSigned },
        { "UInt64", 8, LeafKind::kUnsigned },
        { "float", 4, LeafKind::kFloat },
        { "double", 8, LeafKind::kFloat },
    };

    // Null means the node's type is no known scalar: the callers then carry up to eight bytes
    // along uninterpreted.
    const LeafType* FindLeafType(const TypeTree& node)
    {
        // A byte shown as a check box is a bool stored in a byte (Behaviour's m_Enabled, the bool
        // fields of scripts): it takes true or false.
        static const LeafType kCheckBoxByte = { "UInt8", 1, LeafKind::kBool };
        // Tested before the table, whose own UInt8 entry would otherwise match and ask for an
        // integer.
        if (node.m_Type.View() == "UInt8" && node.m_ByteSize == 1 && (node.m_MetaFlag & kShowAsCheckBox) != 0)
            return &kCheckBoxByte;
        for (const LeafType& leaf : kLeafTypes)
            if (node.m_Type.View() == leaf.name && node.m_ByteSize == leaf.byteSize)
                return &leaf;
        return nullptr;
    }

    // More than six characters means at least one between "PPtr<" and ">", so Reference can cut
    // out a class name that is not empty.
    bool IsReferenceNode(const TypeTree& node)
    {
        const std::string_view type = node.m_Type.View();
        return type.size() > 6 && type.substr(0, 5) == "PPtr<" && type.back() == '>';
    }

    // "a GameObject", "a script of another class".
    std::string DescribeTarget(Object& target)
    {
        if (target.IsDerivedFrom(ClassID(MonoBehaviour)))
            return "a script of another class";
        return std::string("a ") + target.GetClassName();
    }

    // No children and no array: strings, references and containers all have inner nodes, so none
    // of them is plain.
    bool IsPlainLeaf(const TypeTree& node) { return !node.m_IsArray && node.m_Children.empty(); }

    std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

    // "number 1", "string \"up\"", "an array of 2 values", "an object", "null".
    std::string KindText(const nlohmann::json& value)
    {
        if (value.is_array())
            return "an array of " + std::to_string(value.size()) + (value.size() == 1 ? " value" : " values");
        if (value.is_object())
            return "an object";
        return std::string(value.type_name()) + (value.is_null() ? "" : " " + value.dump());
    }

    // For a check-box byte given 1 this reads: wrong kind of value: field "m_Enabled" (UInt8)
    // takes true or false, not number 1.
    std::string WrongKind(const TypeTree& node, const char* expected, const nlohmann::json& value)
    {
        return "wrong kind of value: field " + Quoted(node.m_Name.View()) + " (" + std::string(node.m_Type.View())
            + ") takes " + expected + ", not " + KindText(value);
    }

    // Rewrites one object's binary data with the type tree as the map (see the header).
    class DataRewriter
    {
    public:
        // Source and errors are held by reference and must outlive the rewriter. `references` may
        // be null; a field given an object as its reference is then reported as an error, while
        // null is still taken.
        DataRewriter(const dynamic_array<UInt8>& source, const ObjectReferences* references, BuildErrors& errors)
            : m_Source(source), m_References(references), m_Errors(errors), m_Output(kMemTempAlloc)
        {
        }

        // With `value` the node takes it; without, it keeps its source bytes (or zeros where the
        // node has no source, as in an array element the JSON adds).
        void Node(const TypeTree& node, const nlohmann::json* value, bool fromSource, const JsonPath& where)
        {
            // Once tree and bytes disagree, no later position can be relied on, so the rest of the
            // walk falls through without reading or reporting more.
            if (m_Broken)
                return;
            // The order of the tests matters: an array node has children too, and references and
            // strings need their own forms only when a value is given. Without one they go through
            // Structure, which copies their inner nodes like those of any other type.
            if (node.m_IsArray)
                Array(node, value, fromSource, where);
            else if (node.m_Children.empty())
                Leaf(node, value, fromSource, where);
            else if (value != nullptr && IsReferenceNode(node))
                Reference(node, *value, fromSource, where);
            else if (value != nullptr && node.m_Type.View() == "string")
                String(node, *value, fromSource, where);
            else
                Structure(node, value, fromSource, where);
            // Source and output are padded separately because their lengths may differ: after a
            // string grows from 2 to 5 bytes, the source needs 2 bytes of padding and the output
            // 3.
            if ((node.m_MetaFlag & kAlignBytesAfter) != 0)
            {
                if (fromSource)
                    m_Read = (m_Read + 3) & ~std::size_t(3);
                AlignOutput();
            }
        }

        // Broken and ReadAll are to be asked after the walk and before Output is used; output from
        // a walk that stopped early ends in the middle of the data.
        bool Broken() const { return m_Broken; }
        bool ReadAll() const { return m_Read == m_Source.size(); }
        dynamic_array<UInt8>& Output() { return m_Output; }

    private:
        // Takes all of `count` bytes or none. A failure sets m_Broken, which ends the walk instead
        // of letting later fields read from a wrong position.
        bool Take(void* bytes, std::size_t count)
        {
            if (m_Broken || count > m_Source.size() - m_Read)
            {
                m_Broken = true;
                return false;
            }
            std::memcpy(bytes, m_Source.data() + m_Read, count);
            m_Read += count;
            return true;
        }

        // All output passes through here, so clearing m_Emitting is enough to turn a walk into a
        // pure skip of source bytes.
        void Emit(const void* bytes, std::size_t count)
        {
            if (!m_Emitting || count == 0)
                return;
            const std::size_t at = m_Output.size();
            m_Output.resize_uninitialized(at + count);
            std::memcpy(m_Output.data() + at, bytes, count);
        }

        void EmitInt32(SInt32 value) { Emit(&value, sizeof(value)); }

        void AlignOutput()
        {
            // While skipping, the output must not gain padding either: the value that replaces the
            // skipped bytes is written, and aligned, later.
            if (!m_Emitting)
                return;
            static const UInt8 zeros[4] = {};
            // With 7 bytes written the misalignment is 3 and one zero follows; with 8 nothing is
            // added.
            const std::size_t misalign = m_Output.size() & 3;
            if (misalign != 0)
                Emit(zeros, 4 - misalign);
        }

        // Advances over the node's source bytes without writing anything.
        void SkipSource(const TypeTree& node)
        {
            // Walks the node as a copy with writing switched off, so skipping follows exactly the
            // same layout rules as copying. If the node ends with padding, m_Read is aligned here
            // and again by the calling Node, which changes nothing the second time.
            const bool emitting = m_Emitting;
            m_Emitting = false;
            Node(node, nullptr, true, JsonPath());
            m_Emitting = emitting;
        }

        // Copies the stored elements, or replaces all of them by those of the JSON array; the two
        // are never merged. The source's elements are passed over in either case, so that the next
        // field is read from its right place.
        void Array(const TypeTree& node, const nlohmann::json* value, bool fromSource, const JsonPath& where)
        {
            // An array node holds two children, its size and a pattern for its elements; the
            // second is walked once per element.
            if (node.m_Children.size() != 2)
            {
                m_Broken = true;
                return;
            }
            const TypeTree& element = node.m_Children.back();
            SInt32 count = 0;
            // A count above the number of bytes left is refused before any loop runs: 1000
            // elements with 12 bytes remaining cannot be real data. With no source the count stays
            // 0.
            if (fromSource && (!Take(&count, sizeof(count)) || count < 0 || std::size_t(count) > m_Source.size() - m_Read))
            {
                m_Broken = true;
                return;
            }
            // Bytes given as one binary block (a texture's pixels) move as one block: a JSON
            // number per byte would take many times their size while the description is built.
            if (value != nullptr && value->is_binary() && IsPlainLeaf(element) && element.m_ByteSize == 1
                && (element.m_MetaFlag & kAlignBytesAfter) == 0)
            {
                // The count has already been read, so SkipSource, which would start at the count,
                // cannot be used; only the elements are passed over.
                if (fromSource)
                {
                    const bool emitting = m_Emitting;
                    m_Emitting = false;
                    CopyElements(element, count, true);
                    m_Emitting = emitting;
                }
                const auto& bytes = value->get_binary();
                // The stored count is a signed 32-bit number, so a larger size would turn
                // negative. Returning without output is enough, since the reported error keeps the
                // buffer from being loaded.
                if (bytes.size() > std::size_t(std::numeric_limits<SInt32>::max()))
                {
                    m_Errors.Add(where, "too many elements");
                    return;
                }
                EmitInt32(SInt32(bytes.size()));
                Emit(bytes.data(), bytes.size());
                return;
            }
            if (value != nullptr && !value->is_array())
            {
                // Inside a container the array node is merely called "Array"; the message names
                // the node around it, whose name is the one the description used.
                const bool inner = node.m_Name.View() == "Array" && node.m_Father != nullptr;
                m_Errors.Add(where, WrongKind(inner ? *node.m_Father : node, "an array", *value));
                // After the error the walk goes on as a plain copy, so that problems in later
                // fields are found in the same run.
                value = nullptr;
            }
            if (value == nullptr)
            {
                // For an array without a source this writes a count of 0, which is an empty array.
                EmitInt32(count);
                CopyElements(element, count, fromSource);
                return;
            }
            // As with a binary block, the old elements are passed over before the new ones are
            // written.
            if (fromSource)
            {
                const bool emitting = m_Emitting;
                m_Emitting = false;
                CopyElements(element, count, true);
                m_Emitting = emitting;
            }
            if (value->size() > std::size_t(std::numeric_limits<SInt32>::max()))
            {
                m_Errors.Add(where, "too many elements");
                return;
            }
            EmitInt32(SInt32(value->size()));
            // New elements have no source, even where an old one stood at the same index: a field
            // left out of element 0 becomes zero, not the value element 0 had before.
            for (std::size_t i = 0; i < value->size() && !m_Broken; ++i)
                Node(element, &(*value)[i], false, where.Index(i));
        }

        // Copies elements whose count has already been handled. Callers that only want to pass
        // over them clear m_Emitting first.
        void CopyElements(const TypeTree& element, SInt32 count, bool fromSource)
        {
            // Elements of one fixed size with no padding move as one block.
            if (IsPlainLeaf(element) && element.m_ByteSize > 0 && (element.m_MetaFlag & kAlignBytesAfter) == 0)
            {
                // Five ints are copied as one run of 20 bytes. Alignment after each element would
                // put padding between them, which is why such elements take the loop below.
                const std::size_t bytes = std::size_t(count) * std::size_t(element.m_ByteSize);
                // Without a source the count is 0, so there is nothing to write.
                if (!fromSource)
                    return;
                if (bytes > m_Source.size() - m_Read)
                {
                    m_Broken = true;
                    return;
                }
                Emit(m_Source.data() + m_Read, bytes);
                m_Read += bytes;
                return;
            }
            // An empty path is enough here, because errors about values are added only where a
            // value is given.
            for (SInt32 i = 0; i < count && !m_Broken; ++i)
                Node(element, nullptr, fromSource, JsonPath());
        }

        // Starts from the stored bytes, or zeros without a source, and lets a value overwrite
        // them. The same number of bytes is written whether or not the value is accepted.
        void Leaf(const TypeTree& node, const nlohmann::json* value, bool fromSource, const JsonPath& where)
        {
            UInt8 bytes[8] = {};
            const LeafType* leaf = FindLeafType(node);
            if (leaf == nullptr)
            {
                // The local buffer holds eight bytes; an unknown leaf that is larger, or has no
                // fixed size, cannot be carried along, so the walk ends.
                if (node.m_ByteSize < 0 || node.m_ByteSize > 8)
                {
                    m_Broken = true;
                    return;
                }
                // An unknown type is still copied after either error, which keeps the walk in step
                // with the data.
                if (value != nullptr && node.m_ByteSize <= 0)
                    m_Errors.Add(where, "field " + Quoted(node.m_Name.View()) + " of type " + Quoted(node.m_Type.View())
                        + " stores nothing, so it cannot be set: its class has no stored fields here (nested classes are "
                          "stored to eight levels below a script, and deeper data is dropped)");
                else if (value != nullptr)
                    m_Errors.Add(where, "field " + Quoted(node.m_Name.View()) + " of type " + Quoted(node.m_Type.View())
                        + " cannot be set from JSON");
                if (fromSource)
                    Take(bytes, std::size_t(node.m_ByteSize));
                Emit(bytes, std::size_t(node.m_ByteSize));
                return;
            }
            // The stored bytes are read even when a value replaces them, because m_Read has to
            // move past them.
            if (fromSource && !Take(bytes, std::size_t(leaf->byteSize)))
                return;
            if (value != nullptr)
                Encode(node, *leaf, *value, bytes, where);
            Emit(bytes, std::size_t(leaf->byteSize));
        }

        // Turns a JSON value into the leaf's bytes, or reports it and leaves `bytes` untouched.
        // Nothing is converted between kinds: 1 is no bool, and 1.0 is no integer.
        void Encode(const TypeTree& node, const LeafType& leaf, const nlohmann::json& value, UInt8* bytes, const JsonPath& where)
        {
            switch (leaf.kind)
            {
            case LeafKind::kBool:
                if (!value.is_boolean())
                {
                    m_Errors.Add(where, WrongKind(node, "true or false", value));
                    return;
                }
                bytes[0] = value.get<bool>() ? 1 : 0;
                return;
            case LeafKind::kFloat:
            {
                // Integers are accepted as well, so 3 is stored as 3.0.
                if (!value.is_number())
                {
                    m_Errors.Add(where, WrongKind(node, "a number", value));
                    return;
                }
                const double number = value.get<double>();
                if (leaf.byteSize == 4)
                {
                    // Written as a negated "within range" so that NaN, for which both comparisons
                    // are false, is refused together with numbers too large for a float.
                    if (!(number >= -double(FLT_MAX) && number <= double(FLT_MAX)))
                    {
                        m_Errors.Add(where, "value " + value.dump() + " is out of range for field " + Quoted(node.m_Name.View()) + " (float)");
                        return;
                    }
                    const float single = float(number);
                    std::memcpy(bytes, &single, 4);
                }
                else
                {
                    std::memcpy(bytes, &number, 8);
                }
                return;
            }
            case LeafKind::kSigned:
            case LeafKind::kUnsigned:
            {
                // True for both of the library's integer forms, signed and unsigned; they are told
                // apart below because neither form's range covers the other's.
                if (!value.is_number_integer())
                {
                    m_Errors.Add(where, WrongKind(node, "an integer", value));
                    return;
                }
                const int bits = leaf.byteSize * 8;
                bool inRange;
                std::uint64_t pattern;
                if (value.is_number_unsigned())
                {
                    const std::uint64_t number = value.get<std::uint64_t>();
                    // For SInt8 the highest is (1 << 7) - 1 = 127, for UInt16 it is 65535. The
                    // 64-bit unsigned case stands apart because shifting a 64-bit number by 64 is
                    // undefined.
                    const std::uint64_t highest = leaf.kind == LeafKind::kSigned
                        ? (std::uint64_t(1) << (bits - 1)) - 1
                        : (bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1);
                    inRange = number <= highest;
                    pattern = number;
                }
                else
                {
                    // Negative numbers arrive here, and so may positive ones that code stored as
                    // signed. SInt8 takes -128 to 127; UInt8 refuses -1. For 64 bits the test ends
                    // early, before a shift that could not be represented.
                    const std::int64_t number = value.get<std::int64_t>();
                    if (leaf.kind == LeafKind::kUnsigned)
                        inRange = number >= 0 && (bits == 64 || std::uint64_t(number) < (std::uint64_t(1) << bits));
                    else
                        inRange = bits == 64 || (number >= -(std::int64_t(1) << (bits - 1)) && number < (std::int64_t(1) << (bits - 1)));
                    pattern = std::uint64_t(number);
                }
                if (!inRange)
                {
                    m_Errors.Add(where, "value " + value.dump() + " is out of range for field " + Quoted(node.m_Name.View())
                        + " (" + std::string(node.m_Type.View()) + ")");
                    return;
                }
                // Low byte first: 300 in a UInt16 is 0x012C and is stored as 2C 01. Leaving out
                // the high bytes loses nothing after the range check: -2 in an SInt8 keeps FE.
                for (int i = 0; i < leaf.byteSize; ++i)
                    bytes[i] = UInt8(pattern >> (8 * i));
                return;
            }
            }
        }

        // Resolves the JSON reference to an object, checks its class against the one the field
        // declares, and writes the object's instance ID. Any failure leaves the ID at 0, so the
        // output still has a complete reference and the walk continues.
        void Reference(const TypeTree& node, const nlohmann::json& value, bool fromSource, const JsonPath& where)
        {
            // The old reference is passed over first; nothing of it goes into the new one.
            if (fromSource)
                SkipSource(node);
            SInt32 instanceID = 0;
            if (!value.is_null() && !value.is_object())
            {
                m_Errors.Add(where, WrongKind(node, "a reference {\"ref\": path} or null", value));
            }
            else if (!value.is_null() && m_References == nullptr)
            {
                m_Errors.Add(where, "field " + Quoted(node.m_Name.View()) + ": references cannot be resolved here");
            }
            else if (!value.is_null())
            {
                if (Object* target = m_References->Resolve(value, where, m_Errors))
                {
                    const std::string_view type = node.m_Type.View();
                    // Cuts off the 5 characters of "PPtr<" and the closing ">": "PPtr<Texture2D>"
                    // has 15 characters, so 9 are taken from position 5, giving "Texture2D".
                    const std::string className(type.substr(5, type.size() - 6));
                    const int classID = StringToClassID(className);
                    // "PPtr<$Name>": a reference field of a script, declared with a script class or an
                    // engine class.
                    const bool scriptField = !className.empty() && className.front() == '$';
                    const std::string declared = scriptField ? className.substr(1) : className;
                    // For "$Door" the name looked up is "Door". A negative ID means that the
                    // engine has no such class, so it is taken for a script class and the target
                    // is checked by script instead.
                    const int nativeClassID = scriptField ? StringToClassID(declared) : -1;
                    // The three tests exclude one another: script class, engine class declared by
                    // a script, and engine class declared by an engine object. A derived class
                    // passes the last two. If none of the names is known outside a script field,
                    // any target is accepted.
                    if (scriptField && nativeClassID < 0 && !IsObjectOfScriptClass(*target, declared))
                        m_Errors.Add(where, "field " + Quoted(node.m_Name.View()) + " takes a " + declared + " script, and "
                            + value.dump() + " is " + DescribeTarget(*target));
                    else if (scriptField && nativeClassID >= 0 && !target->IsDerivedFrom(nativeClassID))
                        m_Errors.Add(where, "field " + Quoted(node.m_Name.View()) + " takes a " + declared + ", and "
                            + value.dump() + " is a " + target->GetClassName());
                    else if (classID >= 0 && !target->IsDerivedFrom(classID))
                        m_Errors.Add(where, "field " + Quoted(node.m_Name.View()) + " takes a " + className + ", and "
                            + value.dump() + " is a " + target->GetClassName());
                    else
                        instanceID = target->GetInstanceID();
                }
            }
            // The stored form of a reference: file ID (here the instance ID) and path ID.
            EmitInt32(instanceID);
            // The path ID is always written as 0; the instance ID alone identifies the object.
            EmitInt32(0);
        }

        // Writes the byte count and the bytes directly instead of walking the inner array node, so
        // it must also do that node's alignment itself.
        void String(const TypeTree& node, const nlohmann::json& value, bool fromSource, const JsonPath& where)
        {
            if (!value.is_string())
            {
                m_Errors.Add(where, WrongKind(node, "a string", value));
                // Copies the old text after the error, so that source and output stay in step for
                // the fields that follow.
                Structure(node, nullptr, fromSource, where);
                return;
            }
            if (fromSource)
                SkipSource(node);
            const std::string& text = value.get_ref<const std::string&>();
            // The count is in bytes, not characters. From an aligned start, "abc" takes 4 bytes of
            // count, 3 of text and 1 of padding.
            EmitInt32(SInt32(text.size()));
            Emit(text.data(), text.size());
            // This flag belongs to the inner array node, which Node never visits here; the string
            // node's own flag is handled by the Node call that led here.
            if ((node.m_Children.front().m_MetaFlag & kAlignBytesAfter) != 0)
                AlignOutput();
        }

        // Sets the fields of a nested or root node from an object, or from an array in field order
        // when all its fields are scalars. Fields the value does not mention keep their source
        // bytes.
        void Structure(const TypeTree& node, const nlohmann::json* value, bool fromSource, const JsonPath& where)
        {
            // A container ("vector", "map", ...) is a node around its one array node.
            if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
            {
                // The value is handed on as it is, so a description writes a list directly under
                // the field's name, with no "Array" level between.
                Node(node.m_Children.front(), value, fromSource, where);
                return;
            }
            if (value != nullptr && value->is_object())
            {
                // Names are checked separately because the loop below looks up tree fields in the
                // JSON and would pass over a misspelt key without a word.
                for (auto it = value->begin(); it != value->end(); ++it)
                {
                    if (FindTypeTreeChild(node, it.key()) == nullptr)
                        m_Errors.Add(where.Key(it.key()), "unknown field " + Quoted(it.key()) + " in "
                            + std::string(node.m_Type.View()));
                }
                // Walks in tree order, which is the order of the bytes, whatever order the keys
                // have. With {"x": 1} on a node of x, y and z, x is replaced while y and z are
                // copied.
                for (const TypeTree& child : node.m_Children)
                {
                    const std::string name(child.m_Name.View());
                    auto found = value->find(name);
                    Node(child, found != value->end() ? &*found : nullptr, fromSource, where.Key(name));
                }
                return;
            }
            // The short form, such as [1, 2, 3] for a node of three numbers. The sizes must match
            // exactly: [1, 2] falls through to the error below, as nothing says which field was
            // left out.
            if (value != nullptr && value->is_array() && value->size() == node.m_Children.size() && AllPlainLeaves(node))
            {
                std::size_t i = 0;
                for (const TypeTree& child : node.m_Children)
                {
                    Node(child, &(*value)[i], fromSource, where.Index(i));
                    ++i;
                }
                return;
            }
            if (value != nullptr)
            {
                const std::string expected = AllPlainLeaves(node)
                    ? "an object of its fields or an array of " + std::to_string(node.m_Children.size()) + " values"
                    : std::string("an object of its fields");
                m_Errors.Add(where, WrongKind(node, expected.c_str(), *value));
            }
            // Reached with no value or a refused one: all fields are copied, or zeroed where there
            // is no source.
            for (const TypeTree& child : node.m_Children)
                Node(child, nullptr, fromSource, where);
        }

        static const TypeTree* FindTypeTreeChild(const TypeTree& node, const std::string& name)
        {
            for (const TypeTree& child : node.m_Children)
                if (child.m_Name.View() == name)
                    return &child;
            return nullptr;
        }

        static bool AllPlainLeaves(const TypeTree& node)
        {
            for (const TypeTree& child : node.m_Children)
                if (!IsPlainLeaf(child))
                    return false;
            return true;
        }

        // The object's data as written before the change; it is never modified.
        const dynamic_array<UInt8>& m_Source;
        const ObjectReferences* m_References;
        BuildErrors& m_Errors;
        dynamic_array<UInt8> m_Output;
        // Position in the source. The output's position is simply its size, and the two drift
        // apart once a value changes a length.
        std::size_t m_Read = 0;
        // Off while source bytes are passed over; whoever clears it puts the earlier state back.
        bool m_Emitting = true;
        // Set when tree and bytes disagree, never cleared. Wrong JSON values do not set it; they
        // go to m_Errors.
        bool m_Broken = false;
    };

    // The stored data read back as JSON in the forms SetFieldsFromJson takes, except references,
    // which read as {"instanceID": <id>} (null for none).
    class DataReader
    {
    public:
        explicit DataReader(const dynamic_array<UInt8>& source) : m_Source(source) {}

        // Mirrors DataRewriter's Node, but takes references and strings apart always, since here
        // every node yields a value. A broken walk yields null for whatever is left.
        nlohmann::json Node(const TypeTree& node)
        {
            nlohmann::json value;
            if (m_Broken)
                return value;
            if (node.m_IsArray)
                value = Array(node);
            else if (node.m_Children.empty())
                value = Leaf(node);
            else if (IsReferenceNode(node))
            {
                SInt32 ids[2] = {};
                Take(ids, sizeof(ids));
                // The two IDs fill 8 bytes; if the node declares a larger size, the remainder is
                // passed over so that the next field starts in the right place.
                Skip(std::size_t(std::max(0, node.m_ByteSize - int(sizeof(ids)))));
                // An ID of 0 refers to nothing and leaves the value null.
                if (ids[0] != 0)
                    value = { { "instanceID", ids[0] } };
            }
            else if (node.m_Type.View() == "string")
            {
                SInt32 count = 0;
                if (Take(&count, sizeof(count)) && count >= 0 && std::size_t(count) <= m_Source.size() - m_Read)
                {
                    value = std::string(reinterpret_cast<const char*>(m_Source.data() + m_Read), std::size_t(count));
                    m_Read += std::size_t(count);
                }
                else
                    m_Broken = true;
                // The inner array node is not visited, so its alignment is done here, as in
                // DataRewriter's String.
                if (!node.m_Children.empty() && (node.m_Children.front().m_MetaFlag & kAlignBytesAfter) != 0)
                    Align();
            }
            else if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray)
                value = Node(node.m_Children.front());
            else
            {
                value = nlohmann::json::object();
                for (const TypeTree& child : node.m_Children)
                    value[std::string(child.m_Name.View())] = Node(child);
            }
            if ((node.m_MetaFlag & kAlignBytesAfter) != 0)
                Align();
            return value;
        }

        // Bytes left over count as failure too: they show that the tree describes less than the
        // object stored, so the values read may be misplaced.
        bool Good() const { return !m_Broken && m_Read == m_Source.size(); }

    private:
        bool Take(void* bytes, std::size_t count)
        {
            if (m_Broken || count > m_Source.size() - m_Read)
            {
                m_Broken = true;
                return false;
            }
            std::memcpy(bytes, m_Source.data() + m_Read, count);
            m_Read += count;
            return true;
        }

        void Skip(std::size_t count)
        {
            if (count > m_Source.size() - m_Read)
                m_Broken = true;
            else
                m_Read += count;
        }

        // Capped at the end of the data, because the checks on remaining bytes subtract m_Read
        // from the size and would wrap round if it went past.
        void Align() { m_Read = std::min(m_Source.size(), (m_Read + 3) & ~std::size_t(3)); }

        // Reads each element by its own Node call, so an array of bytes becomes a list of numbers
        // and not a binary block.
        nlohmann::json Array(const TypeTree& node)
        {
            nlohmann::json items = nlohmann::json::array();
            SInt32 count = 0;
            if (node.m_Children.size() != 2 || !Take(&count, sizeof(count)) || count < 0 || std::size_t(count) > m_Source.size() - m_Read)
            {
                m_Broken = true;
                return items;
            }
            for (SInt32 i = 0; i < count && !m_Broken; ++i)
                items.push_back(Node(node.m_Children.back()));
            return items;
        }

        nlohmann::json Leaf(const TypeTree& node)
        {
            UInt8 bytes[8] = {};
            const LeafType* leaf = FindLeafType(node);
            if (leaf == nullptr)
            {
                // An unknown type of up to eight bytes is passed over and reads as null.
                if (node.m_ByteSize < 0 || node.m_ByteSize > 8)
                    m_Broken = true;
                else
                    Take(bytes, std::size_t(node.m_ByteSize));
                return nlohmann::json();
            }
            if (!Take(bytes, std::size_t(leaf->byteSize)))
                return nlohmann::json();
            // Puts the bytes together low byte first, the reverse of Encode: 2C 01 becomes 0x012C,
            // or 300.
            std::uint64_t pattern = 0;
            for (int i = 0; i < leaf->byteSize; ++i)
                pattern |= std::uint64_t(bytes[i]) << (8 * i);
            switch (leaf->kind)
            {
            case LeafKind::kBool:
                // Any byte other than zero reads as true.
                return pattern != 0;
            case LeafKind::kFloat:
                if (leaf->byteSize == 4)
                {
                    float single;
                    std::memcpy(&single, bytes, 4);
                    // Widening is exact, so a stored 0.1f reads as about 0.100000001 and returns
                    // to the same float when set again.
                    return double(single);
                }
                else
                {
                    double number;
                    std::memcpy(&number, bytes, 8);
                    return number;
                }
            case LeafKind::kSigned:
            {
                const int bits = leaf->byteSize * 8;
                // Extends the sign of shorter types: FE in an SInt8 has bit 7 set, so all bits
                // from 8 up are filled and the result is -2. At 64 bits there is nothing to fill,
                // and the shift would be undefined.
                if (bits < 64 && (pattern & (std::uint64_t(1) << (bits - 1))) != 0)
                    pattern |= ~std::uint64_t(0) << bits;
                return std::int64_t(pattern);
            }
            case LeafKind::kUnsigned:
                return pattern;
            }
            return nlohmann::json();
        }

        const dynamic_array<UInt8>& m_Source;
        std::size_t m_Read = 0;
        bool m_Broken = false;
    };

    // Trees of classes whose every instance stores the same fields, by class ID. Kept for the
    // life of the process and never destroyed: the nodes' memory label may be gone by the time
    // static objects are destroyed.
    std::map<int, std::unique_ptr<TypeTree>>& ClassTypeTrees()
    {
        static auto* trees = new std::map<int, std::unique_ptr<TypeTree>>();
        return *trees;
    }
}

// Null when the class declares no stored fields. A class's tree stays valid for the life of the
// process; a per-instance tree lasts only until the next call for such an object, so callers must
// not keep it.
const TypeTree* StoredTypeTree(Object& object)
{
    static TypeTree* perInstance = new TypeTree();
    TypeTree* tree;
    if (object.HasPerInstanceTypeTree())
    {
        tree = perInstance;
        BuildTypeTree(object, *tree);
    }
    else
    {
        std::unique_ptr<TypeTree>& kept = ClassTypeTrees()[object.GetClassID()];
        // The first object of a class builds the tree that all later ones of that class share.
        if (kept == nullptr)
        {
            kept = std::make_unique<TypeTree>();
            BuildTypeTree(object, *kept);
        }
        tree = kept.get();
    }
    // A class that declares nothing leaves the root unnamed.
    return tree->m_Name.View() == "Base" ? tree : nullptr;
}

// Looks at the top level only; the name of a field inside a nested structure is not found.
bool HasStoredField(Object& object, const char* name)
{
    const TypeTree* tree = StoredTypeTree(object);
    if (tree == nullptr)
        return false;
    for (const TypeTree& child : tree->m_Children)
        if (child.m_Name.View() == name)
            return true;
    return false;
}

// All or nothing: the object is first touched after the whole description has been accepted, so
// one bad field leaves the others unset as well. Wrong values do not stop the walk, so one call
// can report several of them.
bool SetFieldsFromJson(Object& object, const nlohmann::json& fields, const JsonPath& where,
    const ObjectReferences* references, BuildErrors& errors)
{
    if (!fields.is_object())
    {
        errors.Add(where, std::string("wrong kind of value: the fields of a ") + object.GetClassName()
            + " are an object of field names, not " + KindText(fields));
        return false;
    }
    // With nothing to set, the object is neither rewritten nor awakened again.
    if (fields.empty())
        return true;
    const TypeTree* tree = StoredTypeTree(object);
    if (tree == nullptr)
    {
        errors.Add(where, std::string("class ") + object.GetClassName() + " stores no fields that can be set by name");
        return false;
    }

    dynamic_array<UInt8> source(kMemTempAlloc);
    WriteObjectToBuffer(object, source);
    // The list may already hold errors from elsewhere, so success means that the count has not
    // grown, not that it is zero.
    const std::size_t problemsBefore = errors.Count();
    DataRewriter rewriter(source, references, errors);
    rewriter.Node(*tree, &fields, true, where);
    // Checked before the error count, so that a mismatch between tree and data is reported even
    // when values were refused too.
    if (rewriter.Broken() || !rewriter.ReadAll())
    {
        errors.Add(where, std::string("the stored data of ") + object.GetClassName()
            + " does not follow its type tree, so its fields cannot be set by name");
        return false;
    }
    if (errors.Count() != problemsBefore)
        return false;
    // The new bytes follow the same layout the object wrote, so they load as its own data would.
    ReadObjectFromBuffer(object, rewriter.Output());
    // As after any copy of data into a live object: the object updates what it derives.
    object.AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return true;
}

// Gives an empty object and true for a class without stored fields. On false, `fields` may hold
// what was read before the mismatch and should not be used.
bool ReadStoredFields(Object& object, nlohmann::json& fields)
{
    const TypeTree* tree = StoredTypeTree(object);
    if (tree == nullptr)
    {
        fields = nlohmann::json::object();
        return true;
    }
    dynamic_array<UInt8> data(kMemTempAlloc);
    WriteObjectToBuffer(object, data);
    DataReader reader(data);
    fields = reader.Node(*tree);
    return reader.Good();
}

// Moves the raw bytes without consulting a type tree. They carry no field names, so both objects
// must store the same fields in the same order.
void CopyStoredFields(Object& source, Object& target)
{
    dynamic_array<UInt8> data(kMemTempAlloc);
    WriteObjectToBuffer(source, data);
    ReadObjectFromBuffer(target, data);
    // Has to come after the read, so that the target derives its state from the copied data.
    target.AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

namespace
{
    // FNV-1a, 32 bits.
    UInt32 HashBytes(UInt32 hash, const void* data, std::size_t size)
    {
        const UInt8* bytes = static_cast<const UInt8*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        return hash;
    }

    // Hashes a node before its children. The depth keeps shapes apart: a node b inside a, and b
    // standing beside a, would otherwise feed in the same names in the same order.
    UInt32 HashNode(UInt32 hash, const TypeTree& node, UInt32 depth)
    {
        hash = HashBytes(hash, &depth, sizeof(depth));
        // The added byte is the closing zero, which separates name from type: "ab" with "c" must
        // not hash like "a" with "bc".
        hash = HashBytes(hash, node.m_Name.c_str(), node.m_Name.size() + 1);
        hash = HashBytes(hash, node.m_Type.c_str(), node.m_Type.size() + 1);
        // Flags count because the alignment flag alone changes where the following bytes lie.
        const UInt32 flags = node.m_MetaFlag;
        hash = HashBytes(hash, &flags, sizeof(flags));
        for (const TypeTree& child : node.m_Children)
            hash = HashNode(hash, child, depth + 1);
        return hash;
    }
}

// Equal trees give equal hashes, but a 32-bit hash can also agree for different ones. Field values
// play no part. The starting number is FNV-1a's usual offset basis; changing it would change all
// the hashes.
UInt32 StoredLayoutHash(const TypeTree& tree)
{
    return HashNode(2166136261u, tree, 0);
}
