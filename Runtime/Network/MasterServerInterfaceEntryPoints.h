#pragma once
// The master-server client's function for the class list of the engine core. Kept apart from
// MasterServerInterface.h, which brings the networking layer's headers.

void RegisterClass_MasterServerInterface();
