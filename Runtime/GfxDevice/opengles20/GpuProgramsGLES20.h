#pragma once
// The ES 2.0 device's program compile step, reached through GfxDevice::CompileGpuProgram.

#include <string>

#include "Runtime/Utilities/EntryPoint.h"

class GpuProgram;
namespace Tintcraft { class SubProgram; class ShaderErrors; }

// The compiled program for a text this device can run, or null (texts of other kinds give null
// without a message).
ORVEL_ENTRY_POINT(GpuProgramsGLES20, GpuProgram*, CreateGpuProgram, (Tintcraft::SubProgram& subProgram,
    const std::string& source, Tintcraft::ShaderErrors& outErrors, void* outUsedProperties));
