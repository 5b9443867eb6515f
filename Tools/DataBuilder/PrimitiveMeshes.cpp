#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
    // Longitude segments (a multiple of 4, so vertices lie on the x and z extremes) and latitude
    // rings of the round shapes (even, so one ring is the equator).
    const int kSegments = 24;
    const int kSphereRings = 16;

    struct Builder
    {
        std::vector<Vector3f> positions;
        std::vector<Vector3f> normals;
        std::vector<Vector2f> uvs;
        std::vector<std::int32_t> triangles;

        int Add(const Vector3f& position, const Vector3f& normal, const Vector2f& uv)
        {
            positions.push_back(position);
            normals.push_back(normal);
            uvs.push_back(uv);
            return int(positions.size()) - 1;
        }

        // Wound so the face normal agrees with the vertices' normals; a triangle without area
        // (the pole of a sphere) is left out.
        void Triangle(int a, int b, int c)
        {
            const Vector3f face = Cross(positions[std::size_t(b)] - positions[std::size_t(a)],
                positions[std::size_t(c)] - positions[std::size_t(a)]);
            if (SqrMagnitude(face) == 0.0f)
                return;
            const Vector3f normal = normals[std::size_t(a)] + normals[std::size_t(b)] + normals[std::size_t(c)];
            if (Dot(face, normal) < 0.0f)
                std::swap(b, c);
            triangles.insert(triangles.end(), { a, b, c });
        }

        void Quad(int a, int b, int c, int d)
        {
            Triangle(a, b, c);
            Triangle(a, c, d);
        }

        nlohmann::json StoredFields() const;
    };

    // Static layout: Vertex (0x01), Normal (0x02) and TexCoord0 (0x08) interleaved in stream 0.
    const int kChannelMask = 0x0B;
    const int kStride = 32;

    nlohmann::json Box(const Vector3f& low, const Vector3f& high)
    {
        const Vector3f centre = (low + high) * 0.5f, extent = (high - low) * 0.5f;
        return { { "m_Center", { centre.x, centre.y, centre.z } }, { "m_Extent", { extent.x, extent.y, extent.z } } };
    }

    template<class T>
    void AppendBytes(nlohmann::json& bytes, const T& value)
    {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (unsigned char b : raw)
            bytes.push_back(int(b));
    }

    nlohmann::json Builder::StoredFields() const
    {
        Vector3f low = positions.front(), high = positions.front();
        for (const Vector3f& p : positions)
        {
            low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        nlohmann::json vertexBytes = nlohmann::json::array();
        for (std::size_t i = 0; i < positions.size(); ++i)
        {
            AppendBytes(vertexBytes, positions[i]);
            AppendBytes(vertexBytes, normals[i]);
            AppendBytes(vertexBytes, uvs[i]);
        }
        nlohmann::json indexBytes = nlohmann::json::array();
        for (std::int32_t index : triangles)
            AppendBytes(indexBytes, std::uint16_t(index));

        // (stream, offset, format 0 = float, dimension) of Vertex, Normal, Color, TexCoord0,
        // TexCoord1, Tangent; absent channels are all zero.
        const nlohmann::json channels = nlohmann::json::array({ { 0, 0, 0, 3 }, { 0, 12, 0, 3 }, { 0, 0, 0, 0 }, { 0, 24, 0, 2 },
            { 0, 0, 0, 0 }, { 0, 0, 0, 0 } });
        nlohmann::json streams = nlohmann::json::array();
        streams.push_back({ { "channelMask", kChannelMask }, { "offset", 0 }, { "stride", kStride } });
        for (int s = 1; s < 4; ++s)
            streams.push_back(nlohmann::json::object());
        nlohmann::json channelList = nlohmann::json::array();
        for (const nlohmann::json& c : channels)
            channelList.push_back({ { "stream", c[0] }, { "offset", c[1] }, { "format", c[2] }, { "dimension", c[3] } });

        const nlohmann::json bounds = Box(low, high);
        nlohmann::json subMesh = { { "firstByte", 0 }, { "indexCount", triangles.size() }, { "topology", 0 },
            { "firstVertex", 0 }, { "vertexCount", positions.size() }, { "localAABB", bounds } };
        return { { "m_SubMeshes", nlohmann::json::array({ subMesh }) }, { "m_MeshCompression", 0 }, { "m_StreamCompression", 0 },
            { "m_IsReadable", true }, { "m_KeepVertices", false }, { "m_KeepIndices", false }, { "m_IndexBuffer", indexBytes },
            { "m_VertexData",
                { { "m_CurrentChannels", kChannelMask }, { "m_VertexCount", positions.size() }, { "m_Channels", channelList },
                    { "m_Streams", streams }, { "m_DataSize", vertexBytes } } },
            { "m_LocalAABB", bounds } };
    }

    // Cosine and sine of a fraction of a turn, exact at the quarter turns so the round shapes'
    // bounds are exactly their radius.
    void TurnCosSin(int step, int steps, float& c, float& s)
    {
        if ((step * 4) % steps == 0)
        {
            static const float kQuarter[4][2] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
            const int quarter = ((step * 4) / steps) % 4;
            c = kQuarter[quarter][0];
            s = kQuarter[quarter][1];
            return;
        }
        const double angle = 2.0 * 3.14159265358979323846 * double(step) / double(steps);
        c = float(std::cos(angle));
        s = float(std::sin(angle));
    }

    // One ring of a shape of revolution about the y axis: its radius, height, the normal's
    // radial and vertical parts, and its texture row.
    struct Ring
    {
        float radius, y, normalRadial, normalY, v;
    };

    // Rings from bottom to top swept around y; the seam's vertices are repeated so u runs 0..1.
    void Lathe(Builder& builder, const std::vector<Ring>& rings)
    {
        const int first = int(builder.positions.size());
        for (const Ring& ring : rings)
            for (int s = 0; s <= kSegments; ++s)
            {
                float c, sn;
                TurnCosSin(s % kSegments, kSegments, c, sn);
                builder.Add(Vector3f(ring.radius * c, ring.y, ring.radius * sn),
                    Vector3f(ring.normalRadial * c, ring.normalY, ring.normalRadial * sn),
                    Vector2f(float(s) / float(kSegments), ring.v));
            }
        const int row = kSegments + 1;
        for (int r = 0; r + 1 < int(rings.size()); ++r)
            for (int s = 0; s < kSegments; ++s)
            {
                const int a = first + r * row + s;
                builder.Quad(a, a + 1, a + row + 1, a + row);
            }
    }

    void MakeSphere(Builder& builder)
    {
        std::vector<Ring> rings;
        // Latitude -90 + 180 r / kSphereRings degrees, as steps of a turn of 4 * kSphereRings
        // (offset by whole turns to stay positive): cos gives the ring's radius, sin its height.
        for (int r = 0; r <= kSphereRings; ++r)
        {
            float c, s;
            TurnCosSin(r * 2 - kSphereRings + 8 * kSphereRings, 4 * kSphereRings, c, s);
            rings.push_back({ 0.5f * c, 0.5f * s, c, s, float(r) / float(kSphereRings) });
        }
        Lathe(builder, rings);
    }

    void MakeCapsule(Builder& builder)
    {
        // Two hemispheres of radius 0.5 whose centres are 1 apart, joined by a straight side.
        const int half = kSphereRings / 2;
        std::vector<Ring> rings;
        for (int r = 0; r <= kSphereRings; ++r)
        {
            float c, s;
            TurnCosSin(r * 2 - kSphereRings + 8 * kSphereRings, 4 * kSphereRings, c, s);
            const float centre = r <= half ? -0.5f : 0.5f;
            // v follows the height over the whole length of 2.
            const float y = centre + 0.5f * s;
            rings.push_back({ 0.5f * c, y, c, s, (y + 1.0f) / 2.0f });
            // The equator appears twice, once for each hemisphere.
            if (r == half)
                rings.push_back({ 0.5f, 0.5f, 1.0f, 0.0f, 0.75f });
        }
        Lathe(builder, rings);
    }

    void MakeCylinder(Builder& builder)
    {
        Lathe(builder, { { 0.5f, -1.0f, 1.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 1.0f, 0.0f, 1.0f } });
        // Caps: a fan around a centre vertex, UVs the disc mapped onto the unit square.
        for (const float y : { -1.0f, 1.0f })
        {
            const Vector3f normal(0, y, 0);
            const int centre = builder.Add(Vector3f(0, y, 0), normal, Vector2f(0.5f, 0.5f));
            for (int s = 0; s < kSegments; ++s)
            {
                float c, sn;
                TurnCosSin(s, kSegments, c, sn);
                builder.Add(Vector3f(0.5f * c, y, 0.5f * sn), normal, Vector2f(0.5f + 0.5f * c, 0.5f + 0.5f * sn));
            }
            for (int s = 0; s < kSegments; ++s)
                builder.Triangle(centre, centre + 1 + s, centre + 1 + (s + 1) % kSegments);
        }
    }

    void MakeCube(Builder& builder)
    {
        // Each face: its normal and the face's up direction; right = up x (-normal), the
        // direction seen as rightwards from outside.
        const Vector3f faces[6][2] = { { Vector3f(0, 0, -1), Vector3f(0, 1, 0) }, { Vector3f(0, 0, 1), Vector3f(0, 1, 0) },
            { Vector3f(-1, 0, 0), Vector3f(0, 1, 0) }, { Vector3f(1, 0, 0), Vector3f(0, 1, 0) },
            { Vector3f(0, 1, 0), Vector3f(0, 0, 1) }, { Vector3f(0, -1, 0), Vector3f(0, 0, -1) } };
        for (const auto& face : faces)
        {
            const Vector3f normal = face[0], up = face[1];
            const Vector3f right = Cross(up, -normal);
            const Vector3f centre = normal * 0.5f;
            const int a = builder.Add(centre - right * 0.5f - up * 0.5f, normal, Vector2f(0, 0));
            const int b = builder.Add(centre + right * 0.5f - up * 0.5f, normal, Vector2f(1, 0));
            const int c = builder.Add(centre + right * 0.5f + up * 0.5f, normal, Vector2f(1, 1));
            const int d = builder.Add(centre - right * 0.5f + up * 0.5f, normal, Vector2f(0, 1));
            builder.Quad(a, b, c, d);
        }
    }

    void MakeQuad(Builder& builder)
    {
        const Vector3f normal(0, 0, -1);
        const int a = builder.Add(Vector3f(-0.5f, -0.5f, 0), normal, Vector2f(0, 0));
        const int b = builder.Add(Vector3f(0.5f, -0.5f, 0), normal, Vector2f(1, 0));
        const int c = builder.Add(Vector3f(0.5f, 0.5f, 0), normal, Vector2f(1, 1));
        const int d = builder.Add(Vector3f(-0.5f, 0.5f, 0), normal, Vector2f(0, 1));
        builder.Quad(a, b, c, d);
    }

    void MakePlane(Builder& builder)
    {
        const int cells = 10;
        const Vector3f normal(0, 1, 0);
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                builder.Add(Vector3f(float(x) - 5.0f, 0, float(z) - 5.0f), normal,
                    Vector2f(float(x) / float(cells), float(z) / float(cells)));
        const int row = cells + 1;
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x)
            {
                const int a = z * row + x;
                builder.Quad(a, a + 1, a + row + 1, a + row);
            }
    }

    struct Shape
    {
        const char* name;
        void (*make)(Builder&);
    };

    const Shape kShapes[] = {
        { "Cube.fbx", &MakeCube },
        { "New-Cylinder.fbx", &MakeCylinder },
        { "New-Sphere.fbx", &MakeSphere },
        { "New-Capsule.fbx", &MakeCapsule },
        { "New-Plane.fbx", &MakePlane },
        { "Quad.fbx", &MakeQuad },
        { "Sphere.fbx", &MakeSphere },
        { "Cylinder.fbx", &MakeCylinder },
        { "Plane.fbx", &MakePlane },
        { "Capsule.fbx", &MakeCapsule },
    };
}

const std::vector<std::string>& GetPrimitiveMeshNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Shape& shape : kShapes)
            list.push_back(shape.name);
        return list;
    }();
    return names;
}

nlohmann::json PrimitiveMeshFields(const std::string& name)
{
    for (const Shape& shape : kShapes)
        if (name == shape.name)
        {
            Builder builder;
            shape.make(builder);
            return builder.StoredFields();
        }
    return nullptr;
}
