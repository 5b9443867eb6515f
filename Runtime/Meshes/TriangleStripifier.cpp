/*
 * Converts triangle strips to lists and lists to strips. The first direction runs through one
 * walker that skips degenerate positions and undoes the alternating winding. For the other,
 * TriangleAdjacency links triangles across shared edges, Stripify repeatedly picks an unused start
 * triangle, and ComputeBestStrip keeps the longest of three trials grown by TrackStrip. m_Used
 * carries the consumed triangles from one strip to the next. ConnectAllStrips works on the strips
 * Stripify stored, so it has to run after it.
 */
#include "Runtime/Meshes/TriangleStripifier.h"

#include "Runtime/Meshes/RadixSort.h"

#include <algorithm>

// ---- Strips to triangles ----------------------------------------------------------------------

namespace
{
    template<class In>
    bool IsDegenerate(const In* s, int i)
    {
        return s[i] == s[i + 1] || s[i] == s[i + 2] || s[i + 1] == s[i + 2];
    }

    template<class In>
    int CountTriangles(const In* strip, int length)
    {
        int count = 0;
        // Written as i + 2 < length so that lengths below 3 give no triangles; a length of 5 gives
        // three positions to test.
        for (int i = 0; i + 2 < length; ++i)
            count += IsDegenerate(strip, i) ? 0 : 1;
        return count;
    }

    // Calls emit(a, b, c) for every triangle, wound as the strip position's parity says.
    template<class In, class Emit>
    void ForEachStripTriangle(const In* s, int length, Emit emit)
    {
        for (int i = 0; i + 2 < length; ++i)
        {
            // A skipped position still advances i, so the parity of the later triangles holds; the
            // joins between strips depend on this.
            if (IsDegenerate(s, i))
                continue;
            // The strip 0 1 2 3 gives (0, 1, 2) at position 0 and (2, 1, 3) at position 1, both
            // facing the same way.
            if (i & 1)
                emit(s[i + 1], s[i], s[i + 2]);
            else
                emit(s[i], s[i + 1], s[i + 2]);
        }
    }

    template<class In, class Out>
    void ToTriangles(const In* strip, int length, Out* out)
    {
        ForEachStripTriangle(strip, length, [&out](In a, In b, In c) {
            *out++ = Out(a);
            *out++ = Out(b);
            *out++ = Out(c);
        });
    }

    template<class In>
    void AppendAsTriangles(const In* strip, int length, std::vector<std::int32_t>& out)
    {
        const std::size_t start = out.size();
        // The count uses the same degenerate test as the walker, so the raw writes fill the new
        // space exactly. Resizing may move the storage, so data() is taken afterwards and the
        // strip must not point into out.
        out.resize(start + std::size_t(CountTriangles(strip, length)) * 3);
        ToTriangles(strip, length, out.data() + start);
    }
}

int CountStripTriangles(const std::uint16_t* strip, int length) { return CountTriangles(strip, length); }
int CountStripTriangles32(const std::uint32_t* strip, int length) { return CountTriangles(strip, length); }

void StripToTriangles(const std::uint16_t* strip, int length, std::uint16_t* out) { ToTriangles(strip, length, out); }
void StripToTriangles16To32(const std::uint16_t* strip, int length, std::uint32_t* out) { ToTriangles(strip, length, out); }
void StripToTriangles32(const std::uint32_t* strip, int length, std::uint32_t* out) { ToTriangles(strip, length, out); }

void AppendStrip16AsTriangles(const std::uint16_t* strip, int length, std::vector<std::int32_t>& out)
{
    AppendAsTriangles(strip, length, out);
}

void AppendStripAsTriangles(const std::int32_t* strip, int length, std::vector<std::int32_t>& out)
{
    AppendAsTriangles(strip, length, out);
}

// ---- Adjacency --------------------------------------------------------------------------------

int TriangleAdjacency::FindEdge(const Triangle& t, std::uint32_t a, std::uint32_t b)
{
    // Direction is ignored, and the lowest matching edge number wins: triangle (5, 5, 7) answers 1
    // for (5, 7), although edge 2 matches too.
    auto same = [a, b](std::uint32_t x, std::uint32_t y) { return (x == a && y == b) || (x == b && y == a); };
    if (same(t.vertices[0], t.vertices[1]))
        return 0;
    if (same(t.vertices[0], t.vertices[2]))
        return 1;
    if (same(t.vertices[1], t.vertices[2]))
        return 2;
    return -1;
}

bool TriangleAdjacency::UpdateLink(std::uint32_t first, std::uint32_t second, std::uint32_t a, std::uint32_t b)
{
    Triangle& t0 = m_Triangles[first];
    Triangle& t1 = m_Triangles[second];
    const int e0 = FindEdge(t0, a, b);
    const int e1 = FindEdge(t1, a, b);
    if (e0 < 0 || e1 < 0)
        return false;
    // Both sides are linked, each storing the other's triangle and edge. Triangle 6 through its
    // edge 2 is stored as 0x80000006, which is negative, so a missing link must be tested as == -1
    // and not as < 0. No real link equals -1, as that would need edge number 3. Triangle indices
    // have to stay below 2^30.
    t0.links[e0] = std::int32_t(second | (std::uint32_t(e1) << 30));
    t1.links[e1] = std::int32_t(first | (std::uint32_t(e0) << 30));
    return true;
}

bool TriangleAdjacency::Init(const std::int32_t* indices, int triangleCount)
{
    m_Triangles.assign(std::size_t(triangleCount), Triangle());
    const std::uint32_t edgeCount = std::uint32_t(triangleCount) * 3;
    std::vector<std::uint32_t> smaller(edgeCount), larger(edgeCount), owner(edgeCount);
    for (int t = 0; t < triangleCount; ++t)
    {
        Triangle& triangle = m_Triangles[std::size_t(t)];
        for (int k = 0; k < 3; ++k)
        {
            triangle.vertices[k] = std::uint32_t(indices[3 * t + k]);
            triangle.links[k] = -1;
        }
        const std::uint32_t* v = triangle.vertices;
        const std::uint32_t pairs[3][2] = { { v[0], v[1] }, { v[0], v[2] }, { v[1], v[2] } };
        for (int k = 0; k < 3; ++k)
        {
            const std::size_t e = std::size_t(t) * 3 + std::size_t(k);
            // Ordering the two ends makes both directions of an edge equal: 3 to 7 and 7 to 3 are
            // stored as smaller 3, larger 7.
            smaller[e] = std::min(pairs[k][0], pairs[k][1]);
            larger[e] = std::max(pairs[k][0], pairs[k][1]);
            owner[e] = std::uint32_t(t);
        }
    }

    // Equal edges become neighbours in (larger, smaller, triangle) order.
    RadixSort sorter;
    // The key sorted last is the primary one; the earlier orders survive as tie-breaks only
    // because the sort is stable and starts from the previous ranks. One sorter must therefore
    // serve all three calls.
    sorter.SortUnsigned(owner.data(), edgeCount);
    sorter.SortUnsigned(smaller.data(), edgeCount);
    const std::uint32_t* ranks = sorter.SortUnsigned(larger.data(), edgeCount);

    std::uint32_t i = 0;
    while (i < edgeCount)
    {
        const std::uint32_t e = ranks[i];
        std::uint32_t j = i + 1;
        while (j < edgeCount && smaller[ranks[j]] == smaller[e] && larger[ranks[j]] == larger[e])
            ++j;
        const std::uint32_t run = j - i;
        if (run > 2)
            return false; // an edge of more than two triangles
        // A run of 1 is a border edge and keeps its -1 links. A triangle with two equal indices
        // can pair with itself: (5, 5, 7) yields the edge (5, 7) twice. TrackStrip does not follow
        // such a link, since the triangle is already marked used.
        if (run == 2 && !UpdateLink(owner[e], owner[ranks[i + 1]], smaller[e], larger[e]))
            return false;
        i = j;
    }
    return true;
}

// ---- Stripifier -------------------------------------------------------------------------------

namespace
{
    // The triangle holds the directed edge; its directed edges are A->B, C->A and B->C.
    bool HasDirectedEdge(const TriangleAdjacency::Triangle& t, std::uint32_t from, std::uint32_t to)
    {
        const std::uint32_t* v = t.vertices;
        return (v[0] == from && v[1] == to) || (v[2] == from && v[0] == to) || (v[1] == from && v[2] == to);
    }
}

// Grows a strip from the given triangle across the edge (a, b), writing the indices and the
// visited triangles to the caller's buffers and marking them in `used`, not in m_Used. Parity is
// that of the current triangle's strip position. The result counts indices, two more than the
// triangles visited.
int TriangleStripifier::TrackStrip(std::uint32_t triangle, std::uint32_t a, std::uint32_t b, int parity,
    std::uint32_t* strip, std::uint32_t* triangles, std::vector<std::uint8_t>& used) const
{
    const std::vector<TriangleAdjacency::Triangle>& all = m_Adjacency.GetTriangles();
    int length = 0;
    int triangleCount = 0;
    strip[length++] = a;
    strip[length++] = b;
    while (true)
    {
        const TriangleAdjacency::Triangle& t = all[triangle];
        const int edge = TriangleAdjacency::FindEdge(t, a, b);
        if (edge < 0)
            break;
        // The vertex off the edge: C for (A, B), B for (A, C), A for (B, C).
        const std::uint32_t c = t.vertices[2 - edge];
        strip[length++] = c;
        triangles[triangleCount++] = triangle;
        used[triangle] = 1;

        // The next triangle must share the last two indices of the strip, so only the edge (b, c)
        // can continue it.
        const int next = TriangleAdjacency::FindEdge(t, b, c);
        const std::int32_t link = next >= 0 ? t.links[next] : -1;
        parity ^= 1;
        if (link == -1)
            break;
        const std::uint32_t neighbour = std::uint32_t(TriangleAdjacency::LinkTriangle(link));
        if (used[neighbour])
            break;
        // At an odd position the strip b, c, x unfolds as (c, b, x), so the neighbour must hold
        // c->b; at an even one it must hold b->c. A neighbour wound the other way would come out
        // flipped, so the strip ends there.
        const bool wound = parity ? HasDirectedEdge(all[neighbour], c, b) : HasDirectedEdge(all[neighbour], b, c);
        if (!wound)
            break;
        triangle = neighbour;
        a = b;
        b = c;
    }
    return length;
}

// Tries each edge of the start triangle, growing the strip forward and then backward, stores the
// longest result and answers how many triangles it consumed. The start triangle must be unused.
int TriangleStripifier::ComputeBestStrip(std::uint32_t start)
{
    const TriangleAdjacency::Triangle& t = m_Adjacency.GetTriangles()[start];
    const std::uint32_t* v = t.vertices;
    const std::uint32_t edges[3][2] = { { v[0], v[1] }, { v[2], v[0] }, { v[1], v[2] } };
    const std::size_t triangleCount = m_Used.size();

    int best = 0;
    for (int k = 0; k < 3; ++k)
    {
        Trial& trial = m_Trials[k];
        // Each trial marks its own copy, so the losing trials leave no trace in m_Used.
        trial.used = m_Used;
        // A strip of n triangles takes n + 2 indices, so sizing by the whole mesh leaves room for
        // the longest possible strip.
        trial.strip.resize(triangleCount + 5);
        trial.triangles.resize(triangleCount + 2);
        std::uint32_t* strip = trial.strip.data();
        std::uint32_t* triangles = trial.triangles.data();

        const int forward = TrackStrip(start, edges[k][0], edges[k][1], 0, strip, triangles, trial.used);
        const int forwardTriangles = forward - 2;
        // Reversing puts the start triangle last, so growth can go on past its other side. The
        // strip a b c d becomes d c b a; the second call starts at c b, writes the start
        // triangle's c b a again and continues over the edge (b, a). That overlap of three indices
        // and one triangle explains the offsets and the - 3 in the length. Parity 1 makes up for
        // the reversed reading.
        std::reverse(strip, strip + forward);
        std::reverse(triangles, triangles + forwardTriangles);
        const int backward = TrackStrip(start, strip[forward - 3], strip[forward - 2], 1, strip + forward - 3,
            triangles + forwardTriangles - 1, trial.used);
        trial.length = forward + backward - 3;
        trial.forwardLength = forward;
        // Strictly longer, so the earliest edge wins a tie.
        if (trial.length > m_Trials[best].length)
            best = k;
    }

    Trial& winner = m_Trials[best];
    const int consumed = winner.length - 2;
    for (int i = 0; i < consumed; ++i)
        m_Used[winner.triangles[std::size_t(i)]] = 1;

    // One-sided winding: the strip's first triangle must keep the start triangle's orientation.
    std::vector<std::uint32_t> strip(winner.strip.begin(), winner.strip.begin() + winner.length);
    // After the reversal the start triangle reads c b a from position forwardLength - 3. An even
    // length puts it at an odd position, where unfolding restores its winding; an odd length
    // leaves the whole strip flipped.
    if (winner.forwardLength & 1)
    {
        if (strip.size() == 3 || strip.size() == 4)
        {
            // Swapping the middle flips everything: 0 1 2 3 gives (0, 1, 2) and (2, 1, 3), while 0
            // 2 1 3 gives (0, 2, 1) and (1, 2, 3).
            std::swap(strip[1], strip[2]);
        }
        else
        {
            std::reverse(strip.begin(), strip.end());
            // Reversing flips the winding only for an odd total length. For an even one the
            // parities shift as well and cancel the flip, so a repeated first index moves every
            // triangle by one position: 0 1 2 3 4 5 becomes 5 5 4 3 2 1 0.
            if ((winner.length - winner.forwardLength) & 1)
                strip.insert(strip.begin(), strip.front());
        }
    }
    m_StripLengths.push_back(std::uint32_t(strip.size()));
    m_StripIndices.insert(m_StripIndices.end(), strip.begin(), strip.end());
    // Counted before a repeated index was added, so it can be less than the stored length - 2.
    return consumed;
}

bool TriangleStripifier::Stripify(const std::int32_t* indices, int triangleCount)
{
    m_StripLengths.clear();
    m_StripIndices.clear();
    m_Joined.clear();
    if (triangleCount <= 0 || !m_Adjacency.Init(indices, triangleCount))
        return false;

    // Start with the triangles that have the fewest neighbours; ties keep triangle order.
    const std::vector<TriangleAdjacency::Triangle>& all = m_Adjacency.GetTriangles();
    std::vector<std::uint32_t> linkCounts(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        linkCounts[i] = std::uint32_t(all[i].LinkCount());
    RadixSort sorter;
    const std::uint32_t* ranks = sorter.SortUnsigned(linkCounts.data(), std::uint32_t(linkCounts.size()));
    const std::vector<std::uint32_t> order(ranks, ranks + linkCounts.size());

    m_Used.assign(all.size(), 0);
    int consumed = 0;
    std::size_t next = 0;
    while (consumed < triangleCount)
    {
        // `next` only moves forward, because marks are not cleared during the run. It stays in
        // range: while consumed is below triangleCount, some triangle is still unused. Every strip
        // takes at least its start triangle, so the outer loop ends.
        while (m_Used[order[next]])
            ++next;
        consumed += ComputeBestStrip(order[next]);
    }
    return true;
}

void TriangleStripifier::ConnectAllStrips()
{
    m_Joined.clear();
    std::size_t runningLength = 0;
    std::size_t offset = 0;
    for (std::size_t s = 0; s < m_StripLengths.size(); ++s)
    {
        const std::uint32_t* indices = m_StripIndices.data() + offset;
        std::size_t length = m_StripLengths[s];
        // Advances by the stored length, before a dropped duplicate can shorten it below.
        offset += length;
        if (s > 0)
        {
            // Each strip has to keep its own parity in the joined one. After an even length two
            // extra indices suffice; after an odd one a third is added: 0 1 2 and 3 4 5 join as 0
            // 1 2 2 3 3 3 4 5, with 3 4 5 starting at position 6.
            const bool odd = (runningLength & 1) != 0;
            m_Joined.push_back(m_Joined.back());
            m_Joined.push_back(indices[0]);
            std::size_t appended = 2;
            if (odd)
            {
                if (length >= 2 && indices[0] == indices[1])
                {
                    // The strip already starts with a repeated index, so dropping one copy
                    // corrects the parity without adding a third index.
                    ++indices;
                    --length;
                }
                else
                {
                    m_Joined.push_back(indices[0]);
                    ++appended;
                }
            }
            runningLength += appended;
        }
        m_Joined.insert(m_Joined.end(), indices, indices + length);
        runningLength += length;
    }
}

bool BuildTriangleStrip(const std::int32_t* triangles, int indexCount, std::vector<std::uint32_t>& strip)
{
    strip.clear();
    const int triangleCount = indexCount / 3;
    if (triangleCount <= 0)
        return false;
    TriangleStripifier stripifier;
    if (!stripifier.Stripify(triangles, triangleCount))
        return false;
    // Stripify leaves separate strips; the joined one is empty until this call.
    stripifier.ConnectAllStrips();
    strip = stripifier.GetJoinedStrip();
    return true;
}
