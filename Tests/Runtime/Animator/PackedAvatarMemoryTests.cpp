// The packed avatar memory: the block's layout read field by field at the offsets of the record
// tables, for a controller with two state machines and three layers (one without a mask), with
// and without additional parameters; a copy at another address reads and evaluates the same.

#include "Runtime/Animator/PackedAvatarMemory.h"
#include "Runtime/Posarin/AvatarEvaluation.h"
#include "Tests/Runtime/Posarin/PosarinRigs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace posarin;
using namespace posarin_test;

namespace
{
// Packs the memory of a three-layer controller into one block and checks that the block can be
// moved: its links are offsets, so a plain byte copy must behave like the original. PackFixture
// builds the source tree in one aligned buffer, released through std::free to match
// std::aligned_alloc, and plants distinct values in it. The layout test finds those values by raw
// offset through Read and Follow. The copy test evaluates the packed block and its copy side by
// side and compares their bytes.
struct FreeDeleter
{
    void operator()(UInt8* p) const { std::free(p); }
};

// Copies the bytes out, so the offset need not be aligned for T and no T has to live there. T must
// be trivially copyable, and the caller keeps at plus its size inside the block, since nothing is
// checked here.
template<class T>
T Read(const UInt8* block, std::size_t at)
{
    T value;
    std::memcpy(&value, block + at, sizeof(T));
    return value;
}

// The target of the link at slot (0 for null), checking its reserved word stays 0.
std::size_t Follow(const UInt8* block, std::size_t slot)
{
    EXPECT_EQ(0u, Read<UInt32>(block, slot + 4)) << "reserved word of the link at " << slot;
    // A link is a signed 32-bit offset counted from its own slot, followed by the reserved word.
    // With the controller memory at 192, its link at 196 holds 56 and leads to 252.
    const SInt32 offset = Read<SInt32>(block, slot);
    return offset == 0 ? 0 : std::size_t(SInt32(slot) + offset);
}

// A controller over the generic rig's state machine: layer 0 and 2 on machine 0, layer 1 on
// machine 1 (the same states) with a mask on node 1; layer 2 has no mask.
struct PackFixture
{
    GenericRig rig;
    std::unique_ptr<UInt8, FreeDeleter> buffer{static_cast<UInt8*>(std::aligned_alloc(64, 1 << 20))};
    // Members are initialised in the order they are declared, so buffer must stay above allocator,
    // and both sizes must stay equal.
    memory::InPlaceAllocator allocator{buffer.get(), 1 << 20};
    ControllerConstant* controller = nullptr;
    AvatarMemory* memory = nullptr;
    ControllerMemory* controllerMemory = nullptr;

    // A failed allocation ends the constructor early and leaves later pointers null, which is why
    // the tests assert controllerMemory before they use the fixture.
    explicit PackFixture(bool withParameters)
    {
        // The same constant is passed twice to BuildController, which yields two machines with
        // equal states but separate memory for each.
        const StateMachineConstant* machine = rig.controller->m_StateMachineArray[0].Get();
        LayerSpec base;
        LayerSpec masked;
        masked.machine = 1;
        masked.hasSkeletonMask = true;
        masked.skeletonMask = {{rig.avatar->m_AvatarSkeleton->m_ID[1], 0.5f}};
        LayerSpec plain;
        std::vector<ValueConstant> values;
        // Without parameters the list stays empty, so the controller has no values and the packed
        // block no additional flags.
        if (withParameters)
            values = {{kRigParameterX, 0, kFloatType, 0}, {kRigParameterY, 0, kFloatType, 1}};
        controller = BuildController(rig.block, {base, masked, plain}, {machine, machine}, values, {0.25f, 0.75f});
        memory = CreateAvatarMemory(rig.avatar, allocator);
        controllerMemory = CreateControllerMemory(controller, rig.avatar, allocator);
        if (memory == nullptr || controllerMemory == nullptr || !memory->m_ControllerMemory.Set(controllerMemory))
            return;
        // This mask names the node by its index, 1, while the controller's mask above names it by
        // its skeleton ID.
        SkeletonMaskElement element{1, 0.5f};
        SkeletonMask* mask = CreateSkeletonMask(1, &element, allocator);
        if (mask == nullptr || !controllerMemory->m_LayerSkeletonMask[1].Set(mask))
            return;
        // These values differ from each other and from zero, so a field read at a wrong offset
        // shows up.
        memory->m_AvatarX.t = float4(1, 2, 3, 0);
        memory->m_PivotWeight = 0.25f;
        // Only machine 1 is moved to state 1, which lets the layout test tell the two machine
        // records apart.
        controllerMemory->m_StateMachineMemory[1]->m_CurrentStateIndex = 1;
        controllerMemory->m_LayerWeights[2] = 0.5f;
    }
};
} // namespace

TEST(PackedAvatarMemory, LayoutFollowsTheRecordTables)
{
    for (bool withParameters : {true, false})
    {
        SCOPED_TRACE(withParameters ? "with parameters" : "without parameters");
        PackFixture f(withParameters);
        ASSERT_NE(nullptr, f.controllerMemory);
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        ASSERT_TRUE(WritePackedAvatarMemory(*f.memory, bytes));
        const UInt8* b = bytes.data();

        // AvatarMemory: 192 bytes, the controller memory right after it.
        const std::size_t cm = Follow(b, 0);
        EXPECT_EQ(192u, cm);
        // The translation starts at byte 16, so x is there and z is 8 bytes on, at 24.
        EXPECT_EQ(1.0f, Read<float>(b, 16));
        EXPECT_EQ(3.0f, Read<float>(b, 24));
        EXPECT_EQ(0.25f, Read<float>(b, 176));
        EXPECT_EQ(1u, Read<UInt8>(b, 180)) << "m_FirstEval";

        // ControllerMemory: 60 bytes; its first target, the state-machine links, follow it.
        EXPECT_EQ(2u, Read<UInt32>(b, cm + 0));
        EXPECT_EQ(3u, Read<UInt32>(b, cm + 12));
        EXPECT_EQ(withParameters ? 2u : 0u, Read<UInt32>(b, cm + 40));
        const std::size_t machines = Follow(b, cm + 4);
        EXPECT_EQ(cm + 60, machines);
        // Depth first: machine 0 and its targets before machine 1.
        const std::size_t m0 = Follow(b, machines);
        const std::size_t m1 = Follow(b, machines + 8);
        // Two links of 8 bytes each fill the array, so the first machine follows 16 bytes on: with
        // the array at 252 it starts at 268.
        EXPECT_EQ(machines + 16, m0);
        EXPECT_LT(m0, m1);
        EXPECT_EQ(0u, Read<UInt32>(b, m0 + 24));
        EXPECT_EQ(1u, Read<UInt32>(b, m1 + 24)) << "m_CurrentStateIndex at 24";
        const UInt32 states = Read<UInt32>(b, m0 + 12);
        EXPECT_EQ(2u, states);
        const std::size_t stateLinks = Follow(b, m0 + 16);
        const std::size_t weights0 = Follow(b, m0 + 4);
        // The link may be null, and then there is no target to place, so the expected value is
        // compared with itself.
        EXPECT_EQ(m0 + 52, weights0 == 0 ? m0 + 52 : weights0) << "the first target follows the 52-byte record";
        EXPECT_GT(stateLinks, m0);
        for (UInt32 s = 0; s < states; ++s)
            EXPECT_NE(0u, Follow(b, stateLinks + 8 * s));

        // Blending states: 272 bytes each, aligned to 16, after machine 1's targets.
        const std::size_t blending = Follow(b, cm + 16);
        // Offsets are counted from the start of the block, so they give aligned addresses only if
        // the block itself starts on a multiple of 16.
        EXPECT_EQ(0u, blending % 16);
        EXPECT_GT(blending, m1);
        for (UInt32 layer = 0; layer < 3; ++layer)
        {
            // Records lie back to back, so layer 2 starts 544 bytes after layer 0.
            const std::size_t state = blending + 272 * layer;
            const std::size_t pose = Follow(b, state + 8);
            ASSERT_NE(0u, pose);
            EXPECT_EQ(0u, pose % 16);
            EXPECT_EQ(f.rig.nodes, Read<UInt32>(b, pose)) << "skeleton pose count";
            const std::size_t xforms = Follow(b, pose + 4);
            EXPECT_EQ(0u, xforms % 16);
            // The count takes 4 bytes and the link 8; the 12 are rounded up to 16 because the
            // transforms need that alignment.
            EXPECT_EQ(pose + 16, xforms) << "the pose header is padded to 16";
        }
        const std::size_t layerWeights = Follow(b, cm + 24);
        EXPECT_GT(layerWeights, blending + 3 * 272);
        // One float per layer, so layer 2 is at byte 8, where the fixture put 0.5.
        EXPECT_EQ(0.5f, Read<float>(b, layerWeights + 8));

        // Masks: layer 1 only, its element (node 1, 0.5).
        const std::size_t masks = Follow(b, cm + 32);
        EXPECT_EQ(0u, Follow(b, masks));
        EXPECT_EQ(0u, Follow(b, masks + 16)) << "a layer without mask has offset 0";
        const std::size_t mask = Follow(b, masks + 8);
        // Three links take 24 bytes, and as the other two layers have no mask, the only mask comes
        // straight after them.
        EXPECT_EQ(masks + 24, mask);
        EXPECT_EQ(1u, Read<UInt32>(b, mask));
        const std::size_t elements = Follow(b, mask + 4);
        // The mask record is a 4-byte count and an 8-byte link, 12 bytes in all; its element is a
        // node index followed by a weight.
        EXPECT_EQ(mask + 12, elements);
        EXPECT_EQ(1, Read<SInt32>(b, elements));
        EXPECT_EQ(0.5f, Read<float>(b, elements + 4));

        // Additional flags and the values: absent parameters write offset 0 and append nothing.
        const std::size_t additional = Follow(b, cm + 44);
        const std::size_t values = Follow(b, cm + 52);
        ASSERT_NE(0u, values);
        if (withParameters)
        {
            // The single mask element takes 8 bytes, and the flags start right behind it.
            EXPECT_EQ(elements + 8, additional) << "bools are unaligned";
            EXPECT_EQ(additional + 2 + 2, values) << "the value array aligns to 4 after the two bools";
            EXPECT_EQ(2u, Read<UInt32>(b, values + 24));
            const std::size_t floats = Follow(b, values + 28);
            // The value array's record takes 48 bytes; its float count is at 24 and the link to
            // the floats at 28.
            EXPECT_EQ(values + 48, floats);
            EXPECT_EQ(0.25f, Read<float>(b, floats));
            EXPECT_EQ(0.75f, Read<float>(b, floats + 4));
            EXPECT_EQ(floats + 8, bytes.size()) << "the size is the bytes written, not rounded up";
        }
        else
        {
            EXPECT_EQ(0u, additional);
            // With no flags in between there is nothing to pad, so the value array directly
            // follows the mask element and its bare record ends the block.
            EXPECT_EQ(elements + 8, values);
            EXPECT_EQ(values + 48, bytes.size());
        }
    }
}

TEST(PackedAvatarMemory, CopyAtAnotherAddressEvaluatesToTheSameBits)
{
    PackFixture f(true);
    ASSERT_NE(nullptr, f.controllerMemory);
    SInt32 size = 0;
    AvatarMemory* packed = PackAvatarMemory(*f.memory, f.allocator, size);
    ASSERT_NE(nullptr, packed);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(packed) % 16);
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t room = (std::size_t(size) + 64 + 63) & ~std::size_t(63);
    // For a size of 1000 the room comes to 1088 bytes, which holds the copy's 48 bytes of shift
    // plus its 1000.
    std::unique_ptr<UInt8, FreeDeleter> other(static_cast<UInt8*>(std::aligned_alloc(64, room)));
    // 48 is a multiple of 16 but not of 64: the copy keeps the alignment its records need and
    // still sits differently from the start of the buffer.
    AvatarMemory* copy = reinterpret_cast<AvatarMemory*>(other.get() + 48);
    // No link is adjusted afterwards. This works only because every offset counts from its own
    // slot and its target moves along with it.
    std::memcpy(static_cast<void*>(copy), packed, std::size_t(size));

    // The packed tree reads the same as the tree it was made from.
    ControllerMemory* cm = copy->m_ControllerMemory.Get();
    ASSERT_NE(nullptr, cm);
    EXPECT_EQ(f.controllerMemory->m_HumanLayerCount, cm->m_HumanLayerCount);
    EXPECT_EQ(1u, cm->m_StateMachineMemory[1]->m_CurrentStateIndex);
    EXPECT_EQ(0.5f, cm->m_LayerWeights[2]);
    EXPECT_EQ(0.5f, cm->m_LayerSkeletonMask[1]->m_Data[0].m_Weight);

    AvatarInput* input = CreateAvatarInput(f.rig.avatar, f.allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(f.rig.avatar, f.allocator);
    // Input, workspace and output serve both evaluations; only the two memory blocks are separate,
    // and they carry the state from frame to frame.
    AvatarOutput* output = CreateAvatarOutput(f.rig.avatar, f.allocator);
    ASSERT_TRUE(input && workspace && output);
    output->m_ControllerWorkspace = CreateControllerWorkspace(f.controller, f.rig.avatar, f.allocator);
    ASSERT_NE(nullptr, output->m_ControllerWorkspace);
    input->m_DeltaTime = 1.0f / 60.0f;
    for (int frame = 0; frame < 50; ++frame)
    {
        // Both blocks advance by the same step in each frame, 50 steps of 1/60 s or about 0.83 s
        // in all.
        EvaluateControllerBegin(f.rig.avatar, input, workspace, packed, output, f.controller);
        EvaluateControllerBegin(f.rig.avatar, input, workspace, copy, output, f.controller);
    }
    // The comparison covers the links too: they match because they are relative, while an absolute
    // address stored in either block would differ.
    EXPECT_EQ(0, std::memcmp(packed, copy, std::size_t(size))) << "both blocks advanced identically";
    // Guards against a trivial match, since two blocks that never advanced would be equal as well.
    EXPECT_NE(0.0f, copy->m_ControllerMemory->m_StateMachineMemory[0]->m_StateMemoryArray[0]->m_PreviousTime)
        << "the state machines advanced";
    // Links are resolved on use: every reserved word is still 0.
    const UInt8* b = reinterpret_cast<const UInt8*>(copy);
    EXPECT_EQ(0u, Read<UInt32>(b, 4));
    // The controller memory starts at 192 and its first link at 196, so that link's reserved word
    // is at 200.
    EXPECT_EQ(0u, Read<UInt32>(b, 192 + 8));
}
