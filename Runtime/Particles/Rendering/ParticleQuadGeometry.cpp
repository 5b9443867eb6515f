/*
 * Builds four vertices per particle for the billboard, stretched, horizontal and vertical modes.
 * ComputeParticleQuadSetup first condenses the renderer, camera and matrices into one setup, and
 * WriteParticleQuads then picks the writer for the mode and reads nothing but that setup, the
 * store and the render data. Positions are produced in view space, with the eye at the origin. All
 * writers keep one vertex order, which the texture corners depend on.
 */
#include "Runtime/Particles/Rendering/ParticleQuadGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/Rendering/ParticleSystemRendererComponent.h"

namespace
{
    const float kDegreesToRadians = 0.0174532924f;
    const float kHalfSqrt2 = 0.70710677f;
    const float kQuarterTurn = 0.785398185f;
    const float kAxisEpsilon = 0.00001f;

    // Vectors too short to normalize become zero instead of being divided by almost nothing.
    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > kAxisEpsilon ? v / length : Vector3f::zero;
    }

    // The texture corners of one sheet frame, in vertex order.
    struct FrameCorners
    {
        float u0, u1, vBottom, vTop;
    };

    // Frames run along rows from the top of the sheet, while v grows upwards. On a 4 by 2 sheet
    // frame 5 is row 1, column 1: u from 0.25 to 0.5 and v from 0 to 0.5.
    FrameCorners CornersOfFrame(const ParticleQuadSetup& setup, std::uint32_t frame)
    {
        const std::uint32_t tilesX = std::uint32_t(setup.tilesX);
        const std::uint32_t row = frame / tilesX;
        const std::uint32_t column = frame - row * tilesX;
        FrameCorners corners;
        corners.u0 = float(column) * setup.invTilesX;
        corners.u1 = corners.u0 + setup.invTilesX;
        corners.vBottom = (1.0f - setup.invTilesY) - float(row) * setup.invTilesY;
        corners.vTop = corners.vBottom + setup.invTilesY;
        return corners;
    }

    // Texture coordinates and tangents of the four vertices, in vertex order (so a stretched
    // quad's head, vertices 0 and 3, takes u0 and its tail u1).
    void WriteQuadTexture(const ParticleQuadSetup& setup, const ParticleRenderData& renderData, std::size_t i, ParticleVertex* v)
    {
        if (!renderData.HasFrames())
        {
            // Without a sheet the whole texture is used. The tangent repeats the same corner with
            // a blend of 0, so both texture samples agree.
            static const float kCorners[4][2] = { { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 0.0f } };
            for (int k = 0; k < 4; ++k)
            {
                v[k].uv[0] = v[k].tangent[0] = kCorners[k][0];
                v[k].uv[1] = v[k].tangent[1] = kCorners[k][1];
                v[k].tangent[2] = 0.0f;
                v[k].tangent[3] = 0.0f;
            }
            return;
        }
        // The render data holds a fraction of the sheet. On 8 tiles 0.3 becomes 2.4: frame 2,
        // blended 0.4 of the way to frame 3.
        float f = renderData.frames[i] * setup.tileCount;
        // Written as a negated comparison so that NaN also ends up at 0.
        if (!(f >= 0.0f))
            f = 0.0f;
        // As a float this limit rounds to 2147483648, which still fits an unsigned 32-bit value,
        // as does the `frame + 1` used below.
        f = std::min(f, float(std::numeric_limits<std::int32_t>::max()));
        const std::uint32_t frame = std::uint32_t(f);
        const float blend = f - float(frame);
        const FrameCorners current = CornersOfFrame(setup, frame);
        const FrameCorners next = CornersOfFrame(setup, frame + 1);
        const float cu[4][2] = { { current.u0, current.vTop }, { current.u1, current.vTop }, { current.u1, current.vBottom }, { current.u0, current.vBottom } };
        const float nu[4][2] = { { next.u0, next.vTop }, { next.u1, next.vTop }, { next.u1, next.vBottom }, { next.u0, next.vBottom } };
        for (int k = 0; k < 4; ++k)
        {
            v[k].uv[0] = cu[k][0];
            v[k].uv[1] = cu[k][1];
            v[k].tangent[0] = nu[k][0];
            v[k].tangent[1] = nu[k][1];
            // The tangent carries the next frame's corner and the blend weight, leaving the mixing
            // of the two frames to the shader.
            v[k].tangent[2] = blend;
            v[k].tangent[3] = 0.0f;
        }
    }

    float ClampedSize(const ParticleQuadSetup& setup, float size, float depth)
    {
        // The limit is linear in view depth. With a slope of -2 and no offset, a particle at depth
        // -10 is held to 20; a slope of 0 makes the limit the same at every depth.
        return std::min(size, setup.sizeSlope * depth + setup.sizeOffset);
    }

    // Adds a share of the outward corner direction, turned from view to world space, to the
    // constant facing part. The setup has already weighted both.
    Vector3f VertexNormal(const ParticleQuadSetup& setup, const Vector3f& corner)
    {
        return setup.normalFacing + setup.cameraToWorld.MultiplyVector3(corner) * setup.normalBend;
    }

    void WriteCorners(const ParticleQuadSetup& setup, const Vector3f positions[4], const Vector3f corners[4], ColorRGBA color, ParticleVertex* v)
    {
        for (int k = 0; k < 4; ++k)
        {
            v[k].position = positions[k];
            v[k].normal = VertexNormal(setup, corners[k]);
            v[k].color = color;
        }
    }

    void WriteBillboardQuads(const ParticleQuadSetup& setup, const ParticleSystemParticles& ps, const ParticleRenderData& renderData,
        ParticleVertex* v, std::size_t first, std::size_t end)
    {
        for (std::size_t i = first; i < end; ++i, v += 4)
        {
            const Vector3f p = setup.modelView.MultiplyPoint3(ps.position[i]);
            const float h = ClampedSize(setup, renderData.sizes[i], p.z) * 0.5f;
            const float c = std::cos(ps.rotation[i]);
            const float q = std::sin(ps.rotation[i]);
            // At rotation 0 the corners are (-1, 1), (1, 1), (1, -1) and (-1, -1), starting top
            // left to match the texture order. Times half the size, they give a quad whose side
            // equals the size. Growing rotation turns it clockwise.
            const Vector3f d0(q - c, q + c, 0.0f);
            const Vector3f d1(q + c, c - q, 0.0f);
            const Vector3f corners[4] = { d0, d1, -d0, -d1 };
            const Vector3f positions[4] = { p + corners[0] * h, p + corners[1] * h, p + corners[2] * h, p + corners[3] * h };
            WriteCorners(setup, positions, corners, renderData.colors[i], v);
            WriteQuadTexture(setup, renderData, i, v);
        }
    }

    void WriteStretchedQuads(const ParticleQuadSetup& setup, const ParticleSystemParticles& ps, const ParticleRenderData& renderData,
        ParticleVertex* v, std::size_t first, std::size_t end)
    {
        for (std::size_t i = first; i < end; ++i, v += 4)
        {
            const Vector3f p = setup.modelView.MultiplyPoint3(ps.position[i]);
            const float size = renderData.sizes[i];
            const float h = ClampedSize(setup, size, p.z) * 0.5f;
            // Both terms are in view space: the particle's velocity through the model-view matrix,
            // the camera's from the setup.
            const Vector3f velocity = setup.modelView.MultiplyVector3(ps.velocity[i] + ps.animatedVelocity[i]) -
                setup.cameraVelocity * setup.cameraVelocityScale;
            const float speedSquared = SqrMagnitude(velocity);
            // A particle that hardly moves keeps its tail on its head, which leaves a quad without
            // area.
            Vector3f tail = p;
            Vector3f width(1.0f, 0.0f, 0.0f);
            if (speedSquared > kAxisEpsilon)
            {
                const float speed = std::sqrt(speedSquared);
                // The trail is speed * velocityScale + lengthScale * size long. Speed 4, scales
                // 0.5 and 2 and size 1 give a factor of 0.5 + 2 / 4 = 1, so a trail of 4. The
                // unclamped size is used here; the clamp affects only the width.
                tail = p - velocity * (setup.velocityScale + setup.lengthScale * size / speed);
                // The eye is at the origin, so this is the normal of the plane through the eye,
                // head and tail, and widening along it turns the quad's broad side to the viewer.
                // If the motion points straight along the line of sight, the product vanishes and
                // the quad collapses.
                const Vector3f across = Cross(tail, p);
                const float length = std::sqrt(across.x * across.x + across.y * across.y);
                width = length > 0.0f ? Vector3f(across.x / length, across.y / length, 0.0f) : Vector3f::zero;
            }
            const Vector3f corners[4] = { width, width, -width, -width };
            const Vector3f positions[4] = { p + width * h, tail + width * h, tail - width * h, p - width * h };
            WriteCorners(setup, positions, corners, renderData.colors[i], v);
            WriteQuadTexture(setup, renderData, i, v);
        }
    }

    void WritePlaneQuads(const ParticleQuadSetup& setup, const ParticleSystemParticles& ps, const ParticleRenderData& renderData,
        ParticleVertex* v, std::size_t first, std::size_t end)
    {
        for (std::size_t i = first; i < end; ++i, v += 4)
        {
            const Vector3f p = setup.modelView.MultiplyPoint3(ps.position[i]);
            const float h = ClampedSize(setup, renderData.sizes[i], p.z) * 0.5f;
            // The extra eighth of a full turn puts the first corner between the two axes, so an
            // unrotated quad has its edges along them.
            const float phi = ps.rotation[i] + kQuarterTurn;
            const float c = std::cos(phi);
            const float q = std::sin(phi);
            const Vector3f e1 = setup.axisA * c + setup.axisB * q;
            // `e1` turned by a right angle within the plane; the other two corners are the
            // negatives.
            const Vector3f e2 = setup.axisB * c - setup.axisA * q;
            const Vector3f corners[4] = { e1, e2, -e1, -e2 };
            const Vector3f positions[4] = { p + e1 * h, p + e2 * h, p - e1 * h, p - e2 * h };
            WriteCorners(setup, positions, corners, renderData.colors[i], v);
            WriteQuadTexture(setup, renderData, i, v);
        }
    }
}

void ComputeParticleQuadSetup(ParticleQuadSetup& setup, const ParticleSystemRenderer& renderer, Camera* camera,
    const Matrix4x4f& viewMatrix, const Matrix4x4f& modelView, int tilesX, int tilesY)
{
    setup.viewMatrix = viewMatrix;
    // A view matrix that cannot be inverted falls back to identity, so the normals below still
    // have a defined matrix to use.
    if (!InvertMatrix4x4Affine(viewMatrix, setup.cameraToWorld))
        setup.cameraToWorld = Matrix4x4f::identity;
    setup.modelView = modelView;
    setup.renderMode = renderer.GetRenderMode();
    setup.cameraVelocityScale = renderer.GetCameraVelocityScale();
    setup.velocityScale = renderer.GetVelocityScale();
    setup.lengthScale = renderer.GetLengthScale();

    // Maximum size: the world width of the viewport at the near plane, times the setting; for a
    // perspective camera scaled with depth (z is negative in front of the camera).
    setup.sizeSlope = 0.0f;
    // The starting values mean no limit, and they stay in force without a camera or with a
    // perspective near plane that is not positive.
    setup.sizeOffset = std::numeric_limits<float>::max();
    setup.cameraVelocity = Vector3f::zero;
    if (camera != nullptr)
    {
        const Rectf viewport = camera->GetPixelViewport(false);
        const float nearClip = camera->GetNear();
        const Vector3f left = camera->ScreenToWorldPoint(Vector3f(viewport.x, viewport.y, nearClip));
        const Vector3f right = camera->ScreenToWorldPoint(Vector3f(viewport.x + viewport.width, viewport.y, nearClip));
        const float width = Magnitude(right - left);
        if (camera->GetOrthographic())
            setup.sizeOffset = width * renderer.GetMaxParticleSize();
        else if (nearClip > 0.0f)
        {
            // The width visible grows in proportion to depth, so the near-plane limit is divided
            // by the near distance. A width of 2 at near 0.5 with a maximum size of 0.5 gives -2;
            // the minus sign cancels the negative depth in front of the camera.
            setup.sizeSlope = -(width * renderer.GetMaxParticleSize()) / nearClip;
            setup.sizeOffset = 0.0f;
        }
        // Moved to view space to match the particle velocities it is subtracted from.
        setup.cameraVelocity = viewMatrix.MultiplyVector3(camera->GetVelocity());
    }

    // At least one tile each way, since both counts are used as divisors.
    setup.tilesX = std::max(tilesX, 1);
    setup.tilesY = std::max(tilesY, 1);
    setup.tileCount = float(setup.tilesX) * float(setup.tilesY);
    setup.invTilesX = 1.0f / float(setup.tilesX);
    setup.invTilesY = 1.0f / float(setup.tilesY);

    setup.axisA = Vector3f::zero;
    setup.axisB = Vector3f::zero;
    if (setup.renderMode == kRenderHorizontal)
    {
        // World -x and +z as seen in view space. With the quarter turn in WritePlaneQuads the
        // first corner then lies towards -x and +z, the top left when viewed from above.
        setup.axisA = viewMatrix.MultiplyVector3(Vector3f(-1.0f, 0.0f, 0.0f));
        setup.axisB = viewMatrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    }
    else if (setup.renderMode == kRenderVertical)
    {
        setup.axisB = viewMatrix.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
        const Vector3f z = viewMatrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        // Builds a level world direction that follows the camera's heading, so the quad stands
        // upright and turns only about y. For an unturned camera `z` is (0, 0, -1) and the
        // direction is (-1, 0, 0), the same side as in the horizontal mode. It is zero when `z`
        // has neither x nor z to work with.
        setup.axisA = viewMatrix.MultiplyVector3(NormalizeOrZero(Vector3f(z.z, 0.0f, -z.x)));
    }

    // A normal direction of 1 means 90 degrees, which leaves only the facing part; 0 leaves only
    // the corner part, so the normals fan outwards. Billboard corners have length sqrt 2, and the
    // extra factor brings them back to unit length.
    const float alpha = renderer.GetNormalDirection() * 90.0f * kDegreesToRadians;
    setup.normalBend = std::cos(alpha) * (setup.renderMode == kRenderBillboard ? kHalfSqrt2 : 1.0f);
    Vector3f facing;
    if (setup.renderMode == kRenderHorizontal || setup.renderMode == kRenderVertical)
        facing = NormalizeOrZero(Cross(setup.axisA, setup.axisB));
    else
        facing = setup.cameraToWorld.GetAxisZ();
    setup.normalFacing = facing * std::sin(alpha);
}

// `first` indexes the particles only; `destination` points at the first vertex to write and needs
// room for `count * 4`. For a mode without quads it returns false and leaves the destination
// untouched.
bool WriteParticleQuads(const ParticleQuadSetup& setup, const ParticleSystemParticles& ps, const ParticleRenderData& renderData,
    ParticleVertex* destination, std::size_t first, std::size_t count)
{
    const std::size_t end = first + count;
    switch (setup.renderMode)
    {
        case kRenderBillboard:
            WriteBillboardQuads(setup, ps, renderData, destination, first, end);
            return true;
        case kRenderStretched:
            WriteStretchedQuads(setup, ps, renderData, destination, first, end);
            return true;
        case kRenderHorizontal:
        case kRenderVertical:
            WritePlaneQuads(setup, ps, renderData, destination, first, end);
            return true;
        default:
            return false;
    }
}
