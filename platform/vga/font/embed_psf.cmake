# Turns a PSF1 console font of 256 8x16 glyphs into a C++ table.
#   cmake -DPSF=font.psf -DOUT=font8x16.cpp -P embed_psf.cmake
file(READ ${PSF} bytes HEX)
string(SUBSTRING "${bytes}" 0 8 header)
# PSF1: magic 36 04, a mode byte, then the glyph height.
if(NOT header MATCHES "^3604..10$")
  message(FATAL_ERROR "${PSF}: not a PSF1 font with 16-line glyphs (header ${header})")
endif()
string(SUBSTRING "${bytes}" 8 8192 glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," glyphs "${glyphs}")
string(REPEAT "0x..," 16 glyph_pattern)
string(REGEX REPLACE "(${glyph_pattern})" "\\1\n" glyphs "${glyphs}")
file(WRITE ${OUT} "// Generated from ${PSF_NAME} by embed_psf.cmake.\n#include \"font.h\"\n\nnamespace pc {\nconst std::array<uint8_t, 256 * 16> font8x16 = {\n${glyphs}};\n}\n")
