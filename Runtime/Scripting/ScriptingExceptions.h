#pragma once

// Managed exceptions raised by native code. Internal calls report misuse to the calling script
// by raising: the exception unwinds straight into the managed caller and none of these returns.
//
// Raising skips the native frames between here and the managed caller without running their
// clean-up. Callers therefore check and convert everything that can raise first, release what
// they own, and never raise while holding a lock.
//
// The formatted forms write at most kManagedExceptionMessageCapacity - 1 bytes of message (a
// longer message is cut, never refused). The calling thread must be attached to the runtime.

#include <cstdarg>

enum { kManagedExceptionMessageCapacity = 5120 };

struct _MonoException;

// Formats the message the way every raising function does (the cut included).
void FormatManagedExceptionMessage(char (&buffer)[kManagedExceptionMessageCapacity], const char* format, va_list args);

// Builds the exception without raising it: the core library's class of that namespace and name
// (for "OrvelEngine"."OrvelException" the engine API assembly's) with the formatted message.
_MonoException* CreateManagedException(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
_MonoException* CreateManagedExceptionV(const char* nameSpace, const char* name, const char* format, va_list args);

[[noreturn]] void ThrowManagedException(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void ThrowSystemException(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
// OrvelEngine.OrvelException of the engine API assembly.
[[noreturn]] void ThrowOrvelException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ThrowIndexOutOfRange(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ThrowNullReference(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ThrowSecurityError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.NullReferenceException with an empty message: a wrapper whose engine object is gone.
[[noreturn]] void ThrowNullReferenceForWrapper();
// Raises an exception object made earlier.
[[noreturn]] void RaiseManagedException(_MonoException* exception);
