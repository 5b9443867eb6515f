#pragma once
// Local and remote notifications the application receives, as the shell hands them to the engine.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(Notifications, void, HandleLocalNotificationForShell, (void* notification));
ORVEL_ENTRY_POINT(Notifications, void, HandleRemoteNotificationForShell, (void* notification));
ORVEL_ENTRY_POINT(Notifications, void, SetRemoteNotificationDeviceToken, (void* token));
ORVEL_ENTRY_POINT(Notifications, void, SetRemoteNotificationError, (void* error));
