#pragma once
// Value records of the shader language: a number written in the source or a reference to a
// material property that is read when the pass is drawn. They are shared by the parse tree, the
// runtime shader state and the texture-stage descriptions handed to the graphics device.

#include <cstdint>

// A float that is either a literal (property == -1) or the float property of that
// FastPropertyName ID.
struct ParserFloatValue
{
    float val = 0.0f;
    std::int32_t property = -1;

    ParserFloatValue() = default;
    ParserFloatValue(float v, std::int32_t prop) : val(v), property(prop) {}

    bool IsProperty() const { return property != -1; }
    bool operator==(const ParserFloatValue& o) const { return val == o.val && property == o.property; }
};

// A colour or vector value: four float values, or (property != -1) one vector property used whole.
struct ParserVectorValue
{
    ParserFloatValue x, y, z, w;
    std::int32_t property = -1;

    ParserVectorValue() = default;
    ParserVectorValue(float vx, float vy, float vz, float vw)
        : x(vx, -1), y(vy, -1), z(vz, -1), w(vw, -1) {}

    ParserFloatValue& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    const ParserFloatValue& operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    bool IsProperty() const { return property != -1; }
    bool operator==(const ParserVectorValue& o) const
    {
        return x == o.x && y == o.y && z == o.z && w == o.w && property == o.property;
    }
};
