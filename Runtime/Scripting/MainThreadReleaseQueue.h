#pragma once

// The main thread's release queue: native records owned by managed objects are freed here.
//
// A managed object that owns a native record (a rect offset now; coroutines, web requests,
// keyboards and notifications later) frees it from its finaliser, and finalisers run on the
// runtime's finaliser thread while the main thread may be reading engine state. A release that
// arrives on any other thread is therefore posted, and the frame runs every posted release on
// the main thread at one fixed point (the end of PlayerLoop), in posting order; engine
// shutdown runs what is left. A release that arrives on the main thread runs at once.
//
// The alternative, a lock around every record, lost: the records are read on every GUI and
// script call, and the finaliser is the only other thread that ever touches them.
//
// A release must only free what it was given: it runs at a later time, when the managed
// object that owned the record is gone. Posting is guarded by one mutex; running is main
// thread only. A release posted while the queue runs waits for the next run.

#include <cstddef>

typedef void (*MainThreadReleaseFunction)(void* record);

// Runs release(record) now on the main thread; posts it from any other thread.
void ReleaseOnMainThread(MainThreadReleaseFunction release, void* record);
// Releases posted and not yet run.
std::size_t GetPendingMainThreadReleaseCount();

// Runs the releases posted so far. Main thread.
void RunMainThreadReleases();
