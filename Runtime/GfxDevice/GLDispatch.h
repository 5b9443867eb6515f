#pragma once
// The one road from the graphics devices to the GL driver. Every GL call a device makes is written
// GLES_CALL(glFunction, args...): the call is counted (and optionally reported to an observer)
// before it is sent, so that redundant-state elimination can be measured and tested.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <cstdint>

using GLCallObserver = void (*)(const char* functionName, void* userData);

namespace gldispatch
{
inline std::uint64_t callCount = 0;
inline GLCallObserver observer = nullptr;
inline void* observerData = nullptr;

inline void Record(const char* functionName)
{
    ++callCount;
    if (observer)
        observer(functionName, observerData);
}
} // namespace gldispatch

// Number of GL calls sent by the devices since the program started.
inline std::uint64_t GetGLCallCount() { return gldispatch::callCount; }

// Installs (or with null removes) a function told the name of every GL call before it is sent.
// Returns the previous observer. Main thread only, like the devices.
GLCallObserver SetGLCallObserver(GLCallObserver observer, void* userData);

#define GLES_CALL(function, ...) (::gldispatch::Record(#function), function(__VA_ARGS__))
