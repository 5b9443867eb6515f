/*
 * Flattens the tree of records under an AvatarMemory into one byte array and, on request, into a
 * block from the caller's allocator. WritePackedAvatarMemory clears the array and writes the root
 * record through a Packer; the Write functions then walk down the tree, passing the packer a
 * callback for each link that writes what the link points to. A record's plain bytes are copied in
 * the gaps between its links, so each function must name the links of its record in ascending
 * field order. Counts and pointers are read from the source records, not from the block being
 * written.
 */
#include "Runtime/Animator/PackedAvatarMemory.h"

#include "Runtime/Posarin/AvatarRecords.h"
#include "Runtime/Serialize/BlobWriter.h"

#include <cstring>

namespace
{
using namespace posarin;

// Holds the one writer that the whole walk shares. Push opens the area for a record or array, Raw
// and Link fill it, and Pop closes it, so each Push needs its Pop before the enclosing record can
// go on.
class Packer
{
public:
    explicit Packer(dynamic_array<UInt8>& bytes) : m_Writer(bytes, 0, -2) {}

    // One record being written: its bytes are copied up to each link, the links written in turn.
    class Record
    {
    public:
        // base must be the source record itself, not a copy, because the position of each link is
        // worked out from its address relative to base.
        Record(Packer& packer, const void* base, std::size_t size)
            : m_Packer(packer), m_Base(static_cast<const UInt8*>(base)), m_Size(size)
        {
        }
        // link has to be the field inside the record, taken by reference, since its address tells
        // how many plain bytes come before it.
        template<class T, class Target>
        void Link(const OffsetPtr<T>& link, std::size_t alignment, Target writeTarget)
        {
            CopyTo(&link);
            m_Packer.Link(link, alignment, writeTarget);
            // The slot has been written by Packer::Link, so the source position steps over it;
            // copying its old bytes as well would shift the rest of the record.
            m_Position += kLinkSize;
        }
        // Copies what follows the last link, or the whole record when it has no links.
        void Finish() { CopyTo(m_Base + m_Size); }

    private:
        void CopyTo(const void* field)
        {
            // Takes links in ascending order only: a field before m_Position would make the
            // unsigned subtraction wrap to a huge size. For a 24-byte record with its link at 8,
            // the first call copies bytes 0 to 8, the link fills 8 to 16, and Finish copies 16 to
            // 24.
            const std::size_t end = std::size_t(static_cast<const UInt8*>(field) - m_Base);
            m_Packer.Raw(m_Base + m_Position, end - m_Position);
            m_Position = end;
        }
        Packer& m_Packer;
        const UInt8* m_Base;
        std::size_t m_Size;
        std::size_t m_Position = 0;
    };

    // fields must name every link of T. One left out would be copied as plain bytes, and its old
    // offset would then point at an unrelated place in the block.
    template<class T, class Fields>
    void WriteRecord(const T& record, std::size_t alignment, Fields fields)
    {
        m_Writer.Push(sizeof(T), &record, alignment);
        Record writer(*this, &record, sizeof(T));
        fields(writer);
        writer.Finish();
        m_Writer.Pop();
    }
    // Only for types without links, since nothing in them is rewritten.
    template<class T>
    void WritePlain(const T& record, std::size_t alignment)
    {
        WriteRecord(record, alignment, [](Record&) {});
    }
    // count elements of plain data.
    template<class T>
    void WriteScalars(const T* elements, UInt32 count, std::size_t alignment)
    {
        m_Writer.Push(sizeof(T) * count, elements, alignment);
        Raw(elements, sizeof(T) * count);
        m_Writer.Pop();
    }
    // count records reserved whole, then each written in place (their targets follow the array).
    template<class T, class Fields>
    void WriteRecordArray(const T* records, UInt32 count, std::size_t alignment, Fields fields)
    {
        m_Writer.Push(sizeof(T) * count, records, alignment);
        for (UInt32 i = 0; i < count; ++i)
        {
            // A new Record for each element restarts the address arithmetic at that element, while
            // the writer runs on through the reserved array.
            Record writer(*this, &records[i], sizeof(T));
            fields(records[i], writer);
            writer.Finish();
        }
        m_Writer.Pop();
    }
    // count links, each target appended as its link is written.
    template<class T, class Target>
    void WriteLinks(const OffsetPtr<T>* links, UInt32 count, std::size_t targetAlignment, Target writeTarget)
    {
        m_Writer.Push(kLinkSize * count, links, 4);
        for (UInt32 i = 0; i < count; ++i)
            Link(links[i], targetAlignment, writeTarget);
        m_Writer.Pop();
    }

    // writeTarget runs only for a target that exists, so the callbacks may dereference their
    // pointer without a test.
    template<class T, class Target>
    void Link(const OffsetPtr<T>& link, std::size_t alignment, Target writeTarget)
    {
        const T* target = link.Get();
        BlobWriter::PatchRecord patch;
        m_Writer.WriteOffsetPtr(target != nullptr, &patch, alignment);
        if (target != nullptr)
            writeTarget(target);
    }

    void Raw(const void* data, std::size_t size)
    {
        // Whole words where there are (the writer keeps the host's byte order), then the rest.
        const UInt8* bytes = static_cast<const UInt8*>(data);
        // A run of 20 bytes goes out as two 8-byte words and four single bytes.
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8)
        {
            std::uint64_t word;
            // memcpy because a run can start at an address that is not a multiple of 8.
            std::memcpy(&word, bytes + i, 8);
            m_Writer.TransferBasicData(word);
        }
        for (; i < size; ++i)
            m_Writer.TransferBasicData(bytes[i]);
    }

    // Must equal the size of an OffsetPtr in the source records, or copying would resume at the
    // wrong byte after a link.
    static const std::size_t kLinkSize = 8;

private:
    BlobWriter m_Writer;
};

// Each array's length stands in the same record as its link, so the callbacks take it from values.
void WriteValueArray(Packer& packer, const ValueArray& values)
{
    packer.WriteRecord(values, 4, [&](Packer::Record& r) {
        r.Link(values.m_BoolValues, 1, [&](const UInt8* p) { packer.WriteScalars(p, values.m_BoolCount, 1); });
        r.Link(values.m_IntValues, 4, [&](const SInt32* p) { packer.WriteScalars(p, values.m_IntCount, 4); });
        r.Link(values.m_FloatValues, 4, [&](const float* p) { packer.WriteScalars(p, values.m_FloatCount, 4); });
        r.Link(values.m_VectorValues, 16, [&](const float4* p) { packer.WriteScalars(p, values.m_VectorCount, 16); });
    });
}

void WriteSkeletonPose(Packer& packer, const SkeletonPose& pose)
{
    packer.WriteRecord(pose, 16, [&](Packer::Record& r) {
        r.Link(pose.m_X, 16, [&](const xform* p) { packer.WriteScalars(p, pose.m_Count, 16); });
    });
}

// Writes fields only, without Push or Pop: the states are elements of an array that
// WriteRecordArray has already reserved.
void WriteBlendingStateFields(Packer& packer, const BlendingState& state, Packer::Record& r)
{
    {
        r.Link(state.m_Pose, 16, [&](const HumanPose* p) { packer.WritePlain(*p, 16); });
        r.Link(state.m_SkeletonPose, 16, [&](const SkeletonPose* p) { WriteSkeletonPose(packer, *p); });
        r.Link(state.m_SkeletonPoseMask, 4,
            [&](const UInt32* p) { packer.WriteScalars(p, state.m_SkeletonPoseMaskCount, 4); });
        r.Link(state.m_AdditionalValueConstant, 4, [&](const ValueArrayConstant* c) {
            packer.WriteRecord(*c, 4, [&](Packer::Record& rc) {
                rc.Link(c->m_ValueArray, 4, [&](const ValueConstant* p) { packer.WriteScalars(p, c->m_Count, 4); });
            });
        });
        r.Link(state.m_AdditionalValue, 4, [&](const ValueArray* p) { WriteValueArray(packer, *p); });
        r.Link(state.m_AdditionalValueIndexArray, 4,
            [&](const SInt32* p) { packer.WriteScalars(p, state.m_AdditionalValueCount, 4); });
    }
}

void WriteStateMachineMemory(Packer& packer, const StateMachineMemory& machine)
{
    packer.WriteRecord(machine, 4, [&](Packer::Record& r) {
        r.Link(machine.m_MotionSetAutoWeightArray, 4,
            [&](const float* p) { packer.WriteScalars(p, machine.m_MotionSetCount, 4); });
        // The states are reached through an array of links, so the link array is written first and
        // each StateMemory is appended as its own link is reached.
        r.Link(machine.m_StateMemoryArray, 4, [&](const OffsetPtr<StateMemory>* links) {
            packer.WriteLinks(links, machine.m_StateMemoryCount, 4, [&](const StateMemory* s) { packer.WritePlain(*s, 4); });
        });
    });
}

void WriteControllerMemory(Packer& packer, const ControllerMemory& controller)
{
    packer.WriteRecord(controller, 4, [&](Packer::Record& r) {
        r.Link(controller.m_StateMachineMemory, 4, [&](const OffsetPtr<StateMachineMemory>* links) {
            packer.WriteLinks(links, controller.m_StateMachineCount, 4,
                [&](const StateMachineMemory* m) { WriteStateMachineMemory(packer, *m); });
        });
        // Unlike the state machines above, the blending states lie inline in one array, so they
        // stay contiguous and their poses follow the whole array. The same layer count also sizes
        // the weights and the skeleton masks.
        r.Link(controller.m_InteruptedTransitionsBlendingStateArray, 16, [&](const BlendingState* states) {
            packer.WriteRecordArray(states, controller.m_HumanLayerCount, 16,
                [&](const BlendingState& s, Packer::Record& rs) { WriteBlendingStateFields(packer, s, rs); });
        });
        r.Link(controller.m_LayerWeights, 4, [&](const float* p) { packer.WriteScalars(p, controller.m_HumanLayerCount, 4); });
        r.Link(controller.m_LayerSkeletonMask, 4, [&](const OffsetPtr<SkeletonMask>* links) {
            packer.WriteLinks(links, controller.m_HumanLayerCount, 4, [&](const SkeletonMask* mask) {
                packer.WriteRecord(*mask, 4, [&](Packer::Record& rm) {
                    rm.Link(mask->m_Data, 4,
                        [&](const SkeletonMaskElement* p) { packer.WriteScalars(p, mask->m_Count, 4); });
                });
            });
        });
        r.Link(controller.m_IsAdditionalArray, 1,
            [&](const UInt8* p) { packer.WriteScalars(p, controller.m_AdditionalCount, 1); });
        r.Link(controller.m_Values, 4, [&](const ValueArray* p) { WriteValueArray(packer, *p); });
    });
}
} // namespace

bool WritePackedAvatarMemory(const posarin::AvatarMemory& memory, dynamic_array<UInt8>& bytes)
{
    // Starting from an empty array is what puts the root record at offset 0, which the cast at the
    // end of PackAvatarMemory relies on.
    bytes.clear();
    Packer packer(bytes);
    packer.WriteRecord(memory, 16, [&](Packer::Record& r) {
        r.Link(memory.m_ControllerMemory, 4, [&](const ControllerMemory* c) { WriteControllerMemory(packer, *c); });
    });
    // Every offset must reach its target: the block stays far below 2 GiB for any real controller.
    return bytes.size() < std::size_t(1) << 31;
}

posarin::AvatarMemory* PackAvatarMemory(const posarin::AvatarMemory& memory, posarin::memory::Allocator& allocator,
    SInt32& size)
{
    // Set first so that both failure returns leave a size of 0.
    size = 0;
    dynamic_array<UInt8> bytes(kMemAnimationTemp);
    if (!WritePackedAvatarMemory(memory, bytes))
        return nullptr;
    allocator.Check(bytes.size(), 1, 16, "unknow", nullptr, 0);
    void* block = allocator.Allocate(bytes.size(), 16);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    // Fits, because WritePackedAvatarMemory has refused 2 GiB and more.
    size = SInt32(bytes.size());
    return static_cast<posarin::AvatarMemory*>(block);
}
