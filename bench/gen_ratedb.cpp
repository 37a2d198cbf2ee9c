// tarvio-bench-gen OUT.dbx [--carriers 50] [--tariffs 500] [--zones 10000] [--prices-per-zone 100]
//                          [--countries 200] [--price-list-points 10000] [--benchland-zones 1000]
//                          [--schema data/schema.sql] [--force]
//
// Writes a large rate database for the benchmarks: many carriers, tariffs and zones with
// full price lists, and one country, "Benchland" (id 1), served by 1,000 zones spread over
// all tariffs, with fees at every level, so that one calculation for it does the most
// work a real catalogue would ask for. One extra zone holds 10,000 price points for
// timing the price list. The output depends only on the options: the random numbers come
// from a fixed seed, so figures taken on different days compare.
//
// Like tarvio-mkdb this tool creates a file, which the program itself never does. It
// writes to a temporary name and renames at the end, so an interrupted run leaves no
// half-filled database under the real name, and it refuses to replace an existing file
// unless told to with --force.

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifndef TARVIO_SCHEMA_PATH
#define TARVIO_SCHEMA_PATH "data/schema.sql"
#endif

namespace {

struct TOptions {
    std::string fOut;
    std::string fSchema = TARVIO_SCHEMA_PATH;
    long long fCarriers = 50;
    long long fTariffs = 500;
    long long fZones = 10000;
    long long fPricesPerZone = 100;
    long long fCountries = 200;
    long long fPriceListPoints = 10000;
    long long fBenchlandZones = 1000;
    bool fForce = false;
};

void Usage(FILE *to)
{
    std::fprintf(to, "usage: tarvio-bench-gen OUT.dbx [--carriers N] [--tariffs N] [--zones N]\n"
                     "                        [--prices-per-zone N] [--countries N] [--price-list-points N]\n"
                     "                        [--benchland-zones N] [--schema FILE] [--force]\n"
                     "defaults: 50 carriers, 500 tariffs, 10000 zones, 100 prices per zone, 200 countries,\n"
                     "          schema " TARVIO_SCHEMA_PATH "\n"
                     "Country 1 (Benchland) is served by min(--benchland-zones (1000), zones/10) zones;\n"
                     "one more zone holds --price-list-points price points (10000). An existing OUT.dbx\n"
                     "is replaced only with --force.\n");
}

bool ParseCount(const std::string &text, long long &out)
{
    long long v = 0;
    const char *end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < 1 || v > 100'000'000)
        return false;
    out = v;
    return true;
}

// Returns 0 to go on, else the exit code.
int ParseOptions(int argc, char **argv, TOptions &o)
{
    struct TCountOption {
        const char *fName;
        long long *fValue;
    };
    const std::array<TCountOption, 7> counts = {{{"--carriers", &o.fCarriers},
                                                 {"--tariffs", &o.fTariffs},
                                                 {"--zones", &o.fZones},
                                                 {"--prices-per-zone", &o.fPricesPerZone},
                                                 {"--countries", &o.fCountries},
                                                 {"--price-list-points", &o.fPriceListPoints},
                                                 {"--benchland-zones", &o.fBenchlandZones}}};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return -1;
        }
        if (arg == "--force") {
            o.fForce = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            if (!o.fOut.empty()) {
                std::fprintf(stderr, "tarvio-bench-gen: more than one output file: %s\n", arg.c_str());
                return 2;
            }
            o.fOut = arg;
            continue;
        }
        // "--name value" or "--name=value"
        std::string value;
        const auto eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            std::fprintf(stderr, "tarvio-bench-gen: %s needs a value\n", arg.c_str());
            return 2;
        }
        if (arg == "--schema") {
            o.fSchema = value;
            continue;
        }
        bool known = false;
        for (const TCountOption &c : counts) {
            if (arg != c.fName)
                continue;
            known = true;
            if (!ParseCount(value, *c.fValue)) {
                std::fprintf(stderr, "tarvio-bench-gen: %s wants a whole number from 1 to 100000000, not '%s'\n",
                             arg.c_str(), value.c_str());
                return 2;
            }
        }
        if (!known) {
            std::fprintf(stderr, "tarvio-bench-gen: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (o.fOut.empty()) {
        Usage(stderr);
        return 2;
    }
    // Zones are dealt out to tariffs and tariffs to carriers in even blocks; with fewer
    // children than parents some parents would stay empty.
    if (o.fTariffs < o.fCarriers || o.fZones < o.fTariffs) {
        std::fprintf(stderr, "tarvio-bench-gen: need carriers <= tariffs <= zones\n");
        return 2;
    }
    if (o.fCountries < 2) {
        std::fprintf(stderr, "tarvio-bench-gen: need at least 2 countries (Benchland and one more)\n");
        return 2;
    }
    return 0;
}

// splitmix64: tiny, and the same sequence on every platform and library, unlike the
// distributions of <random>.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : fState(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // from .. to, both included
    long long range(long long from, long long to) { return from + (long long)(next() % std::uint64_t(to - from + 1)); }

private:
    std::uint64_t fState;
};

class TDatabase {
public:
    explicit TDatabase(const std::string &path)
    {
        if (sqlite3_open_v2(path.c_str(), &fDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            fail(path);
    }
    ~TDatabase() { sqlite3_close(fDb); }
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    void exec(const std::string &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(fDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : sqlite3_errmsg(fDb);
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }
    [[noreturn]] void fail(const std::string &what) const
    {
        throw std::runtime_error(what + ": " + (fDb ? sqlite3_errmsg(fDb) : "out of memory"));
    }
    sqlite3 *handle() const { return fDb; }

private:
    sqlite3 *fDb = nullptr;
};

// One prepared INSERT, bound column by column and run once per row.
class TInsert {
public:
    TInsert(TDatabase &db, const char *sql) : fDb(db)
    {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &fStmt, nullptr) != SQLITE_OK)
            db.fail(sql);
    }
    ~TInsert() { sqlite3_finalize(fStmt); }
    TInsert(const TInsert &) = delete;
    TInsert &operator=(const TInsert &) = delete;

    TInsert &bind(long long v)
    {
        sqlite3_bind_int64(fStmt, ++fColumn, v);
        return *this;
    }
    // Money and weights are generated in hundredths: the program stores two decimals.
    TInsert &bindCents(long long cents)
    {
        sqlite3_bind_double(fStmt, ++fColumn, double(cents) / 100.0);
        return *this;
    }
    TInsert &bind(const std::string &v)
    {
        sqlite3_bind_text(fStmt, ++fColumn, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void run()
    {
        if (sqlite3_step(fStmt) != SQLITE_DONE)
            fDb.fail("insert");
        sqlite3_reset(fStmt);
        fColumn = 0;
        ++fRows;
    }
    long long rows() const { return fRows; }

private:
    TDatabase &fDb;
    sqlite3_stmt *fStmt = nullptr;
    int fColumn = 0;
    long long fRows = 0;
};

std::string Numbered(const char *prefix, long long n, int width)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %0*lld", prefix, width, n);
    return buf;
}

// The formulas of real tariffs: whole numbers only, so they read the same under every
// decimal separator, and ';' between function arguments.
const std::array<const char *, 8> Formulas = {"L*B*H/5000",          "L*B*H/6000",          "L*B*H/4000",
                                              "L*W*H/5000",          "POWER(L*B*H;1)/3000", "(L*B*H)/8000",
                                              "L*B*H*167/1000000",   "SQRT(L*B*H*L*B*H)/5000"};

struct TFeeKind {
    const char *fName;
    int fUnit;
    int fBasis;
};
// Fixed sums and percentages alternate, so any two neighbours mix both units.
const std::array<TFeeKind, 6> FeeKinds = {{{"Fuel surcharge", 1, 2},
                                           {"Toll", 0, 0},
                                           {"Insurance", 1, 1},
                                           {"Handling", 0, 2},
                                           {"Energy surcharge", 1, 0},
                                           {"Customs clearance", 0, 1}}};

struct TCounts {
    long long fAssignments = 0;
    long long fBenchTariffs = 0;
    long long fBenchCarriers = 0;
    long long fPriceListZone = 0;
};

// Gives an owner `n` fees of alternating unit, sorted 1..n as the fee list keeps them.
void AddFees(TInsert &insert, TRandom &rnd, long long owner, long long n)
{
    const long long first = rnd.range(0, static_cast<long long>(FeeKinds.size()) - 1);
    for (long long k = 0; k < n; ++k) {
        const TFeeKind &kind = FeeKinds[size_t((first + k) % static_cast<long long>(FeeKinds.size()))];
        // fixed sums 0.50 to 20.00, percentages 0.50 to 15.00
        const long long cents = kind.fUnit == 0 ? rnd.range(50, 2000) : rnd.range(50, 1500);
        insert.bind(owner)
            .bind(std::string(kind.fName))
            .bindCents(cents)
            .bind(kind.fUnit)
            .bind(kind.fBasis)
            .bind(k + 1)
            .run();
    }
}

TCounts Generate(TDatabase &db, const TOptions &o, TInsert &carrierFees, TInsert &tariffFees, TInsert &zoneFees,
                 TInsert &prices)
{
    TRandom rnd(20240611);
    TCounts counts;

    TInsert countries(db, "INSERT INTO dbx_country ( id, name ) VALUES ( ?, ? )");
    countries.bind(1).bind(std::string("Benchland")).run();
    for (long long c = 2; c <= o.fCountries; ++c)
        countries.bind(c).bind(Numbered("Country", c, 4)).run();

    TInsert carriers(db, "INSERT INTO dbx_spedition ( id, name, phone, fax, email, internet, notes ) "
                         "VALUES ( ?, ?, ?, ?, ?, ?, ? )");
    for (long long s = 1; s <= o.fCarriers; ++s) {
        char host[64];
        std::snprintf(host, sizeof host, "carrier%03lld.example", s);
        carriers.bind(s)
            .bind(Numbered("Carrier", s, 3))
            .bind(Numbered("+49 30 555", s % 10000, 4))
            .bind(Numbered("+49 30 556", s % 10000, 4))
            .bind(std::string("info@") + host)
            .bind(std::string("https://") + host)
            .bind(std::string("Generated for benchmarks."))
            .run();
        AddFees(carrierFees, rnd, s, rnd.range(2, 3));
    }

    TInsert tariffs(db, "INSERT INTO dbx_tarif ( id, spedition_id, name, notes, volumengewicht ) "
                        "VALUES ( ?, ?, ?, ?, ? )");
    for (long long t = 1; t <= o.fTariffs; ++t) {
        const long long carrier = (t - 1) * o.fCarriers / o.fTariffs + 1;
        tariffs.bind(t)
            .bind(carrier)
            .bind(Numbered("Tariff", t, 4))
            .bind(std::string())
            .bind(std::string(Formulas[size_t(t % static_cast<long long>(Formulas.size()))]))
            .run();
        AddFees(tariffFees, rnd, t, rnd.range(2, 3));
    }

    // Benchland's zones are spread evenly over the zone ids, and so over all tariffs.
    const long long bench = std::min(o.fBenchlandZones, std::max(1LL, o.fZones / 10));
    std::vector<bool> isBench(size_t(o.fZones), false);
    for (long long j = 0; j < bench; ++j)
        isBench[size_t(j * o.fZones / bench)] = true;
    std::set<long long> benchTariffs;
    std::set<long long> benchCarriers;

    TInsert zones(db, "INSERT INTO dbx_zone ( id, tarif_id, name, notes, laufzeit ) VALUES ( ?, ?, ?, ?, ? )");
    TInsert assign(db, "INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( ?, ? )");
    const auto addZone = [&](long long z, long long tariff) {
        const long long fastest = rnd.range(1, 5);
        zones.bind(z)
            .bind(tariff)
            .bind(Numbered("Zone", z, 5))
            .bind(std::string())
            .bind(std::to_string(fastest) + "-" + std::to_string(fastest + rnd.range(1, 3)) + " days")
            .run();
    };
    for (long long z = 1; z <= o.fZones; ++z) {
        const long long tariff = (z - 1) * o.fTariffs / o.fZones + 1;
        addZone(z, tariff);
        if (isBench[size_t(z - 1)]) {
            assign.bind(z).bind(1).run();
            benchTariffs.insert(tariff);
            benchCarriers.insert((tariff - 1) * o.fCarriers / o.fTariffs + 1);
            AddFees(zoneFees, rnd, z, rnd.range(2, 3));
        } else {
            // one to four other countries
            std::set<long long> served;
            const long long n = std::min(rnd.range(1, 4), o.fCountries - 1);
            while ((long long)served.size() < n)
                served.insert(rnd.range(2, o.fCountries));
            for (long long c : served)
                assign.bind(z).bind(c).run();
            if (rnd.range(0, 3) == 0)
                AddFees(zoneFees, rnd, z, 1);
        }
        // Steps of 1 kg, so that the default 100 steps hold a consignment of fifteen
        // package lines (the calculation benchmark's is 70 kg); a zone whose list ends
        // below the chargeable weight gives no offer and would spare the fee lookups.
        // Each step is dearer than the last, so the list never makes more weight cheaper.
        const long long base = rnd.range(300, 2000);
        const long long rate = rnd.range(20, 150);
        for (long long k = 1; k <= o.fPricesPerZone; ++k) {
            prices.bind(z).bindCents(k * 100).bindCents(base + rate * k + rnd.range(0, rate / 2)).run();
        }
    }

    // The price-list zone: 10,000 steps (or as many as asked for) of 0.01 kg, in the first tariff, serving country 2.
    counts.fPriceListZone = o.fZones + 1;
    addZone(counts.fPriceListZone, 1);
    assign.bind(counts.fPriceListZone).bind(2).run();
    for (long long k = 1; k <= o.fPriceListPoints; ++k)
        prices.bind(counts.fPriceListZone).bindCents(k).bindCents(500 + 2 * k).run();

    counts.fAssignments = assign.rows();
    counts.fBenchTariffs = (long long)benchTariffs.size();
    counts.fBenchCarriers = (long long)benchCarriers.size();
    return counts;
}

bool Exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read schema " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

int main(int argc, char **argv)
{
    TOptions o;
    if (const int rc = ParseOptions(argc, argv, o); rc != 0)
        return rc < 0 ? 0 : rc;
    if (!o.fForce && Exists(o.fOut)) {
        std::fprintf(stderr, "tarvio-bench-gen: %s exists; use --force to replace it\n", o.fOut.c_str());
        return 1;
    }

    const auto started = std::chrono::steady_clock::now();
    const std::string tmp = o.fOut + ".tmp-" + std::to_string(::getpid());
    std::remove(tmp.c_str());
    TCounts counts;
    long long carrierFeeRows = 0, tariffFeeRows = 0, zoneFeeRows = 0, priceRows = 0;
    try {
        const std::string schema = ReadFile(o.fSchema);
        TDatabase db(tmp);
        // The file only gets its real name once it is complete; no journal is needed.
        db.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536;");
        db.exec("BEGIN");
        db.exec(schema);
        {
            TInsert carrierFees(db, "INSERT INTO dbx_spedition_has_fee ( spedition_id, name, amount, unit, basis, "
                                    "sort ) VALUES ( ?, ?, ?, ?, ?, ? )");
            TInsert tariffFees(db, "INSERT INTO dbx_tarif_has_fee ( tarif_id, name, amount, unit, basis, sort ) "
                                   "VALUES ( ?, ?, ?, ?, ?, ? )");
            TInsert zoneFees(db, "INSERT INTO dbx_zone_has_fee ( zone_id, name, amount, unit, basis, sort ) "
                                 "VALUES ( ?, ?, ?, ?, ?, ? )");
            TInsert prices(db, "INSERT INTO dbx_preis ( zone_id, gewicht, preis ) VALUES ( ?, ?, ? )");
            counts = Generate(db, o, carrierFees, tariffFees, zoneFees, prices);
            carrierFeeRows = carrierFees.rows();
            tariffFeeRows = tariffFees.rows();
            zoneFeeRows = zoneFees.rows();
            priceRows = prices.rows();
        }
        db.exec("COMMIT");
    } catch (const std::exception &e) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "tarvio-bench-gen: %s\n", e.what());
        return 1;
    }
    // Checked once more: the file may have appeared while we were writing.
    if (!o.fForce && Exists(o.fOut)) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "tarvio-bench-gen: %s exists; use --force to replace it\n", o.fOut.c_str());
        return 1;
    }
    if (std::rename(tmp.c_str(), o.fOut.c_str()) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "tarvio-bench-gen: cannot write %s: %s\n", o.fOut.c_str(), std::strerror(errno));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    struct stat st;
    const double megabytes = ::stat(o.fOut.c_str(), &st) == 0 ? double(st.st_size) / (1024.0 * 1024.0) : 0.0;

    std::printf("wrote %s in %.2f s (%.1f MB)\n", o.fOut.c_str(), seconds, megabytes);
    std::printf("  carriers          %lld\n", o.fCarriers);
    std::printf("  tariffs           %lld\n", o.fTariffs);
    std::printf("  zones             %lld\n", o.fZones + 1);
    std::printf("  price points      %lld (1 to %lld kg per zone)\n", priceRows, o.fPricesPerZone);
    std::printf("  countries         %lld\n", o.fCountries);
    std::printf("  zone countries    %lld\n", counts.fAssignments);
    std::printf("  fees              %lld carrier, %lld tariff, %lld zone\n", carrierFeeRows, tariffFeeRows,
                zoneFeeRows);
    std::printf("benchland country:  id 1, served by %lld zones of %lld tariffs and %lld carriers\n",
                std::min(o.fBenchlandZones, std::max(1LL, o.fZones / 10)), counts.fBenchTariffs, counts.fBenchCarriers);
    std::printf("price-list zone:    id %lld, %lld price points\n", counts.fPriceListZone, o.fPriceListPoints);
    return 0;
}
