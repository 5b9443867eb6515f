#include "Runtime/Scripting/SendMouseEvents.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethod.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

void DoSendMouseEvents(int guiUsedMouse, int mode)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    // Looked up once after the assemblies load; an engine API without the class has no mouse events.
    ScriptingMethod* method = manager->GetCommonClasses().sendMouseEvents_DoSendMouseEvents;
    if (method == nullptr || !CheckThreadAttachedToRuntime())
        return;
    void* arguments[2] = { &guiUsedMouse, &mode };
    MonoObject* thrown = nullptr;
    CallMethodRaw(method, nullptr, arguments, &thrown);
    if (thrown != nullptr)
        LogManagedException(thrown, 0, "");
}

namespace
{
    // When the build uses mouse events, each frame sends them after the GUI's events.
    const bool gSendMouseEventsPlayerLoopStepRegistered = RegisterPlayerLoopStep(kPlayerLoopSendMouseEvents, [] {
        DoSendMouseEvents(PlayerLoopGUIUsedMouse() ? 1 : 0, 1);
    });
}
