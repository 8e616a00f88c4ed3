// The dictionary's store: every word with its definition, kept in memory and
// filed under its first three letters.
//
// A complete three-level index over the letters a to z (26 letra1, each with
// 26 letra2, each with 26 letra3) is built once by inicializar; every letra3
// is the bucket of the words starting with its three letters and holds them in
// a list sorted by strcmp. Start reading at inicializar and insertar_def.
// Words that have no bucket (fewer than three letters, or a character outside
// a to z among the first three) can only come from a dictionary file: they are
// kept aside, in the order they came, so that a save writes them back.
#pragma once

#include <cstddef>

namespace diccionario {

constexpr int TAM_PALABRA = 20;     // 18 letters fit the word field; room for 19
constexpr int TAM_DEFINICION = 100; // up to 99 characters

struct def {
    char palabra[TAM_PALABRA];
    char definicion[TAM_DEFINICION];
    def* sig;
};
struct letra3 {
    char l3;
    letra3* sig;
    def* lista; // the bucket, sorted; null when empty
};
struct letra2 {
    char l2;
    letra2* sig;
    letra3* nivel3;
};
struct letra1 {
    char l1;
    letra1* sig;
    letra2* nivel2;
};
// The scratch record through which the screens and the files pass a word and
// its definition.
struct temporal {
    char palabra[TAM_PALABRA];
    char definicion[TAM_DEFINICION];
};

extern temporal fichero;

// Builds the complete index of a new, empty store and returns its root.
letra1* inicializar();
// Links an entry (word and definition filled, sig null) into its bucket before
// the first entry that is not smaller than it; a word without a bucket goes to
// the end of the entries kept aside.
void insertar_def(letra1* dic, def* entrada);
// The load's way to the same store in O(n log n) for records in any order:
// apilar_def puts each entry read in front of its bucket, unsorted (or at the
// end of the entries kept aside), and ordenar_cubos then sorts every bucket
// once, stably. The buckets come out exactly as insertar_def of the same
// entries in the same order makes them: ascending, and equal words with the
// one read last in front. Nothing else may use the store in between.
void apilar_def(letra1* dic, def* entrada);
void ordenar_cubos(letra1* dic);
// The first entry whose word equals cad->palabra, its definition copied into
// cad->definicion; null (cad untouched) when there is none.
def* buscar(letra1* dic, temporal* cad);
// Replaces the definition of the first entry whose word is `palabra`.
void cambiar_def(letra1* dic, const char* palabra, const char* texto);
void limpiar(temporal* p);
void limpiar_nodo(def** puntero);

// A new entry, cleared and unlinked; ends the program with `sin_memoria_texto` when memory
// is exhausted. Entries are allocated in blocks.
def* nueva_entrada(const char* sin_memoria_texto);
// Gives back an entry that never became part of the store (a refused new
// word): the next nueva_entrada hands it out again.
void devolver_entrada(def* entrada);
// Gives back the store `dic` and every entry ever handed out. lexaro never
// does (its store lasts as long as it runs); programs that build one store
// after another (benchmarks, the fuzzer) call it when no other store is left.
void liberar_almacen(letra1* dic);
// Leaves graphics mode, prints `texto` without a line break, waits for a key
// and ends the program with status 1.
[[noreturn]] void sin_memoria(const char* texto);

// Copies the text of `origen` (at most tam - 1 characters, stopping at its
// terminator) into a field of tam bytes and zeroes the rest of the field.
void copiar_campo(char* destino, const char* origen, size_t tam);

// The bucket of a word, or null when it has none.
letra3* cubo(letra1* dic, const char* palabra);
// The entries of the store that have no bucket, in the order they came.
def* apartadas();

// Walks the entries in index order from the bucket (p1, p2, p3) on; a null p2
// or p3 starts at the head of its level. Stops when visitar answers false.
template <class F> void recorrer_desde(letra1* p1, letra2* p2, letra3* p3, F&& visitar) {
    for (; p1; p1 = p1->sig) {
        for (p2 = p2 ? p2 : p1->nivel2; p2; p2 = p2->sig) {
            for (p3 = p3 ? p3 : p2->nivel3; p3; p3 = p3->sig)
                for (def* e = p3->lista; e; e = e->sig)
                    if (!visitar(e)) return;
        }
    }
}

// The whole store in index order.
template <class F> void recorrer(letra1* dic, F&& visitar) { recorrer_desde(dic, nullptr, nullptr, visitar); }

} // namespace diccionario
