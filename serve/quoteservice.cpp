#include "serve/quoteservice.h"

#include "calc/calculation.h"
#include "calc/pricingrules.h"
#include "calc/quotejson.h"
#include "foundation/globals.h"
#include "ratedb/connection.h"
#include "ratedb/foreign.h"
#include "ratedb/query.h"
#include "ratedb/sql.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace tarvio {

namespace {

// The goods-value field of the window takes no more than this.
constexpr double GoodsValueMaximum = 999999999.9999;

std::atomic<quint64> NextServiceId{1};

// Each worker thread keeps its own connection; it belongs to one service and one
// generation of the file and is opened again when either differs.
struct TWorkerSlot {
    quint64 service = 0;
    quint64 generation = 0;
    std::unique_ptr<TConnection> db;
};
thread_local TWorkerSlot WorkerSlot;

TServiceReply JsonReply(int status, const QJsonObject &object)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// Every connection of the service reads only, with the file's own triggers off: even a
// file that was checked cannot run SQL of its own through them.
void OpenReadOnly(TConnection &db, const QString &path)
{
    db.open(path, /*readOnly=*/true);
    db.setTriggersEnabled(false);
}

// Why a file is not served, or nothing for a file whose SQL is all the program's own.
// A view the file brings would run with every request, so none is run at all.
QString ForeignSqlRefusal(TConnection &db)
{
    const QList<TForeignObject> foreign = ForeignObjects(InspectSchema(db));
    if (foreign.isEmpty())
        return QString();
    QStringList names;
    for (const TForeignObject &object : foreign)
        names.append(object.sqlName());
    return QStringLiteral("it holds SQL that is not Tarvio's (%1); tarvio-db repair replaces it")
        .arg(names.join(QStringLiteral("; ")));
}

// The file a worker opened holds foreign SQL (it was replaced after the last look).
struct TRefusedFile {};

// A request that cannot be answered as asked.
struct TBadRequest {
    QString message;
    QString field;
};

// A JSON number as the cell of a package line, as the window would hold it typed: the
// shortest digits that read back as the same number, with the locale's separator.
QString Cell(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return text.replace(u'.', QLocale().decimalPoint());
}

double NumberField(const QJsonObject &object, const QString &key, const QString &field, bool required,
                   double fallback = 0.0)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            throw TBadRequest{QStringLiteral("%1 is missing").arg(field), field};
        return fallback;
    }
    if (!value.isDouble())
        throw TBadRequest{QStringLiteral("%1 is not a number").arg(field), field};
    const double v = value.toDouble();
    if (!std::isfinite(v) || v < 0)
        throw TBadRequest{QStringLiteral("%1 must not be negative").arg(field), field};
    return v;
}

// The package lines of the request as the cells of the window's grid. Every line needs
// all five numbers: the calculation would leave out a line with an empty cell, and a
// shop is better told which number it forgot than shown prices without that parcel.
void ReadPackages(const QJsonObject &request, TShipment &shipment)
{
    const QJsonValue value = request.value(QStringLiteral("packages"));
    if (!value.isArray())
        throw TBadRequest{QStringLiteral("packages must be a list of package lines"), QStringLiteral("packages")};
    const QJsonArray lines = value.toArray();
    if (lines.isEmpty())
        throw TBadRequest{QStringLiteral("at least one package line is needed"), QStringLiteral("packages")};
    if (lines.size() > PackageRowCount)
        throw TBadRequest{QStringLiteral("at most %1 package lines").arg(PackageRowCount), QStringLiteral("packages")};
    static const std::array<const char *, PackageColumnCount> Keys = {"count", "length", "width", "height",
                                                                      "weight"};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString prefix = QStringLiteral("packages[%1]").arg(i);
        if (!lines[i].isObject())
            throw TBadRequest{QStringLiteral("%1 is not an object").arg(prefix), prefix};
        const QJsonObject line = lines[i].toObject();
        TPackageRow &row = shipment.Rows[size_t(i)];
        for (int c = 0; c < PackageColumnCount; ++c) {
            const QString key = QLatin1String(Keys[size_t(c)]);
            const QString field = prefix + u'.' + key;
            const double v = NumberField(line, key, field, /*required=*/true);
            if (c == 0 && v != std::floor(v))
                throw TBadRequest{QStringLiteral("%1 is not a whole number").arg(field), field};
            row[size_t(c)] = Cell(v);
        }
    }
}

// The transit time of every zone serving the country, in one statement: a catalogue's
// thousand offers would otherwise ask a thousand times.
QHash<qint32, QString> TransitTimes(TConnection &db, qint32 countryID)
{
    TQuery q(db);
    q.setText(FormatSQL(QStringLiteral("SELECT z.id AS id, z.laufzeit AS laufzeit FROM dbx_zone z"
                                       " JOIN dbx_zone_has_country c ON c.zone_id = z.id WHERE c.country_id = '%d'"),
                        {countryID}));
    q.open();
    QHash<qint32, QString> times;
    while (!q.eof()) {
        times.insert(q.fieldAsInt(QStringLiteral("id")), q.fieldAsString(QStringLiteral("laufzeit")));
        q.next();
    }
    q.close();
    return times;
}

} // namespace

TServiceReply ErrorReply(int status, const QString &message, const QString &field)
{
    return JsonReply(status, QJsonObject{{QStringLiteral("error"), message}, {QStringLiteral("field"), field}});
}

TQuoteService::TQuoteService(QString path) : fPath(std::move(path)), fId(NextServiceId++) {}

TQuoteService::~TQuoteService() = default;

bool TQuoteService::Stamp(const QString &path, TFileStamp &stamp)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changeCounter = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        unsigned char counter[4] = {};
        if (::pread(fd, counter, sizeof counter, 24) == sizeof counter)
            stamp.changeCounter =
                quint32(counter[0]) << 24 | quint32(counter[1]) << 16 | quint32(counter[2]) << 8 | quint32(counter[3]);
        ::close(fd);
    }
    return true;
}

QString TQuoteService::Start()
{
    TFileStamp stamp;
    Stamp(fPath, stamp);
    TConnection db;
    OpenReadOnly(db, fPath);
    std::unique_lock lock(fSwitch);
    // The schema is read before anything else: a view in place of a rate table would
    // otherwise run with the first statement.
    fRefusal = ForeignSqlRefusal(db);
    if (fRefusal.isEmpty())
        TakeUp(db);
    fStamp = stamp;
    return fRefusal;
}

QString TQuoteService::Refusal()
{
    std::shared_lock lock(fSwitch);
    return fRefusal;
}

void TQuoteService::TakeUp(TConnection &db)
{
    // The labels are the program's own and the texts of the reasons use them: they
    // change only while no request runs.
    TQuery units(db);
    ReadUnitLabels(units);
    fCurrency = UnitCurrency;
    fWeightUnit = UnitWeight;
}

TServiceReply TQuoteService::Refused() const
{
    return ErrorReply(503, QStringLiteral("the rate database is not served: %1").arg(fRefusal));
}

bool TQuoteService::CheckForChange()
{
    TFileStamp now;
    if (!Stamp(fPath, now) || now == fStamp)
        return false;
    TConnection probe;
    QString refusal;
    try {
        OpenReadOnly(probe, fPath);
        refusal = ForeignSqlRefusal(probe);
        if (refusal.isEmpty())
            probe.exec(QStringLiteral("SELECT count(*) FROM dbx_country; SELECT count(*) FROM dbx_zone"));
    } catch (const DatabaseError &) {
        return false; // looked at again next time: a copy may still be on its way
    }
    std::unique_lock lock(fSwitch);
    if (refusal.isEmpty()) {
        try {
            TakeUp(probe);
        } catch (const DatabaseError &) {
            return false;
        }
    }
    fRefusal = refusal;
    fStamp = now;
    ++fGeneration;
    ++fReloads;
    return true;
}

TConnection &TQuoteService::WorkerConnection()
{
    TWorkerSlot &slot = WorkerSlot;
    const quint64 generation = fGeneration.load();
    if (slot.service != fId || slot.generation != generation || !slot.db) {
        try {
            auto db = std::make_unique<TConnection>();
            OpenReadOnly(*db, fPath);
            // The file may have been replaced since the watcher looked at it: every
            // connection that will run the calculation has had its schema read first.
            if (!ForeignSqlRefusal(*db).isEmpty())
                throw TRefusedFile{};
            slot.db = std::move(db);
            slot.service = fId;
            slot.generation = generation;
        } catch (const DatabaseError &) {
            // The file in place does not open (just now replaced by a broken one): the
            // worker answers from the copy it has open, if it has one of this service.
            if (!slot.db || slot.service != fId)
                throw;
        }
    }
    return *slot.db;
}

TServiceReply TQuoteService::Quote(const QByteArray &body)
{
    if (body.size() > MaxRequestBody)
        return ErrorReply(413, QStringLiteral("the request is larger than 64 KiB"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return ErrorReply(400, QStringLiteral("not JSON: %1 at offset %2")
                                   .arg(parseError.errorString())
                                   .arg(parseError.offset));
    if (!document.isObject())
        return ErrorReply(400, QStringLiteral("the request must be a JSON object"));
    const QJsonObject request = document.object();

    TShipment shipment;
    QString country;
    try {
        const QJsonValue c = request.value(QStringLiteral("country"));
        if (!c.isString() || c.toString().trimmed().isEmpty())
            throw TBadRequest{QStringLiteral("country must be a country's code or name"), QStringLiteral("country")};
        country = c.toString().trimmed();
        const double goodsValue = NumberField(request, QStringLiteral("goods_value"), QStringLiteral("goods_value"),
                                              false);
        if (goodsValue > GoodsValueMaximum)
            throw TBadRequest{QStringLiteral("goods_value must lie between 0 and 999999999.9999"),
                              QStringLiteral("goods_value")};
        shipment.Warenwert = ToFixed4(goodsValue);
        // Tariffs and fees carry dates of validity: the ship date decides which apply.
        // Read as tarvio-quote --date reads it; without one, today.
        const QJsonValue date = request.value(QStringLiteral("date"));
        if (!date.isUndefined() && !date.isNull()) {
            shipment.ShipDate = date.isString() ? ReadRuleDate(date.toString()) : QDate();
            if (!shipment.ShipDate.isValid())
                throw TBadRequest{QStringLiteral("date must be a day as YYYY-MM-DD"), QStringLiteral("date")};
        } else {
            shipment.ShipDate = QDate::currentDate();
        }
        ReadPackages(request, shipment);
    } catch (const TBadRequest &e) {
        return ErrorReply(400, e.message, e.field);
    }

    return FromDatabase([&](TConnection &db) {
        QString problem;
        shipment.CountryID = ResolveCountry(db, country, problem);
        if (!shipment.CountryID)
            return ErrorReply(400, problem, QStringLiteral("country"));
        TCalcResult result;
        CalculateShipping(db, shipment, result, QLocale());
        const QHash<qint32, QString> transit = TransitTimes(db, *shipment.CountryID);
        QJsonArray offers;
        for (const TOffer &offer : result.fOffers) {
            QJsonObject o = OfferJson(offer, shipment.ShipDate);
            o.insert(QStringLiteral("transit_time"), transit.value(offer.Data->fZoneID));
            offers.append(o);
        }
        return JsonReply(200, QJsonObject{{QStringLiteral("currency"), fCurrency},
                                          {QStringLiteral("weight_unit"), fWeightUnit},
                                          {QStringLiteral("offers"), offers},
                                          {QStringLiteral("not_offered"), NotOfferedListJson(result)},
                                          {QStringLiteral("skipped_lines"), SkippedLinesJson(result)}});
    });
}

TServiceReply TQuoteService::Countries()
{
    return FromDatabase([](TConnection &db) {
        QJsonArray list;
        for (const TCountryEntry &c : ReadCountries(db))
            list.append(QJsonObject{{QStringLiteral("id"), c.fID},
                                    {QStringLiteral("name"), c.fName},
                                    {QStringLiteral("code"), c.fCode.isEmpty() ? QJsonValue() : QJsonValue(c.fCode)}});
        return JsonReply(200, QJsonObject{{QStringLiteral("countries"), list}});
    });
}

TServiceReply TQuoteService::Health()
{
    return FromDatabase([this](TConnection &db) {
        db.exec(QStringLiteral("SELECT count(*) FROM dbx_config"));
        return JsonReply(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                                          {QStringLiteral("reloads"), qint64(fReloads.load())}});
    });
}

TServiceReply TQuoteService::FromDatabase(const std::function<TServiceReply(TConnection &)> &answer)
{
    std::shared_lock lock(fSwitch);
    if (!fRefusal.isEmpty())
        return Refused();
    try {
        return answer(WorkerConnection());
    } catch (const DatabaseError &e) {
        WorkerSlot.db.reset(); // opened afresh by the next request
        return ErrorReply(503, QStringLiteral("the rate database cannot be read: %1").arg(e.message()));
    } catch (const TRefusedFile &) {
        return ErrorReply(503, QStringLiteral("the rate database is not served: it holds SQL that is not Tarvio's; "
                                              "tarvio-db repair replaces it"));
    }
}

void TServiceMetrics::Count(int status)
{
    for (size_t i = 0; i < Statuses.size(); ++i)
        if (Statuses[i] == status) {
            ++fByStatus[i];
            return;
        }
    ++fOtherStatus;
}

void TServiceMetrics::Observe(double seconds)
{
    size_t bucket = 0;
    while (bucket < Bounds.size() && seconds > Bounds[bucket])
        ++bucket;
    ++fBuckets[bucket];
    fSumMicros += quint64(seconds * 1e6);
    ++fCount;
}

QByteArray TServiceMetrics::Text(quint64 reloads) const
{
    QByteArray out;
    out += "# HELP tarvio_serve_requests_total Requests answered, by HTTP status.\n"
           "# TYPE tarvio_serve_requests_total counter\n";
    for (size_t i = 0; i < Statuses.size(); ++i)
        out += "tarvio_serve_requests_total{status=\"" + QByteArray::number(Statuses[i]) + "\"} " +
               QByteArray::number(fByStatus[i].load()) + '\n';
    out += "tarvio_serve_requests_total{status=\"other\"} " + QByteArray::number(fOtherStatus.load()) + '\n';
    out += "# HELP tarvio_serve_request_duration_seconds Time from a request's arrival at its handler to its answer.\n"
           "# TYPE tarvio_serve_request_duration_seconds histogram\n";
    quint64 cumulative = 0;
    for (size_t i = 0; i <= Bounds.size(); ++i) {
        cumulative += fBuckets[i].load();
        const QByteArray le = i < Bounds.size() ? QByteArray::number(Bounds[i], 'g', 6) : QByteArray("+Inf");
        out += "tarvio_serve_request_duration_seconds_bucket{le=\"" + le + "\"} " + QByteArray::number(cumulative) +
               '\n';
    }
    out += "tarvio_serve_request_duration_seconds_sum " + QByteArray::number(double(fSumMicros.load()) / 1e6, 'f', 6) +
           '\n';
    out += "tarvio_serve_request_duration_seconds_count " + QByteArray::number(fCount.load()) + '\n';
    out += "# HELP tarvio_serve_database_reloads_total Times a changed or replaced database file was taken up.\n"
           "# TYPE tarvio_serve_database_reloads_total counter\n"
           "tarvio_serve_database_reloads_total " +
           QByteArray::number(reloads) + '\n';
    return out;
}

} // namespace tarvio
