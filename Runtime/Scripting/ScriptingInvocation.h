#pragma once

// The one way the engine calls managed code. An invocation names one ScriptingMethod, the
// managed `this` (null for static methods) and up to 10 typed arguments. A managed exception
// never escapes into engine code: it ends the call, is stored in the invocation and, unless the
// caller switched logging off, is logged through LogManagedException.
//
// Invocations run on threads attached to the runtime (ScriptingThreads.h). The calls that look
// their method up by name (InvokeMethodLogged, InvokeDefaultConstructor and the class-name
// helpers) refuse unattached threads with "Thread is not attached to scripting runtime".

#include <cstdint>

#include "Runtime/Scripting/ScriptingMethod.h"

struct _MonoObject;
struct _MonoString;
struct _MonoArray;
struct _MonoClass;
struct _MonoMethod;
class Object;

enum InvocationArgumentKind
{
    kInvocationArgumentBool = 0,
    kInvocationArgumentInt = 1,
    kInvocationArgumentFloat = 2,
    kInvocationArgumentString = 3,
    kInvocationArgumentObject = 4,
    kInvocationArgumentArray = 6
};

class InvocationArguments
{
public:
    enum { kMaxArguments = 10 };

    InvocationArguments();

    void PushBool(bool value);
    void PushInt(std::int32_t value);
    void PushFloat(float value);
    // A managed string made from the UTF-8 text (empty when the runtime refuses the text).
    void PushString(const char* text);
    void PushObject(_MonoObject* object);
    void PushArray(_MonoArray* array);

    void** ArgumentPointers() { return m_Pointers; }
    int Count() const { return m_Count; }
    int KindAt(int index) const { return m_Kinds[index]; }
    void ClampToParameterCount(const ScriptingMethod* method);
    // The count equals the method's parameter count and every non-null object argument's class
    // derives from its parameter's class.
    bool MatchesMethod(const ScriptingMethod* method) const;

private:
    bool Reserve();

    union Value
    {
        std::int32_t intValue;
        float floatValue;
        std::uint8_t boolValue;
    };
    Value m_Values[kMaxArguments];
    void* m_Pointers[kMaxArguments];
    std::int32_t m_Kinds[kMaxArguments];
    std::int32_t m_Count;
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() {}
    explicit ScriptingInvocationNoArgs(ScriptingMethod* method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() {}

    // The managed result, or null when an exception was raised (stored in `exception`).
    virtual _MonoObject* InvokeWithException(_MonoObject** exceptionOut);
    virtual bool Check();

    _MonoObject* Invoke();
    // True only when no exception was raised and the method returned true.
    bool InvokeAndReturnBool();
    // Check, then Invoke only when the check passed.
    _MonoObject* InvokeChecked();

    ScriptingMethod* method = nullptr;
    _MonoObject* object = nullptr;
    Object* logContext = nullptr;
    bool logException = true;
    _MonoObject* exception = nullptr;

protected:
    _MonoObject* InvokeWith(void** arguments, _MonoObject** exceptionOut);
    bool CheckTarget();
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() {}
    explicit ScriptingInvocation(ScriptingMethod* method) : ScriptingInvocationNoArgs(method) {}
    // By names through the method cache (no search flags).
    ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName);
    ScriptingInvocation(_MonoClass* klass, const char* methodName);

    _MonoObject* InvokeWithException(_MonoObject** exceptionOut) override;
    bool Check() override;
    void TrimArgumentsToMethod() { arguments.ClampToParameterCount(method); }

    InvocationArguments arguments;
};

// Conversions of a script argument between int, float and double for a parameter of another
// of these types (messages sent by name, coroutine starts). Truncates toward zero into int; a
// value that is not finite or lies outside the 32-bit range has no int form and the conversion
// fails (false, out untouched) instead of producing an undefined result.
bool ConvertDoubleToIntArgument(double value, std::int32_t& out);
// The boxed argument converted to the primitive parameter type (runtime type codes 8 int,
// 12 float, 13 double), as a new boxed value in the current domain; null when either type is
// not one of the three or the value has no form in the target type.
_MonoObject* ConvertNumericArgument(_MonoObject* argument, int parameterTypeCode);

// The method's direct-call thunk when it has one, else the runtime's invoke.
_MonoObject* CallMethodRaw(const ScriptingMethod* method, _MonoObject* object, void** arguments, _MonoObject** exceptionOut);

// Static call of the class's first method of that name; "Couldn't call method %s in class %s
// because it wasn't found." when there is none.
_MonoObject* CallStaticMethodOfClass(_MonoClass* klass, const char* methodName, void** arguments);
// Static call through FindMethodInEngineNamespaces; "Couldn't call method %s because the class
// %s couldn't be found." when the class or method is missing.
_MonoObject* CallStaticMethodByClassName(const char* className, const char* methodName, void** arguments);
// Static runtime invoke; an exception is logged without context and gives null.
_MonoObject* InvokeMethodLogged(_MonoMethod* method, void** arguments, _MonoObject** exceptionOut);
// Runs the parameterless constructor declared by the object's own class, if any.
void InvokeDefaultConstructor(_MonoObject* object, _MonoObject** exceptionOut);
void InvokeDefaultConstructorAndLog(_MonoObject* object);
