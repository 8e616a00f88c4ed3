// The store: the three-letter index, the sorted buckets and the entries kept
// aside. See almacen.h.
#include "almacen.h"

#include "pc/conio.h"
#include "pc/graphics.h"
#include "pc/machine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace diccionario {

using namespace pc;

temporal fichero;

namespace {

// Where the last insertion went. Words inserted in order come right after
// the one before, so starting the walk there keeps building a store from
// sorted words linear; the resulting order is the same as a walk from the
// head, because every entry up to the last one inserted is smaller.
letra3* ultimo_cubo = nullptr;
def* ultima = nullptr;

// The bucket the last record read went to, in which store, for which three letters.
letra1* almacen_anterior = nullptr;
letra3* cubo_anterior = nullptr;
char prefijo_anterior[3] = {};

// Entries without a bucket, in the order they were inserted.
def* primera_apartada = nullptr;
def* ultima_apartada = nullptr;

// Memory set aside at start and given back just before the out-of-memory
// message: leaving graphics mode, printing and reading the key need a little
// memory of their own, which would fail just like the allocation that ran out.
constexpr size_t TAM_RESERVA = 1 << 20;
void* reserva = nullptr;

// Entries are handed out from blocks of many: a dictionary of thousands of
// words then costs a few dozen allocations instead of one per word. Blocks
// grow from 64 entries to 4,096 (512 KiB), so a small dictionary stays small.
// An entry given back (a new word refused) is the next one handed out.
constexpr size_t PRIMER_BLOQUE = 64, MAYOR_BLOQUE = 4096;
struct Bloque {
    Bloque* anterior;
    def* entradas;
};
Bloque* ultimo_bloque = nullptr;
size_t usadas = 0, capacidad = 0; // of the last block
def* devuelta = nullptr;

template <class T> T* nuevo_nodo() {
    T* nodo = new (std::nothrow) T{};
    if (!nodo) sin_memoria("No hay memoria suficiente.");
    return nodo;
}

bool es_letra(char c) { return c >= 'a' && c <= 'z'; }

} // namespace

void sin_memoria(const char* texto) {
    ::operator delete(reserva);
    reserva = nullptr;
    closegraph();
    pc::printf("%s", texto);
    getch();
    pc::exit(1);
}

def* nueva_entrada(const char* sin_memoria_texto) {
    def* e = std::exchange(devuelta, nullptr);
    if (!e) {
        if (usadas == capacidad) {
            size_t tam = std::min(capacidad == 0 ? PRIMER_BLOQUE : 2 * capacidad, MAYOR_BLOQUE);
            Bloque* b = new (std::nothrow) Bloque{ultimo_bloque, new (std::nothrow) def[tam]};
            if (!b || !b->entradas) {
                delete b;
                sin_memoria(sin_memoria_texto);
            }
            ultimo_bloque = b;
            usadas = 0;
            capacidad = tam;
        }
        e = &ultimo_bloque->entradas[usadas++];
    }
    limpiar_nodo(&e);
    e->sig = nullptr;
    return e;
}

void devolver_entrada(def* entrada) { devuelta = entrada; }

void liberar_almacen(letra1* dic) {
    while (dic) {
        for (letra2* b = dic->nivel2; b;) {
            for (letra3* c = b->nivel3; c;) delete std::exchange(c, c->sig);
            delete std::exchange(b, b->sig);
        }
        delete std::exchange(dic, dic->sig);
    }
    while (ultimo_bloque) {
        delete[] ultimo_bloque->entradas;
        delete std::exchange(ultimo_bloque, ultimo_bloque->anterior);
    }
    usadas = capacidad = 0;
    devuelta = nullptr;
    ultimo_cubo = nullptr;
    ultima = nullptr;
    almacen_anterior = nullptr;
    primera_apartada = ultima_apartada = nullptr;
}

void copiar_campo(char* destino, const char* origen, size_t tam) {
    size_t n = strnlen(origen, tam - 1);
    std::memmove(destino, origen, n);
    std::memset(destino + n, 0, tam - n);
}

letra1* inicializar() {
    if (!reserva) reserva = ::operator new(TAM_RESERVA, std::nothrow);
    letra1* raiz = nullptr;
    letra1** enlace1 = &raiz;
    for (char a = 'a'; a <= 'z'; ++a) {
        letra1* n1 = nuevo_nodo<letra1>();
        n1->l1 = a;
        *enlace1 = n1;
        enlace1 = &n1->sig;
        letra2** enlace2 = &n1->nivel2;
        for (char b = 'a'; b <= 'z'; ++b) {
            letra2* n2 = nuevo_nodo<letra2>();
            n2->l2 = b;
            *enlace2 = n2;
            enlace2 = &n2->sig;
            letra3** enlace3 = &n2->nivel3;
            for (char c = 'a'; c <= 'z'; ++c) {
                letra3* n3 = nuevo_nodo<letra3>();
                n3->l3 = c;
                *enlace3 = n3;
                enlace3 = &n3->sig;
            }
        }
    }
    // A new store: nothing inserted yet, nothing kept aside.
    ultimo_cubo = nullptr;
    ultima = nullptr;
    almacen_anterior = nullptr;
    primera_apartada = ultima_apartada = nullptr;
    return raiz;
}

letra3* cubo(letra1* dic, const char* palabra) {
    if (!es_letra(palabra[0]) || !es_letra(palabra[1]) || !es_letra(palabra[2])) return nullptr;
    letra1* n1 = dic;
    while (n1 && n1->l1 != palabra[0]) n1 = n1->sig;
    if (!n1) return nullptr;
    letra2* n2 = n1->nivel2;
    while (n2 && n2->l2 != palabra[1]) n2 = n2->sig;
    if (!n2) return nullptr;
    letra3* n3 = n2->nivel3;
    while (n3 && n3->l3 != palabra[2]) n3 = n3->sig;
    return n3;
}

def* apartadas() { return primera_apartada; }

namespace {

void apartar(def* entrada) {
    entrada->sig = nullptr;
    if (ultima_apartada)
        ultima_apartada->sig = entrada;
    else
        primera_apartada = entrada;
    ultima_apartada = entrada;
}

// The next run of a list that starts at `p`: a stretch of words that never
// go down, or one that only goes down (its words all differ), reversed. The
// run is cut off; `resto` gets what follows it.
def* tramo(def* p, def*& resto) {
    def* fin = p;
    if (fin->sig && std::strcmp(fin->sig->palabra, fin->palabra) < 0) {
        def* invertida = nullptr;
        do {
            def* siguiente = fin->sig;
            fin->sig = invertida;
            invertida = fin;
            fin = siguiente;
        } while (fin->sig && std::strcmp(fin->sig->palabra, fin->palabra) < 0);
        resto = fin->sig;
        fin->sig = invertida;
        return fin;
    }
    while (fin->sig && std::strcmp(fin->sig->palabra, fin->palabra) >= 0) fin = fin->sig;
    resto = fin->sig;
    fin->sig = nullptr;
    return p;
}

// Merges two sorted lists; on equal words the entry of `antes` comes first.
def* mezclar(def* antes, def* despues) {
    def* cabeza = nullptr;
    def** cola = &cabeza;
    while (antes && despues) {
        def*& menor = std::strcmp(despues->palabra, antes->palabra) < 0 ? despues : antes;
        *cola = menor;
        cola = &menor->sig;
        menor = menor->sig;
    }
    *cola = antes ? antes : despues;
    return cabeza;
}

// Sorts a list by word, stably: runs as they come, merged by pairs. A list
// that is sorted already, or sorted backwards, costs one pass.
def* ordenar_lista(def* lista) {
    // pila[k] holds a merge of 2^k runs, all of them before those of pila[k - 1].
    def* pila[64] = {};
    while (lista) {
        def* t = tramo(lista, lista);
        size_t k = 0;
        for (; pila[k]; ++k) t = mezclar(std::exchange(pila[k], nullptr), t);
        pila[k] = t;
    }
    def* todo = nullptr;
    for (def* t : pila)
        if (t) todo = mezclar(t, todo);
    return todo;
}

} // namespace

void insertar_def(letra1* dic, def* entrada) {
    // Words inserted in order mostly share their bucket with the one before.
    letra3* c = ultima && std::strncmp(entrada->palabra, ultima->palabra, 3) == 0
                    ? ultimo_cubo
                    : cubo(dic, entrada->palabra);
    if (!c) return apartar(entrada);
    def* cabeza = c->lista;
    if (!cabeza || std::strcmp(entrada->palabra, cabeza->palabra) <= 0) {
        entrada->sig = cabeza;
        c->lista = entrada;
    } else {
        def* actual = cabeza;
        if (c == ultimo_cubo && std::strcmp(entrada->palabra, ultima->palabra) > 0) actual = ultima;
        while (actual->sig && std::strcmp(entrada->palabra, actual->sig->palabra) > 0) actual = actual->sig;
        entrada->sig = actual->sig;
        actual->sig = entrada;
    }
    ultimo_cubo = c;
    ultima = entrada;
}

void apilar_def(letra1* dic, def* entrada) {
    // Records mostly come in index order: the bucket of the last one is
    // usually this one's too.
    letra3* c = dic == almacen_anterior && std::memcmp(entrada->palabra, prefijo_anterior, 3) == 0
                    ? cubo_anterior
                    : cubo(dic, entrada->palabra);
    if (!c) return apartar(entrada);
    almacen_anterior = dic;
    cubo_anterior = c;
    std::memcpy(prefijo_anterior, entrada->palabra, 3);
    entrada->sig = c->lista;
    c->lista = entrada;
}

void ordenar_cubos(letra1* dic) {
    for (letra1* a = dic; a; a = a->sig)
        for (letra2* b = a->nivel2; b; b = b->sig)
            for (letra3* c = b->nivel3; c; c = c->sig)
                if (c->lista && c->lista->sig) c->lista = ordenar_lista(c->lista);
}

def* buscar(letra1* dic, temporal* cad) {
    letra3* c = cubo(dic, cad->palabra);
    if (!c) return nullptr;
    // The bucket is sorted: the scan ends at the first word not smaller.
    def* e = c->lista;
    while (e && std::strcmp(e->palabra, cad->palabra) < 0) e = e->sig;
    if (!e || std::strcmp(e->palabra, cad->palabra) != 0) return nullptr;
    copiar_campo(cad->definicion, e->definicion, TAM_DEFINICION);
    return e;
}

void cambiar_def(letra1* dic, const char* palabra, const char* texto) {
    letra3* c = cubo(dic, palabra);
    if (!c) return;
    for (def* e = c->lista; e; e = e->sig) {
        if (std::strcmp(e->palabra, palabra) == 0) {
            copiar_campo(e->definicion, texto, TAM_DEFINICION);
            return;
        }
    }
}

void limpiar(temporal* p) {
    std::memset(p->palabra, 0, TAM_PALABRA);
    std::memset(p->definicion, 0, TAM_DEFINICION);
}

void limpiar_nodo(def** puntero) {
    std::memset((*puntero)->palabra, 0, TAM_PALABRA);
    std::memset((*puntero)->definicion, 0, TAM_DEFINICION);
}

} // namespace diccionario
