#pragma once

// What the bindings that start background work share: handing a native operation to scripts.

struct _MonoObject;
class AsyncOperation;

// A new managed OrvelEngine.AsyncOperation (made without a constructor) holding the caller's
// reference to the operation; null for a null operation, or (with the reference released) when the
// managed object cannot be made.
_MonoObject* NewManagedAsyncOperation(AsyncOperation* operation);
