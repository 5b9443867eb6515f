#pragma once
// A pass's shader state resolves its values against a property sheet; the device's state setters
// reach the resolution through these entry points.

#include "Runtime/Utilities/EntryPoint.h"

struct Vector4f;
struct ParserFloatValue;
struct ParserColorValue;
namespace Tintcraft { class PropertySheet; }

// The literal, or the property's float value from the sheet (built-in names from the device).
ORVEL_ENTRY_POINT(TintcraftShaderState, float, ResolveFloatProperty,
    (const ParserFloatValue& value, const Tintcraft::PropertySheet* properties));
// The four components of a colour value, literal or from the sheet.
ORVEL_ENTRY_POINT(TintcraftShaderState, void, ResolveVectorProperty,
    (Vector4f& out, const ParserColorValue& value, const Tintcraft::PropertySheet* properties));
