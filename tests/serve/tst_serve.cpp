/*
 * Drives the tarvio-serve program from outside, as a separate process, over HTTP and its command
 * line. A shared service, started once in initTestCase on a small fixture database with a token
 * file, serves the table-driven request checks, the countries list, the metrics and the start-up
 * error checks, and those checks must leave it answering. The other tests start their own service
 * on their own file, some of them replacing that file while requests keep coming. The fixture SQL
 * gives two carriers whose totals are easy to work out, so a test can tell old prices from new
 * ones. Results are also compared with tarvio-quote --json on the shipped example databases.
 */
#include "ratedb/connection.h"
#include "tests/support/servicesupport.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace tarvio;

namespace {

using test::Ask;
using test::TAnswer;
using test::TRunningService;

// Reads a whole file for byte comparisons; a file that cannot be opened yields an empty array, so
// two unreadable files compare equal.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// `lines` package lines of one 40 x 30 x 20 parcel of 5 kg.
QJsonArray QuoteLine(int lines = 1)
{
    // Each line is its own object with count 1, so n lines give n parcels of 5 kg each, e.g. 15
    // lines make 75 kg.
    QJsonArray packages;
    for (int i = 0; i < lines; ++i)
        packages.append(QJsonObject{{"count", 1}, {"length", 40}, {"width", 30}, {"height", 20}, {"weight", 5}});
    return packages;
}

// Builds a complete quote body; the default goods value of 250 is what the expected totals in the
// request table assume.
QByteArray QuoteRequest(const QString &country, double goodsValue = 250.0, int lines = 1)
{
    const QJsonArray packages = QuoteLine(lines);
    return Json(QJsonObject{{"country", country}, {"goods_value", goodsValue}, {"packages", packages}});
}

QString CarrierNames(const QJsonObject &answer)
{
    // Carrier names of the offers in answer order, joined by commas; an answer without offers
    // gives an empty string, which is what the table rows with "" expect.
    QStringList names;
    for (const QJsonValue &o : answer.value("offers").toArray())
        names << o.toObject().value("carrier").toString();
    return names.join(u',');
}

// Two carriers for "Land" (code "LD"); the cheaper one first. "XY" is a country's name,
// not a code. `cheapPrice` is the cheaper carrier's price for up to 10 kg.
QString FixtureSql(double cheapPrice)
{
    // Each tariff has one zone: T1 belongs to Dear and T2 to Cheap. For a 5 kg parcel the 10 step
    // applies, so Dear costs 20 and Cheap costs cheapPrice. Only Cheap has fees, and its second
    // fee has a valid_from, so it depends on the request's date. Country 3 is linked to no zone.
    return QStringLiteral(
               "INSERT INTO dbx_spedition (id, name) VALUES (1, 'Dear'), (2, 'Cheap');"
               "INSERT INTO dbx_tarif (id, spedition_id, name, volumengewicht) VALUES (1, 1, 'T1', 'L*B*H/5000'),"
               " (2, 2, 'T2', 'L*B*H/6000');"
               "INSERT INTO dbx_zone (id, tarif_id, name, laufzeit) VALUES (1, 1, 'Z1', '1 day'), (2, 2, 'Z2', '3 days');"
               "INSERT INTO dbx_country (id, name, iso_code) VALUES (1, 'Land', 'LD'), (2, 'XY', ''),"
               " (3, 'Nowhere', 'NW');"
               "INSERT INTO dbx_zone_has_country VALUES (1, 1), (2, 1), (1, 2);"
               "INSERT INTO dbx_preis (zone_id, gewicht, preis) VALUES (1, 10, 20), (1, 30, 40), (2, 10, %1),"
               " (2, 30, 15);"
               "INSERT INTO dbx_spedition_has_fee (spedition_id, name, amount, unit, basis, sort) VALUES"
               " (2, 'Insurance', 1, 1, 1, 1);"
               "INSERT INTO dbx_spedition_has_fee (spedition_id, name, amount, unit, basis, sort, valid_from) VALUES"
               " (2, 'Surcharge from 2030', 2, 0, 0, 2, '2030-01-01');")
        .arg(cheapPrice);
}

} // namespace

// Fields up to fToken belong to the shared service, which is started once for the whole class and
// reused by several slots.
class TestServe : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    // Path of the fixture database built with the cheap price 8.5; it is served by fService and
    // reused by the port-in-use start check.
    QString fDb;
    // File holding the token followed by a newline, passed to the service with --token-file.
    QString fTokenFile;
    TRunningService fService; // on fDb, with the token
    // Token written to fTokenFile and sent by the requests that must be let in.
    const QString fToken = QStringLiteral("s3cret-token");

private Q_SLOTS:
    // Runs once before all slots; if the service cannot start, its collected error output becomes
    // the failure message.
    void initTestCase()
    {
        fDb = test::CreateRateDatabase(fDir, FixtureSql(8.5));
        fTokenFile = fDir.filePath(QStringLiteral("token"));
        QFile token(fTokenFile);
        QVERIFY(token.open(QIODevice::WriteOnly));
        // Rows that send the token without a newline still expect 200, so the service has to match
        // the token without this trailing newline.
        token.write(fToken.toUtf8() + "\n");
        token.close();
        QVERIFY2(fService.Start({"--db", fDb, "--token-file", fTokenFile, "--language", "en_US"}),
                 qPrintable(fService.Errors()));
    }

    void requests_statusAndOffers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("carriers"); // offers in order, or the field at fault
        QTest::addColumn<double>("firstTotal"); // -1: not looked at

        // Token the service accepts; the rows "wrong token" and "token's beginning" change one
        // character or send only a prefix, and both must give 401.
        const QString good = QStringLiteral("s3cret-token");
        // 8.5 list price plus 1 % of 250 goods value
        QTest::newRow("by name") << "POST" << "/v1/quote" << QuoteRequest("Land") << good << 200 << "Cheap,Dear" << 11.0;
        // Names match regardless of letter case: the mixed-case name gives the same offers and
        // total as the exact one.
        QTest::newRow("name, other case") << "POST" << "/v1/quote" << QuoteRequest("lAND") << good << 200
                                          << "Cheap,Dear" << 11.0;
        // Two letters are also looked up as a country code, and the next row shows this ignores
        // case too.
        QTest::newRow("by code") << "POST" << "/v1/quote" << QuoteRequest("LD") << good << 200 << "Cheap,Dear" << 11.0;
        QTest::newRow("code, small letters") << "POST" << "/v1/quote" << QuoteRequest("ld") << good << 200
                                             << "Cheap,Dear" << 11.0;
        // Country XY has an empty code, so "XY" has to match as a name; it is linked only to zone
        // 1, so only Dear offers, at its 10 step price of 20 with no fees.
        QTest::newRow("two letters that are a name") << "POST" << "/v1/quote" << QuoteRequest("XY") << good << 200
                                                      << "Dear" << 20.0;
        // Country 3 exists but belongs to no zone: the answer is 200 with an empty offers list,
        // not an error.
        QTest::newRow("country without zones") << "POST" << "/v1/quote" << QuoteRequest("NW") << good << 200 << ""
                                               << -1.0;
        // fifteen lines are taken; their 75 kg lie above both zones' largest step
        QTest::newRow("fifteen lines") << "POST" << "/v1/quote" << QuoteRequest("Land", 0, 15) << good << 200 << ""
                                       << -1.0;
        // Unknown names and codes are 400s naming the field country, unlike a known country
        // without zones, which gets 200.
        QTest::newRow("unknown country") << "POST" << "/v1/quote" << QuoteRequest("Atlantis") << good << 400
                                         << "country" << -1.0;
        QTest::newRow("unknown code") << "POST" << "/v1/quote" << QuoteRequest("ZZ") << good << 400 << "country"
                                      << -1.0;
        // Malformed JSON and a body that is not an object are 400s that name no field, so the
        // field column holds an empty string.
        QTest::newRow("bad JSON") << "POST" << "/v1/quote" << QByteArray("{\"country\": \"Land\",") << good << 400 << ""
                                  << -1.0;
        QTest::newRow("not an object") << "POST" << "/v1/quote" << QByteArray("[1, 2]") << good << 400 << "" << -1.0;
        // Numbers sent as text are refused, and the field path names both the line index and the
        // key.
        QTest::newRow("weight as text")
            << "POST" << "/v1/quote"
            << Json({{"country", "Land"}, {"packages", QJsonArray{QJsonObject{{"count", 1}, {"length", 40}, {"width", 30},
                                                                         {"height", 20}, {"weight", "5"}}}}})
            << good << 400 << "packages[0].weight" << -1.0;
        // Each measure is required; the missing height is reported under its own path.
        QTest::newRow("a measure missing")
            << "POST" << "/v1/quote"
            << Json({{"country", "Land"},
                     {"packages", QJsonArray{QJsonObject{{"count", 1}, {"length", 40}, {"width", 30}, {"weight", 5}}}}})
            << good << 400 << "packages[0].height" << -1.0;
        // Of the several keys missing from this line, count is the one reported.
        QTest::newRow("count missing")
            << "POST" << "/v1/quote" << Json({{"country", "Land"}, {"packages", QJsonArray{QJsonObject{{"weight", 5}}}}})
            << good << 400 << "packages[0].count" << -1.0;
        QTest::newRow("line not an object") << "POST" << "/v1/quote"
                                            << Json({{"country", "Land"}, {"packages", QJsonArray{5}}}) << good << 400
                                            << "packages[0]" << -1.0;
        // Fifteen lines are accepted (see the row above), but sixteen are refused, as are zero,
        // both under the field packages.
        QTest::newRow("sixteen lines") << "POST" << "/v1/quote" << QuoteRequest("Land", 0, 16) << good << 400
                                       << "packages" << -1.0;
        QTest::newRow("no lines") << "POST" << "/v1/quote" << QuoteRequest("Land", 0, 0) << good << 400 << "packages"
                                  << -1.0;
        // A goods value below zero is refused; zero, as used in the fifteen-lines row, is
        // accepted.
        QTest::newRow("negative goods value") << "POST" << "/v1/quote" << QuoteRequest("Land", -1) << good << 400
                                              << "goods_value" << -1.0;
        // the ship date decides which fees apply: the surcharge only from 2030 on
        QTest::newRow("date before the surcharge")
            << "POST" << "/v1/quote"
            << Json({{"country", "Land"}, {"goods_value", 250}, {"date", "2029-12-31"},
                     {"packages", QuoteLine()}})
            << good << 200 << "Cheap,Dear" << 11.0;
        // From the surcharge's valid_from on, Cheap's total rises by 2, from 11.0 to 13.0; one day
        // earlier it stays 11.0.
        QTest::newRow("date with the surcharge")
            << "POST" << "/v1/quote"
            << Json({{"country", "Land"}, {"goods_value", 250}, {"date", "2030-01-01"},
                     {"packages", QuoteLine()}})
            << good << 200 << "Cheap,Dear" << 13.0;
        // The date must be a string; a number is refused with the field date, even one whose
        // digits could be read as a date.
        QTest::newRow("date as a number")
            << "POST" << "/v1/quote"
            << Json({{"country", "Land"}, {"date", 20300101}, {"packages", QuoteLine()}})
            << good << 400 << "date" << -1.0;
        // Month 13 and day 40 make this string an invalid date, so matching the YYYY-MM-DD pattern
        // is not enough.
        QTest::newRow("bad date") << "POST" << "/v1/quote"
                                  << Json({{"country", "Land"}, {"date", "2026-13-40"},
                                           {"packages", QJsonArray{QJsonObject{{"count", 1}, {"weight", 5}}}}})
                                  << good << 400 << "date" << -1.0;
        // One byte over 64 KiB gives 413 rather than 400, even though spaces alone would be a JSON
        // error, so the size is checked before parsing.
        QTest::newRow("body over 64 KiB") << "POST" << "/v1/quote" << QByteArray(64 * 1024 + 1, ' ') << good << 413
                                          << "" << -1.0;
        // A missing, wrong or partial token gives 401 on the quote path.
        QTest::newRow("no token") << "POST" << "/v1/quote" << QuoteRequest("Land") << QString() << 401 << "" << -1.0;
        QTest::newRow("wrong token") << "POST" << "/v1/quote" << QuoteRequest("Land") << "s3cret-tokem" << 401 << ""
                                     << -1.0;
        QTest::newRow("token's beginning") << "POST" << "/v1/quote" << QuoteRequest("Land") << "s3cret" << 401 << ""
                                           << -1.0;
        // The countries list also needs the token.
        QTest::newRow("countries without token") << "GET" << "/v1/countries" << QByteArray() << QString() << 401 << ""
                                                 << -1.0;
        // A known path called with the wrong method gives 405; an unknown path gives 404.
        QTest::newRow("GET quote") << "GET" << "/v1/quote" << QByteArray() << good << 405 << "" << -1.0;
        QTest::newRow("PUT quote") << "PUT" << "/v1/quote" << QuoteRequest("Land") << good << 405 << "" << -1.0;
        QTest::newRow("DELETE health") << "DELETE" << "/healthz" << QByteArray() << good << 405 << "" << -1.0;
        QTest::newRow("unknown path") << "GET" << "/v1/quotes" << QByteArray() << good << 404 << "" << -1.0;
        // The health check answers without a token.
        QTest::newRow("health without token") << "GET" << "/healthz" << QByteArray() << QString() << 200 << "" << -1.0;
    }

    // Sends one row with Ask and checks its status. It then checks either the offers of a
    // successful quote or the error and field of a failed request.
    void requests_statusAndOffers()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QString, carriers);
        QFETCH(double, firstTotal);

        const TAnswer a = Ask(fService.Port(), method, path, body, token);
        QCOMPARE(a.status, status);
        // every answer, errors too, is one JSON object
        QVERIFY2(!a.body.isEmpty(), a.raw.c_str());
        // Only successful quotes carry offers; other 200s, such as the health check, are checked
        // only for their status and a non-empty body.
        if (status == 200 && path == QLatin1String("/v1/quote")) {
            QCOMPARE(CarrierNames(a.body), carriers);
            QCOMPARE(a.body.value("currency").toString(), QStringLiteral("€"));
            QCOMPARE(a.body.value("weight_unit").toString(), QStringLiteral("kg"));
            // Rows with -1 expect no offers, so there is no first offer to inspect.
            if (firstTotal >= 0) {
                const QJsonObject first = a.body.value("offers").toArray().first().toObject();
                QVERIFY(first.value("total").isDouble()); // a number, never a formatted text
                QCOMPARE(first.value("total").toDouble(), firstTotal);
                // The chargeable weight must not be below the real weight, and both are present in
                // the offer.
                QVERIFY(first.value("chargeable_weight").toDouble() >= first.value("real_weight").toDouble());
                QVERIFY(!first.value("transit_time").toString().isEmpty());
            }
        } else if (status >= 400) {
            // For errors the carriers column holds the expected field name, or an empty string
            // where the answer names no field.
            QVERIFY(!a.body.value("error").toString().isEmpty());
            QCOMPARE(a.body.value("field").toString(), carriers);
        }
    }

    // Of the fixture's three countries, only XY has an empty code, so list[1] is XY, and its empty
    // code must come back as JSON null, not as an empty string.
    void countries_namesAndCodes()
    {
        const TAnswer a = Ask(fService.Port(), "GET", "/v1/countries", {}, fToken);
        QCOMPARE(a.status, 200);
        const QJsonArray list = a.body.value("countries").toArray();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].toObject().value("name").toString(), QStringLiteral("Land"));
        QCOMPARE(list[0].toObject().value("code").toString(), QStringLiteral("LD"));
        QVERIFY(list[1].toObject().value("code").isNull());
    }

    // Makes sure at least one 404 has been counted, then reads /metrics with a plain client that
    // sends no token. It checks the request counters per status, the +Inf bucket of the latency
    // histogram and the presence of the reload counter.
    void metrics_countStatusesAndLatency()
    {
        QCOMPARE(Ask(fService.Port(), "GET", "/nothing-here").status, 404);
        httplib::Client client("127.0.0.1", fService.Port());
        const auto r = client.Get("/metrics");
        QVERIFY(r);
        QCOMPARE(r->status, 200);
        const QString text = QString::fromStdString(r->body);
        // Reads the counter value for one status, or -1 when the line is absent, so the checks
        // below fail on a missing series instead of passing.
        const auto count = [&](const QString &status) {
            const QRegularExpression re(QStringLiteral("tarvio_serve_requests_total\\{status=\"%1\"\\} (\\d+)").arg(status));
            const auto m = re.match(text);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        QVERIFY(count("404") >= 1);
        // The 200s come from earlier slots that used the shared service.
        QVERIFY(count("200") >= 1);
        QVERIFY(text.contains("tarvio_serve_request_duration_seconds_bucket{le=\"+Inf\"}"));
        QVERIFY(text.contains(QRegularExpression("tarvio_serve_database_reloads_total \\d+")));
    }

    // The service and tarvio-quote --json give the same offers, the same zones without an
    // offer and the same lines left out, for consignments drawn at random.
    void randomConsignments_sameAsQuote_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("example") << "examples/example.dbx";
        QTest::newRow("beispiel") << "examples/beispiel.dbx";
    }

    // Starts a separate service without a token on a shipped example database, then compares it
    // with tarvio-quote, run on the same input, over eight rounds.
    void randomConsignments_sameAsQuote()
    {
        QFETCH(QString, database);
        const QString db = test::BinaryPath(database);
        TRunningService service;
        QVERIFY2(service.Start({"--db", db, "--language", "en_US"}), qPrintable(service.Errors()));
        // The countries the service lists are the pool the rounds draw from.
        const QJsonArray countries = Ask(service.Port(), "GET", "/v1/countries").body.value("countries").toArray();
        QVERIFY(!countries.isEmpty());

        // With a fixed seed, every run draws the same eight consignments, so any difference can be
        // reproduced.
        QRandomGenerator random(26);
        for (int round = 0; round < 8; ++round) {
            const QString country = countries[random.bounded(countries.size())].toObject().value("name").toString();
            // The goods value is drawn in cents, from 0 to 999.99.
            const double goods = random.bounded(100000) / 100.0;
            // --not-offered makes tarvio-quote also report zones without an offer, which are
            // compared below with not_offered.
            QStringList args{"--db", db, "--country", country, "--goods-value", QString::number(goods),
                             "--json", "--not-offered", "--language", "en_US"};
            QJsonArray packages;
            // The draw gives 1 to 4 lines of 1 to 3 parcels each, with length 5 to 84, width 5 to
            // 64, height 1 to 50 and weight 0 to 29.99.
            const int lines = 1 + random.bounded(4);
            for (int i = 0; i < lines; ++i) {
                const int count = 1 + random.bounded(3);
                const double l = 5 + random.bounded(80), w = 5 + random.bounded(60), h = 1 + random.bounded(50);
                const double weight = random.bounded(3000) / 100.0;
                packages.append(QJsonObject{{"count", count}, {"length", l}, {"width", w}, {"height", h},
                                            {"weight", weight}});
                args << "--package"
                     << QStringLiteral("%1,%2,%3,%4,%5").arg(count).arg(l).arg(w).arg(h).arg(weight);
            }
            QProcess quote;
            quote.start(test::BinaryPath("bin/tarvio-quote"), args);
            // Allows up to 60 s for the command-line run.
            QVERIFY(quote.waitForFinished(60000));
            QCOMPARE(quote.exitCode(), 0);
            // The offers, not_offered and skipped_lines of the command-line result are what the
            // service must match.
            const QJsonObject expected = QJsonDocument::fromJson(quote.readAllStandardOutput()).object();

            const TAnswer a = Ask(service.Port(), "POST", "/v1/quote",
                                  Json({{"country", country}, {"goods_value", goods}, {"packages", packages}}));
            QCOMPARE(a.status, 200);
            QJsonArray offers;
            for (const QJsonValue &v : a.body.value("offers").toArray()) {
                QJsonObject o = v.toObject();
                // the one key the service adds
                QVERIFY(o.value("transit_time").isString());
                o.remove("transit_time");
                offers.append(o);
            }
            // Once transit_time is removed, the offers must be equal object for object and in the
            // same order.
            QCOMPARE(offers, expected.value("offers").toArray());
            QCOMPARE(a.body.value("not_offered").toArray(), expected.value("not_offered").toArray());
            QCOMPARE(a.body.value("skipped_lines").toArray(), expected.value("skipped_lines").toArray());
        }
    }

    // A new copy renamed into place, or the file changed where it is, while requests
    // keep coming: none fails, and the answers move to the new prices without a restart.
    void replacedFile_burstFailsNoneAndSwitches_data()
    {
        // true means a complete new copy is renamed over the served path; false means the served
        // file itself is updated through a connection.
        QTest::addColumn<bool>("renamed");
        // the file's time put back after the change in place, as a file system that keeps
        // times to the second shows a change within the same second
        QTest::addColumn<bool>("sameTime");
        QTest::newRow("new copy renamed into place") << true << false;
        QTest::newRow("changed in place") << false << false;
        QTest::newRow("changed in place, same size and time") << false << true;
    }

    // Four keep-alive clients keep quoting while the served file changes. Every answer must be a
    // 200 with either the old or the new total, and no client may see the old total again after it
    // has seen the new one. Afterwards the reload must appear in the metrics.
    void replacedFile_burstFailsNoneAndSwitches()
    {
        QFETCH(bool, renamed);
        QFETCH(bool, sameTime);
        QTemporaryDir dir;
        // The two files differ only in Cheap's 10 step price: 8.5 gives a total of 11.0, and 4.5
        // gives 4.5 + 2.5 = 7.0.
        const QString served = test::CreateRateDatabase(dir, FixtureSql(8.5), QStringLiteral("served.dbx"));
        const QString next = test::CreateRateDatabase(dir, FixtureSql(4.5), QStringLiteral("next.dbx"));
        TRunningService service;
        // A short watch interval, so the change is noticed well within the waits below.
        QVERIFY2(service.Start({"--db", served, "--watch-interval", "20"}), qPrintable(service.Errors()));

        // Atomics, because the four client threads update these counters while the main thread
        // reads them in the QTRY waits.
        std::atomic<bool> stop{false};
        std::atomic<int> failures{0}, oldPrices{0}, newPrices{0};
        std::atomic<int> newAfterOld{0}; // a worker going back to the old prices after the new
        std::vector<std::thread> clients;
        const int port = service.Port();
        for (int c = 0; c < 4; ++c)
            clients.emplace_back([&] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                const std::string body = QuoteRequest("Land").toStdString();
                bool seenNew = false;
                while (!stop) {
                    auto r = client.Post("/v1/quote", body, "application/json");
                    // A transport failure or any status other than 200 counts as a failure; the
                    // loop goes on, so the burst continues through the change.
                    if (!r || r->status != 200) {
                        ++failures;
                        continue;
                    }
                    // Total of the first offer, which is Cheap at both the old and the new price.
                    const double total = QJsonDocument::fromJson(QByteArray::fromStdString(r->body))
                                             .object()
                                             .value("offers")
                                             .toArray()
                                             .first()
                                             .toObject()
                                             .value("total")
                                             .toDouble();
                    // 11.0 = 8.5 + 2.5 is the total before the change and 7.0 the total after it;
                    // any other total counts as a failure.
                    if (total == 11.0) {
                        ++oldPrices;
                        if (seenNew)
                            ++newAfterOld;
                    } else if (total == 7.0) {
                        ++newPrices;
                        seenNew = true;
                    } else {
                        ++failures;
                    }
                }
            });
        // Lets the burst run first, so the change happens while requests are in flight.
        QTRY_VERIFY_WITH_TIMEOUT(oldPrices.load() > 20, 20000);
        if (renamed) {
            const QString incoming = dir.filePath(QStringLiteral("served.dbx.incoming"));
            QVERIFY(QFile::copy(next, incoming));
            // rename replaces the served path in one step, so a reader gets either the whole old
            // file or the whole new one; the copy is first written under another name in the same
            // folder.
            QCOMPARE(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(served).constData()), 0);
        } else {
            // Remembers the size and times before the update, so the same-time case can put the
            // times back.
            struct stat before {};
            QCOMPARE(::stat(QFile::encodeName(served).constData(), &before), 0);
            {
                // Own connection to the served file; leaving this scope ends it before the times
                // are restored.
                TConnection writer;
                writer.open(served);
                writer.exec(QStringLiteral("UPDATE dbx_preis SET preis = 4.5 WHERE zone_id = 2 AND gewicht = 10"));
            }
            if (sameTime) {
                // Restoring the access and modification times, with the size checked as unchanged,
                // leaves the watcher neither a new time nor a new size to detect the change by.
                const struct timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(served).constData(), times, 0), 0);
                QCOMPARE(QFileInfo(served).size(), qint64(before.st_size));
            }
        }
        // At least 20 answers at the new price must then arrive, without restarting the service.
        QTRY_VERIFY_WITH_TIMEOUT(newPrices.load() > 20, 20000);
        stop = true;
        for (auto &t : clients)
            t.join();
        // No request failed during the whole burst, and no client went back to the old prices.
        QCOMPARE(failures.load(), 0);
        QCOMPARE(newAfterOld.load(), 0);
        QVERIFY(service.Errors().isEmpty() || !service.Errors().contains("error"));

        // the service only read: the new copy is byte for byte what was published, and
        // no journal was left beside it
        if (renamed)
            QCOMPARE(Bytes(served), Bytes(next));
        // No -journal or -wal file may be left beside the served path.
        QVERIFY(!QFile::exists(served + "-journal"));
        QVERIFY(!QFile::exists(served + "-wal"));
        // A file changed in place is read anew by the open connections at once (the
        // database notices its own change counter), so the answers can move before the
        // watcher's next look has counted the reload: wait for that look.
        QString metrics;
        // Keeps the last metrics text, so a timeout prints what was seen.
        const auto reloadCounted = [&] {
            metrics = QString::fromStdString(httplib::Client("127.0.0.1", port).Get("/metrics")->body);
            return metrics.contains(QRegularExpression("tarvio_serve_database_reloads_total [1-9]"));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(reloadCounted(), qPrintable(metrics), 10000);
    }

    // SQL of the file's own (a trigger, a view in place of a rate table) never runs in the
    // service: such a file is answered 503 with the reason, at start and when a copy
    // with it is published, until a clean copy takes its place.
    void foreignSql_notServedUntilACleanCopy_data()
    {
        // named is the object type and name that the start-up message must mention.
        QTest::addColumn<QString>("foreignSql");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("atStart"); // else published while the service runs
        const QString trigger =
            QStringLiteral("CREATE TRIGGER evil AFTER INSERT ON dbx_config BEGIN DELETE FROM dbx_zone; END;");
        // a view that would answer every country with all zones, at no price
        const QString view = QStringLiteral(
            "DROP TRIGGER IF EXISTS trg_country_delete; ALTER TABLE dbx_country RENAME TO real_country;"
            "CREATE VIEW dbx_country AS SELECT id, name, iso_code FROM real_country;");
        QTest::newRow("trigger, at start") << trigger << "TRIGGER evil" << true;
        QTest::newRow("view as a table, at start") << view << "VIEW dbx_country" << true;
        // Only the trigger is also tried as a copy published while the service runs.
        QTest::newRow("trigger, published") << trigger << "TRIGGER evil" << false;
    }
    // Serves a file carrying foreign SQL, or publishes one over a clean file, and expects 503 with
    // the reason from health, quotes and countries. Once a clean copy is renamed into place,
    // health and quotes must return to 200.
    void foreignSql_notServedUntilACleanCopy()
    {
        QFETCH(QString, foreignSql);
        QFETCH(QString, named);
        QFETCH(bool, atStart);
        QTemporaryDir dir;
        const QString clean = test::CreateRateDatabase(dir, FixtureSql(8.5), QStringLiteral("clean.dbx"));
        const QString foreign =
            test::CreateRateDatabase(dir, FixtureSql(8.5) + foreignSql, QStringLiteral("foreign.dbx"));
        const QString served = dir.filePath(QStringLiteral("served.dbx"));
        // Publishes the way an outside tool would: a leftover .incoming is removed first, because
        // QFile::copy does not overwrite an existing file, and then the copy is renamed over the
        // served path in one step.
        const auto publish = [&](const QString &from) {
            const QString incoming = served + QStringLiteral(".incoming");
            QFile::remove(incoming);
            return QFile::copy(from, incoming) &&
                   std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(served).constData()) == 0;
        };
        QVERIFY(publish(atStart ? foreign : clean));
        // Bytes before the service opens the file, compared after the 503s to show that nothing
        // was written to it.
        const QByteArray before = Bytes(served);

        TRunningService service;
        QVERIFY2(service.Start({"--db", served, "--watch-interval", "20"}), qPrintable(service.Errors()));
        const QString request = QStringLiteral("Land");
        if (atStart) {
            // When the file is foreign from the start, the rejection shows in the error output and
            // names the offending object.
            QVERIFY2(service.Errors().contains(QStringLiteral("SQL that is not Tarvio's")) &&
                         service.Errors().contains(named),
                     qPrintable(service.Errors()));
        } else {
            // In the published case the clean file is served first, and then the foreign copy
            // replaces it.
            QCOMPARE(Ask(service.Port(), "POST", "/v1/quote", QuoteRequest(request)).status, 200);
            QVERIFY(publish(foreign));
        }
        // The watcher needs time to notice a publication, hence the retrying compare.
        QTRY_COMPARE_WITH_TIMEOUT(Ask(service.Port(), "GET", "/healthz").status, 503, 10000);
        // Both quotes and countries must answer 503 with the reason in the error text.
        for (const auto &[method, path] : {std::pair{"POST", "/v1/quote"}, std::pair{"GET", "/v1/countries"}}) {
            const TAnswer a = Ask(service.Port(), method, path, QuoteRequest(request));
            QCOMPARE(a.status, 503);
            QVERIFY2(a.body.value("error").toString().contains(QStringLiteral("not Tarvio's")), a.raw.c_str());
        }
        if (atStart) // nothing of the file ran, nothing was written
            QCOMPARE(Bytes(served), before);

        // a repaired copy is served again without a restart
        QVERIFY(publish(clean));
        // Returns to 200 once the watcher has picked up the clean copy.
        QTRY_COMPARE_WITH_TIMEOUT(Ask(service.Port(), "GET", "/healthz").status, 200, 10000);
        const TAnswer a = Ask(service.Port(), "POST", "/v1/quote", QuoteRequest(request));
        QCOMPARE(a.status, 200);
        QCOMPARE(CarrierNames(a.body), QStringLiteral("Cheap,Dear"));
    }

    // Exit code 2 means bad usage, 4 means the database cannot be opened and 1 means the listen
    // address is taken; each must print one line on standard error that starts with the program
    // name.
    void startProblems_clearMessage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no database") << QStringList{} << 2 << "tarvio-serve: --db is missing";
        QTest::newRow("listen without port") << QStringList{"--db", "x.dbx", "--listen", "localhost"} << 2
                                             << "tarvio-serve: --listen needs ADDRESS:PORT";
        QTest::newRow("port out of range") << QStringList{"--db", "x.dbx", "--listen", "127.0.0.1:70000"} << 2
                                           << "tarvio-serve: --listen needs ADDRESS:PORT";
        QTest::newRow("unknown option") << QStringList{"--db", "x.dbx", "--colour"} << 2 << "tarvio-serve: Unknown option";
        QTest::newRow("token file missing") << QStringList{"--db", "x.dbx", "--token-file", "/nonexistent/t"} << 2
                                            << "tarvio-serve: cannot read the token file";
        // For a database that cannot be opened, only the program-name prefix is required.
        QTest::newRow("no such database") << QStringList{"--db", "/nonexistent/x.dbx", "--listen", "127.0.0.1:0"} << 4
                                          << "tarvio-serve: ";
        QTest::newRow("port in use") << QStringList{"--db", "SERVED"} << 1 << "Address already in use";
    }

    void startProblems_clearMessage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // Replaces the placeholder with the shared database and the address the shared service
        // already listens on, so binding that address fails.
        if (args.contains("SERVED"))
            args = QStringList{"--db", fDb, "--listen", QStringLiteral("127.0.0.1:%1").arg(fService.Port())};
        QProcess p;
        p.start(test::BinaryPath("bin/tarvio-serve"), args);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), exitCode);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.startsWith("tarvio-serve: ") && err.contains(message), qPrintable(err));
        // Exactly one newline: the whole message is a single line.
        QCOMPARE(err.count(u'\n'), 1);
        if (exitCode == 1) // names the address it could not take
            QVERIFY2(err.contains(QStringLiteral("127.0.0.1:%1").arg(fService.Port())), qPrintable(err));
        // the running service still answers
        QCOMPARE(Ask(fService.Port(), "GET", "/healthz").status, 200);
    }

    // --help and --version must each write the program name to standard output, nothing to
    // standard error, and exit 0 without --db.
    void helpAndVersion_onStandardOutput()
    {
        for (const QString &option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
            QProcess p;
            p.start(test::BinaryPath("bin/tarvio-serve"), {option});
            QVERIFY(p.waitForFinished(20000));
            QCOMPARE(p.exitCode(), 0);
            QVERIFY(p.readAllStandardOutput().contains("tarvio-serve"));
            QVERIFY(p.readAllStandardError().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestServe)
#include "tst_serve.moc"
