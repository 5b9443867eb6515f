#pragma once
// Values of shader properties for program binding, by property name ID: no name gives the zero
// default, a built-in (tagged) name reads the device's store of built-in values, and a user name
// asks the property sheets (the sheet, then the global sheet). While the property-sheet subsystem
// is not part of the program, user names read their defaults.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cstdint>

namespace Tintcraft
{
class PropertySheet;
}

// Four floats; (0, 0, 0, 0) by default.
void FetchVectorProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValue);
// Sixteen floats of a matrix; the identity by default.
void FetchMatrixProperty(const BuiltinShaderParamValues& builtins, const Tintcraft::PropertySheet* sheet,
    std::int32_t name, float* outValues);
