#pragma once
// The device's built-in shader values by their shader names: the render loops look each slot up
// once and keep the index.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

// The slot of a built-in vector or matrix, or -1 when there is none of that name.
inline int FindBuiltinVectorSlot(const char* name)
{
    BuiltinShaderParamNames::Init();
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    return index;
}

inline int FindBuiltinMatrixSlot(const char* name)
{
    BuiltinShaderParamNames::Init();
    int index = -1;
    FindBuiltinMatrixParam(name, &index);
    return index;
}
