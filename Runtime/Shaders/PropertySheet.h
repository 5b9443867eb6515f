#pragma once
// Property sheets: the values shader code reads by property name (Tintcraft::PropertySheet).
//
// The graphics device sits below this subsystem and reads sheets only through the binding lookups
// declared here. Built-in (tagged) names never reach them: the device answers those from its own
// store of built-in values, as a sheet would.

#include "Runtime/Utilities/EntryPoint.h"

#include <cstdint>

namespace Tintcraft
{
class PropertySheet;
}

// Where a binding lookup found its value.
enum PropertySheetValueSource
{
    kPropertySourceSheet = 0,
    kPropertySourceGlobalSheet = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNoName = 3,
    kPropertySourceDefault = 4
};

// The vector value of a user-named property for program binding: the sheet, else the global sheet
// (also when sheet is null), else (0, 0, 0, 0). Writes four floats; returns the source.
ORVEL_ENTRY_POINT(PropertySheet, std::int32_t, PropertySheetGetVectorValue,
    (const Tintcraft::PropertySheet* sheet, std::int32_t name, float* outValue));

// The float-array value (matrices are 16 floats) of a user-named property for program binding,
// with the same fall-backs; the default is the identity matrix. Writes up to wantedCount floats
// (at most 16 for the default) and their count; returns the source.
ORVEL_ENTRY_POINT(PropertySheet, std::int32_t, PropertySheetFindValueForBinding,
    (const Tintcraft::PropertySheet* sheet, std::int32_t name, std::int32_t wantedCount, float* outValues,
        std::int32_t* outCount));
