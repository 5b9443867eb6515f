// The native half of the value-type, random, rect-offset and object-model bindings, called
// through the registered table: argument conversion, the shared generator, what is freed and
// what is left alone.

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineGameObject.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineRandom.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/WallClock.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

using namespace ScriptingTest;

namespace
{
    // SetUp uses a fatal assertion, so when the runtime did not start the test body is skipped
    // instead of calling into a runtime that is not there.
    class BindingConversionTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(Startup().started); }
    };

    // Exact comparison of all four words. The tests use it to show that two seedings agree, or
    // that a call left the generator untouched.
    bool SameState(const ScriptRandomState& a, const ScriptRandomState& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }

    // The clock source is a plain function and carries no state of its own, so the time it reports
    // lives here. Set it before the clock is read.
    std::int64_t gScriptedSeconds = 0;
    std::int64_t ScriptedClock() { return gScriptedSeconds; }
}

TEST_F(BindingConversionTest, SeedingFillsTheFourWordsAndTheStartUpSeedIsTheWallClock)
{
    SeedScriptRandom(0);
    const ScriptRandomState zero = GetScriptRandomState();
    // With seed 0 each word is the previous one times 1812433253 plus 1, modulo 2^32: 0 gives 1, 1
    // gives 1812433254, and that gives 1900727103.
    EXPECT_EQ(0u, zero.x);
    EXPECT_EQ(1u, zero.y);
    EXPECT_EQ(1812433254u, zero.z);
    EXPECT_EQ(1900727103u, zero.w);

    gScriptedSeconds = 1700000000;
    SetWallClockSource(&ScriptedClock);
    EXPECT_EQ(1700000000, GetWallClockSeconds());
    SeedScriptRandomFromWallClock();
    // Copied before the next line seeds again, since both seedings write the same shared state.
    const ScriptRandomState fromClock = GetScriptRandomState();
    SeedScriptRandom(1700000000u);
    EXPECT_TRUE(SameState(fromClock, GetScriptRandomState()));
    // The source is global, so it is put back before the test ends; otherwise later tests would
    // read the scripted time.
    SetWallClockSource(nullptr);
    EXPECT_GT(GetWallClockSeconds(), 1600000000) << "the system clock again";
}

TEST_F(BindingConversionTest, IntRangesComputeInUnsignedArithmetic)
{
    // The table holds untyped pointers, so this signature must match the native function by hand;
    // the compiler cannot catch a mismatch.
    typedef std::int32_t (*RangeInt)(std::int32_t, std::int32_t);
    RangeInt range = ScriptingTest::FindInternalCall<RangeInt>("OrvelEngine.Random::RandomRangeInt");
    ASSERT_NE(nullptr, range);
    SeedScriptRandom(5);
    const ScriptRandomState before = GetScriptRandomState();
    EXPECT_EQ(5, range(5, 5));
    EXPECT_TRUE(SameState(before, GetScriptRandomState())) << "an empty range draws nothing";
    for (int i = 0; i < 10000; ++i)
    {
        // The width here is 4294967295, which does not fit a signed 32-bit integer. The second
        // bound is excluded, whether it is the larger one or, as in the reversed call below, the
        // smaller one.
        EXPECT_NE(INT_MAX, range(INT_MIN, INT_MAX));
        EXPECT_NE(INT_MIN, range(INT_MAX, INT_MIN));
        const std::int32_t near = range(INT_MAX - 2, INT_MAX);
        EXPECT_TRUE(near == INT_MAX - 2 || near == INT_MAX - 1) << near;
        // A reversed range of width 1: the excluded bound is INT_MIN, so INT_MIN + 1 is the single
        // possible result.
        const std::int32_t low = range(INT_MIN + 1, INT_MIN - 0);
        EXPECT_EQ(INT_MIN + 1, low);
    }
}

TEST_F(BindingConversionTest, QuaternionCallsAddOnlyTheirGuards)
{
    typedef void (*Blend)(const Quaternionf*, const Quaternionf*, float, Quaternionf*);
    typedef void (*AngleAxis)(float, const Vector3f*, Quaternionf*);
    typedef void (*Look)(const Vector3f*, const Vector3f*, Quaternionf*);
    Blend lerp = ScriptingTest::FindInternalCall<Blend>("OrvelEngine.Quaternion::INTERNAL_CALL_Lerp");
    Blend slerp = ScriptingTest::FindInternalCall<Blend>("OrvelEngine.Quaternion::INTERNAL_CALL_Slerp");
    AngleAxis angleAxis = ScriptingTest::FindInternalCall<AngleAxis>("OrvelEngine.Quaternion::INTERNAL_CALL_AngleAxis");
    Look look = ScriptingTest::FindInternalCall<Look>("OrvelEngine.Quaternion::INTERNAL_CALL_LookRotation");
    ASSERT_TRUE(lerp && slerp && angleAxis && look);

    const Quaternionf zero(0, 0, 0, 0);
    // Filled with nines so that a call that never writes its output cannot pass for the identity.
    Quaternionf result(9, 9, 9, 9);
    lerp(&zero, &zero, 0.5f, &result);
    EXPECT_EQ(Quaternionf::identity(), result) << "a zero-length blend is the identity, not NaN";
    const Quaternionf q = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f));
    // q and -q are the same rotation. Blended halfway without a sign flip they cancel, 0.5q - 0.5q
    // = 0; with the flip the result is q again. The absolute value of the dot product accepts
    // either sign.
    const Quaternionf negated = -q;
    lerp(&q, &negated, 0.5f, &result);
    EXPECT_NEAR(1.0f, std::fabs(Dot(q, result)), 1e-6f) << "the shorter arc";
    slerp(&q, &negated, 0.5f, &result);
    EXPECT_NEAR(1.0f, std::fabs(Dot(q, result)), 1e-6f);
    const Quaternionf other = EulerToQuaternion(Vector3f(1.0f, 0.0f, 0.0f));
    Quaternionf clamped;
    slerp(&q, &other, 7.0f, &clamped);
    EXPECT_NEAR(1.0f, std::fabs(Dot(other, clamped)), 1e-6f) << "t above 1 is 1";

    // The second axis is not zero, but its length of 1e-7 is below the 1e-6 limit, so it must be
    // treated like the zero axis.
    const Vector3f zeroAxis(0, 0, 0), tinyAxis(1e-7f, 0, 0);
    angleAxis(90.0f, &zeroAxis, &result);
    EXPECT_EQ(Quaternionf::identity(), result);
    angleAxis(90.0f, &tinyAxis, &result);
    EXPECT_EQ(Quaternionf::identity(), result) << "not longer than 1e-6";

    const Vector3f up(0, 1, 0);
    // Has to exist before the call whose log entry it is searched for.
    Capture capture;
    look(&zeroAxis, &up, &result);
    EXPECT_EQ(Quaternionf::identity(), result);
    EXPECT_TRUE(capture.HasEntry("Look rotation viewing vector is zero"));
}

TEST_F(BindingConversionTest, RectOffsetCleanupFreesOnlyItsOwnRecordOnce)
{
    typedef void (*Holder)(MonoObject*);
    Holder init = ScriptingTest::FindInternalCall<Holder>("OrvelEngine.RectOffset::Init");
    Holder cleanup = ScriptingTest::FindInternalCall<Holder>("OrvelEngine.RectOffset::Cleanup");
    typedef std::int32_t (*Getter)(MonoObject*);
    Getter left = ScriptingTest::FindInternalCall<Getter>("OrvelEngine.RectOffset::get_left");
    ASSERT_TRUE(init && cleanup && left);
    MonoClass* holderClass = Manager().GetEngineClass("RectOffset");
    ASSERT_NE(nullptr, holderClass);

    MonoObject* owner = NewManagedObject(holderClass);
    init(owner);
    void* record = NativeValuePointer(owner);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, left(owner));

    // A holder over another object's record (here: a record inside a plain struct) and one that
    // borrows the owner's record: neither frees anything, and both keep their address.
    struct Style { int before; std::int32_t offset[4]; } style = { 7, { 1, 2, 3, 4 } };
    MonoObject* interior = NewManagedObject(holderClass);
    // This address lies inside a local struct, past its first member, so it was never an
    // allocation of its own and handing it to a deallocator would corrupt memory.
    SetNativeValuePointer(interior, &style.offset);
    cleanup(interior);
    EXPECT_EQ(&style.offset, NativeValuePointer(interior));
    EXPECT_EQ(1, left(interior));
    MonoObject* borrower = NewManagedObject(holderClass);
    // Owner and borrower now hold the same address, so cleanup cannot tell them apart by the
    // pointer alone.
    SetNativeValuePointer(borrower, record);
    cleanup(borrower);
    EXPECT_EQ(record, NativeValuePointer(borrower));
    EXPECT_EQ(0, left(owner)) << "the owner's record is still there";

    // The owner goes last: from here on the borrower's pointer is stale and must not be read
    // through.
    cleanup(owner);
    EXPECT_EQ(nullptr, NativeValuePointer(owner)) << "released and cleared";
    // The first cleanup left a null pointer, so a repeat has nothing to free; a null holder is
    // accepted too.
    cleanup(owner);
    cleanup(nullptr);
    // The struct ends with this test while the managed holders may live until a later collection,
    // so neither keeps a dangling address.
    SetNativeValuePointer(interior, nullptr);
    SetNativeValuePointer(borrower, nullptr);
}

TEST_F(BindingConversionTest, DontDestroyOnLoadListsLiveObjectsOnly)
{
    typedef void (*Keep)(MonoObject*);
    Keep keep = ScriptingTest::FindInternalCall<Keep>("OrvelEngine.Object::DontDestroyOnLoad");
    ASSERT_NE(nullptr, keep);
    GameObject* kept = NewGameObjectWithTransform("Kept");
    GameObject* gone = NewGameObjectWithTransform("Gone");
    // Both wrappers are taken while their objects are alive; the second then stands for a script
    // reference that outlived its native object.
    MonoObject* keptWrapper = GetManagedWrapper(kept);
    MonoObject* goneWrapper = GetManagedWrapper(gone);
    DestroyObjectWithChecks(gone);
    // A reference to the player's real list, not a copy, so the calls below show up in it and the
    // test has to undo its own additions.
    std::vector<std::int32_t>& list = GetPlayerLevelRecord().keepAlive;
    const size_t before = list.size();
    keep(nullptr);
    keep(goneWrapper);
    EXPECT_EQ(before, list.size());
    keep(keptWrapper);
    keep(keptWrapper);
    ASSERT_EQ(before + 2, list.size()) << "the same object may be listed twice";
    // The list holds instance IDs, not pointers. The fatal size check above makes this index
    // valid.
    EXPECT_EQ(kept->GetInstanceID(), list[before]);
    // Drops the two added entries before their object is destroyed, leaving the list as it was
    // found.
    list.resize(before);
    DestroyObjectWithChecks(kept);
}

TEST_F(BindingConversionTest, CachedAccessorsMatchExactlyOrByDerivation)
{
    GameObject* crate = NewGameObjectWithTransform("Crate");
    Transform* transform = crate->QueryComponent<Transform>();
    ASSERT_NE(nullptr, transform);
    // Compared by address: the accessor must hand back the very wrapper the transform already has.
    EXPECT_EQ(GetManagedWrapper(transform), GameObjectBindings::CachedComponent(*crate, ClassID(Transform)));
    EXPECT_EQ(GetManagedWrapper(transform), GameObjectBindings::CachedComponent(*crate, ClassID(Component)))
        << "a derived search finds the transform as a component";
    for (int never : { 108, 75, 132, 148, 59, 88, 54, 25, 20, 111 })
        EXPECT_EQ(nullptr, GameObjectBindings::CachedComponent(*crate, never)) << never;
    DestroyObjectWithChecks(crate);
}
