/*
 * A rectangle stored as position and size, with its far edges computed on demand, so changing x or
 * y alone moves the rectangle without resizing it.
 */
#pragma once

// Rectangle of x, y, width and height floats; the default constructor gives the zero rectangle.
struct Rectf
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    // The near edges are inside and the far edges outside, so a point on a shared border belongs
    // to one of two abutting rectangles. (0, 0, 10, 10) contains (0, 0) but not (10, 5).
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    // Clips this rectangle to `other` in place; disjoint rectangles leave width and height 0.
    void Intersect(const Rectf& other)
    {
        // The far edges must be saved before x and y change, since they are derived from them.
        const float oldXMax = x + width;
        const float oldYMax = y + height;
        x = x > other.x ? x : other.x;
        y = y > other.y ? y : other.y;
        const float xMax = oldXMax < other.x + other.width ? oldXMax : other.x + other.width;
        const float yMax = oldYMax < other.y + other.height ? oldYMax : other.y + other.height;
        // Spans 0..10 and 6..16 give x = 6 and width 4. For 0..10 and 20..30, x becomes 20 and the
        // difference of -10 is clamped to 0.
        width = xMax - x > 0.0f ? xMax - x : 0.0f;
        height = yMax - y > 0.0f ? yMax - y : 0.0f;
    }

    // Stored form: Rectf.
    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }

    friend bool operator==(const Rectf& a, const Rectf& b)
    {
        // Comparison is exact, without tolerance, and a NaN field makes a rectangle unequal to
        // itself.
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend bool operator!=(const Rectf& a, const Rectf& b) { return !(a == b); }
};
