#pragma once
// Curves built from other curves: a time range of a curve copied into a fresh curve (sub-clips),
// and a float curve merged into one component of a position, scale or rotation curve (clips
// receive rotation and position curves one component at a time).
//
// Both work on copies of keys; the source curve is only read (its caches are not touched beyond
// what the key searches read). Temporary key arrays live under the DynamicArray label.

#include "Runtime/Animation/AnimationCurve.h"

// A key at time t on the segment lhs -> rhs, with equal in- and out-slopes; outside the segment
// (by more than 0.00001 of its length) the nearer key with zero slopes.
template<class T>
KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t);

// dst's keys become the part of src between begin and end, rebased so that begin is time 0;
// false (dst untouched) when nothing was copied.
template<class T>
bool CopyCurveRange(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float begin, float end);

// src becomes component `component` (0 x .. 3 w) of dst.
template<class T>
void MergeComponentCurve(const AnimationCurve& src, int component, AnimationCurveTpl<T>& dst);

extern template KeyframeTpl<float> InterpolateKeyframe(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
extern template KeyframeTpl<Vector3f> InterpolateKeyframe(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
extern template KeyframeTpl<Quaternionf> InterpolateKeyframe(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&, float);
extern template bool CopyCurveRange(const AnimationCurveTpl<float>&, AnimationCurveTpl<float>&, float, float);
extern template bool CopyCurveRange(const AnimationCurveTpl<Vector3f>&, AnimationCurveTpl<Vector3f>&, float, float);
extern template bool CopyCurveRange(const AnimationCurveTpl<Quaternionf>&, AnimationCurveTpl<Quaternionf>&, float, float);
extern template void MergeComponentCurve(const AnimationCurve&, int, AnimationCurveTpl<Vector3f>&);
extern template void MergeComponentCurve(const AnimationCurve&, int, AnimationCurveTpl<Quaternionf>&);
