// The two record layouts byte for byte, and the conversions between them.
#include "clientes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> bytes_de(const clientes& c) {
    std::vector<uint8_t> b(TAM_CLIENTE);
    codificar(c, b.data());
    return b;
}

std::vector<uint8_t> bytes_de(const movi& m) {
    std::vector<uint8_t> b(TAM_MOVI);
    codificar(m, b.data());
    return b;
}

// A field in a record: its text, then zeros up to its width.
void campo(std::vector<uint8_t>& b, size_t desde, size_t ancho, const char* t) {
    for (size_t i = 0; i < ancho; ++i) b[desde + i] = 0;
    std::memcpy(b.data() + desde, t, std::strlen(t));
}

// The text fields of the example: name, surnames, address, telephone.
const char* const textos[] = {
    "Maximilia", // 9 characters, the most a name holds
    "Ib\xA0\xA4"
    "ez Ruiz", // Ibáñez in code page 437
    "Gran V\xA1"
    "a 1234567890123", // 19 characters
    "912345678",
};

clientes ejemplo() {
    clientes c{};
    c.codigo = 0x1234;
    std::strcpy(c.nombre, textos[0]);
    std::strcpy(c.apellidos, textos[1]);
    std::strcpy(c.direccion, textos[2]);
    std::strcpy(c.telefono, textos[3]);
    return c;
}

// Where a layout's text fields start, and how wide they are, in the order
// of `textos`.
struct Sitio {
    size_t desde, ancho;
};
constexpr Sitio en_cliente[] = {{2, 11}, {13, 21}, {34, 21}, {55, 11}};
constexpr Sitio en_movimiento[] = {{3, 10}, {13, 20}, {33, 20}, {53, 10}};

// The example's texts in a record of that layout.
void textos_de_ejemplo(std::vector<uint8_t>& b, const Sitio (&sitios)[4]) {
    for (size_t i = 0; i < 4; ++i) campo(b, sitios[i].desde, sitios[i].ancho, textos[i]);
}

TEST(Registros, ClienteByteForByte) {
    std::vector<uint8_t> esperado(TAM_CLIENTE, 0xEE);
    esperado[0] = 0x34;
    esperado[1] = 0x12;
    textos_de_ejemplo(esperado, en_cliente);
    EXPECT_EQ(bytes_de(ejemplo()), esperado);

    clientes vuelta;
    decodificar(esperado.data(), vuelta);
    EXPECT_EQ(bytes_de(vuelta), esperado);
}

TEST(Registros, MovimientoByteForByte) {
    std::vector<uint8_t> esperado(TAM_MOVI, 0xEE);
    esperado[0] = 'B';
    esperado[1] = 0x34;
    esperado[2] = 0x12;
    textos_de_ejemplo(esperado, en_movimiento);
    EXPECT_EQ(bytes_de(movimiento('B', ejemplo())), esperado);
}

TEST(Registros, NegativeCodesAreSignedLittleEndian) {
    clientes c{};
    c.codigo = -2;
    auto b = bytes_de(c);
    EXPECT_EQ(b[0], 0xFE);
    EXPECT_EQ(b[1], 0xFF);
    clientes vuelta;
    decodificar(b.data(), vuelta);
    EXPECT_EQ(vuelta.codigo, -2);
}

TEST(Registros, ClientFromMovementStopsAtNulAndPadsWithZeros) {
    movi m{};
    m.tipo = 'A';
    m.codigo = 7;
    std::memcpy(m.nombre, "Ana\0basura", 10);             // bytes after the NUL are not copied
    std::memcpy(m.apellidos, "12345678901234567890", 20); // no NUL: the field ends it
    std::memcpy(m.direccion, "Calle", 5);                 // ...not the next field's text
    auto c = cliente_de(m);
    auto b = bytes_de(c);
    std::vector<uint8_t> esperado(TAM_CLIENTE, 0);
    esperado[0] = 7;
    campo(esperado, 2, 11, "Ana");
    campo(esperado, 13, 21, "12345678901234567890");
    campo(esperado, 34, 21, "Calle");
    EXPECT_EQ(b, esperado);
}

TEST(Registros, ShortLastRecordIsNotRead) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(escribir(f, ejemplo()));
    std::fwrite("xyz", 1, 3, f);
    std::rewind(f);
    clientes c;
    EXPECT_TRUE(leer(f, c));
    EXPECT_EQ(c.codigo, 0x1234);
    EXPECT_FALSE(leer(f, c));
    std::fclose(f);
}

// Every text field at its full width, with no NUL anywhere (as a client
// file written elsewhere may hold): each byte goes through every function
// that copies a record, and a movement carries exactly the first bytes of
// each of the client's fields.
TEST(Registros, FullWidthFieldsKeepEveryByteThroughEveryCopy) {
    std::vector<uint8_t> cliente_lleno(TAM_CLIENTE);
    for (size_t i = 0; i < TAM_CLIENTE; ++i) cliente_lleno[i] = static_cast<uint8_t>(0x80 + i);
    clientes c;
    decodificar(cliente_lleno.data(), c);
    EXPECT_EQ(bytes_de(c), cliente_lleno);

    const movi m = movimiento('M', c);
    std::vector<uint8_t> movimiento_lleno(TAM_MOVI);
    movimiento_lleno[0] = 'M';
    movimiento_lleno[1] = cliente_lleno[0];
    movimiento_lleno[2] = cliente_lleno[1];
    for (size_t k = 0; k < 4; ++k)
        for (size_t i = 0; i < en_movimiento[k].ancho; ++i)
            movimiento_lleno[en_movimiento[k].desde + i] = cliente_lleno[en_cliente[k].desde + i];
    EXPECT_EQ(bytes_de(m), movimiento_lleno);
    movi vuelta;
    decodificar(movimiento_lleno.data(), vuelta);
    EXPECT_EQ(bytes_de(vuelta), movimiento_lleno);

    // The client a movement carries: its bytes, then the field's last byte zero.
    std::vector<uint8_t> de_movimiento(TAM_CLIENTE, 0);
    de_movimiento[0] = cliente_lleno[0];
    de_movimiento[1] = cliente_lleno[1];
    for (size_t k = 0; k < 4; ++k)
        for (size_t i = 0; i < en_movimiento[k].ancho; ++i)
            de_movimiento[en_cliente[k].desde + i] = cliente_lleno[en_cliente[k].desde + i];
    EXPECT_EQ(bytes_de(cliente_de(m)), de_movimiento);

    // Through a file, and as a file's bytes.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(escribir(f, c));
    ASSERT_TRUE(escribir(f, m));
    std::rewind(f);
    clientes leido;
    movi leida;
    ASSERT_TRUE(leer(f, leido));
    ASSERT_TRUE(leer(f, leida));
    std::fclose(f);
    EXPECT_EQ(bytes_de(leido), cliente_lleno);
    EXPECT_EQ(bytes_de(leida), movimiento_lleno);
    std::vector<uint8_t> dos = cliente_lleno;
    dos.insert(dos.end(), cliente_lleno.begin(), cliente_lleno.end());
    EXPECT_EQ(codificar(std::vector<clientes>{c, c}), dos);
    EXPECT_EQ(codificar(std::vector<movi>{m}), movimiento_lleno);
}

} // namespace
