// The store: the three-letter index, the sorted buckets and the entries kept
// aside. See almacen.h.
#include "almacen.h"

#include "pc/conio.h"
#include "pc/graphics.h"
#include "pc/machine.h"

#include <cstring>
#include <new>

namespace diccionario {

using namespace pc;

temporal fichero;

namespace {

// Where the last insertion went. A file saved in index order brings each word
// right after the one before it, so starting the walk there keeps loading
// linear; the resulting order is the same as a walk from the head, because
// every entry up to the last one inserted is smaller than the new word.
letra3* ultimo_cubo = nullptr;
def* ultima = nullptr;

// Entries without a bucket, in the order they were inserted.
def* primera_apartada = nullptr;
def* ultima_apartada = nullptr;

// Memory set aside at start and given back just before the out-of-memory
// message: leaving graphics mode, printing and reading the key need a little
// memory of their own, which would fail just like the allocation that ran out.
constexpr size_t TAM_RESERVA = 1 << 20;
void* reserva = nullptr;

template <class T>
T* nuevo_nodo() {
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
    def* e = new (std::nothrow) def;
    if (!e) sin_memoria(sin_memoria_texto);
    limpiar_nodo(&e);
    e->sig = nullptr;
    return e;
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

void insertar_def(letra1* dic, def* entrada) {
    // Words in index order mostly share their bucket with the one before.
    letra3* c = ultima && std::strncmp(entrada->palabra, ultima->palabra, 3) == 0 ? ultimo_cubo
                                                                               : cubo(dic, entrada->palabra);
    if (!c) {
        entrada->sig = nullptr;
        if (ultima_apartada)
            ultima_apartada->sig = entrada;
        else
            primera_apartada = entrada;
        ultima_apartada = entrada;
        return;
    }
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
