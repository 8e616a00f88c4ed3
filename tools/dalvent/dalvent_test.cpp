// dalvent run as a program on a drive of its own: each command's main path
// with the bytes it writes, and the bad input each refuses with the drive
// left as it was.
#include "clientes.h"
#include "crashtest.h"
#include "ficheros.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testsupport::Bytes;

namespace {

// The length comes from the view, so NUL bytes inside it are kept only when the caller gives an
// explicit size. A plain literal ends at its first NUL.
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Text goes in as raw bytes, so accents must be written in code page 437, such as \x82 for é.
clientes cliente(int16_t codigo, const char* nombre, const char* apellidos = "", const char* direccion = "",
                 const char* telefono = "") {
    // Zeroing the record first matters twice: strncpy stops one byte short of each field, so that
    // last byte stays NUL, and records with the same values compare equal byte for byte once
    // encoded. Text too long for its field is cut without notice.
    clientes c{};
    c.codigo = codigo;
    std::strncpy(c.nombre, nombre, sizeof c.nombre - 1);
    std::strncpy(c.apellidos, apellidos, sizeof c.apellidos - 1);
    std::strncpy(c.direccion, direccion, sizeof c.direccion - 1);
    std::strncpy(c.telefono, telefono, sizeof c.telefono - 1);
    return c;
}

// A dictionary file: its header, then a record a word.
Bytes diccionario_de(const std::vector<std::pair<std::string, std::string>>& entradas) {
    // The size is given by hand because the header ends in a NUL that a view made from the literal
    // alone would drop: 23 characters of text, the line end and the NUL make 25.
    Bytes b = bytes(std::string_view("Fichero del diccionario\n\0", 25));
    for (const auto& [palabra, definicion] : entradas) {
        // A record is 120 bytes padded with zeros: the word from byte 0, the definition from byte
        // 20. Nothing here checks lengths, so callers must keep the word within 20 bytes and the
        // definition within 100, or the copies overlap or run past the record.
        Bytes r(120, 0);
        std::copy(palabra.begin(), palabra.end(), r.begin());
        std::copy(definicion.begin(), definicion.end(), r.begin() + 20);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

class Dalvent : public ::testing::Test {
protected:
    // The drive as the programs leave it: its lock files are there.
    void SetUp() override {
        // Creating the locks beforehand lets a snapshot taken before a command equal one taken
        // after it, as no lock file appears in between. It also means they are counted among the
        // files of a backup.
        for (const char* cerrojo : {"clientes.lck", "lexaro.lck"}) testsupport::write_file(f(cerrojo), "");
        fs::create_directories(aqui);
    }
    // Runs the real program with `aqui` as its current folder, so relative names and default file
    // names land there. The clock is fixed, which makes names built from the date predictable and
    // lets two runs fall in the same second. `entrada` is what the program reads on standard
    // input.
    testsupport::Result dalvent(std::vector<std::string> args, std::string entrada = {}) const {
        return testsupport::run({SUITE_BIN_DIR "/dalvent",
                                 std::move(args),
                                 {"VPC_DRIVE_K=" + k.string(), "VPC_CLOCK=2030-05-06T10:11:12"},
                                 std::move(entrada),
                                 aqui});
    }
    fs::path f(const std::string& nombre) const { return k / "files" / nombre; }
    void poner(const std::string& nombre, const Bytes& b) const { testsupport::write_file(f(nombre), b); }
    // A missing file reads as empty, so this cannot tell the two apart. Tests that need to know
    // whether a file is there ask fs::exists.
    Bytes leer(const std::string& nombre) const {
        return testsupport::read_file(f(nombre)).value_or(Bytes{});
    }
    // Every file of the drive with its bytes, to see that a refusal changed none.
    std::map<std::string, Bytes> unidad() const {
        // Keys are paths relative to the drive, such as files/clientes.dat, the same form as the
        // entry names in a backup, so the map can be compared directly with what dentro_de()
        // returns. Directories are left out, while a link to a regular file counts with the
        // contents of its target.
        std::map<std::string, Bytes> m;
        for (const auto& e : fs::recursive_directory_iterator(k))
            if (e.is_regular_file())
                m[e.path().lexically_relative(k).string()] = *testsupport::read_file(e.path());
        return m;
    }

    // Must stay declared before `k` and `aqui`: members are initialised in order of declaration
    // and both paths are built from it.
    testsupport::Scratch carpeta{"dalvent_test"};
    fs::path k = carpeta / "k";
    fs::path aqui = carpeta / "aqui";
};

// ---- backup and restore ----

// The names and contents inside a zip, and whether every entry is stored.
std::map<std::string, Bytes> dentro_de(const fs::path& zip, bool* guardados = nullptr) {
    std::map<std::string, Bytes> m;
    int e = 0;
    zip_t* z = zip_open(zip.c_str(), ZIP_RDONLY, &e);
    // A zip that cannot be opened gives an empty map and leaves `guardados` as the caller set it,
    // which is why callers start it at false.
    if (!z) return m;
    if (guardados) *guardados = true;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        if (guardados && st.comp_method != ZIP_CM_STORE) *guardados = false;
        // st.size is the size once uncompressed, so one read into a buffer of that size takes the
        // whole entry.
        Bytes b(st.size);
        zip_file_t* zf = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(zf, b.data(), b.size());
        zip_fclose(zf);
        m[st.name] = b;
    }
    // Closes the archive without trying to write anything back to it.
    zip_discard(z);
    return m;
}

TEST_F(Dalvent, BackupThenRestoreGivesTheDriveBackByteForByte) {
    const Bytes dat = codificar(std::vector<clientes>{cliente(1, "Ana"), cliente(2, "Luis")});
    const Bytes mov = codificar(std::vector<movi>{movimiento('M', cliente(2, "Luisa"))});
    const Bytes bsd = diccionario_de({{"casa", "Lugar donde se vive"}});
    poner("clientes.dat", dat);
    poner("clientes.mov", mov);
    // The counter is two bytes, low byte first: {2, 0} is 2, the highest code in use here.
    poner("clientes.cdg", {2, 0});
    poner("lexaro.bsd", bsd);

    auto r = dalvent({"backup", "copia.zip"});
    ASSERT_EQ(r.status, 0) << r.err;
    bool guardados = false;
    const auto dentro = dentro_de(aqui / "copia.zip", &guardados);
    // Entries must be stored, not compressed: the test of bad input below finds a client's name in
    // the raw bytes of a zip and changes it there.
    EXPECT_TRUE(guardados);
    EXPECT_EQ(dentro.at("files/clientes.dat"), dat);
    EXPECT_EQ(dentro.at("files/clientes.mov"), mov);
    EXPECT_EQ(dentro.at("files/lexaro.bsd"), bsd);
    EXPECT_EQ(dentro.size(), 6U); // and the two lock files, empty
    EXPECT_EQ(testsupport::names_in(aqui), std::vector<std::string>{"copia.zip"}); // no temporary left

    // After a merge and a new word the restore brings back the backup's
    // files; the movements the backup had come back, those it lacked go.
    const auto antes = unidad();
    // Three kinds of change for the restore to undo: a file with other contents, a file that is
    // gone and a file that has grown.
    poner("clientes.dat", codificar(std::vector<clientes>{cliente(1, "Ana"), cliente(2, "Luisa")}));
    fs::remove(f("clientes.mov"));
    poner("lexaro.bsd", diccionario_de({{"casa", "Lugar donde se vive"}, {"perro", "Animal"}}));
    const auto cambiada = unidad();
    r = dalvent({"restore", "copia.zip"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(unidad(), antes);

    // What it replaced is in a backup of its own, named by the date.
    const auto zips = testsupport::names_in(aqui);
    // Index 1 is the new backup because the names come in order and copia.zip sorts before
    // unidad-k-antes.
    ASSERT_EQ(zips.size(), 2U);
    EXPECT_TRUE(zips[1].starts_with("unidad-k-antes-2030-05-06-")) << zips[1];
    std::map<std::string, Bytes> esperado;
    for (const auto& [nombre, b] : cambiada) esperado[nombre] = b;
    EXPECT_EQ(dentro_de(aqui / zips[1]), esperado);
}

TEST_F(Dalvent, BackupByDefaultIsNamedByTheDateAndNeverOverwrites) {
    poner("clientes.cdg", {1, 0});
    auto r = dalvent({"backup"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The name is the fixed clock written out: 2030-05-06T10:11:12 gives 2030-05-06-101112.
    EXPECT_EQ(r.out, "unidad-k-2030-05-06-101112.zip\n");
    // The same second again: the first backup stays.
    r = dalvent({"backup"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ya existe"), std::string::npos) << r.err;
}

// A restore refused for any reason changes nothing and leaves no backup.
TEST_F(Dalvent, RestoreRefusesBadInputWhole) {
    poner("clientes.dat", codificar(std::vector<clientes>{cliente(1, "Ana")}));
    poner("lexaro.bsd", diccionario_de({{"casa", "Lugar"}}));
    ASSERT_EQ(dalvent({"backup", "buena.zip"}).status, 0);
    // Kept in memory as the base for the damaged cases, so buena.zip itself stays intact in the
    // folder.
    const Bytes buena = *testsupport::read_file(aqui / "buena.zip");

    // A zip holding these files, made as a backup makes it.
    auto zip_con = [&](const std::map<std::string, Bytes>& ficheros) {
        const fs::path otra = carpeta / "otra";
        // Emptied on each call so that the zip holds the files of this case and none from the case
        // before.
        fs::remove_all(otra);
        for (const auto& [nombre, b] : ficheros) testsupport::write_file(otra / nombre, b);
        // The zip comes from the program's own backup, so its form is right and only the contents
        // can be the reason for a refusal. The calls share the name mala.zip and each expects
        // status 0, so a backup to a name given on the command line is expected to replace the
        // file there, unlike one with the default name.
        testsupport::Result r = testsupport::run({SUITE_BIN_DIR "/dalvent",
                                                  {"backup", (aqui / "mala.zip").string()},
                                                  {"VPC_DRIVE_K=" + otra.string()}});
        EXPECT_EQ(r.status, 0) << r.err;
        return *testsupport::read_file(aqui / "mala.zip");
    };
    Bytes dato_cambiado = buena;
    // A byte of clientes.dat's record (stored as it is) changed: its CRC fails.
    const auto en =
        std::search(dato_cambiado.begin(), dato_cambiado.end(), std::begin("Ana"), std::end("Ana") - 1);
    // The search leaves out the literal's final NUL. Changing A to E keeps the length, so the
    // zip's structure still holds and only the checksum can reveal the change.
    ASSERT_NE(en, dato_cambiado.end());
    *en = 'E';

    struct Caso {
        const char* que;
        Bytes zip;
        const char* motivo;
    };
    // Each case should fail at a different check. Half a zip has lost the directory that the
    // format keeps at its end. The counter {0x00, 0x7D} is 0x7D00, or 32000, one more than the
    // last code, 31999. The expected texts are fragments, so the rest of each message may vary.
    const Caso casos[] = {
        {"not a zip", bytes("hola"), "no es un fichero zip"},
        {"cut short", Bytes(buena.begin(), buena.begin() + static_cast<long>(buena.size() / 2)), "zip"},
        {"a changed byte", dato_cambiado, "zip dañado"},
        {"a torn client file", zip_con({{"files/clientes.dat", Bytes(65, 1)}}),
         "no es un fichero de clientes"},
        {"a file of no program", zip_con({{"files/notas.txt", bytes("x")}}),
         "no es un fichero de los programas"},
        {"no dictionary", zip_con({{"files/lexaro.bsd", bytes("Fichero de otra cosa")}}),
         "no es un diccionario"},
        {"a counter out of range", zip_con({{"files/clientes.cdg", {0x00, 0x7D}}}), "contador fuera"},
    };
    // One snapshot serves all the cases, since none of them may change the drive. A case that did
    // would make the later ones fail too.
    const auto antes = unidad();
    for (const Caso& c : casos) {
        testsupport::write_file(aqui / "mala.zip", c.zip);
        auto r = dalvent({"restore", "mala.zip"});
        EXPECT_EQ(r.status, 1) << c.que;
        EXPECT_NE(r.err.find(c.motivo), std::string::npos) << c.que << ": " << r.err;
        EXPECT_EQ(unidad(), antes) << c.que;
    }
    // A FIFO is refused without waiting for a writer.
    ASSERT_EQ(::mkfifo((aqui / "fifo.zip").c_str(), 0600), 0);
    auto r = dalvent({"restore", "fifo.zip"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no es un fichero normal"), std::string::npos) << r.err;
    // The list is exact, so it also shows that no unidad-k-antes zip was made and no temporary
    // file was left by the refusals.
    EXPECT_EQ(testsupport::names_in(aqui), (std::vector<std::string>{"buena.zip", "fifo.zip", "mala.zip"}));
}

// A zip holding only the dictionary leaves the clients as they are.
TEST_F(Dalvent, RestoreOfOneProgramsFilesLeavesTheOthers) {
    const Bytes bsd = diccionario_de({{"casa", "Lugar"}});
    // Written in capitals on purpose: the restore must still put it back as lexaro.bsd, the
    // lower-case name read below.
    testsupport::write_file(carpeta / "otra" / "files" / "LEXARO.BSD", bsd);
    ASSERT_EQ(testsupport::run({SUITE_BIN_DIR "/dalvent",
                                {"backup", (aqui / "dic.zip").string()},
                                {"VPC_DRIVE_K=" + (carpeta / "otra").string()}})
                  .status,
              0);
    const Bytes dat = codificar(std::vector<clientes>{cliente(1, "Ana")});
    poner("clientes.dat", dat);
    auto r = dalvent({"restore", "dic.zip"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(leer("lexaro.bsd"), bsd);
    EXPECT_EQ(leer("clientes.dat"), dat);
}

// Killed or failing at any step of a restore, every file of the drive is
// the old one or the zip's, whole, and a backup of what was there is whole
// or absent.
TEST_F(Dalvent, RestoreCutShortAtAnyStepLeavesNoFileHalfWritten) {
    if (!crashtest::available()) GTEST_SKIP() << "this sandbox does not allow ptrace";
    poner("clientes.dat", codificar(std::vector<clientes>{cliente(1, "Ana"), cliente(2, "Luis")}));
    poner("lexaro.bsd", diccionario_de({{"casa", "Lugar"}}));
    ASSERT_EQ(dalvent({"backup", "copia.zip"}).status, 0);
    // From here the drive differs from copia.zip in each data file, and clientes.mov exists only
    // on the drive, so the restore has to remove it as well as replace the others.
    poner("clientes.dat", codificar(std::vector<clientes>{cliente(1, "Eva")}));
    poner("clientes.mov", codificar(std::vector<movi>{movimiento('B', cliente(1, "Eva"))}));
    poner("lexaro.bsd", diccionario_de({{"perro", "Animal"}}));
    // The two snapshots are the only states allowed for a file after a fault: `viejo` before the
    // restore, `nuevo` after one that ran to its end.
    const crashtest::Files viejo = crashtest::snapshot(k);
    ASSERT_EQ(dalvent({"restore", "copia.zip"}).status, 0);
    const crashtest::Files nuevo = crashtest::snapshot(k);
    const std::vector<std::string> orden = {SUITE_BIN_DIR "/dalvent", "restore",
                                            (aqui / "copia.zip").string()};
    const std::vector<std::string> entorno = {"VPC_DRIVE_K=" + k.string(), "VPC_CLOCK=2030-05-06T10:11:12"};
    // The backup of what is there goes to the current folder: the test's own.
    const fs::path antes_cwd = fs::current_path();
    fs::current_path(aqui);
    // Puts drive and folder back to the same start before each run. Without it a run would begin
    // from what the last one left, and step number n would no longer be the same point of the
    // restore.
    auto limpiar = [&] {
        for (const std::string& n : testsupport::names_in(aqui))
            if (n != "copia.zip") fs::remove(aqui / n);
        crashtest::lay(k, viejo);
    };
    limpiar();
    // A run without faults gives the number of steps to go through. The minimum guards against a
    // restore that stops early, which would leave the loop below with almost nothing to try.
    const crashtest::Run limpio = crashtest::count_steps(orden, entorno);
    ASSERT_GT(limpio.steps, 5);
    crashtest::at_every_step(
        limpio, {crashtest::Fault::kill, crashtest::Fault::fail_all}, limpiar,
        [&](crashtest::Fault fallo, int paso) {
            const crashtest::Run r = crashtest::run(orden, entorno, fallo, paso);
            ASSERT_TRUE(r.faulted);
            // Only a run whose calls fail can report an error; a killed one has no exit status of
            // its own to check.
            if (fallo == crashtest::Fault::fail_all) {
                EXPECT_EQ(r.status, 1) << r.output;
            }
            for (const auto& [nombre, b] : crashtest::snapshot(k)) {
                if (fs::path(nombre).filename().string().starts_with(".")) continue; // an unnamed copy, left
                // Judged file by file: after a cut some files may be the old ones and others the
                // zip's, but each must match one of the two byte for byte.
                const auto v = viejo.find(nombre), n = nuevo.find(nombre);
                EXPECT_TRUE((v != viejo.end() && v->second == b) || (n != nuevo.end() && n->second == b))
                    << nombre;
            }
            // A zip under its final name must hold the whole old drive. Names starting with a dot
            // are temporaries that a killed run could not remove, and having no zip at all is also
            // accepted.
            for (const std::string& z : testsupport::names_in(aqui)) {
                if (z == "copia.zip" || z.starts_with(".")) continue;
                std::map<std::string, Bytes> esperado;
                for (const auto& [nombre, b] : viejo) esperado[nombre] = bytes(b);
                EXPECT_EQ(dentro_de(aqui / z), esperado) << z;
            }
        });
    // The current folder belongs to the whole test process, so it is put back for the tests that
    // follow.
    fs::current_path(antes_cwd);
}

// ---- clients ----

TEST_F(Dalvent, ExportClientesIsTheClientsAsTheScreensSeeThem) {
    poner("clientes.dat",
          codificar(std::vector<clientes>{cliente(3, "Ana", "P\x82rez, L\xA2pez", "Sol \"1\"", "555"),
                                          cliente(1, "Luis"), cliente(2, "Eva")}));
    // Pending: a new client, a change of Luis, Eva deleted, an addition over
    // an existing code (kept as it was).
    poner("clientes.mov", codificar(std::vector<movi>{
                              movimiento('A', cliente(7, "Rosa")), movimiento('M', cliente(1, "Luisito")),
                              movimiento('B', cliente(2, "Eva")), movimiento('A', cliente(3, "Otra"))}));
    auto r = dalvent({"export", "clientes"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Rows come in order of code, not of file: 1 with its new name, 3 as first stored because the
    // later addition is ignored, 7 from its addition, and 2 gone. A field with a comma or a quote
    // is quoted and its quotes doubled, so Sol "1" becomes "Sol ""1""". Lines end in CR LF and the
    // text is UTF-8, with \x82 turned into é.
    EXPECT_EQ(r.out, "codigo,nombre,apellidos,direccion,telefono\r\n"
                     "1,Luisito,,,\r\n"
                     "3,Ana,\"Pérez, López\",\"Sol \"\"1\"\"\",555\r\n"
                     "7,Rosa,,,\r\n");
    ASSERT_EQ(dalvent({"export", "clientes", "c.csv"}).status, 0);
    EXPECT_EQ(testsupport::read_text(aqui / "c.csv"), r.out);
}

// A movement of type NUL amid the others is damage: the export, as the
// screens, applies it to nobody.
TEST_F(Dalvent, ExportClientesLeavesADamagedMovementOut) {
    poner("clientes.dat", codificar(std::vector<clientes>{cliente(1, "Luis"), cliente(2, "Eva")}));
    // The empty name makes a mistake visible: if this movement were applied as a change, client 2
    // would lose the name Eva. The good movement after it must still count, so damage does not end
    // the reading.
    movi danado = movimiento('M', cliente(2, ""));
    danado.tipo = '\0';
    poner("clientes.mov", codificar(std::vector<movi>{danado, movimiento('M', cliente(1, "Luisito"))}));
    auto r = dalvent({"export", "clientes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "codigo,nombre,apellidos,direccion,telefono\r\n"
                     "1,Luisito,,,\r\n"
                     "2,Eva,,,\r\n");
}

TEST_F(Dalvent, ImportClientesAddsMovementsUnderTheNextCodes) {
    poner("clientes.dat", codificar(std::vector<clientes>{cliente(4, "Ana")}));
    // The counter holds the last code given, not the next one. It is ahead of the highest client,
    // 4, so the new codes must follow it: 6 and 7, and never 5 again.
    poner("clientes.cdg", {5, 0});
    // A spreadsheet's CSV: its mark first, quoted fields, no line end at the end.
    testsupport::write_file(aqui / "c.csv",
                            std::string_view("\xEF\xBB\xBF"
                                             "codigo,nombre,apellidos,direccion,telefono\r\n"
                                             "99,Iñigo,\"Pérez, López\",\"Sol \"\"1\"\"\",555\r\n"
                                             ",Eva,,,"));
    auto r = dalvent({"import", "clientes", "c.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 clientes: códigos 6 a 7\n");
    EXPECT_EQ(leer("clientes.cdg"), (Bytes{7, 0}));
    EXPECT_EQ(leer("clientes.mov"),
              codificar(std::vector<movi>{
                  movimiento('A', cliente(6, "I\xA4igo", "P\x82rez, L\xA2pez", "Sol \"1\"", "555")),
                  movimiento('A', cliente(7, "Eva"))}));
    // An import writes movements and the counter only; the client file itself stays untouched.
    EXPECT_EQ(leer("clientes.dat"), codificar(std::vector<clientes>{cliente(4, "Ana")}));
}

TEST_F(Dalvent, ImportClientesNamesEveryBadRowAndAddsNone) {
    poner("clientes.cdg", {5, 0});
    const auto antes = unidad();
    struct Caso {
        const char* csv;
        std::vector<const char*> motivos;
    };
    // None of these lists has a heading, so the first line is row 1. Three commas make 4 columns
    // and five make 6. Bartolomeo1 and 12345678901 are 11 characters, one over the limit. The euro
    // sign is valid UTF-8 but has no place in code page 437, while the byte \xff can never occur
    // in UTF-8.
    const Caso casos[] = {
        {",Ana,,\n,Eva,,,,\n", {"fila 1: tiene 4 columnas, no 5", "fila 2: tiene 6 columnas, no 5"}},
        {",Bartolomeo1,,,\n,Ana,,,12345678901\n",
         {"fila 1: nombre tiene más de 10", "fila 2: telefono tiene más de 10"}},
        {",Ana,,€uro,\n,Ana\x01,,,\n,\xff,,,\n",
         {"fila 1: direccion tiene caracteres que la página de códigos 437 no tiene",
          "fila 2: nombre tiene caracteres de control", "fila 3: nombre no es texto UTF-8"}},
        {",\"Ana,,,\n", {"fila 1: faltan las comillas del final"}},
        {",An\"a,,,\n", {"fila 1: comillas en medio de un campo"}},
    };
    for (const Caso& c : casos) {
        testsupport::write_file(aqui / "c.csv", std::string_view(c.csv));
        auto r = dalvent({"import", "clientes", "c.csv"});
        EXPECT_EQ(r.status, 1) << c.csv;
        // Each reason is looked for in the same output, so the command must go on checking after
        // the first bad row instead of stopping there.
        for (const char* m : c.motivos) EXPECT_NE(r.err.find(m), std::string::npos) << m << "\n" << r.err;
        EXPECT_NE(r.err.find("no se ha importado nada"), std::string::npos) << r.err;
        EXPECT_EQ(unidad(), antes) << c.csv;
    }
    ASSERT_EQ(::mkfifo((aqui / "fifo.csv").c_str(), 0600), 0);
    EXPECT_EQ(dalvent({"import", "clientes", "fifo.csv"}).status, 1);
    EXPECT_EQ(unidad(), antes);
}

// Out of codes, no client is added; an export never writes over what is
// not a regular file.
TEST_F(Dalvent, ImportWhenTheCodesRunOutAndExportIntoAFifoAreRefused) {
    // 31999 is 0x7CFF, stored low byte first as FF 7C, so even a single new row has no code left.
    poner("clientes.dat", codificar(std::vector<clientes>{cliente(31999, "Ana")}));
    poner("clientes.cdg", {0xFF, 0x7C}); // 31999, the last code
    testsupport::write_file(aqui / "c.csv", std::string_view(",Eva,,,\n"));
    const auto antes = unidad();
    auto r = dalvent({"import", "clientes", "c.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no quedan códigos"), std::string::npos) << r.err;
    EXPECT_EQ(unidad(), antes);

    ASSERT_EQ(::mkfifo((aqui / "fifo.csv").c_str(), 0600), 0);
    r = dalvent({"export", "clientes", "fifo.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no es un fichero normal"), std::string::npos) << r.err;
    // Still a FIFO: writing a temporary file and renaming it over this name would have left a
    // regular file here.
    EXPECT_TRUE(fs::is_fifo(aqui / "fifo.csv"));
}

// ---- words ----

TEST_F(Dalvent, ExportPalabrasKeepsTheWordsTheIndexCannotPlace) {
    // "ab" and "\xA4u" ("ñu") have no three-letter bucket; lexaro keeps them after the others.
    poner("lexaro.bsd",
          diccionario_de(
              {{"perro", "Animal"}, {"ab", "Dos letras"}, {"casa", "Lugar"}, {"\xA4u", "Ant\xA1lope"}}));
    auto r = dalvent({"export", "palabras"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The words with a bucket come first and sorted, casa before perro. The two without one follow
    // in the order of the file, ab before ñu. \xA4 is ñ and \xA1 is í in code page 437.
    EXPECT_EQ(r.out, "casa\tLugar\nperro\tAnimal\nab\tDos letras\nñu\tAntílope\n");
}

TEST_F(Dalvent, ImportPalabrasAddsEveryLineThenSavesTheDictionary) {
    poner("lexaro.bsd", diccionario_de({{"perro", "Animal"}}));
    // The list mixes what a typed file may hold: a capital, a CR before the line end, an empty
    // line and accents in UTF-8. The word is stored in lower case, the CR is dropped, the empty
    // line is skipped without being counted as a word, and ñ and é become \xA4 and \x82.
    auto r =
        dalvent({"import", "palabras", "-"}, "Casa\tLugar donde se vive\r\n\nmesa\tMueble con patas: ñ, é\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 palabras añadidas\n");
    // The new words are saved in alphabetical order around perro, not added at the end.
    EXPECT_EQ(leer("lexaro.bsd"), diccionario_de({{"casa", "Lugar donde se vive"},
                                                  {"mesa", "Mueble con patas: \xA4, \x82"},
                                                  {"perro", "Animal"}}));
    // The value equals the number of words now in the dictionary, one old and two new, low byte
    // first. The file did not exist before the import.
    EXPECT_EQ(leer("lexaro.cfg"), (Bytes{3, 0}));
    EXPECT_EQ(testsupport::names_in(k / "files"),
              (std::vector<std::string>{"clientes.lck", "lexaro.bsd", "lexaro.cfg", "lexaro.lck"}));
}

TEST_F(Dalvent, ImportPalabrasNamesEveryBadLineAndChangesNothing) {
    poner("lexaro.bsd", diccionario_de({{"perro", "Animal"}}));
    const auto antes = unidad();
    const std::string lista = "gato\tFelino\n"               // 1: good
                              "ab\tCorta\n"                  // 2
                              "abcdefghijklmnopqrs\tLarga\n" // 3: 19 letters
                              "cami\xC3\xB3n\tCon acento\n"  // 4
                              "sin tabulador\n"              // 5
                              "vaca\t" +
                              std::string(100, 'x') +
                              "\n"                            // 6
                              "euro\tCuesta 3 \xE2\x82\xAC\n" // 7
                              "Perro\tOtra vez\n"             // 8: already there
                              "gato\tOtra vez\n"              // 9: twice in the list
                              "nada\t\n";                     // 10
    testsupport::write_file(aqui / "lista.txt", lista);
    auto r = dalvent({"import", "palabras", "lista.txt"});
    EXPECT_EQ(r.status, 1);
    for (const char* m :
         {"línea 2: la palabra debe tener al menos tres letras", "línea 3: la palabra tiene más de 18",
          "línea 4: la palabra sólo puede tener letras", "línea 5: falta el tabulador",
          "línea 6: la definición tiene más de 99", "línea 7: la definición tiene caracteres que",
          "línea 8: la palabra ya existe", "línea 9: la palabra ya existe", "línea 10: falta la definición",
          "no se ha importado nada"})
        EXPECT_NE(r.err.find(m), std::string::npos) << m << "\n" << r.err;
    EXPECT_EQ(r.err.find("línea 1:"), std::string::npos) << r.err;
    EXPECT_EQ(unidad(), antes);

    // Neither a FIFO nor a file that is no dictionary.
    ASSERT_EQ(::mkfifo((aqui / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(dalvent({"import", "palabras", "fifo"}).status, 1);
    // This time the list is good and the drive's dictionary is not. The import must refuse it
    // rather than write a new dictionary over someone's notes.
    poner("lexaro.bsd", bytes("Esto no es un diccionario, son notas"));
    r = dalvent({"import", "palabras", "-"}, "gato\tFelino\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no es un diccionario"), std::string::npos) << r.err;
    EXPECT_EQ(leer("lexaro.bsd"), bytes("Esto no es un diccionario, son notas"));
}

// ---- the locks, the drive, the command line ----

TEST_F(Dalvent, RefusesWhileLexaroHoldsTheDictionary) {
    ::setenv("VPC_DRIVE_K", k.c_str(), 1);
    // The test process takes the lock itself, in the role of lexaro. That is why it sets
    // VPC_DRIVE_K for itself too: the path must lead to the same drive as the one the command is
    // given.
    pc::FileLock lexaro = pc::lock_files(diccionario::RUTA_CERROJO, 0);
    ASSERT_TRUE(lexaro.held());
    // The first element names its type so that the compiler can deduce it for the bare lists that
    // follow.
    for (const std::vector<std::string>& orden :
         {std::vector<std::string>{"backup"}, {"export", "palabras"}, {"import", "palabras", "-"}}) {
        auto r = dalvent(orden, "gato\tFelino\n");
        EXPECT_EQ(r.status, 1) << orden[0];
        EXPECT_NE(r.err.find("el diccionario ya está abierto en otro programa"), std::string::npos) << r.err;
    }
    // A refused backup must leave no zip, not even an empty or temporary one.
    EXPECT_TRUE(testsupport::names_in(aqui).empty());
    EXPECT_FALSE(fs::exists(f("lexaro.bsd")));
}

// A lock file that cannot be used, in place of either program's: the
// command names it and why, and changes nothing.
TEST_F(Dalvent, ALockFileThatCannotBeUsedIsNamedAndNothingChanges) {
    testsupport::write_file(aqui / "c.csv", std::string_view(",Eva,,,\n"));
    // Lies beside the drive's folder, not inside it, so a link to it leads out of drive K.
    testsupport::write_file(carpeta / "fuera.lck", std::string_view(""));
    struct Caso {
        const char* cerrojo;
        bool carpeta; // else a link out of the drive
        std::vector<std::string> orden;
        const char* dice;
    };
    const std::vector<std::string> importar = {"import", "clientes", "c.csv"};
    const std::vector<std::string> exportar = {"export", "palabras"};
    // Both programs' locks are tried, each as a folder and as a link. The import adds that nothing
    // was imported, while the export only names the file and the reason.
    for (const Caso& c :
         {Caso{"clientes.lck", true, importar, "clientes.lck no es un fichero; no se ha importado nada"},
          Caso{"clientes.lck", false, importar,
               "clientes.lck queda fuera de la unidad K; no se ha importado nada"},
          Caso{"lexaro.lck", true, exportar, "lexaro.lck no es un fichero"},
          Caso{"lexaro.lck", false, exportar, "lexaro.lck queda fuera de la unidad K"}}) {
        SCOPED_TRACE(c.dice);
        fs::remove(f(c.cerrojo));
        if (c.carpeta)
            fs::create_directory(f(c.cerrojo));
        else
            fs::create_symlink(carpeta / "fuera.lck", f(c.cerrojo));
        const auto antes = unidad();
        auto r = dalvent(c.orden);
        EXPECT_EQ(r.status, 1);
        // Compared whole, not searched, so a second message or a different prefix also fails.
        EXPECT_EQ(r.err, "dalvent: " + std::string(c.dice) + "\n");
        EXPECT_EQ(unidad(), antes);
        EXPECT_EQ(testsupport::names_in(aqui), std::vector<std::string>{"c.csv"});
        // Removes the link or the empty folder, not the link's target, and puts a normal lock back
        // so that the next case has just one bad lock.
        fs::remove(f(c.cerrojo));
        testsupport::write_file(f(c.cerrojo), std::string_view(""));
    }
}

// A veltris step holding the client files: the import waits as veltris
// does, then says so, and no movement is written.
TEST_F(Dalvent, ImportClientesWaitsForTheClientFilesThenRefuses) {
    ::setenv("VPC_DRIVE_K", k.c_str(), 1);
    // Held by the test process in the role of veltris, for as long as the command takes to give
    // up.
    pc::FileLock veltris = cerrojo_clientes();
    ASSERT_TRUE(veltris.held());
    testsupport::write_file(aqui / "c.csv", std::string_view(",Eva,,,\n"));
    auto r = dalvent({"import", "clientes", "c.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("los ficheros de clientes están ocupados por otro programa"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(f("clientes.mov")));
    // With the lock free the same command on the same file succeeds, which shows that the lock was
    // the only reason for the refusal.
    veltris.release();
    EXPECT_EQ(dalvent({"import", "clientes", "c.csv"}).status, 0);
}

TEST_F(Dalvent, WhereAndTheCommandLine) {
    auto r = dalvent({"where"});
    EXPECT_EQ(r.status, 0);
    // The path is printed absolute and normalised, whatever form VPC_DRIVE_K has.
    EXPECT_EQ(r.out, fs::absolute(k).lexically_normal().string() + "\n");
    // A command line that cannot be understood gives 2, apart from the 1 of a command that was
    // refused. The cases are no command, a missing or unknown object, a missing file name and an
    // argument too many.
    for (const std::vector<std::string>& mal : {std::vector<std::string>{},
                                                {"export"},
                                                {"export", "pelis"},
                                                {"restore"},
                                                {"import", "palabras"},
                                                {"where", "x"}})
        EXPECT_EQ(dalvent(mal).status, 2);
    EXPECT_EQ(dalvent({"--version"}).status, 0);
}

} // namespace
