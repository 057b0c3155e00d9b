#include "dunmorabar/core/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexil::dunmorabar {

int twipsToPixels(long twips, double dpi) {
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / kTwipsPerInch));
}

long pixelsToTwips(int pixels, double dpi) {
    if (dpi <= 0) return 0;
    return std::lround(static_cast<double>(pixels) * kTwipsPerInch / dpi);
}

std::vector<Span> roundedRectSpans(int width, int height, int ellipseWidth, int ellipseHeight) {
    std::vector<Span> rows;
    if (width <= 0 || height <= 0) return rows;
    const double rx = std::clamp(ellipseWidth, 0, width) / 2.0;
    const double ry = std::clamp(ellipseHeight, 0, height) / 2.0;
    rows.reserve(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Distance of the row's centre into the corner band, from the
        // ellipse's centre line (0 outside the band).
        const double cy = y + 0.5;
        double dy = 0;
        if (cy < ry) dy = ry - cy;
        else if (cy > height - ry) dy = cy - (height - ry);
        int inset = 0;
        if (dy > 0 && rx > 0) {
            const double t = std::min(1.0, dy / ry);
            const double half = rx * std::sqrt(1.0 - t * t);  // half-width of the ellipse at this row
            // First column whose centre (x + 0.5) is at or right of rx - half.
            inset = std::max(0, static_cast<int>(std::ceil(rx - half - 0.5)));
        }
        inset = std::min(inset, width / 2);
        rows.push_back({y, inset, width - inset});
    }
    return rows;
}

namespace {

long long distanceSquared(const PixelRect& a, const PixelRect& b) {
    const long long dx =
        std::max({0LL, static_cast<long long>(b.x) - a.right(), static_cast<long long>(a.x) - b.right()});
    const long long dy =
        std::max({0LL, static_cast<long long>(b.y) - a.bottom(), static_cast<long long>(a.y) - b.bottom()});
    return dx * dx + dy * dy;
}

bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

int clampInto(int pos, int size, int start, int room) {
    if (size >= room) return start;  // too big: its left or top edge stays reachable
    return std::clamp(pos, start, start + room - size);
}

}  // namespace

PixelRect placeOnScreens(const PixelRect& window, std::span<const PixelRect> screens) {
    if (screens.empty()) return window;
    const PixelRect probe{window.x, window.y, std::max(window.width, 1), std::max(window.height, 1)};
    const PixelRect* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const PixelRect& s : screens) {
        if (overlaps(probe, s)) return window;
        const long long d = distanceSquared(probe, s);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    PixelRect placed = window;
    placed.x = clampInto(window.x, window.width, nearest->x, nearest->width);
    placed.y = clampInto(window.y, window.height, nearest->y, nearest->height);
    return placed;
}

}  // namespace vexil::dunmorabar
