#pragma once

// Makes ScriptingMethod records over the embedded runtime. The factory looks at one class only;
// walking base classes and remembering results is the method cache's business.

#include "Runtime/Scripting/ScriptingMethod.h"

struct _MonoClass;

// Process-wide switch: when set, parameterless instance methods get a direct entry point and
// are called through it instead of the runtime's invoke. Off unless start-up turns it on.
extern int enableDirectInvoke;

class IScriptingMethodFactory
{
public:
    virtual ~IScriptingMethodFactory() {}
    // The class's own first method named `name` (runtime order) that passes the flags, or null.
    virtual ScriptingMethod* GetMethod(_MonoClass* klass, const char* name, int searchFlags) = 0;
    // A new record for the runtime method.
    virtual ScriptingMethod* GetMethodFromNative(_MonoMethod* method) = 0;
    virtual void ReleaseMethod(ScriptingMethod* method) = 0;
};

class ScriptingMethodFactory_Mono : public IScriptingMethodFactory
{
public:
    ScriptingMethod* GetMethod(_MonoClass* klass, const char* name, int searchFlags) override;
    ScriptingMethod* GetMethodFromNative(_MonoMethod* method) override;
    void ReleaseMethod(ScriptingMethod* method) override;
};

// False when flag 2 is set and the method is an instance method, or flag 1 is set and it is
// static; with flag 4 true only for a method without parameters; otherwise true.
bool MethodMatchesSearchFlags(_MonoMethod* method, int searchFlags);

// The method's native entry point when direct calls are enabled, else null.
ScriptingDirectCallThunk GetDirectCallThunk(_MonoMethod* method);
