#pragma once

// ORVEL_SANITIZED is 1 in a build under the address, thread or leak sanitizer (GCC's and Clang's
// ways of saying so), else 0. Such a build leaves global new/delete to the sanitizer and ends the
// player's process through the normal exit, where the leak check runs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(leak_sanitizer)
#define ORVEL_SANITIZED 1
#endif
#endif
#ifndef ORVEL_SANITIZED
#define ORVEL_SANITIZED 0
#endif

// ORVEL_LEAK_CHECKED is 1 where the leak check runs at exit (the address and leak sanitizers):
// memory mapped outside the heap that holds pointers must then be named to it as a root.
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ORVEL_LEAK_CHECKED 1
#endif
#endif
#ifndef ORVEL_LEAK_CHECKED
#define ORVEL_LEAK_CHECKED 0
#endif
