#pragma once
// The rendering classes' registrations, for the engine's class list below rendering (the core does
// not link the rendering library).

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(Renderer, void, RegisterClass_Renderer, ());
ORVEL_ENTRY_POINT(SceneSettings, void, RegisterClass_SceneSettings, ());
ORVEL_ENTRY_POINT(Camera, void, RegisterClass_Camera, ());
ORVEL_ENTRY_POINT(GraphicsSettings, void, RegisterClass_GraphicsSettings, ());
ORVEL_ENTRY_POINT(RenderSettings, void, RegisterClass_RenderSettings, ());
ORVEL_ENTRY_POINT(LODGroup, void, RegisterClass_LODGroup, ());
ORVEL_ENTRY_POINT(GUILayer, void, RegisterClass_GUILayer, ());
ORVEL_ENTRY_POINT(GUIElement, void, RegisterClass_GUIElement, ());
ORVEL_ENTRY_POINT(GUITexture, void, RegisterClass_GUITexture, ());
ORVEL_ENTRY_POINT(HaloManager, void, RegisterClass_HaloManager, ());
