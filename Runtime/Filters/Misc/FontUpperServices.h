#pragma once
// What fonts ask of the libraries above them: of the internal calls (the bindings' library) the
// managed side's texture-rebuild callbacks, run after an outermost rebuild of a dynamic font's
// texture. The owner fills its field from a registration in its own file, in the form
// Runtime/Utilities/UpperServices.h describes; a field nobody filled is reported once by name.

#include "Runtime/Utilities/UpperServices.h"

class Font;

struct FontUpperServices
{
    void (*invokeTextureRebuildCallback)(Font& font) = nullptr;
};

FontUpperServices& GetFontUpperServices();

// A field of the table, or null after the report naming it.
#define FONT_UPPER_SERVICE(FIELD) UpperService(GetFontUpperServices().FIELD, "font", #FIELD)
