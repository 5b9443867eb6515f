#pragma once
// The navigation manager as the rest of the engine sees it: the process-wide slot of
// ServiceSlots.h holds one while navigation is part of the program (the initialise callback of
// the navigation settings class sets it, its clean-up clears it).

class INavMeshManager
{
public:
    // Once per frame, after the scripts' Update: steps the crowd and moves the agents.
    virtual void Update() = 0;

protected:
    virtual ~INavMeshManager() {}
};
