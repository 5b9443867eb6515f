// Internal calls of OrvelEngine.LayerMask: layer names of the tag manager. Static, no `this`.
// The audio, player-preference, system-information and resource bindings share this file once
// they exist; LayerMask stays first in it.

#include <string>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

// Tested as unsigned, so a negative layer is out of bounds too: the tag manager logs
// "Layer index out of bounds" and the answer is "".
static MonoString* LayerMask_CUSTOM_LayerToName(SInt32 layer)
{
    return StdStringToManagedString(LayerNameFromIndex((unsigned)layer));
}

static SInt32 LayerMask_CUSTOM_NameToLayer(MonoString* layerName)
{
    return LayerIndexFromName(ManagedStringToStdString(layerName));
}

static const InternalCallEntry kOrvelEngineLayerMask_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.LayerMask::LayerToName", LayerMask_CUSTOM_LayerToName),
    ORVEL_INTERNAL_CALL("OrvelEngine.LayerMask::NameToLayer", LayerMask_CUSTOM_NameToLayer),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineLayerMask, kOrvelEngineLayerMask_Calls);
