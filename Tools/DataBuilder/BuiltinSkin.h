#pragma once
// The built-in GUI skin in the built-in resource file, filled after the builder made its objects:
// the 26 skin images drawn here (one colour per image inside a darker one-pixel frame, so that
// pixels tell states and slices apart), the skin's script asset bound to the engine's GUISkin
// class, and the skin itself with its twenty styles referring to those images. Controls without
// a skin of their own draw with it; the player loads it by name ("GameSkin/GameSkin.guiskin").
//
// The images need no scripting. The script asset and the skin need the managed runtime started
// for building (the builder was given the assemblies) with the engine assembly loaded; without
// them the two objects stay as made (the player then reports the missing skin and uses one made
// in code).
//
// Everything is set through the stored fields (TypeTreeFields.h), so the builder names no engine
// library.

#include <functional>

#include <nlohmann/json.hpp>

#include "Tools/DataBuilder/BuildErrors.h"

class Object;

// The local IDs of the skin and its first image and of the skin's script asset in the built-in
// resource file (the images follow the first one in the table's order).
constexpr int kBuiltinSkinLocalID = 11000;
constexpr int kBuiltinSkinFirstImageLocalID = 11001;
constexpr int kBuiltinSkinImageCount = 26;
constexpr int kBuiltinSkinScriptLocalID = 12001;

// The colour (r, g, b, a bytes) inside the frame of a skin image, by its index 0..25 in the
// table's order; the frame is the same colour at half brightness.
void BuiltinSkinImageColor(int index, unsigned char rgba[4]);

// The stored fields of the skin image of this resource name ("GameSkin/button.png"): size,
// format and RGBA32 pixels; null for any other name.
nlohmann::json BuiltinSkinImageFields(const char* resourceName);

// The script asset and the skin, after every object of the file was made. objectAt gives the
// object made for a local ID of the file (null for none); nameOf gives the resource name of a
// local ID. False, with the problems in `errors` at `where`, when a field cannot be set.
bool FillBuiltinSkinResources(const std::function<Object*(int localID)>& objectAt,
    const std::function<const char*(int localID)>& nameOf, const JsonPath& where, BuildErrors& errors);
