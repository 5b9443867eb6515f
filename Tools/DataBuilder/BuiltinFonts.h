#pragma once
// The built-in font's four objects in the built-in resource file, filled after the builder made
// them: the font shader's source, the material that draws the glyph texture with that shader,
// and the dynamic font over the font file the fonts name (BuiltinFontResources.h), linked to its
// material and texture (whose Alpha8 image the font makes when it wakes up). Text laid out
// without a font draws with them.
//
// Everything is set through the stored fields (TypeTreeFields.h), and the font's file and metrics
// through the fonts' entry points, so the builder names no engine library.

#include <functional>
#include <string>

#include "Tools/DataBuilder/BuildErrors.h"

class Object;

// objectAt gives the object made for a local ID of the file (null for none). Objects that were
// not made (their class has no code in the program) are left out. False, with the problems in
// `errors` at `where`, when a field cannot be set or the font file cannot be read.
bool FillBuiltinFontResources(const std::function<Object*(int localID)>& objectAt, const JsonPath& where,
    BuildErrors& errors);

// The system font folder of the bundle ("SystemFonts" beside "Data", GetFonts.h): links named
// after the phone's known font files to the system's font files of the same shapes (the Sans of
// the "Arial" metrics for the Arial files, a monospaced face for Courier New, serif faces for
// Times New Roman and Georgia, a Sans for the Helvetica files). A target that is not installed
// gets no link. False, with the problem described, when a link cannot be made.
bool WriteSystemFontLinks(const std::string& applicationFolder, std::string& problem);
