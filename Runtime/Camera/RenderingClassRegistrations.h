#pragma once
// The rendering classes' registrations, for the engine's class list below rendering (the core does
// not link the rendering library).

void RegisterClass_Renderer();
void RegisterClass_SceneSettings();
void RegisterClass_Camera();
void RegisterClass_GraphicsSettings();
void RegisterClass_RenderSettings();
void RegisterClass_LODGroup();
void RegisterClass_GUILayer();
void RegisterClass_GUIElement();
void RegisterClass_GUITexture();
void RegisterClass_HaloManager();
