// Arbitrary bytes read as an animation clip's stored form, once as written (whatever its
// compressed flag says) and once with the flag byte forced to the other form; then every curve is
// evaluated at a spread of times, as the samplers would. Nothing may crash, read outside the keys
// or the stored bytes, or allocate more than the input can hold.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Animation/AnimationTestEnvironment.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
void IgnoreLog(const char*, const char*, LogType) {}

void EvaluateAll(AnimationClip& clip)
{
    const float times[] = {-3.0f, -0.01f, 0.0f, 0.2f, 0.5f, 1.0f, 1.7f, 12.5f};
    for (const QuaternionCurve& c : clip.GetRotationCurves())
        for (float t : times)
            c.curve.EvaluateClamp(t);
    for (const Vector3Curve& c : clip.GetPositionCurves())
        for (float t : times)
            c.curve.EvaluateClamp(t);
    for (const Vector3Curve& c : clip.GetScaleCurves())
        for (float t : times)
            c.curve.EvaluateClamp(t);
    for (FloatCurve& c : clip.GetFloatCurves())
        for (float t : times)
        {
            c.curve.Evaluate(t);
            c.curve.EvaluateClamp(t);
            c.curve.EvaluateWithoutCache(t);
        }
    clip.GetRange();
}

void ReadAndEvaluate(const std::vector<uint8_t>& bytes)
{
    AnimationClip* clip = AnimationTest::MakeObject<AnimationClip>();
    MemoryCacheReader reader(bytes.data(), bytes.size());
    BinaryReadTransfer transfer;
    transfer.SetCachedReader(reader, 0, bytes.size());
    clip->TransferRead(transfer);
    transfer.EndReading();
    EvaluateAll(*clip);
    DestroySingleObject(clip);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (SetLogCallback(&IgnoreLog, true), true);
    (void)quiet;
    std::vector<uint8_t> bytes(data, data + size);
    ReadAndEvaluate(bytes);
    // After the name (a 4-byte length and its characters, aligned) and the animation type comes
    // the compressed flag; flip it to reach the other form.
    if (bytes.size() >= 4)
    {
        uint32_t nameLength = 0;
        std::memcpy(&nameLength, bytes.data(), 4);
        const std::size_t flag = 4 + ((std::size_t(nameLength) + 3) & ~std::size_t(3)) + 4;
        if (nameLength < bytes.size() && flag < bytes.size())
        {
            bytes[flag] = bytes[flag] ? 0 : 1;
            ReadAndEvaluate(bytes);
        }
    }
    return 0;
}
