#pragma once
// What the native service plug-ins ask of the shell above them: a shown interstitial pauses the
// engine, and its dismissal resumes it. The shell fills this table from a registration in its own
// file (Classes/EngineInterface.cpp), in the form Runtime/Utilities/UpperServices.h describes; a
// field nobody filled is reported once by name, and the engine keeps running.

#include "Runtime/Utilities/UpperServices.h"

struct ServicePluginUpperServices
{
    void (*pauseEngine)(bool paused) = nullptr;
};

ServicePluginUpperServices& GetServicePluginUpperServices();

// A field of the table, or null after the report naming it.
#define SERVICE_PLUGIN_UPPER_SERVICE(FIELD) UpperService(GetServicePluginUpperServices().FIELD, "service plug-ins", #FIELD)
