#pragma once
// The platform's touch table and input queues, as the player and the shell call them.
//
// The touch table is 16 slots; the view's touch events write it between frames (UpdateTouches),
// the frame driver closes each touch frame (EndTouchFrame) and scripts read the touches of the
// current frame by index. A touch's finger ID is the index of its slot. Positions are in pixels of
// the screen manager's current size, origin at the bottom left. The table is main-thread only.
//
// The acceleration state (the current acceleration and the samples of the current touch frame) is
// written on the motion queue's thread and read on the main thread under one mutex.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

// Start-up: frees every slot, restarts the touch-frame counter and clears the acceleration list.
void ResetTouches();
// The player's clean-up: frees every slot (the counter keeps its value), clears the acceleration
// list and stops the device's orientation notifications.
void ShutdownTouchInput();
// Closes the frame of the touch table: ages its touches and turns them into the mouse and the GUI's
// mouse events.
void EndTouchFrame();
// The writer of the touch table: the touches that changed (a UITouchSet) and their event (a
// UIEvent, whose allTouches is every touch on the screen).
void UpdateTouches(void* touches, void* allTouches);
// A motion vector for the input API (kind: the MotionVectorKind of the shell's table).
void SetMotionVector(int kind, float x, float y, float z, float w);
// One accelerometer sample into the acceleration-event queue.
void QueueAccelerationEvent(float x, float y, float z, double timestamp);
// The host's input script (touches and keys fed to the input queue by frame); false when it
// cannot be read. Its times count on the run loop's clock from now (a headless run's virtual
// clock, on which start-up and loading take no time), or with `realClock` from the start of the
// game's first scene (StartInputScriptClock), standing still while the engine loads.
bool LoadInputScript(const char* path, bool realClock = false);
// The game's first scene starts (its level is loaded, its first frame comes next).
void StartInputScriptClock();

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4
};

// One touch as scripts see it (the leading fields of a slot, copied as one block).
struct Touch
{
    std::int32_t fingerId;
    Vector2f position;
    Vector2f deltaPosition;
    float deltaTime;
    std::int32_t tapCount;
    std::int32_t phase;
};

// Touches of the current frame (the scripts' input calls read it from below).
std::uint32_t GetTouchCount();
// The index-th touch of the current frame, in slot order; false (and `touch` untouched) past the count.
bool GetTouch(std::uint32_t index, Touch& touch);
// Fingers on the screen (slots neither ended nor canceled), whatever frame wrote them.
std::uint32_t GetActiveTouchCount();
// The touch-frame counter (grows by one at every EndTouchFrame).
std::uint32_t GetTouchFrameCounter();

struct AccelerationEvent
{
    float x, y, z;
    // Seconds since the previous sample.
    float deltaTime;
};

Vector3f GetCurrentAcceleration();
// The samples of the current touch frame (the newest ones when a long pause left many).
std::size_t GetAccelerationEventCount();
bool GetAccelerationEvent(std::size_t index, AccelerationEvent& event);
void ClearAccelerationEvents();
// The most samples kept for one touch frame (a frame's worth at the fastest update rate).
enum { kMaxAccelerationEvents = 64 };

// The last value of each motion vector (MotionVectorKind 0-4; w only for the attitude).
struct MotionVector
{
    float x, y, z, w;
};
MotionVector GetMotionVector(int kind);

// The device's orientation in the platform's numbering; begins orientation notifications when off.
std::int32_t GetDeviceOrientation();

// Once per frame after the touch frame closed: the touches as the mouse and the GUI's mouse events.
void UpdateTouchMouseEmulation();
