#pragma once
// The native content of a control: a text, a tooltip and an image (a texture by instance ID).
//
// Every managed OrvelEngine.GUIContent is converted into one shared temporary before a native
// style draws or measures it (GUIScriptBindings); the temporary is valid until the next
// conversion and nothing keeps it beyond one call.

#include <cstdint>

#include "Runtime/Filters/Misc/UTF16String.h"

class Texture;

struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    std::int32_t image = 0;  // instance ID of a texture, 0 none

    // The texture behind `image` when it is one (class 27 or derived); null otherwise.
    Texture* GetImage() const;
    bool HasText() const { return text.length > 0; }
};
