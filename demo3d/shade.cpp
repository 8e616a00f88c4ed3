// The five shading modes. Each walks the faces in drawing order, skips the
// back faces and hands each visible face to a filler with the colour, corner
// shades or texture pairs it computes. Colours keep the low 8 bits.
#include "kobran4.h"

#include <cmath>
#include <cstdlib>

namespace kobran4 {

namespace {

// The screen points of face k's corners 0-3.
std::array<point2, 4> corners(int32_t k) {
    const auto& c = faces[size_t(k)].corner;
    return {projected[size_t(c[0])], projected[size_t(c[1])], projected[size_t(c[2])],
            projected[size_t(c[3])]};
}

float clamp(float v) { return v > 1 ? 1 : v < 0 ? 0 : v; }

// Corner shade from the corner's vertex normal against the light.
uint8_t corner_shade(int32_t vertex, int32_t top_shade) {
    vector3 n = vertex_normal(vertex);
    return uint8_t(int32_t(float(top_shade) * clamp(n.x * light.x + n.y * light.y + n.z * light.z)));
}

// Calls draw(j, k, p) for each face turned to the viewer, farthest first: j
// its place in the drawing order, k its number, p its corners on the screen.
template <class Draw> void each_visible_face(Draw draw) {
    for (int j = 1; j <= face_count; ++j) {
        int32_t k = draw_order[size_t(j)];
        auto p = corners(k);
        if (face_visible(p[0], p[1], p[2])) draw(j, k, p);
    }
}

} // namespace

// Colour from the face's mean depth alone: 20 at z = -50, 2 less every 7 units.
void draw_zshaded(uint8_t* buffer, int32_t near_z, int32_t far_z, int32_t shades) {
    each_visible_face([&](int j, int32_t, const std::array<point2, 4>& p) {
        int32_t d = face_depth[size_t(j)] / 4;
        double depth = double(std::abs(near_z) + d) / double(std::abs(near_z - far_z));
        auto colour = uint8_t(int32_t(shades - shades * depth));
        flat_poly(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, colour, buffer);
    });
}

void draw_flat(uint8_t* buffer, int32_t top_shade) {
    each_visible_face([&](int, int32_t k, const std::array<point2, 4>& p) {
        const point3& n = rotated_normals[size_t(k)];
        float dot = (float(n.x) * 0.00390625f) * light.x + (float(n.y) * 0.00390625f) * light.y +
                    (float(n.z) * 0.00390625f) * light.z;
        auto colour = uint8_t(int32_t(float(top_shade) * clamp(dot)));
        flat_poly(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, colour, buffer);
    });
}

void draw_gouraud(uint8_t* buffer, int32_t top_shade) {
    each_visible_face([&](int, int32_t k, const std::array<point2, 4>& p) {
        const auto& c = faces[size_t(k)].corner;
        gouraud_poly(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y,
                     corner_shade(c[0], top_shade), corner_shade(c[1], top_shade),
                     corner_shade(c[2], top_shade), corner_shade(c[3], top_shade), buffer);
    });
}

// Every face shows the whole map: corner 0 top-left, corner 2 bottom-right.
void draw_textured(const uint8_t* texture, uint8_t* buffer) {
    each_visible_face([&](int, int32_t, const std::array<point2, 4>& p) {
        texture_poly(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, 0, 0, 255, 0, 255, 255,
                     0, 255, texture, buffer);
    });
}

// The vertex normal picks the texel: straight along z is the map's centre.
void draw_envmapped(const uint8_t* texture, uint8_t* buffer) {
    each_visible_face([&](int, int32_t k, const std::array<point2, 4>& p) {
        std::array<uint8_t, 4> u, v;
        for (size_t i = 0; i < 4; ++i) {
            vector3 n = vertex_normal(faces[size_t(k)].corner[i]);
            u[i] = uint8_t(128 + int32_t(n.x * 256.0) / 2);
            v[i] = uint8_t(128 + int32_t(n.y * 256.0) / 2);
        }
        texture_poly(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, u[0], v[0], u[1], v[1],
                     u[2], v[2], u[3], v[3], texture, buffer);
    });
}

void transform_frame(int32_t& ax, int32_t& ay, int32_t& az) {
    rotate_vertices(ax, ay, az);
    rotate_normals(ax, ay, az);
    ax = (ax + 1) % 360;
    ay = (ay + 3) % 360;
    az = (az + 1) % 360;
    project_vertices();
    sort_faces();
}

} // namespace kobran4
