#pragma once
// Materials: the default diffuse material given to primitives.

#include "Runtime/Utilities/EntryPoint.h"

class Object;

ORVEL_ENTRY_POINT(Material, Object*, GetDefaultDiffuseMaterial, ());
// The texture of a material's "_MainTex" property, or null (a font's texture when the font names none).
ORVEL_ENTRY_POINT(Material, Object*, MaterialGetMainTexture, (Object& material));
