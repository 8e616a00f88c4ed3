// The checks of what comes in. See importar.h.
#include "importar.h"

#include "exportar.h"
#include "pc/cp437.h"

#include <algorithm>
#include <array>

using pc::operator""_cp;

namespace importar {

namespace {

// The rows of a CSV text (RFC 4180: fields between commas, rows ending in
// CRLF or LF, a field in double quotes may hold commas, line ends and
// doubled quotes). False with `error` at the first row that breaks it.
bool leer_csv(std::string_view t, std::vector<std::vector<std::string>>& filas, std::string& error) {
    std::vector<std::string> fila(1);
    size_t i = 0;
    auto fin_de_fila = [&] {
        filas.push_back(std::move(fila));
        fila.assign(1, {});
    };
    while (i < t.size()) {
        std::string& campo = fila.back();
        if (t[i] == '"' && campo.empty()) {
            const size_t linea = filas.size() + 1;
            for (++i;; ++i) {
                if (i >= t.size()) {
                    error = "fila " + std::to_string(linea) + ": faltan las comillas del final";
                    return false;
                }
                if (t[i] == '"') {
                    if (i + 1 < t.size() && t[i + 1] == '"') {
                        campo += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += t[i];
            }
            if (i < t.size() && t[i] != ',' && t[i] != '\r' && t[i] != '\n') {
                error = "fila " + std::to_string(linea) + ": hay texto tras las comillas de un campo"_cp;
                return false;
            }
            continue;
        }
        if (t[i] == ',') {
            fila.emplace_back();
            ++i;
        } else if (t[i] == '\n' || (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) {
            i += t[i] == '\r' ? 2 : 1;
            fin_de_fila();
        } else if (t[i] == '"') {
            error = "fila " + std::to_string(filas.size() + 1) + ": comillas en medio de un campo";
            return false;
        } else {
            campo += t[i++];
        }
    }
    if (fila.size() > 1 || !fila.front().empty()) fin_de_fila();
    return true;
}

} // namespace

// A text from outside as the program's: false when it is no UTF-8 or holds
// a character code page 437 lacks, or a control character (no field of the
// programs can hold one, as none can be typed into it).
bool a_cp437(std::string_view utf8, std::string& cp437, std::string& motivo) {
    for (size_t i = 0; i < utf8.size();) {
        const size_t en = i;
        if (pc::decode_utf8(utf8, i) == 0xFFFD && utf8.substr(en, i - en) != "\xEF\xBF\xBD") {
            motivo = "no es texto UTF-8"_cp;
            return false;
        }
    }
    bool entero = true;
    cp437 = pc::utf8_to_cp437(utf8, &entero);
    if (!entero) {
        motivo = "tiene caracteres que la página de códigos 437 no tiene"_cp;
        return false;
    }
    if (std::any_of(cp437.begin(), cp437.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; })) {
        motivo = "tiene caracteres de control";
        return false;
    }
    return true;
}

size_t palabras(diccionario::letra1* dic, std::string_view lista, const std::string& nombre,
                std::vector<std::string>& errores) {
    // Each line as the add screen takes a word: 3 to 18 letters a to z
    // (capitals lowered), not in the dictionary yet, and a definition of 1
    // to 99 characters. The good ones go into the store as they are
    // checked, so a word twice in the list is found the second time.
    size_t anadidas = 0;
    std::string_view resto = lista;
    for (size_t numero = 1; !resto.empty(); ++numero) {
        const size_t fin = resto.find('\n');
        std::string_view linea = resto.substr(0, fin);
        resto.remove_prefix(fin == std::string_view::npos ? resto.size() : fin + 1);
        if (linea.ends_with('\r')) linea.remove_suffix(1);
        if (linea.empty()) continue;
        auto mal = [&](const std::string& motivo) {
            errores.push_back(nombre + ": línea "_cp + std::to_string(numero) + ": " + motivo);
        };
        const size_t tab = linea.find('\t');
        if (tab == std::string_view::npos) {
            mal("falta el tabulador entre la palabra y la definición"_cp);
            continue;
        }
        std::string palabra(linea.substr(0, tab));
        for (char& c : palabra)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        std::string definicion, motivo;
        if (!std::all_of(palabra.begin(), palabra.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            mal("la palabra sólo puede tener letras de la a a la z, sin acentos"_cp);
        else if (palabra.size() < 3)
            mal("la palabra debe tener al menos tres letras");
        else if (palabra.size() > diccionario::TAM_PALABRA - 2)
            mal("la palabra tiene más de 18 letras"_cp);
        else if (!a_cp437(linea.substr(tab + 1), definicion, motivo))
            mal("la definición "_cp + motivo);
        else if (definicion.empty())
            mal("falta la definición"_cp);
        else if (definicion.size() > diccionario::TAM_DEFINICION - 1)
            mal("la definición tiene más de 99 caracteres"_cp);
        else {
            diccionario::temporal busca{};
            diccionario::copiar_campo(busca.palabra, palabra.c_str(), diccionario::TAM_PALABRA);
            if (diccionario::buscar(dic, &busca)) {
                mal("la palabra ya existe");
                continue;
            }
            diccionario::def* e = diccionario::nueva_entrada("No hay memoria suficiente.");
            diccionario::copiar_campo(e->palabra, palabra.c_str(), diccionario::TAM_PALABRA);
            diccionario::copiar_campo(e->definicion, definicion.c_str(), diccionario::TAM_DEFINICION);
            diccionario::insertar_def(dic, e);
            ++anadidas;
        }
    }
    return anadidas;
}

bool clientes_de_csv(std::string_view t, std::vector<clientes>& nuevos, std::vector<std::string>& errores) {
    if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3); // the mark some spreadsheets put first
    std::vector<std::vector<std::string>> filas;
    std::string error;
    if (!leer_csv(t, filas, error)) {
        errores.push_back(error);
        return false;
    }
    // Every row checked, all the bad ones named.
    const std::array<std::pair<const char*, size_t>, 4> campos = {
        {{"nombre", 10}, {"apellidos", 20}, {"direccion", 20}, {"telefono", 10}}};
    for (size_t n = 0; n < filas.size(); ++n) {
        const auto& fila = filas[n];
        const std::string donde = "fila " + std::to_string(n + 1) + ": ";
        if (n == 0 && fila.size() == 5) {
            std::string cabecera;
            for (const std::string& c : fila) cabecera += (cabecera.empty() ? "" : ",") + c;
            if (cabecera == exportar::CABECERA_CSV) continue;
        }
        if (fila.size() != 5) {
            errores.push_back(donde + "tiene " + std::to_string(fila.size()) + " columnas, no 5");
            continue;
        }
        clientes c{};
        char* destinos[] = {c.nombre, c.apellidos, c.direccion, c.telefono};
        bool buena = true;
        for (size_t k = 0; k < campos.size(); ++k) {
            std::string texto437, motivo;
            if (!a_cp437(fila[k + 1], texto437, motivo)) {
                errores.push_back(donde + campos[k].first + " " + motivo);
                buena = false;
            } else if (texto437.size() > campos[k].second) {
                errores.push_back(donde + campos[k].first + " tiene más de "_cp +
                                  std::to_string(campos[k].second) + " caracteres"_cp);
                buena = false;
            } else {
                std::copy(texto437.begin(), texto437.end(), destinos[k]);
            }
        }
        if (buena) nuevos.push_back(c);
    }
    return true;
}

} // namespace importar
