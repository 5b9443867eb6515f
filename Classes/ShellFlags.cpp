/*
 * Gives the shell's shared flags their storage; each one starts out false.
 */
#include "Classes/ShellFlags.h"

bool ios43OrNewer = false;
bool ios50OrNewer = false;
bool ios60OrNewer = false;
bool ios70OrNewer = false;
bool enableGyroscope = false;
bool appInactive = false;
bool engineStarted = false;
bool surfaceRecreationInProgress = false;
