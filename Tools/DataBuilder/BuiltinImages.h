#pragma once
// The built-in resource file's textures that are drawn by code (RGBA32, bottom row first):
//   "Soft.psd"            64 x 64: white, its alpha falling smoothly from 1 at the centre to 0 at
//                         the edge (the spot lights' default cookie)
//   "WarningSign.psd"     64 x 64: a yellow warning triangle with a dark exclamation mark
//   "EscToExit_back.png"  256 x 32: the full-screen exit hint's dark, half-transparent bar
//   "EscToExit_text.png"  256 x 32: the words "ESC TO EXIT" in white block capitals, on clear, to
//                         lie over the bar
// The fields of any other name are null.

#include <nlohmann/json.hpp>

nlohmann::json BuiltinImageFields(const char* resourceName);
