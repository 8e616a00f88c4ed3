// fontgen: turns Debian's console and Hershey font files into the C++ arrays
// of fontdata.h, at build time.
//
//   fontgen OUT.cpp CP865_8x8.psf.gz CP850_8x8.psf.gz DEFAULT_8x16.psf.gz
//           SMALL.jhf SCRIPT.jhf TRIPLEX_SCRIPT.jhf
//
// The 8x8 set is the CP865 console font, which is code page 437 but for three
// codes; those three glyphs come from the CP850 font of the same design. The
// 8x16 set is default8x16, the complete code page 437 in order. A .jhf file
// holds one Hershey glyph per line for ASCII 32..127: a number, a vertex
// count, then pairs of letters, each letter 'R' + a coordinate; the first pair
// is the left and right side of the glyph and " R" lifts the pen.
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Bitmap {
    int height = 0;
    std::vector<uint8_t> glyphs; // 256 glyphs, one byte per row
};

// PSF version 1: magic 36 04, mode, bytes per glyph; 256 (or 512) glyphs of
// 8 pixels wide follow the 4-byte header.
Bitmap read_psf(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    gzclose(f);
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04)
        throw std::runtime_error(path + ": not a PSF1 font");
    Bitmap b;
    b.height = data[3];
    size_t size = 256u * static_cast<size_t>(b.height);
    if (data.size() < 4 + size) throw std::runtime_error(path + ": truncated");
    b.glyphs.assign(data.begin() + 4, data.begin() + 4 + static_cast<long>(size));
    return b;
}

struct Glyph {
    int left = 0, right = 0;
    std::vector<std::pair<int, int>> points; // pen_up marks a lifted pen
};
constexpr int pen_up = -128;

std::vector<Glyph> read_jhf(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<Glyph> glyphs;
    std::string line;
    while (glyphs.size() < 96 && std::getline(in, line)) {
        if (line.size() < 10) throw std::runtime_error(path + ": short line");
        int count = std::stoi(line.substr(5, 3));
        std::string d = line.substr(8);
        // A long glyph may go on over the following lines.
        while (d.size() < 2u * static_cast<size_t>(count) && std::getline(in, line)) d += line;
        if (d.size() < 2u * static_cast<size_t>(count)) throw std::runtime_error(path + ": truncated glyph");
        Glyph g;
        g.left = d[0] - 'R';
        g.right = d[1] - 'R';
        for (int i = 1; i < count; ++i) {
            char a = d[2 * static_cast<size_t>(i)], b = d[2 * static_cast<size_t>(i) + 1];
            if (a == ' ' && b == 'R')
                g.points.emplace_back(pen_up, pen_up);
            else
                g.points.emplace_back(a - 'R', b - 'R');
        }
        glyphs.push_back(std::move(g));
    }
    if (glyphs.size() != 96) throw std::runtime_error(path + ": expected 96 glyphs");
    return glyphs;
}

void write_bytes(std::ostream& out, const char* name, const std::vector<uint8_t>& bytes) {
    out << "const uint8_t " << name << "[" << bytes.size() << "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) out << (i % 16 ? " " : "\n    ") << int(bytes[i]) << ",";
    out << "\n};\n\n";
}

void write_face(std::ostream& out, const std::string& name, const std::vector<Glyph>& glyphs) {
    out << "static const StrokePoint " << name << "_points[] = {";
    size_t i = 0;
    for (const auto& g : glyphs)
        for (auto [x, y] : g.points) out << (i++ % 8 ? " " : "\n    ") << "{" << x << ", " << y << "},";
    out << "\n};\n\nstatic const StrokeGlyph " << name << "_glyphs[96] = {";
    size_t first = 0;
    for (const auto& g : glyphs) {
        out << "\n    {" << g.left << ", " << g.right << ", " << first << ", " << g.points.size() << "},";
        first += g.points.size();
    }
    out << "\n};\n\nconst StrokeFace " << name << " = {" << name << "_glyphs, " << name << "_points};\n\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "usage: fontgen OUT.cpp CP865_8x8.psf.gz CP850_8x8.psf.gz DEFAULT_8x16.psf.gz "
                     "SMALL.jhf SCRIPT.jhf TRIPLEX_SCRIPT.jhf\n";
        return 2;
    }
    try {
        Bitmap font8 = read_psf(argv[2]);
        Bitmap cp850 = read_psf(argv[3]);
        Bitmap font16 = read_psf(argv[4]);
        if (font8.height != 8 || cp850.height != 8 || font16.height != 16)
            throw std::runtime_error("unexpected glyph heights");
        // Code page 437 code <- CP850 code of the same sign: cent, yen and
        // the right guillemet, where code page 865 has its own signs.
        const std::pair<int, int> from_cp850[] = {{0x9B, 0xBD}, {0x9D, 0xBE}, {0xAF, 0xAF}};
        for (auto [to, from] : from_cp850)
            for (int row = 0; row < 8; ++row) font8.glyphs[to * 8 + row] = cp850.glyphs[from * 8 + row];

        std::ostringstream out;
        out << "// Generated by fontgen from Debian's console-data and hershey-fonts-data.\n"
               "#include \"pc/fontdata.h\"\n\nnamespace pc::fontdata {\n\n";
        write_bytes(out, "bitmap_8x8", font8.glyphs);
        write_bytes(out, "vga_8x16", font16.glyphs);
        write_face(out, "small_face", read_jhf(argv[5]));
        write_face(out, "script_face", read_jhf(argv[6]));
        write_face(out, "triplex_script_face", read_jhf(argv[7]));
        out << "} // namespace pc::fontdata\n";

        std::ofstream file(argv[1]);
        file << out.str();
        if (!file) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "fontgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
