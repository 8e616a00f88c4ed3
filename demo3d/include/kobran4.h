// kobran4, the 3D shading demo: a cube turning in five shading methods.
//
// Four units share the globals declared here:
//   screen.cpp  the VGA: mode switches, DAC ramps, retrace wait, buffer clear and copy
//   object.cpp  the cube, the trig table, fixed-point rotation, projection, depth sort, lighting
//   fill.cpp    the polygon fillers (flat, Gouraud, affine texture) and the phong map
//   shade.cpp   the five shading modes, each walking the faces in drawing order
// kobran4.cpp is the program: intro text, the five demo parts, farewell.
// Start reading at main() in kobran4.cpp.
#pragma once

#include <array>
#include <cstdint>

namespace pc {
class Vga;
}

namespace kobran4 {

// ---- Display, palette and frame buffer (screen.cpp) ----

constexpr int screen_width = 320, screen_height = 200;
constexpr int screen_bytes = screen_width * screen_height;

extern std::array<uint8_t, screen_bytes> virtual_screen; // every frame is drawn here
extern pc::Vga* vga; // the adapter whose 320x200 window (linear A0000h) shows the frames

void set_mode_13h();
void set_text_mode();
void set_palette_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void palette_grey();
void palette_purple();
void palette_texture();
void wait_retrace();
void flip_screen(const uint8_t* source, pc::Vga& target);
void clear_buffer(uint8_t colour, uint8_t* buffer);
void clear_buffer(uint8_t colour, pc::Vga& target);
void put_pixel(int32_t x, int32_t y, uint8_t colour, uint8_t* buffer);

// ---- Object model, tables and transforms (object.cpp) ----

struct vector3 {
    float x, y, z;
};
struct trig_entry {
    int32_t sine, cosine; // scaled by 16384 (14 fraction bits)
};
struct point3 {
    int32_t x, y, z;
};
struct point2 {
    int32_t x, y;
};
struct face {
    std::array<int32_t, 4> corner; // vertex numbers, in order around the face
    int32_t colour;
};

// Vertex and face tables are 1-based; element 0 is never used.
constexpr int vertex_count = 8, face_count = 6;
extern std::array<trig_entry, 361> trig_table;
extern std::array<point3, vertex_count + 1> vertices;
extern std::array<face, face_count + 1> faces;
extern std::array<point3, vertex_count + 1> rotated;
extern std::array<point2, vertex_count + 1> projected;
extern std::array<int32_t, face_count + 1> face_depth;  // after sort_faces: by position
extern std::array<int32_t, face_count + 1> draw_order;  // farthest face first
extern std::array<point3, face_count + 1> face_normals; // length 256, pointing into the cube
extern std::array<point3, face_count + 1> rotated_normals;
extern vector3 light;

double deg_to_rad(float degrees);
void build_trig_table();
void init_object();
void rotate_point(int32_t ax, int32_t ay, int32_t az, int32_t x, int32_t y, int32_t z, int32_t& X, int32_t& Y,
                  int32_t& Z);
void rotate_vertices(int32_t ax, int32_t ay, int32_t az);
void rotate_normals(int32_t ax, int32_t ay, int32_t az);
int32_t project_x(int32_t x, int32_t z);
int32_t project_y(int32_t y, int32_t z);
void project_vertices();
void sort_faces();
void set_light(int32_t sx, int32_t sy, int32_t sz, int32_t tx, int32_t ty, int32_t tz);
vector3 vertex_normal(int32_t vertex);
bool face_visible(point2 p0, point2 p1, point2 p2);

// ---- Polygon fillers and phong map (fill.cpp) ----

constexpr int texture_bytes = 256 * 256;

struct edge_value {
    std::array<uint8_t, 4> b; // Gouraud: left, right shade; texture: left u, v, right u, v
};
extern std::array<int32_t, screen_height> left_edge, right_edge;
extern std::array<edge_value, screen_height> edge_values;
extern std::array<uint8_t, texture_bytes> phong_map; // texel (u, v) at v*256 + u

void hline(int32_t x1, int32_t x2, int32_t y, uint8_t colour, uint8_t* buffer);
void hline_add(int32_t x1, int32_t x2, int32_t y, uint8_t value, uint8_t* buffer);
void gouraud_hline(int32_t x1, int32_t x2, int32_t y, uint8_t shade1, uint8_t shade2, uint8_t* buffer);
void texture_hline(int32_t x1, int32_t x2, int32_t y, uint8_t u1, uint8_t v1, uint8_t u2, uint8_t v2,
                   const uint8_t* texture, uint8_t* buffer);
void scan_edge(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void scan_edge_gouraud(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t shade0, uint8_t shade1);
void scan_edge_texture(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t u0, uint8_t v0, uint8_t u1,
                       uint8_t v1);
void flat_poly(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
               uint8_t colour, uint8_t* buffer);
void flat_poly_add(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                   int32_t y3, uint8_t value, uint8_t* buffer);
void gouraud_poly(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                  int32_t y3, uint8_t shade0, uint8_t shade1, uint8_t shade2, uint8_t shade3,
                  uint8_t* buffer);
void texture_poly(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                  int32_t y3, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, uint8_t u2, uint8_t v2,
                  uint8_t u3, uint8_t v3, const uint8_t* texture, uint8_t* buffer);
void make_phong_map(uint8_t* map);

// ---- Shading modes (shade.cpp) ----

void draw_zshaded(uint8_t* buffer, int32_t near_z, int32_t far_z, int32_t shades);
void draw_flat(uint8_t* buffer, int32_t top_shade);
void draw_gouraud(uint8_t* buffer, int32_t top_shade);
void draw_textured(const uint8_t* texture, uint8_t* buffer);
void draw_envmapped(const uint8_t* texture, uint8_t* buffer);

// One frame's geometry: rotate, step the angles, project, sort.
void transform_frame(int32_t& ax, int32_t& ay, int32_t& az);

} // namespace kobran4
