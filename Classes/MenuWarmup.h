#pragma once
// The menu's warm-up: the boot scene shows for a few frames while the menu scene loads, and the
// frame that activates the menu would compile, just in time, every managed method the menu's
// objects run as they wake. The shell compiles those methods (the list in MenuWarmupList.inc)
// before that frame instead: while the main thread waits for the loading thread to read the boot
// scene, and then at the end of each boot frame a few milliseconds' worth, and more while the
// loading thread is still reading the menu (the menu cannot show before that read ends); once the
// read is done and the load waits for its main-thread part (the menu's activation, in the next
// frame), all that is left. The list names methods of generic instances too (ManagedWarmup.h).
// Main thread.
//
// ORVEL_RECORD_MENU_COMPILES=<file> in the environment records the frame that changes the loaded
// level away from the boot scene (the menu's activation): the number of methods the main thread
// compiled in it ("// compiled <n>"), then each of them that has an entry, one line each. A test
// compares them with the list and rewrites the list from them on request (with the warm-up off:
// ORVEL_MENU_WARMUP=0 turns it off), and checks what the activation still compiles with it on.

#include <cstddef>

// What each frame spends on the warm-up, the most it spends while a level is still being read,
// and, before a level's activation, the bound of the step that compiles everything left (a list
// compiles in tens of milliseconds).
constexpr double kMenuWarmupSecondsPerFrame = 0.008;
constexpr double kMenuWarmupSecondsPerFrameWhileReading = 0.04;
constexpr double kMenuWarmupSecondsBeforeActivation = 10.0;

// Before the first level (the boot scene) is loaded: queues the list, or starts recording.
void StartMenuWarmup();
// Forgets what is left of the warm-up (the engine is being cleaned up).
void StopMenuWarmup();
// On by default; off, StartMenuWarmup queues nothing (benchmarks compare the two).
void SetMenuWarmupEnabled(bool enabled);
// Around each engine frame (PlayerLoopStep).
void MenuWarmupFrameStarts();
void MenuWarmupFrameEnds();

// The list compiled into the shell.
const char* const* GetMenuWarmupList(std::size_t& count);
