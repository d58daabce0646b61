/*
 * Turns an image's settings and its element's rectangle into textured geometry. BuildMesh first
 * lets DrawRect shrink the rectangle when the aspect is kept, then hands the result to one builder
 * in UIShapes. The builders hold no state and append to the mesh they are given, binding the
 * texture before adding geometry. They read the frame's UV range, pixel size and border, so they
 * work without an Image.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace Tarnwick {

SpriteFrame Image::Frame() const {
    return sprite ? sprite->Frame() : SpriteFrame{};
}

// Shrinks the side that is too long for the sprite and keeps the centre. A 100x50 sprite (aspect
// 2) in a 100x100 rectangle (aspect 1) keeps width 100 and gets height 100 / 2 = 50.
UIRect Image::DrawRect(const UIRect& rect) const {
    SpriteFrame f = Frame();
    // Past this test both aspects can be divided out; a frame or rectangle without area takes the
    // whole rectangle instead.
    if (!preserve_aspect || f.pixel_size.x <= 0.f || f.pixel_size.y <= 0.f || rect.Width() <= 0.f ||
        rect.Height() <= 0.f)
        return rect;
    float sprite_aspect = f.pixel_size.x / f.pixel_size.y;
    float rect_aspect = rect.Width() / rect.Height();
    Vec2 size = rect.Size();
    if (sprite_aspect > rect_aspect) {
        size.y = size.x / sprite_aspect;
    } else {
        size.x = size.y * sprite_aspect;
    }
    Vec2 c = rect.Center();
    return {c - size * 0.5f, c + size * 0.5f};
}

void Image::BuildMesh(UIMesh& mesh, const UIRect& rect, const Color& c, const UIDrawContext&) const {
    SpriteFrame f = Frame();
    UIRect r = DrawRect(rect);
    switch (image_type) {
        case ImageType::Simple:
            UIShapes::Simple(mesh, r, f, c);
            break;
        case ImageType::Sliced:
            UIShapes::Sliced(mesh, r, f, c, fill_center);
            break;
        case ImageType::Filled:
            UIShapes::Filled(mesh, r, f, c, fill_method, fill_origin, fill_amount, fill_clockwise);
            break;
    }
}

namespace UIShapes {
namespace {
void Bind(UIMesh& mesh, const SpriteFrame& f) {
    mesh.SetTexture(f.texture ? UITextureKind::Texture : UITextureKind::None, f.texture);
}
// Maps a point of the full rectangle linearly to the sprite's UV range. An axis of zero length
// maps to uv_min instead of dividing by zero.
Vec2 UVAt(const UIRect& rect, const SpriteFrame& f, const Vec2& p) {
    Vec2 size = rect.Size();
    Vec2 t((size.x != 0.f ? (p.x - rect.min.x) / size.x : 0.f),
           (size.y != 0.f ? (p.y - rect.min.y) / size.y : 0.f));
    return f.uv_min + (f.uv_max - f.uv_min) * t;
}
}  // namespace

void Simple(UIMesh& mesh, const UIRect& rect, const SpriteFrame& f, const Color& c) {
    Bind(mesh, f);
    mesh.AddQuad(rect.min, rect.max, f.uv_min, f.uv_max, c);
}

void Sliced(UIMesh& mesh, const UIRect& rect, const SpriteFrame& f, const Color& c, bool fill_center) {
    // Without borders there is nothing to slice, and a pixel size of zero could not be divided by
    // below. Simple draws the whole rectangle, so fill_center has no effect here.
    if (f.border == Vec4(0.f) || f.pixel_size.x <= 0.f || f.pixel_size.y <= 0.f)
        return Simple(mesh, rect, f, c);
    Bind(mesh, f);
    float ppu = f.pixels_per_unit > 0.f ? f.pixels_per_unit : 1.f;
    // Local sizes of the borders; scaled down together when the rectangle is too small.
    float l = f.border.x / ppu, b = f.border.y / ppu, r = f.border.z / ppu, t = f.border.w / ppu;
    float w = rect.Width(), h = rect.Height();
    // With l = 30, r = 10 and w = 20, k is 0.5, so the borders become 15 and 5 and meet without
    // crossing.
    if (l + r > w && l + r > 0.f) {
        float k = w / (l + r);
        l *= k;
        r *= k;
    }
    if (b + t > h && b + t > 0.f) {
        float k = h / (b + t);
        b *= k;
        t *= k;
    }
    float xs[4] = {rect.min.x, rect.min.x + l, rect.max.x - r, rect.max.x};
    float ys[4] = {rect.min.y, rect.min.y + b, rect.max.y - t, rect.max.y};
    Vec2 duv = (f.uv_max - f.uv_min) / f.pixel_size;
    // UV cuts use the unscaled pixel borders, so a shrunken corner still shows its whole piece of
    // the sprite. A 16 pixel border on a 64 pixel sprite with UVs 0 to 1 cuts at 0.25.
    float us[4] = {f.uv_min.x, f.uv_min.x + f.border.x * duv.x, f.uv_max.x - f.border.z * duv.x, f.uv_max.x};
    float vs[4] = {f.uv_min.y, f.uv_min.y + f.border.y * duv.y, f.uv_max.y - f.border.w * duv.y, f.uv_max.y};
    for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi) {
            if (xi == 1 && yi == 1 && !fill_center) continue;
            // Columns or rows squeezed to nothing add no quads.
            if (xs[xi + 1] - xs[xi] <= 0.f || ys[yi + 1] - ys[yi] <= 0.f) continue;
            mesh.AddQuad({xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]},
                         {us[xi + 1], vs[yi + 1]}, c);
        }
}

void Filled(UIMesh& mesh, const UIRect& rect, const SpriteFrame& f, const Color& c, FillMethod method,
            int origin, float amount, bool clockwise) {
    amount = Math::Clamp01(amount);
    if (amount <= 0.f) return;
    Bind(mesh, f);
    if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
        int axis = method == FillMethod::Horizontal ? 0 : 1;
        UIRect part = rect;
        // UVs are taken relative to the full rectangle, so the picture is uncovered rather than
        // squeezed. At width 200, amount 0.25 and origin 1, the right 50 units show the last
        // quarter of the UV range.
        float len = rect.Size()[axis] * amount;
        if (origin == 1) {
            part.min[axis] = rect.max[axis] - len;
        } else {
            part.max[axis] = rect.min[axis] + len;
        }
        mesh.AddQuad(part.min, part.max, UVAt(rect, f, part.min), UVAt(rect, f, part.max), c);
        return;
    }
    // Radial: a fan from the centre over the part of the rectangle's edge swept by the angle,
    // in a square space where the rectangle's corners sit at the diagonals.
    static const float kStart[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
    // The double remainder also brings negative origins into 0..3: -1 becomes 3.
    float start = kStart[((origin % 4) + 4) % 4] * Math::kDeg2Rad;
    float sweep = amount * 2.f * Math::kPi * (clockwise ? -1.f : 1.f);
    auto edge_point = [&](float angle) {
        Vec2 d(std::cos(angle), std::sin(angle));
        // Dividing by the larger component pushes the direction out to the edge of the square, so
        // 45 degrees gives (1, 1). That component is at least about 0.7, so never zero.
        d /= std::max(std::fabs(d.x), std::fabs(d.y));
        Vec2 p = rect.Center() + d * rect.Size() * 0.5f;
        return p;
    };
    std::vector<float> angles{start};
    // Corners lie at odd multiples of 45 degrees.
    const float quarter = Math::kPi * 0.5f;
    float end = start + sweep;
    // Each corner passed needs its own angle, or a triangle would cut straight across it.
    // Clockwise from -90 degrees, floor(-1.5) = -2 gives -135 as the first corner; a full turn
    // adds four corners and makes five triangles.
    if (clockwise) {
        float a = std::floor((start - quarter * 0.5f) / quarter) * quarter + quarter * 0.5f;
        if (a >= start - 1e-6f) a -= quarter;
        for (; a > end; a -= quarter) angles.push_back(a);
    } else {
        float a = std::ceil((start - quarter * 0.5f) / quarter) * quarter + quarter * 0.5f;
        if (a <= start + 1e-6f) a += quarter;
        for (; a < end; a += quarter) angles.push_back(a);
    }
    angles.push_back(end);
    Vec2 centre = rect.Center();
    UIVertex vc{centre, UVAt(rect, f, centre), c};
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        Vec2 p0 = edge_point(angles[i]), p1 = edge_point(angles[i + 1]);
        UIVertex v0{p0, UVAt(rect, f, p0), c}, v1{p1, UVAt(rect, f, p1), c};
        if (clockwise) {
            mesh.AddTriangle(vc, v1, v0);  // keep counter-clockwise winding
        } else {
            mesh.AddTriangle(vc, v0, v1);
        }
    }
}
}  // namespace UIShapes

}  // namespace Tarnwick
