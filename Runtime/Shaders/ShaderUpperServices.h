#pragma once
// What the shaders and materials ask of the libraries above them: of the procedural textures the
// copy of a procedural material a renderer takes as its own instance (its inputs, package and
// textures come along). The owner fills its field from a registration in its own file, in the form
// Runtime/Utilities/UpperServices.h describes; a field nobody filled is reported once by name.

#include "Runtime/Utilities/UpperServices.h"

class Object;

struct ShaderUpperServices
{
    Object* (*cloneProceduralMaterial)(Object& material) = nullptr;
};

ShaderUpperServices& GetShaderUpperServices();

// A field of the table, or null after the report naming it.
#define SHADER_UPPER_SERVICE(FIELD) UpperService(GetShaderUpperServices().FIELD, "shader", #FIELD)
