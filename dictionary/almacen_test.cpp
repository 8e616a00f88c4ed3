// The store: the complete index, the bucket order (equal words in front), the
// search misses, a change that keeps the links, the index-order walk, the
// entries kept aside, and the insertion order checked against a reference.
#include "almacen.h"

#include "prueba.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace diccionario;
using prueba::almacen_nuevo;

namespace {

def* entrada(const std::string& palabra, const std::string& definicion = "") {
    def* e = nueva_entrada("sin memoria");
    std::strncpy(e->palabra, palabra.c_str(), TAM_PALABRA - 1);
    std::strncpy(e->definicion, definicion.c_str(), TAM_DEFINICION - 1);
    return e;
}

def* insertar(letra1* dic, const std::string& palabra, const std::string& definicion = "") {
    def* e = entrada(palabra, definicion);
    insertar_def(dic, e);
    return e;
}

std::vector<std::string> palabras(letra1* dic) {
    std::vector<std::string> v;
    recorrer(dic, [&](def* e) {
        v.emplace_back(e->palabra);
        return true;
    });
    return v;
}

std::vector<def*> cubeta(letra1* dic, const char* palabra) {
    std::vector<def*> v;
    for (def* e = cubo(dic, palabra)->lista; e; e = e->sig) v.push_back(e);
    return v;
}

def* busca(letra1* dic, const char* palabra, temporal* t = nullptr) {
    temporal local{};
    if (!t) t = &local;
    std::strncpy(t->palabra, palabra, TAM_PALABRA - 1);
    return buscar(dic, t);
}

TEST(Almacen, IndexIsCompleteAndEmpty) {
    letra1* dic = almacen_nuevo();
    int n1 = 0, n3 = 0;
    std::string esperado1 = "abcdefghijklmnopqrstuvwxyz", visto1;
    for (letra1* a = dic; a; a = a->sig, ++n1) {
        visto1 += a->l1;
        std::string visto2;
        for (letra2* b = a->nivel2; b; b = b->sig) {
            visto2 += b->l2;
            std::string visto3;
            for (letra3* c = b->nivel3; c; c = c->sig, ++n3) {
                visto3 += c->l3;
                EXPECT_EQ(c->lista, nullptr);
            }
            ASSERT_EQ(visto3, esperado1);
        }
        ASSERT_EQ(visto2, esperado1);
    }
    EXPECT_EQ(visto1, esperado1);
    EXPECT_EQ(n1, 26);
    EXPECT_EQ(n3, 17576);
    for (const char* p : {"aaa", "casa", "zzz", "zorro"}) EXPECT_EQ(busca(dic, p), nullptr) << p;
    EXPECT_TRUE(palabras(dic).empty());
}

TEST(Almacen, BucketStaysSortedWithEqualWordsInFront) {
    letra1* dic = almacen_nuevo();
    insertar(dic, "casco");
    insertar(dic, "caso");
    insertar(dic, "casa");
    insertar(dic, "casos");
    std::vector<std::string> orden;
    for (def* e : cubeta(dic, "cas")) orden.emplace_back(e->palabra);
    EXPECT_EQ(orden, (std::vector<std::string>{"casa", "casco", "caso", "casos"}));

    // An equal word goes in front of the ones already there, and is the one found.
    def* vieja = cubeta(dic, "cas")[2];
    def* nueva = insertar(dic, "caso", "la nueva");
    std::vector<def*> c = cubeta(dic, "cas");
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[2], nueva);
    EXPECT_EQ(c[3], vieja);
    temporal t{};
    EXPECT_EQ(busca(dic, "caso", &t), nueva);
    EXPECT_STREQ(t.definicion, "la nueva");
    EXPECT_EQ(c[0]->sig, c[1]);
}

TEST(Almacen, WordsWithoutBucketAreNeverFoundButKeptAside) {
    letra1* dic = almacen_nuevo();
    insertar(dic, "casa", "casa");
    temporal t{};
    std::strcpy(t.definicion, "sin tocar");
    for (const char* p : {"ca", "c", "", "c1sa", "Casa"}) {
        std::strcpy(t.palabra, p);
        EXPECT_EQ(buscar(dic, &t), nullptr) << p;
        EXPECT_STREQ(t.definicion, "sin tocar") << p;
    }
    // Only a dictionary file brings such words: they stay, in their order,
    // outside the index.
    def* a = insertar(dic, "ab");
    def* b = insertar(dic, "\x81\x82z");
    def* c = insertar(dic, "");
    EXPECT_EQ(apartadas(), a);
    EXPECT_EQ(a->sig, b);
    EXPECT_EQ(b->sig, c);
    EXPECT_EQ(c->sig, nullptr);
    EXPECT_EQ(palabras(dic), std::vector<std::string>{"casa"});
    EXPECT_EQ(busca(dic, "ab"), nullptr);
}

TEST(Almacen, ChangeReplacesOnlyTheDefinition) {
    letra1* dic = almacen_nuevo();
    insertar(dic, "casa", "uno");
    insertar(dic, "caso", "tres");
    insertar(dic, "casco", "dos");
    std::vector<def*> antes = cubeta(dic, "cas");

    cambiar_def(dic, "casco", "otra definición, más larga que la primera");
    cambiar_def(dic, "cosa", "no está: nada cambia");

    EXPECT_EQ(cubeta(dic, "cas"), antes);
    EXPECT_EQ(antes[2]->sig, nullptr);
    EXPECT_STREQ(antes[0]->definicion, "uno");
    EXPECT_STREQ(antes[1]->palabra, "casco");
    EXPECT_STREQ(antes[1]->definicion, "otra definición, más larga que la primera");
    EXPECT_STREQ(antes[2]->definicion, "tres");

    // A text longer than the field is cut to 99 characters.
    cambiar_def(dic, "casa", std::string(150, 'x').c_str());
    EXPECT_EQ(std::strlen(antes[0]->definicion), 99u);
}

TEST(Almacen, IndexOrderWalk) {
    letra1* dic = almacen_nuevo();
    for (const char* p : {"zorro", "abaco", "casa"}) insertar(dic, p);
    EXPECT_EQ(palabras(dic), (std::vector<std::string>{"abaco", "casa", "zorro"}));

    // A walk from a bucket takes the rest of the index, across both levels.
    std::vector<std::string> desde;
    letra1* c = dic->sig->sig;
    recorrer_desde(c, c->nivel2->sig, nullptr, [&](def* e) {
        desde.emplace_back(e->palabra);
        return true;
    });
    EXPECT_EQ(desde, std::vector<std::string>{"zorro"});
}

// Insertion must give exactly the order of a walk from the head of each bucket
// (before the first entry not smaller), whatever the order words come in:
// sorted runs as a saved file brings them, duplicates, and random words.
TEST(Almacen, InsertionOrderMatchesReference) {
    letra1* dic = almacen_nuevo();
    std::mt19937 azar(7);
    std::vector<std::string> referencia;
    std::vector<def*> entradas;
    auto anadir = [&](const std::string& p) {
        def* e = insertar(dic, p);
        auto donde = std::lower_bound(referencia.begin(), referencia.end(), p);
        entradas.insert(entradas.begin() + (donde - referencia.begin()), e);
        referencia.insert(donde, p);
    };
    auto palabra = [&] {
        std::string p = "ca";
        int largo = 1 + static_cast<int>(azar() % 4);
        for (int i = 0; i < largo; ++i) p += static_cast<char>('a' + azar() % 3);
        return p;
    };
    for (int ronda = 0; ronda < 40; ++ronda) {
        std::vector<std::string> tanda;
        tanda.reserve(15);
        for (int i = 0; i < 15; ++i) tanda.push_back(palabra());
        if (ronda % 2 == 0) std::sort(tanda.begin(), tanda.end());
        for (const auto& p : tanda) anadir(p);
    }
    std::vector<def*> vistas;
    recorrer(dic, [&](def* e) {
        vistas.push_back(e);
        return true;
    });
    EXPECT_EQ(vistas, entradas);
}

TEST(Almacen, FieldCopyIsBounded) {
    char campo[TAM_PALABRA];
    std::memset(campo, 'x', sizeof campo);
    copiar_campo(campo, "abc", sizeof campo);
    EXPECT_STREQ(campo, "abc");
    EXPECT_TRUE(std::all_of(campo + 3, campo + sizeof campo, [](char c) { return c == 0; }));
    char largo[30];
    std::memset(largo, 'y', sizeof largo); // no terminator within the field
    copiar_campo(campo, largo, sizeof campo);
    EXPECT_EQ(std::string(campo), std::string(19, 'y'));
}

} // namespace
