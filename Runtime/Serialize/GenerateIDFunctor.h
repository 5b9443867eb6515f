#pragma once
// The functor of the reference-remap pass: called once per object reference with the stored
// instance ID and the meta flags in force; the result replaces the ID when the remap transfer
// writes back.

#include "Runtime/Serialize/TransferFlags.h"

class GenerateIDFunctor
{
public:
    virtual SInt32 GenerateInstanceID(SInt32 oldInstanceID, UInt32 metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};
