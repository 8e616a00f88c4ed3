// The search with a word list: listings from a prefix (into later buckets, ten
// lines at most, nothing left of a longer listing), Esc at each letter, the
// warning on other keys, and the word chosen with the arrow keys.
#include "sensible.h"

#include "prueba.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace diccionario;
using namespace prueba;

namespace {

letra1* almacen(const std::vector<std::string>& palabras) {
    letra1* dic = almacen_nuevo();
    for (const auto& p : palabras) {
        def* e = nueva_entrada("sin memoria");
        std::strcpy(e->palabra, p.c_str());
        std::strcpy(e->definicion, ("def de " + p).c_str());
        insertar_def(dic, e);
    }
    return dic;
}

std::vector<std::string> lineas(const Lista lista) {
    std::vector<std::string> v;
    v.reserve(LINEAS_LISTA);
    for (int k = 0; k < LINEAS_LISTA; ++k) v.emplace_back(lista[k]);
    return v;
}

class ListaSensible : public ::testing::Test {
protected:
    void SetUp() override {
        preparar_maquina();
        pc::setfillstyle(pc::SOLID_FILL, 7);
        pc::bar(0, 0, pc::getmaxx(), pc::getmaxy());
    }
    MaquinaPropia propia_;
};

TEST_F(ListaSensible, ListingFromAPrefix) {
    letra1* dic = almacen({"abaco", "caba", "cabra", "cbza", "dado", "dedo", "zeta", "zumo", "cacao", "cama",
                           "cana", "capa", "cara", "cata", "cava", "caza", "caoba"});
    Lista lista;
    std::memset(lista, 'x', sizeof lista);
    struct Caso {
        const char* prefijo;
        std::vector<std::string> esperado;
    } casos[] = {
        // The ca range from cas on is empty: the listing goes on with cb and d.
        {"cas", {"cata", "cava", "caza", "cbza", "dado", "dedo", "zeta", "zumo", "", ""}},
        {"c", {"caba", "cabra", "cacao", "cama", "cana", "caoba", "capa", "cara", "cata", "cava"}},
        {"ca", {"caba", "cabra", "cacao", "cama", "cana", "caoba", "capa", "cara", "cata", "cava"}},
        {"zu", {"zumo", "", "", "", "", "", "", "", "", ""}}, // after a longer listing nothing is left of it
        {"zz", {"", "", "", "", "", "", "", "", "", ""}},
        {"a", {"abaco", "caba", "cabra", "cacao", "cama", "cana", "caoba", "capa", "cara", "cata"}},
    };
    for (const auto& c : casos) {
        listar_sen(dic, 10, c.prefijo, lista);
        EXPECT_EQ(lineas(lista), c.esperado) << c.prefijo;
    }
}

// The list before the first letter: the first ten words of the store, one
// a line, and nothing past the tenth line, however many words there are.
TEST_F(ListaSensible, FirstListingShowsTenWordsAtMost) {
    letra1* dic = almacen({"mama", "mana", "masa", "maza", "mesa", "meta", "mina", "misa", "mona", "mora",
                           "musa", "muta", "nana"});
    listar(dic, LINEAS_LISTA);
    auto tinta = [](int arriba, int abajo) {
        int n = 0;
        for (int y = arriba; y <= abajo; ++y)
            for (int x = 195; x <= 420; ++x) n += pantalla().at(x, y) == 0;
        return n;
    };
    for (int k = 0; k < LINEAS_LISTA; ++k)
        EXPECT_GT(tinta(245 + 12 * k, 245 + 12 * k + 11), 0) << "line " << k;
    EXPECT_EQ(tinta(245 + 12 * LINEAS_LISTA, 245 + 12 * (LINEAS_LISTA + 2)), 0) << "past the tenth line";
}

TEST_F(ListaSensible, EscLeavesAtEachLetterAndOtherKeysWarn) {
    letra1* dic = almacen({"casa", "caso"});
    for (const char* script : {"{esc}", "c{esc}", "Ca{esc}", "cas{esc}", "1{left}c{esc}"}) {
        SCOPED_TRACE(script);
        int antes = pitidos();
        teclas(script);
        busca_sen(dic);
        EXPECT_TRUE(pc::Machine::current().key_script_used_up());
        int esperados = std::strncmp(script, "1{left}", 7) == 0 ? 2 : 0;
        EXPECT_EQ(pitidos() - antes, esperados);
    }
}

TEST_F(ListaSensible, ArrowsChooseTheWordWhoseDefinitionIsShown) {
    letra1* dic = almacen({"casa", "cascada", "casco", "caso", "casta", "castillo", "casual", "cata", "cauce",
                           "cava", "caza", "cazo"});
    struct Caso {
        std::string teclas, palabra;
    } casos[] = {
        {"CAS{enter}x", "casa"},
        {"cas{up}{down}{down}{enter}x", "casco"},
        {"cas{down}{down}{down}{down}{down}{down}{down}{down}{down}{down}{down}{enter}x",
         "cava"}, // stops at line 9
        {"cas{down}{up}{up}{left}q{enter}x", "casa"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        teclas(c.teclas);
        busca_sen(dic);
        EXPECT_TRUE(pc::Machine::current().key_script_used_up());
        EXPECT_STREQ(fichero.palabra, c.palabra.c_str());
        EXPECT_EQ(std::string(fichero.definicion), "def de " + c.palabra);
    }
    // A line with no word finds nothing: the definition stays empty.
    teclas("zzz{down}{enter}x");
    busca_sen(dic);
    EXPECT_STREQ(fichero.palabra, "");
    EXPECT_STREQ(fichero.definicion, "");
}

} // namespace
