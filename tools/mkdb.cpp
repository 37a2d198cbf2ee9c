// tarvio-mkdb OUT.dbx FILE.sql...
// Build-time tool: writes a new rate database from SQL files (the schema first, then
// the contents). The program itself never creates a database; this is the one place
// that does, and it writes to a temporary name first so that a failed build never leaves
// a half-filled database under the real name.

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tarvio-mkdb OUT.dbx FILE.sql...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    std::remove(tmp.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "tarvio-mkdb: %s: %s\n", tmp.c_str(), sqlite3_errmsg(db));
        return 1;
    }
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int i = 2; ok && i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tarvio-mkdb: cannot read %s\n", argv[i]);
            ok = false;
            break;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        char *err = nullptr;
        if (sqlite3_exec(db, ss.str().c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "tarvio-mkdb: %s: %s\n", argv[i], err ? err : "error");
            sqlite3_free(err);
            ok = false;
        }
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok || std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "tarvio-mkdb: could not write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
