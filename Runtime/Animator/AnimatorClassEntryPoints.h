#pragma once
// The class-list entry of the state-machine animation component (95 Animator), so that the engine
// core's class list registers it with its code where the animator runtime is part of the program.

void RegisterClass_Animator();
