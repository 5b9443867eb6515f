#pragma once
// The quads of the four flat render modes (billboard, stretched, horizontal, vertical): four
// vertices per particle, written in camera space straight into a dynamic-buffer chunk that the
// device draws in its quad mode. Vertex 0 is the top-left corner of an unrotated billboard, then
// top-right, bottom-right, bottom-left.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class ParticleSystemParticles;
class ParticleSystemRenderer;
struct ParticleRenderData;

// Position, normal, colour, first texture coordinate and tangent: the chunk layout of mask 47.
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA color;
    float uv[2];
    // The next sheet frame's texture coordinate, the blend towards it, 0.
    float tangent[4];
};
static_assert(sizeof(ParticleVertex) == 52, "a particle vertex is 52 bytes");

enum
{
    kParticleQuadChannelMask = 47,
    kParticleQuadsPerChunk = 5333
};

// What one draw computes once from the device, the camera and the renderer.
struct ParticleQuadSetup
{
    Matrix4x4f viewMatrix;        // V
    Matrix4x4f cameraToWorld;     // IV
    Matrix4x4f modelView;         // MV: takes the drawn store's positions to camera space
    Vector3f cameraVelocity;      // camera space
    float sizeSlope;
    float sizeOffset;
    int tilesX;
    int tilesY;
    float tileCount;
    float invTilesX;
    float invTilesY;
    Vector3f axisA;
    Vector3f axisB;
    float normalBend;
    Vector3f normalFacing;
    int renderMode;
    float cameraVelocityScale;
    float velocityScale;
    float lengthScale;
};

// Fills the camera-dependent part of `setup` (size limit, plane axes, normal terms, renderer
// settings) from `viewMatrix`, `modelView`, the camera (null: no size limit, still camera) and
// the sheet tiles.
void ComputeParticleQuadSetup(ParticleQuadSetup& setup, const ParticleSystemRenderer& renderer, Camera* camera,
    const Matrix4x4f& viewMatrix, const Matrix4x4f& modelView, int tilesX, int tilesY);

// Writes four vertices for each particle [first, first + count) of `ps` at `destination`, with the
// writer of the setup's render mode; other modes write nothing and return false.
bool WriteParticleQuads(const ParticleQuadSetup& setup, const ParticleSystemParticles& ps, const ParticleRenderData& renderData,
    ParticleVertex* destination, std::size_t first, std::size_t count);
