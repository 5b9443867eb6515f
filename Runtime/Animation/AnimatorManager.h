#pragma once
// The Animator components' passes: two in each fixed step and two once per frame. The manager
// exists only when animators are part of the program.

void AnimatorManagerFixedUpdateFirstPass();
void AnimatorManagerFixedUpdateSecondPass();
void AnimatorManagerUpdateFirstPass();
void AnimatorManagerUpdateSecondPass();
