#pragma once
// What code below the cameras (render textures, the temporary pool, a shader's grab passes) reads
// of the camera being rendered. The cameras sit above these libraries: the camera registry
// (Runtime/Camera/CameraRegistry.cpp) fills this table from a registration in its own file, in the
// form Runtime/Utilities/UpperServices.h describes, and a field nobody filled is reported once by
// name.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/UpperServices.h"

struct CurrentCameraView
{
    Rectf pixelViewport;    // window offset excluded
    Rectf renderTargetRect; // the rectangle drawn into on the current target
    Matrix4x4f projection;
    bool hdr;               // the camera renders in high dynamic range this render
};

struct CurrentCameraServices
{
    // The camera being rendered; false when no camera is current.
    bool (*getCurrentCameraView)(CurrentCameraView& out) = nullptr;
};

CurrentCameraServices& GetCurrentCameraServices();

// A field of the table, or null after the report naming it.
#define CURRENT_CAMERA_SERVICE(FIELD) UpperService(GetCurrentCameraServices().FIELD, "current camera", #FIELD)
