#pragma once
// The game's legacy animation clips, made from key tables: a description's asset with a "clip"
// recipe becomes an AnimationClip whose curves and events the recipe lists.
//
//   { "path": "Animations/Mascot/MascotShow", "clip": {
//       "wrap": "once",                                 default, once, loop, pingPong or clampForever
//       "compressed": false,                            the rotations stored in compressed form
//       "curves": [
//         { "path": "Body", "position": [[0, 0, -2, 0], [0.5, 0, 0.2, 0]] },   [time, x, y, z]
//         { "path": "Body", "rotation": [[0, 0, 0, 0], [0.5, 0, 0, 15]] },     Euler degrees
//         { "path": "Body", "scale": [[0, 1, 1, 1], [0.25, 1.1, 0.9, 1]] },
//         { "path": "", "class": "Transform", "attribute": "m_LocalPosition.y",
//           "float": [[0, 0], [1, 2]] } ],                                    [time, value]
//       "events": [ { "time": 0.9, "function": "OnEventIdleA",
//                     "data": "", "float": 0, "int": 0 } ] } }
//
// Each key's slopes come from its neighbours (the difference of the two around it over their
// time; one-sided at the ends), the same slope in and out, so a table of keys plays as a smooth
// curve through them. Rotations are turned into quaternions and kept on one side of the sphere
// from key to key. Key times must rise and must not be negative; a compressed clip's key times
// must be whole hundredths of a second (the compressed form keeps no finer time). The clip's name
// is the last part of its path unless the asset gives one.
//
// The clip's Posarin constant is not described: the engine's writer stores the default one of a
// legacy clip (zero pose, identity transforms, no muscle curve).

#include <nlohmann/json.hpp>

#include "Tools/DataBuilder/BuildErrors.h"

// Turns the asset's "clip" recipe into the AnimationClip's fields. False after reporting a recipe
// of the wrong form at its JSON path.
bool ExpandAnimationClip(nlohmann::json& asset, const JsonPath& at, BuildErrors& errors);
