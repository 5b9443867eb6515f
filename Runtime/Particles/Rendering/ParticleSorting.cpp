#include "Runtime/Particles/Rendering/ParticleSorting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/Rendering/ParticleSystemRendererComponent.h"

std::int32_t ParticleSortKey(float value)
{
    const double scaled = double(value) * 40000.0;
    if (std::isnan(scaled))
        return 0;
    const double low = double(std::numeric_limits<std::int32_t>::min());
    const double high = double(std::numeric_limits<std::int32_t>::max());
    return std::int32_t(std::min(std::max(scaled, low), high));
}

void SortParticles(ParticleSystemParticles& particles, int sortMode, const Matrix4x4f& toCamera, ParticleRenderData* renderData)
{
    if (sortMode != kSortByDistance && sortMode != kSortYoungestFirst && sortMode != kSortOldestFirst)
        return;
    const std::size_t count = particles.array_size();
    if (count < 2)
        return;
    std::vector<std::pair<std::int32_t, std::uint32_t>> keys(count);
    const float* m = toCamera.m_Data;
    for (std::size_t i = 0; i < count; ++i)
    {
        float value;
        if (sortMode == kSortByDistance)
        {
            const Vector3f& p = particles.position[i];
            value = m[2] * p.x + m[6] * p.y + m[10] * p.z;
        }
        else
        {
            const float age = particles.startLifetime[i] - particles.lifetime[i];
            value = sortMode == kSortYoungestFirst ? age : -age;
        }
        keys[i] = { ParticleSortKey(value), std::uint32_t(i) };
    }
    // Equal keys keep their current order (the pair compares the index next), so particles of one
    // age or depth do not trade places from frame to frame.
    std::sort(keys.begin(), keys.end());

    // newPosition[i]: where the particle now at i belongs. Each swap puts one particle home.
    std::vector<std::uint32_t> newPosition(count);
    for (std::size_t k = 0; k < count; ++k)
        newPosition[keys[k].second] = std::uint32_t(k);
    for (std::size_t i = 0; i < count; ++i)
    {
        while (newPosition[i] != i)
        {
            const std::uint32_t j = newPosition[i];
            particles.element_swap(i, j);
            if (renderData != nullptr)
            {
                std::swap(renderData->colors[i], renderData->colors[j]);
                std::swap(renderData->sizes[i], renderData->sizes[j]);
                if (renderData->HasFrames())
                    std::swap(renderData->frames[i], renderData->frames[j]);
            }
            std::swap(newPosition[i], newPosition[j]);
        }
    }
}
