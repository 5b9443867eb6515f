#pragma once
// A small set of shader property values that override a material's for the next draw (a
// renderer's custom properties). Entries are 16-byte records naming the property, its kind and
// where its floats start in the value array; the device copies the block on
// SetMaterialPropertyBlock and sends it to the bound GLSL program in the draw preparation that
// follows, then forgets it.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <vector>

class MaterialPropertyBlock
{
public:
    enum Kind : std::uint8_t
    {
        kVector = 1, // a float (one column) or a vector of 2-4
        kMatrix = 4
    };
    struct Property
    {
        std::int32_t name;     // property name ID
        std::uint8_t kind;
        std::uint8_t cols;     // vector component count; 4 for matrices
        std::uint16_t padding;
        std::int32_t offset;   // first float in the value array
        std::int32_t reserved;
    };
    static_assert(sizeof(Property) == 16, "property block entry layout");

    void AddFloat(std::int32_t name, float value) { Add(name, kVector, 1, &value, 1); }
    void AddVector(std::int32_t name, const float* values, int componentCount)
    {
        const int n = componentCount < 1 ? 1 : (componentCount > 4 ? 4 : componentCount);
        Add(name, kVector, std::uint8_t(n), values, n);
    }
    void AddMatrix(std::int32_t name, const Matrix4x4f& matrix) { Add(name, kMatrix, 4, matrix.GetPtr(), 16); }
    void Clear()
    {
        m_Properties.clear();
        m_Values.clear();
    }
    bool IsEmpty() const { return m_Properties.empty(); }

    const std::vector<Property>& GetProperties() const { return m_Properties; }
    const std::vector<float>& GetValues() const { return m_Values; }
    const float* GetValue(const Property& p) const { return m_Values.data() + p.offset; }

private:
    void Add(std::int32_t name, std::uint8_t kind, std::uint8_t cols, const float* values, int count)
    {
        Property p = { name, kind, cols, 0, std::int32_t(m_Values.size()), 0 };
        m_Properties.push_back(p);
        m_Values.insert(m_Values.end(), values, values + count);
    }

    std::vector<Property> m_Properties;
    std::vector<float> m_Values;
};
