/*
 * Turns the platform's touches into per-frame touch records for scripts, and keeps the
 * accelerometer samples and motion vectors. UpdateTouches writes native touches into a fixed table
 * of slots, stamping them with the current frame number. EndTouchFrame then settles the phases,
 * advances the number and runs the mouse emulation, and the query functions read the frame just
 * closed. The touch table has no lock, while the acceleration state has a mutex because samples
 * come from another thread. The frame counter joins the two: a changed number tells the sample
 * queue to start a new list.
 */
#include "PlatformDependent/iOS/iPhoneInput.h"

#include "Classes/Sensors.h"
#include "External/iOS/UIDevice.h"
#include "External/iOS/UITouch.h"
#include "External/iOS/UIView.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PlayerSteps.h"

#include <algorithm>
#include <atomic>
#include <cmath>


namespace
{
    enum { kTouchSlotCount = 16 };

    struct TouchSlot
    {
        Touch touch;  // fingerId .. phase, as scripts see them
        // Identifies the finger by address; null marks a free slot. It stays set after the finger
        // ends, until a later UpdateTouches frees the slot.
        const void* nativeTouch;
        // The frame that last wrote the slot. Readers compare it with the counter, so an old slot
        // drops out of the results without being cleared.
        std::uint32_t lastFrame;
        float timestamp;
        // An end or cancel that came in the same frame as the touch's begin, held back for the
        // next frame; 0 when there is none.
        std::int32_t pendingPhase;
    };

    TouchSlot gSlots[kTouchSlotCount];
    // Written on the main thread, read by the motion queue's thread when it queues a sample.
    std::atomic<std::uint32_t> gTouchFrame{0};

    struct AccelerationState
    {
        // QueueAccelerationEvent calls ClearAccelerationEvents with the lock held, which would
        // deadlock on a plain mutex.
        Mutex mutex;  // recursive
        AccelerationEvent events[kMaxAccelerationEvents];
        std::size_t count = 0;
        Vector3f current = Vector3f(0, 0, 0);
        // Negative until the first sample, which therefore gets a delta time of 0.
        double lastTime = -1.0;
        std::uint32_t lastFrame = 0;
        MotionVector motion[5] = {};
    };

    // Built on first use, so a caller on either thread finds it constructed, whatever the order of
    // static initialization.
    AccelerationState& Acceleration()
    {
        static AccelerationState state;
        return state;
    }

    bool IsFinished(std::int32_t phase) { return phase == kTouchEnded || phase == kTouchCanceled; }

    // Events of frame 7 are stamped 7 and EndTouchFrame moves the counter to 8, so readers look
    // for 8 - 1. Before that step the same query still answers for frame 6.
    bool BelongsToCurrentFrame(const TouchSlot& slot)
    {
        return slot.nativeTouch != nullptr && slot.lastFrame == gTouchFrame.load(std::memory_order_relaxed) - 1;
    }

    void ClearSlots()
    {
        for (int i = 0; i < kTouchSlotCount; ++i)
        {
            TouchSlot& slot = gSlots[i];
            slot.touch = Touch();
            // The finger ID is the slot's index and later touches leave it as it is, so a finger
            // keeps its ID while it is down and a later one may reuse it.
            slot.touch.fingerId = i;
            slot.touch.phase = kTouchCanceled;
            slot.nativeTouch = nullptr;
            slot.lastFrame = 0;
            slot.timestamp = 0;
            slot.pendingPhase = 0;
        }
    }

    // A point of the touch's view in pixels of the screen, y up. False when the view is gone or
    // has empty bounds: the touch then keeps its last position.
    bool ToPixels(const UIView* view, const CGPoint& point, Vector2f& pixels)
    {
        if (view == nullptr)
            return false;
        const CGRect bounds = view->bounds();
        // Written as a negation so that a NaN size fails too, before the divisions below.
        if (!(bounds.size.width > 0) || !(bounds.size.height > 0))
            return false;
        ScreenManager* screen = GetScreenManagerPtr();
        const float width = screen ? static_cast<float>(screen->GetWidth()) : bounds.size.width;
        const float height = screen ? static_cast<float>(screen->GetHeight()) : bounds.size.height;
        // For a 320 x 480 view on a 640 x 960 screen, the point (80, 120) becomes (160, 720): a
        // quarter across, and a quarter down from the top.
        const Vector2f result(width * (point.x / bounds.size.width), height * (1.0f - point.y / bounds.size.height));
        if (!std::isfinite(result.x) || !std::isfinite(result.y))
            return false;
        pixels = result;
        return true;
    }

    // The slot the touch is open in, else a free one (null when all 16 are taken).
    TouchSlot* SlotForTouch(const void* native)
    {
        const std::uint32_t frame = gTouchFrame.load(std::memory_order_relaxed);
        for (TouchSlot& slot : gSlots)
        {
            if (slot.nativeTouch != native)
                continue;
            // A slot whose touch has finished is not reopened, even for the same native address: a
            // new touch there takes another slot and the old one keeps its ending to report. For
            // slots of earlier frames the pending phase is enough, since UpdateTouches has already
            // freed those whose phase was finished.
            const bool open = slot.lastFrame >= frame ? !IsFinished(slot.touch.phase) && !IsFinished(slot.pendingPhase)
                                                      : !IsFinished(slot.pendingPhase);
            if (open)
                return &slot;
        }
        for (TouchSlot& slot : gSlots)
        {
            if (slot.nativeTouch == nullptr)
            {
                slot.nativeTouch = native;
                return &slot;
            }
        }
        // The caller drops the touch, so a seventeenth finger goes unreported until a slot is
        // free.
        return nullptr;
    }

    void ApplyTouchEvent(TouchSlot& slot, const UITouch& touch)
    {
        const std::uint32_t frame = gTouchFrame.load(std::memory_order_relaxed);
        const std::int32_t phase = touch.phase();
        // The first event of a frame starts the deltas from zero; later ones in the same frame add
        // to them. A begin restarts them in any case.
        const bool restart = phase == kTouchBegan || slot.lastFrame < frame;
        // Makes the interval below 0 for a begin, rather than the time since the slot's previous
        // finger.
        if (phase == kTouchBegan)
            slot.timestamp = static_cast<float>(touch.timestamp());
        if (restart)
        {
            slot.touch.deltaPosition = Vector2f(0, 0);
            slot.touch.deltaTime = 0;
            slot.touch.tapCount = 0;
            slot.touch.phase = phase;
            slot.pendingPhase = 0;
        }
        else if (IsFinished(phase))
        {
            // A quick tap can begin and end within one frame. The begin stays visible for that
            // frame and EndTouchFrame delivers the end in the next, so scripts see both.
            if (slot.touch.phase == kTouchBegan)
                slot.pendingPhase = phase;
            else
                slot.touch.phase = phase;
        }
        else if (phase == kTouchMoved && slot.touch.phase == kTouchStationary)
            slot.touch.phase = kTouchMoved;

        Vector2f position, previous;
        // Both points must convert before either is used, so position and delta stay in step. Two
        // moves of 5 and 7 pixels in one frame add up to a delta of 12.
        if (ToPixels(touch.view(), touch.locationInView(touch.view()), position) &&
            ToPixels(touch.view(), touch.previousLocationInView(touch.view()), previous))
        {
            slot.touch.position = position;
            slot.touch.deltaPosition += position - previous;
        }
        slot.touch.tapCount = touch.tapCount();
        // Time since the slot's previous event, never negative. With the last event at 10.00,
        // events at 10.02 and 10.05 in one frame give 0.02 + 0.03 = 0.05.
        const float interval = static_cast<float>(std::max(0.0, touch.timestamp() - static_cast<double>(slot.timestamp)));
        slot.touch.deltaTime = std::max(0.0f, slot.touch.deltaTime + interval);
        slot.lastFrame = frame;
        slot.timestamp = std::max(0.0f, static_cast<float>(touch.timestamp()));
    }
}

void ResetTouches()
{
    ClearSlots();
    // Starting at 1 puts cleared slots, stamped 0, in an earlier frame, so the first event on a
    // slot counts as a restart.
    gTouchFrame.store(1, std::memory_order_relaxed);
    ClearAccelerationEvents();
}

void ShutdownTouchInput()
{
    ClearSlots();
    ClearAccelerationEvents();
    UIDevice& device = UIDevice::currentDevice();
    if (device.isGeneratingDeviceOrientationNotifications())
        device.endGeneratingDeviceOrientationNotifications();
}

// Expects the changed touches and the event holding the full set; either may be null. Without an
// event the full set is empty, and the open touches are cancelled.
void UpdateTouches(void* touches, void* event)
{
    const std::uint32_t frame = gTouchFrame.load(std::memory_order_relaxed);
    for (TouchSlot& slot : gSlots)
    {
        // Finished touches stay in the table through the frame that reports them. Freeing them
        // before the new touches are placed lets those take the slots at once.
        if (slot.lastFrame < frame && IsFinished(slot.touch.phase))
            slot.nativeTouch = nullptr;
    }
    if (touches != nullptr)
    {
        for (const UITouch* touch : *static_cast<const UITouchSet*>(touches))
        {
            if (touch == nullptr)
                continue;
            if (TouchSlot* slot = SlotForTouch(touch))
                ApplyTouchEvent(*slot, *touch);
        }
    }

    // A finger the event no longer knows of lifted without a word: cancel it.
    static const UITouchSet kNoTouches;
    const UITouchSet& all = event != nullptr ? static_cast<const UIEvent*>(event)->allTouches() : kNoTouches;
    for (TouchSlot& slot : gSlots)
    {
        if (slot.nativeTouch == nullptr || IsFinished(slot.touch.phase) || IsFinished(slot.pendingPhase))
            continue;
        // Addresses are compared without being dereferenced, since a touch that has left the set
        // may no longer exist.
        if (std::find(all.begin(), all.end(), slot.nativeTouch) == all.end())
        {
            slot.touch.phase = kTouchCanceled;
            ErrorString("Stale touch detected!");
        }
    }
}


void EndTouchFrame()
{
    const std::uint32_t frame = gTouchFrame.load(std::memory_order_relaxed);
    // Delivers the held-back ends. A tap made in frame 7 is stamped 7 and skipped at that frame's
    // end; at the end of frame 8 it turns into its ending. This loop must run before the next one,
    // which would mark the tap stationary and stamp it each frame, so that its end would never
    // come.
    for (TouchSlot& slot : gSlots)
    {
        if (slot.lastFrame < frame && slot.nativeTouch != nullptr && !IsFinished(slot.touch.phase) &&
            IsFinished(slot.pendingPhase))
        {
            slot.touch.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.touch.deltaPosition = Vector2f(0, 0);
            slot.lastFrame = frame;
        }
    }
    // Fingers that sent no event this frame are still down: they are stamped and reported as
    // stationary, or they would vanish from GetTouchCount.
    for (TouchSlot& slot : gSlots)
    {
        if (slot.lastFrame < frame && slot.nativeTouch != nullptr && !IsFinished(slot.touch.phase))
        {
            slot.touch.phase = kTouchStationary;
            slot.touch.deltaPosition = Vector2f(0, 0);
            slot.lastFrame = frame;
        }
    }
    gTouchFrame.store(frame + 1, std::memory_order_relaxed);
    UpdateTouchMouseEmulation();
    PollGameControllers();
}

std::uint32_t GetTouchCount()
{
    std::uint32_t count = 0;
    for (const TouchSlot& slot : gSlots)
        count += BelongsToCurrentFrame(slot);
    return count;
}

bool GetTouch(std::uint32_t index, Touch& touch)
{
    std::uint32_t seen = 0;
    for (const TouchSlot& slot : gSlots)
    {
        if (!BelongsToCurrentFrame(slot))
            continue;
        // The index counts the frame's touches in slot order and is not a finger ID: with slots 0
        // and 2 in use, index 1 gives the touch of slot 2.
        if (seen++ == index)
        {
            touch = slot.touch;
            return true;
        }
    }
    return false;
}

// Counts fingers still down, leaving out those that ended in the frame just closed. A tap with a
// held-back end counts until that end is delivered.
std::uint32_t GetActiveTouchCount()
{
    std::uint32_t count = 0;
    for (const TouchSlot& slot : gSlots)
        count += slot.nativeTouch != nullptr && !IsFinished(slot.touch.phase);
    return count;
}

std::uint32_t GetTouchFrameCounter() { return gTouchFrame.load(std::memory_order_relaxed); }

// --- Acceleration ---------------------------------------------------------------------------

void QueueAccelerationEvent(float x, float y, float z, double timestamp)
{
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    const std::uint32_t frame = gTouchFrame.load(std::memory_order_acquire);
    // The old list goes when the first sample of a new frame arrives, not when the frame ends, so
    // readers keep the last samples until then. lastTime survives, so delta times run on across
    // frames.
    if (state.lastFrame != frame)
        ClearAccelerationEvents();
    const float deltaTime = state.lastTime > 0 ? static_cast<float>(timestamp - state.lastTime) : 0.0f;
    // A paused player ends no touch frame: the list keeps only the newest samples.
    if (state.count == kMaxAccelerationEvents)
    {
        // Drops the oldest sample by moving the rest down one place. A forward copy is right for
        // this overlap because the destination starts before the source.
        std::copy(state.events + 1, state.events + kMaxAccelerationEvents, state.events);
        --state.count;
    }
    state.events[state.count++] = AccelerationEvent{ x, y, z, deltaTime };
    state.current = Vector3f(x, y, z);
    state.lastTime = timestamp;
    state.lastFrame = frame;
}

void ClearAccelerationEvents()
{
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    state.count = 0;
    state.current = Vector3f(0, 0, 0);
}

Vector3f GetCurrentAcceleration()
{
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    return state.current;
}

std::size_t GetAccelerationEventCount()
{
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    return state.count;
}

// The count and each sample are read under separate locks, so the list can shrink between the
// calls; callers must check the result.
bool GetAccelerationEvent(std::size_t index, AccelerationEvent& event)
{
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    if (index >= state.count)
        return false;
    event = state.events[index];
    return true;
}

void SetMotionVector(int kind, float x, float y, float z, float w)
{
    // The kind indexes the five motion entries directly; others are ignored here and read as zeros
    // in GetMotionVector.
    if (kind < 0 || kind > 4)
        return;
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    state.motion[kind] = MotionVector{ x, y, z, w };
}

MotionVector GetMotionVector(int kind)
{
    if (kind < 0 || kind > 4)
        return MotionVector{ 0, 0, 0, 0 };
    AccelerationState& state = Acceleration();
    Mutex::AutoLock lock(state.mutex);
    return state.motion[kind];
}

std::int32_t GetDeviceOrientation()
{
    UIDevice& device = UIDevice::currentDevice();
    // Orientation notifications start with the first query, so a player that never asks does not
    // run them. ShutdownTouchInput ends them.
    if (!device.isGeneratingDeviceOrientationNotifications())
        device.beginGeneratingDeviceOrientationNotifications();
    return device.orientation();
}

namespace
{
    // The player's shutdown resets the touch table.
    const bool giPhoneInputPlayerStepRegistered = RegisterPlayerStep(kPlayerResetTouches, &ShutdownTouchInput);
}
