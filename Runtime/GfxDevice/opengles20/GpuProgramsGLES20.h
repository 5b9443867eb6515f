#pragma once
// The ES 2.0 device's program compile step, reached through GfxDevice::CompileGpuProgram.

#include <string>

class GpuProgram;
class ShaderErrors;
class UsedPropertySet;
namespace Tintcraft { class SubProgram; }

// The compiled program for a text this device can run, or null (texts of other kinds give null
// without a message). An empty or unrecognised text is reported into outErrors; "!!error" and
// the obsolete fragment-shader kind print a console line. A "!!GLES" text is always returned as a
// program, marked not supported when it failed to build. outUsedProperties may be null.
GpuProgram* CreateGpuProgram(Tintcraft::SubProgram& subProgram, const std::string& source, ::ShaderErrors& outErrors,
    UsedPropertySet* outUsedProperties);
