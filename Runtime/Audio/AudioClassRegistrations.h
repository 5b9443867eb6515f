#pragma once
// The audio classes' registrations, for the engine's class list below audio (the core does not
// link audio). Kept apart from the class headers, which bring the audio kit's interface.

void RegisterClass_AudioManager();
void RegisterClass_AudioClip();
void RegisterClass_AudioBehaviour();
void RegisterClass_AudioSource();
void RegisterClass_AudioListener();
