#pragma once
// What animation playback asks of the libraries above it: of the shaders the property names a
// material channel binds to; of the renderers (the cameras' library) a renderer's own material
// values, a skinned mesh renderer's blend-shape weights, the scene's bounds test for the
// animations culled by their bounds and the visibility of those culled by their renderers; of the
// animation core the zero pose of a new clip constant. Each owner fills its fields from a
// registration in its own file, in the form Runtime/Utilities/UpperServices.h describes; a field
// nobody filled is reported once by name.

#include "Runtime/Utilities/UpperServices.h"

#include <cstdint>

class Component;
struct AnimationCullingNode;
namespace posarin
{
struct HumanPose;
}

// What setMaterialInstanceValue writes: one float, a colour's component or a vector's component.
enum AnimatedMaterialValue
{
    kAnimatedMaterialFloat = 0,
    kAnimatedMaterialColorComponent = 1,
    kAnimatedMaterialVectorComponent = 2
};

struct AnimationUpperServices
{
    std::int32_t (*internPropertyName)(const char* name) = nullptr;
    bool (*setMaterialInstanceValue)(Component& renderer, int materialIndex, int valueKind, std::int32_t propertyID,
        int component, float value) = nullptr;
    int (*getBlendShapeWeightCount)(Component& renderer) = nullptr;
    void (*setBlendShapeWeight)(Component& renderer, int index, float weight) = nullptr;
    bool (*registerAnimationForCulling)(AnimationCullingNode& node) = nullptr;
    // Whether a renderer was visible to a camera (animations culled by their renderers).
    bool (*isRendererVisible)(Component& renderer) = nullptr;
    void (*zeroInitPose)(posarin::HumanPose& pose) = nullptr;
};

AnimationUpperServices& GetAnimationUpperServices();

// A field of the table, or null after the report naming it.
#define ANIMATION_UPPER_SERVICE(FIELD) UpperService(GetAnimationUpperServices().FIELD, "animation", #FIELD)
