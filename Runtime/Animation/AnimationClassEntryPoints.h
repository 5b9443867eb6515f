#pragma once
// The class-list entries of animation playback's classes (207 Motion, 74 AnimationClip, 71
// AnimationManager, 111 Animation), so that
// the engine core's class list can register them with their code where animation is part of the
// program, and without it elsewhere.

void RegisterClass_Motion();
void RegisterClass_AnimationClip();
void RegisterClass_AnimationManager();
void RegisterClass_Animation();
