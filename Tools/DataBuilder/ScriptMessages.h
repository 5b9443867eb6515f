#pragma once
// What the build's script assemblies define that the player must know before it runs: whether any
// of their classes has a method named after one of the mouse messages (the build settings'
// "usesOnMouseEvents", which has the player loop send them each frame); and the constant texts of
// the sprite kit's names class and of the game's names class, which descriptions may name instead
// of repeating them.
//
// Assemblies are read as metadata only (their method table), without starting the managed
// runtime or loading anything they reference, so a build needs no runtime of its own.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The seven mouse messages, in the order a frame sends them.
extern const char* const kMouseMessageNames[7];

// True when a method of some class in the assembly at `path` has one of the mouse messages'
// names. False with `error` set when the file is no readable assembly.
bool AssemblyDefinesMouseMessages(const std::string& path, bool& defines, std::string& error);

// The class whose constant strings descriptions may name ({"kitText": "<constant>"}).
extern const char* const kKitTextsClassName;

// Adds to `texts` every constant string field of kKitTextsClassName (no namespace) in the
// assembly at `path`, by field name; an assembly without that class adds nothing. False with
// `error` set when the file is no readable assembly.
bool AssemblyKitTexts(const std::string& path, std::map<std::string, std::string>& texts, std::string& error);

// The game's shared names (tags, layers, resource paths, object names), which descriptions may
// name ({"gameName": "<constant>"}) so that the game's scripts and its content share one text.
extern const char* const kGameNamesClassName;

// The same for kGameNamesClassName.
bool AssemblyGameNames(const std::string& path, std::map<std::string, std::string>& names, std::string& error);

// Adds to `texts` every constant string field of the class `className` (no namespace) in the
// assembly at `path`, by field name. False with `error` set when the file is no readable assembly.
bool AssemblyConstantStrings(const std::string& path, const char* className, std::map<std::string, std::string>& texts,
    std::string& error);
// The same for the class's constant int fields.
bool AssemblyConstantInts(const std::string& path, const char* className, std::map<std::string, std::int32_t>& values,
    std::string& error);
