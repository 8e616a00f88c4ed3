// The cube and its per-frame geometry: the 14-bit trig table, fixed-point
// rotation, perspective projection, painter's sort, light and normals.
#include "kobran4.h"

#include <cmath>

namespace kobran4 {

std::array<trig_entry, 361> trig_table;
std::array<point3, vertex_count + 1> vertices;
std::array<face, face_count + 1> faces;
std::array<point3, vertex_count + 1> rotated;
std::array<point2, vertex_count + 1> projected;
std::array<int32_t, face_count + 1> face_depth;
std::array<int32_t, face_count + 1> draw_order;
std::array<point3, face_count + 1> face_normals;
std::array<point3, face_count + 1> rotated_normals;
vector3 light;

namespace {

// Edge length 100 around the origin; x right, y down, z away from the viewer.
constexpr std::array<point3, vertex_count + 1> cube_vertices = {{
    {0, 0, 0},
    {-50, -50, -50},
    {50, -50, -50},
    {-50, 50, -50},
    {50, 50, -50},
    {-50, -50, 50},
    {50, -50, 50},
    {-50, 50, 50},
    {50, 50, 50},
}};

// Corners in order around each face: front, right, back, left, top, bottom.
constexpr std::array<std::array<int32_t, 4>, face_count + 1> cube_faces = {{
    {0, 0, 0, 0},
    {1, 2, 4, 3},
    {2, 6, 8, 4},
    {5, 7, 8, 6},
    {1, 3, 7, 5},
    {1, 5, 6, 2},
    {3, 4, 8, 7},
}};

constexpr int32_t viewer_z = -250, centre_x = 160, centre_y = 100;

} // namespace

double deg_to_rad(float degrees) { return degrees * 3.141592654 * 0.005555555555555555; }

void build_trig_table() {
    for (int d = 0; d <= 360; ++d) {
        double r = deg_to_rad(float(d));
        trig_table[size_t(d)] = {int32_t(std::sin(r) * 16384.0), int32_t(std::cos(r) * 16384.0)};
    }
}

// Face normals from corners 0, 1 and 3: (B - A) x (D - A), scaled to 256.
void init_object() {
    vertices = cube_vertices;
    for (int k = 1; k <= face_count; ++k) {
        faces[size_t(k)] = {cube_faces[size_t(k)], 3 * k};
        const point3& A = vertices[size_t(cube_faces[size_t(k)][0])];
        const point3& B = vertices[size_t(cube_faces[size_t(k)][1])];
        const point3& D = vertices[size_t(cube_faces[size_t(k)][3])];
        point3 a{B.x - A.x, B.y - A.y, B.z - A.z}, b{D.x - A.x, D.y - A.y, D.z - A.z};
        point3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        float len = float(std::sqrt(double(n.x * n.x + n.y * n.y + n.z * n.z)));
        float s = 1 / len;
        face_normals[size_t(k)] = {int32_t(float(n.x) * s * 256.0), int32_t(float(n.y) * s * 256.0),
                                   int32_t(float(n.z) * s * 256.0)};
    }
    rotated_normals = face_normals;
}

// About X, then Y, then Z; every product shifted back to integers at once.
void rotate_point(int32_t ax, int32_t ay, int32_t az, int32_t x, int32_t y, int32_t z, int32_t& X, int32_t& Y,
                  int32_t& Z) {
    const trig_entry& tx = trig_table[size_t(ax)];
    const trig_entry& ty = trig_table[size_t(ay)];
    const trig_entry& tz = trig_table[size_t(az)];
    int32_t y1 = (y * tx.cosine - z * tx.sine) >> 14;
    int32_t z1 = (z * tx.cosine + y * tx.sine) >> 14;
    int32_t x2 = (x * ty.cosine - z1 * ty.sine) >> 14;
    Z = (z1 * ty.cosine + x * ty.sine) >> 14;
    X = (x2 * tz.cosine - y1 * tz.sine) >> 14;
    Y = (y1 * tz.cosine + x2 * tz.sine) >> 14;
}

void rotate_vertices(int32_t ax, int32_t ay, int32_t az) {
    for (int i = 1; i <= vertex_count; ++i) {
        const point3& v = vertices[size_t(i)];
        point3& r = rotated[size_t(i)];
        rotate_point(ax, ay, az, v.x, v.y, v.z, r.x, r.y, r.z);
    }
    for (int k = 1; k <= face_count; ++k) {
        int32_t sum = 0;
        for (int32_t corner : faces[size_t(k)].corner) sum += rotated[size_t(corner)].z;
        face_depth[size_t(k)] = sum;
    }
}

void rotate_normals(int32_t ax, int32_t ay, int32_t az) {
    for (int k = 1; k <= face_count; ++k) {
        const point3& n = face_normals[size_t(k)];
        point3& r = rotated_normals[size_t(k)];
        rotate_point(ax, ay, az, n.x, n.y, n.z, r.x, r.y, r.z);
    }
}

// The viewer sits at z = -250; screen y grows downward like model y.
int32_t project_x(int32_t x, int32_t z) {
    return int32_t((double(viewer_z) / double(viewer_z - z)) * x + centre_x);
}
int32_t project_y(int32_t y, int32_t z) {
    return int32_t((double(viewer_z) / double(viewer_z - z)) * y + centre_y);
}

void project_vertices() {
    for (int i = 1; i <= vertex_count; ++i) {
        const point3& r = rotated[size_t(i)];
        projected[size_t(i)] = {project_x(r.x, r.z), project_y(r.y, r.z)};
    }
}

// Exchange sort by decreasing depth sum, restarting after every swap; equal
// sums keep ascending face numbers.
void sort_faces() {
    for (int k = 1; k <= face_count; ++k) draw_order[size_t(k)] = k;
    for (int j = 1; j < face_count;) {
        if (face_depth[size_t(j)] < face_depth[size_t(j + 1)]) {
            std::swap(face_depth[size_t(j)], face_depth[size_t(j + 1)]);
            std::swap(draw_order[size_t(j)], draw_order[size_t(j + 1)]);
            j = 1;
        } else {
            ++j;
        }
    }
}

void set_light(int32_t sx, int32_t sy, int32_t sz, int32_t tx, int32_t ty, int32_t tz) {
    int32_t dx = tx - sx, dy = ty - sy, dz = tz - sz;
    float len = float(std::sqrt(double(dx * dx + dy * dy + dz * dz)));
    float r = 1 / len;
    light = {float(dx) * r, float(dy) * r, float(dz) * r};
}

// Unit average of the rotated normals of the faces that use the vertex.
vector3 vertex_normal(int32_t vertex) {
    int32_t sx = 0, sy = 0, sz = 0, count = 0;
    for (int k = 1; k <= face_count; ++k)
        for (int32_t corner : faces[size_t(k)].corner)
            if (corner == vertex) {
                sx += rotated_normals[size_t(k)].x;
                sy += rotated_normals[size_t(k)].y;
                sz += rotated_normals[size_t(k)].z;
                ++count;
            }
    // The average in whole units of the fixed-point normals, then scaled.
    int32_t ax = sx / count, ay = sy / count, az = sz / count;
    float x = float(ax) * 0.00390625f, y = float(ay) * 0.00390625f, z = float(az) * 0.00390625f;
    float r = 1 / std::sqrt(x * x + y * y + z * z);
    return {x * r, y * r, z * r};
}

// Visible when corners 0, 1, 2 turn clockwise on the screen; edge-on is not.
bool face_visible(point2 p0, point2 p1, point2 p2) {
    return (p0.y - p2.y) * (p1.x - p0.x) - (p1.y - p0.y) * (p0.x - p2.x) < 0;
}

} // namespace kobran4
