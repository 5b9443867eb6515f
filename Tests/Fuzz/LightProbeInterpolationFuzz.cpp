// Arbitrary bytes read as a light-probe set as a file would hand it over: probe positions, hull
// rays, coefficient blocks that may stop short of the last probe, and cells whose corner and
// neighbour indices and matrices are whatever the bytes say, then interpolated at a position from
// a start cell and again at a second position from no cell. Nothing may read outside the set's
// arrays; a set without cells reports cell -1, and a walk that ends outside the cells adds nothing.

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void Quiet(const char*, const char*, LogType) {}
void QuietConsole(int, const char*, va_list) {}

// Reads the input front to back; past its end every read gives zero.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
    std::uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    float Float()
    {
        std::uint8_t bytes[4] = { Byte(), Byte(), Byte(), Byte() };
        float value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }
    Vector3f Vector() { return Vector3f(Float(), Float(), Float()); }
    // A small signed index around the set's size: negative, in range and past the end.
    std::int32_t Index() { return std::int32_t(std::int8_t(Byte())) % 24; }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_At = 0;
};

void Check(const LightProbes& probes, const Vector3f& position, int startCell)
{
    float coefficients[kLightProbeCoefficientCount];
    float weights[4];
    float extrusion = 0.0f;
    int cell = startCell;
    InterpolateLightProbes(probes, position, nullptr, coefficients, cell, weights, extrusion);
    const int cells = int(probes.tetrahedra.size());
    if (cells == 0 && cell != -1)
        std::abort();
    if (cell < 0 || cell >= cells)
        for (float value : coefficients)
            if (value != 0.0f)
                std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        SetLogCallback(&Quiet, true);
        SetConsoleCallback(&QuietConsole);
        return true;
    }();
    (void)quiet;
    if (size < 4 || size > (1 << 16))
        return 0;
    Reader in(data, size);
    const int probeCount = in.Byte() % 16;
    const int cellCount = in.Byte() % 16;
    const std::uint8_t shape = in.Byte();
    const int startCell = in.Index();

    LightProbes probes;
    for (int i = 0; i < probeCount; ++i)
        probes.positions.push_back(in.Vector());
    // Coefficient blocks for every probe, one fewer, or a block cut short.
    const int blocks = (shape & 1) != 0 ? probeCount - 1 : probeCount;
    for (int i = 0; i < blocks * kLightProbeCoefficientCount - ((shape & 2) != 0 ? 5 : 0); ++i)
        probes.coefficients.push_back(in.Float());
    // Hull rays for every probe or only some.
    const int rays = (shape & 4) != 0 ? probeCount / 2 : probeCount;
    for (int i = 0; i < rays; ++i)
        probes.hullRays.push_back(in.Vector());
    for (int c = 0; c < cellCount; ++c)
    {
        LightProbeTetrahedron cell;
        for (int k = 0; k < 4; ++k)
        {
            cell.indices[k] = in.Index();
            cell.neighbours[k] = in.Index();
        }
        for (float& m : cell.matrix)
            m = in.Float();
        probes.tetrahedra.push_back(cell);
    }
    Check(probes, in.Vector(), startCell);
    Check(probes, in.Vector(), -1);
    return 0;
}
