/*
 * Compiles each non-template curve member whose constraints hold, called or not, for three value
 * types.
 */
#include "Runtime/Animation/AnimationCurve.h"

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
