#pragma once
// Materials: the default diffuse material given to primitives.

#include "Runtime/Utilities/EntryPoint.h"

class Object;

ORVEL_ENTRY_POINT(Material, Object*, GetDefaultDiffuseMaterial, ());
