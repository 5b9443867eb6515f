/*
 * Creates a clip's muscle constant in an allocator's memory and transfers it in three forms:
 * binary write, binary read and type tree. The three public overloads meet in TransferConstant,
 * which runs one ConstantTransfer body, so the order of its calls defines the layout for all of
 * them. Plain values go straight to the transfer, while lists and links choose their behaviour by
 * family at compile time. Reading takes the memory for arrays and missing records from the
 * allocator passed in, which therefore has to outlive the constant.
 */
#include "Runtime/Animation/ClipMuscleConstant.h"

#include "Runtime/Animation/AnimationUpperServices.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"

#include <new>

namespace posarin
{

// Returns null when the allocation fails. The memory belongs to the allocator, so the constant is
// not to be deleted on its own.
ClipMuscleConstant* CreateClipMuscleConstant(memory::Allocator& allocator)
{
    void* memory = allocator.AllocateChecked(sizeof(ClipMuscleConstant), 1, 16);
    if (memory == nullptr)
        return nullptr;
    // Value-initialised: every float of the pose 0, every xform the identity.
    ClipMuscleConstant* constant = new (memory) ClipMuscleConstant();
    // With no service registered, the pose keeps the zeros and identities of the
    // value-initialisation.
    if (auto zeroInitPose = ANIMATION_UPPER_SERVICE(zeroInitPose))
        zeroInitPose(constant->m_DeltaPose);
    // Value-initialisation left these slots at 0. The -1 also survives a later read in the slots
    // that a shorter stored list does not reach.
    for (SInt32& index : constant->m_IndexArray)
        index = -1;
    return constant;
}

} // namespace posarin

namespace
{
using namespace posarin;

// One body for the three families: Node opens a named record (type tree only), the scalar
// transfers go through the family, and lists and links are handled per family below.
template<class TransferFunction>
struct ConstantTransfer
{
    TransferFunction& transfer;
    memory::Allocator& allocator;

    // Compile-time constants, so that if constexpr drops the branches of the other families. Calls
    // such as BeginArrayTransfer or GetCachedReader then need to exist only in the family that
    // uses them.
    static constexpr bool kTree = TransferFunction::IsTypeTreeTransfer();
    static constexpr bool kReading = TransferFunction::IsReading();

    // For the binary families this is just the call of body: names and nesting add no bytes, and
    // only the order of the scalars and counts matters.
    template<class Body>
    void Node(const char* name, const char* typeName, Body&& body)
    {
        if constexpr (kTree)
            transfer.BeginTransfer(name, typeName, nullptr, 0);
        body();
        if constexpr (kTree)
            transfer.EndTransfer();
    }

    template<class T>
    void Scalar(T& value, const char* name) { transfer.Transfer(value, name); }

    void Float4(float4& v, const char* name)
    {
        Node(name, "float4", [&] {
            Scalar(v.x, "x");
            Scalar(v.y, "y");
            Scalar(v.z, "z");
            Scalar(v.w, "w");
        });
    }
    void Xform(xform& x, const char* name)
    {
        Node(name, "xform", [&] {
            Float4(x.t, "t");
            Float4(x.q, "q");
            Float4(x.s, "s");
        });
    }

    // The type tree of a list: an "Array" node with "size" and one "data" element.
    template<class T, class Element>
    void TreeArray(SInt32 size, Element&& element)
    {
        // The element is described once, on a scratch value, whatever the size. The arrays of the
        // constant itself are not touched, so a tree can be made from a constant whose lists are
        // empty.
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        T scratch{};
        element(scratch, "data");
        transfer.EndArrayTransfer();
    }

    // A list whose element count is fixed: the capacity is written; reading takes at most that
    // many and reads and drops any surplus, bounded by the bytes left.
    template<class T, class Element>
    void StaticVector(T* elements, int capacity, const char* name, const char* elementType, Element&& element)
    {
        Node(name, "staticvector", [&] {
            (void)elementType;
            if constexpr (kTree)
            {
                (void)elements;
                TreeArray<T>(capacity, element);
            }
            else
            {
                // When writing, this is the count that goes out; when reading, it is replaced by
                // the stored one.
                SInt32 count = capacity;
                transfer.TransferBasicData(count);
                if constexpr (kReading)
                {
                    if (!transfer.CheckCount(count, 4))
                        count = 0;
                    // Example with capacity 8: a stored count of 10 fills all 8 elements and drops
                    // 2, while a stored count of 5 fills elements 0 to 4 and leaves 5 to 7 as they
                    // were.
                    const int kept = count < capacity ? count : capacity;
                    for (int i = 0; i < kept; ++i)
                        element(elements[i], "data");
                    // The surplus has to be read, not skipped over, because the next field begins
                    // after it. The count was checked at 4 bytes per element, which is a loose
                    // bound for larger ones such as HumanGoal, so the loop also stops at the end
                    // of the data.
                    T surplus{};
                    for (int i = kept; i < count && !transfer.GetCachedReader().IsPastEnd(); ++i)
                        element(surplus, "data");
                }
                else
                {
                    for (int i = 0; i < capacity; ++i)
                        element(elements[i], "data");
                }
            }
        });
    }

    // A counted array behind a link: written as a "vector"; reading allocates a new array of the
    // stored count (bounded by the bytes left) from the allocator.
    template<class T, class Element>
    void Array(UInt32& count, OffsetPtr<T>& link, const char* name, std::size_t minimumElementSize, Element&& element)
    {
        Node(name, "vector", [&] {
            if constexpr (kTree)
            {
                TreeArray<T>(0, element);
            }
            else if constexpr (kReading)
            {
                SInt32 stored = 0;
                transfer.TransferBasicData(stored);
                if (!transfer.CheckCount(stored, minimumElementSize))
                    stored = 0;
                T* elements = stored > 0 ? allocator.ConstructArray<T>(std::size_t(stored), 4) : nullptr;
                // Count and link change together: an empty list, a failed allocation or an address
                // the link does not accept leaves 0 and a null link, never a count without an
                // array. The array the link held before is not freed here.
                if (elements == nullptr || !link.Set(elements))
                {
                    count = 0;
                    link.Reset();
                    return;
                }
                count = UInt32(stored);
                for (UInt32 i = 0; i < count; ++i)
                {
                    // Gives each element its default values before its fields are read into it.
                    elements[i] = T{};
                    element(elements[i], "data");
                }
            }
            else
            {
                T* elements = link.Get();
                // A null link is written as an empty list, whatever the count field says, so the
                // loop below never dereferences null.
                SInt32 size = elements != nullptr ? SInt32(count) : 0;
                transfer.TransferBasicData(size);
                for (SInt32 i = 0; i < size; ++i)
                    element(elements[i], "data");
            }
        });
    }

    // A link to one record: null links get a default record first; the record is stored in place.
    template<class T, class Body>
    void Link(OffsetPtr<T>& link, const char* name, const char* typeName, Body&& body)
    {
        Node(name, "OffsetPtr", [&] {
            // Stands in for the record in a type tree, and also when no record could be allocated:
            // the fields are then still read, which keeps the stream in step, but their values are
            // lost.
            T scratch{};
            T* target = &scratch;
            if constexpr (!kTree)
            {
                // This applies to writing too: the stored form has no mark for a null link, so the
                // record's fields are always present. Writing a constant can therefore allocate
                // and change its links.
                if (link.IsNull())
                {
                    T* made = allocator.Construct<T>(4);
                    if (made != nullptr && !link.Set(made))
                        made = nullptr;
                    if (made != nullptr)
                        target = made;
                }
                else
                {
                    // An existing record is reused, so reading over a filled constant overwrites
                    // it in place.
                    target = link.Get();
                }
            }
            Node("data", typeName, [&] { body(*target); });
        });
    }

    void Goal(HumanGoal& goal, const char* name)
    {
        Node(name, "HumanGoal", [&] {
            Xform(goal.m_X, "m_X");
            Scalar(goal.m_WeightT, "m_WeightT");
            Scalar(goal.m_WeightR, "m_WeightR");
        });
    }
    void Hand(HandPose& hand, const char* name)
    {
        Node(name, "HandPose", [&] {
            Xform(hand.m_GrabX, "m_GrabX");
            StaticVector(hand.m_DoFArray, kHandDoFCount, "m_DoFArray", "float", [&](float& v, const char* n) { Scalar(v, n); });
            Scalar(hand.m_Override, "m_Override");
            Scalar(hand.m_CloseOpen, "m_CloseOpen");
            Scalar(hand.m_InOut, "m_InOut");
            Scalar(hand.m_Grab, "m_Grab");
        });
    }
    void Pose(HumanPose& pose, const char* name)
    {
        Node(name, "HumanPose", [&] {
            Xform(pose.m_RootX, "m_RootX");
            Float4(pose.m_LookAtPosition, "m_LookAtPosition");
            Float4(pose.m_LookAtWeight, "m_LookAtWeight");
            StaticVector(pose.m_GoalArray, kHumanGoalCount, "m_GoalArray", "HumanGoal", [&](HumanGoal& g, const char* n) { Goal(g, n); });
            Hand(pose.m_LeftHandPose, "m_LeftHandPose");
            Hand(pose.m_RightHandPose, "m_RightHandPose");
            StaticVector(pose.m_DoFArray, kHumanMuscleCount, "m_DoFArray", "float", [&](float& v, const char* n) { Scalar(v, n); });
        });
    }
    void ClipRecord(Clip& clip)
    {
        Node("m_StreamedClip", "StreamedClip", [&] {
            // dataSize counts UInt32 words, not bytes: 10 words take 40 bytes after the count.
            Array(clip.m_StreamedClip.dataSize, clip.m_StreamedClip.data, "data", 4, [&](UInt32& v, const char* n) { Scalar(v, n); });
            Scalar(clip.m_StreamedClip.curveCount, "curveCount");
        });
        Node("m_DenseClip", "DenseClip", [&] {
            // The type name is passed explicitly here, where Scalar passes only the value and the
            // name.
            transfer.TransferWithTypeString(clip.m_DenseClip.m_FrameCount, "m_FrameCount", "int");
            Scalar(clip.m_DenseClip.m_CurveCount, "m_CurveCount");
            Scalar(clip.m_DenseClip.m_SampleRate, "m_SampleRate");
            Scalar(clip.m_DenseClip.m_BeginTime, "m_BeginTime");
            Array(clip.m_DenseClip.m_SampleArraySize, clip.m_DenseClip.m_SampleArray, "m_SampleArray", 4,
                [&](float& v, const char* n) { Scalar(v, n); });
        });
        Link(clip.m_Binding, "m_Binding", "ValueArrayConstant", [&](ValueArrayConstant& values) {
            // The minimum of 16 corresponds to the four scalars below at 4 bytes each, and it
            // bounds the stored count before anything is allocated.
            Array(values.m_Count, values.m_ValueArray, "m_ValueArray", 16, [&](ValueConstant& v, const char* n) {
                // Set ahead of the field's own transfer, so a value that the transfer stores
                // replaces it.
                if constexpr (kReading)
                    v.m_Type = 6;
                Node(n, "ValueConstant", [&] {
                    Scalar(v.m_ID, "m_ID");
                    Scalar(v.m_TypeID, "m_TypeID");
                    Scalar(v.m_Type, "m_Type");
                    Scalar(v.m_Index, "m_Index");
                });
            });
        });
    }

    // The sequence is the binary format. Moving, adding or removing a line changes reader, writer
    // and type tree together, and data written with the former order no longer reads correctly.
    void Constant(ClipMuscleConstant& c)
    {
        Pose(c.m_DeltaPose, "m_DeltaPose");
        Xform(c.m_StartX, "m_StartX");
        Xform(c.m_LeftFootStartX, "m_LeftFootStartX");
        Xform(c.m_RightFootStartX, "m_RightFootStartX");
        Xform(c.m_MotionStartX, "m_MotionStartX");
        Xform(c.m_MotionStopX, "m_MotionStopX");
        Float4(c.m_AverageSpeed, "m_AverageSpeed");
        // The link brings its record inline: all of the clip's data comes between m_AverageSpeed
        // and m_StartTime in the stream.
        Link(c.m_Clip, "m_Clip", "Clip", [&](Clip& clip) { ClipRecord(clip); });
        Scalar(c.m_StartTime, "m_StartTime");
        Scalar(c.m_StopTime, "m_StopTime");
        Scalar(c.m_OrientationOffsetY, "m_OrientationOffsetY");
        Scalar(c.m_Level, "m_Level");
        Scalar(c.m_CycleOffset, "m_CycleOffset");
        Scalar(c.m_AverageAngularSpeed, "m_AverageAngularSpeed");
        StaticVector(c.m_IndexArray, kClipIndexSlotCount, "m_IndexArray", "SInt32", [&](SInt32& v, const char* n) { Scalar(v, n); });
        Array(c.m_AdditionalCurveIndexCount, c.m_AdditionalCurveIndexArray, "m_AdditionalCurveIndexArray", 4,
            [&](SInt32& v, const char* n) { Scalar(v, n); });
        // The minimum of 8 corresponds to a start and a stop value of 4 bytes each.
        Array(c.m_ValueArrayDeltaCount, c.m_ValueArrayDelta, "m_ValueArrayDelta", 8, [&](ValueDelta& v, const char* n) {
            Node(n, "ValueDelta", [&] {
                Scalar(v.m_Start, "m_Start");
                Scalar(v.m_Stop, "m_Stop");
            });
        });
        Scalar(c.m_Mirror, "m_Mirror");
        Scalar(c.m_LoopBlend, "m_LoopBlend");
        Scalar(c.m_LoopBlendOrientation, "m_LoopBlendOrientation");
        Scalar(c.m_LoopBlendPositionY, "m_LoopBlendPositionY");
        Scalar(c.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        Scalar(c.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        Scalar(c.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        Scalar(c.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        Scalar(c.m_HeightFromFeet, "m_HeightFromFeet");
        // Pads after the run of flags so that what follows the constant starts aligned. Reader and
        // writer both pass here, so they skip the same bytes.
        transfer.Align();
    }
};

template<class TransferFunction>
void TransferConstant(TransferFunction& transfer, ClipMuscleConstant& constant, memory::Allocator& allocator)
{
    ConstantTransfer<TransferFunction> body{transfer, allocator};
    // The outermost node gives the constant its name and type in a type tree; in binary data it
    // adds nothing.
    body.Node("m_MuscleClip", "ClipMuscleConstant", [&] { body.Constant(constant); });
}
}

// The constant is not const because null links receive default records during the write, taken
// from the allocator.
void TransferClipMuscleConstant(BinaryWriteTransfer& transfer, ClipMuscleConstant& constant, memory::Allocator& allocator)
{
    TransferConstant(transfer, constant, allocator);
}

// Counted arrays are allocated anew on each read, while linked records already present are reused.
void TransferClipMuscleConstant(BinaryReadTransfer& transfer, ClipMuscleConstant& constant, memory::Allocator& allocator)
{
    TransferConstant(transfer, constant, allocator);
}

// Lists and links are described from scratch values, so nothing is taken from the allocator.
void TransferClipMuscleConstant(TypeTreeTransfer& transfer, ClipMuscleConstant& constant, memory::Allocator& allocator)
{
    TransferConstant(transfer, constant, allocator);
}
