#pragma once
// Turning an object's lights into the device's built-in shader values before a pass is applied:
// the spherical-harmonics vectors, the packed per-vertex lights of a forward base pass, the main
// light, and the fixed-function lights of a vertex-lit pass.

struct ObjectLightBlock;
struct VisibleRendererNode;
class GfxDevice;
class Light;

// Writes orvel_SHAr/g/b, orvel_SHBr/g/b and orvel_SHC from 27 coefficient floats (coefficient k's
// rgb at 3k..3k+2). An all-zero block gives zero vectors and orvel_SHC = (0, 0, 0, 1).
void SetSHConstants(const float sh[27], GfxDevice& device);

// A forward base pass: the block's spherical harmonics, its vertex lights (VERTEXLIGHT_ON off when
// it has none) and its main light (_LightColor0 black when it has none).
void SetupForwardBaseLights(const ObjectLightBlock& block, GfxDevice& device);

// A vertex-lit pass: the first min(count, device maximum) lights become the fixed-function lights,
// the rest are disabled.
void SetupVertexLights(int count, Light* const* lights, GfxDevice& device);

// Adds one light, seen from the object of `node`, into a 27-float coefficient block with `weight`.
void AddLightToSH(const VisibleRendererNode& node, const Light& light, float sh[27], float weight);

// One additive per-pixel light pass: its position or direction, texture matrix, keyword, and
// colour times `fade`.
void SetupForwardAddLight(const Light& light, float fade, GfxDevice& device);

// The light's colour with red, green and blue in the active colour space (alpha unchanged).
struct ColorRGBAf;
ColorRGBAf LightColorInActiveSpace(const ColorRGBAf& color);
