#pragma once
// The texture base class; the quality settings push their anisotropic-filtering mode and mip
// skip levels to every texture.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(Texture, void, TextureSetAnisotropicFilteringMode, (int mode, bool forceUpdate));
ORVEL_ENTRY_POINT(Texture, void, TextureSetMipSkipLevels, (int levels, bool forceUpdate));
