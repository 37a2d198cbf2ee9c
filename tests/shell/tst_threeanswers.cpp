// The window, tarvio-quote and the quote service are three faces of one calculation: for
// the same consignment on the example databases they list the same offers in the same
// order, with the same names, totals to the cent and chargeable weights, and name the
// same zones without an offer.

#include "offers/calcpage.h"
#include "offers/resultpage.h"
#include "tests/shell/guifixture.h"
#include "tests/support/servicesupport.h"
#include "tests/support/testdb.h"
#include "ui/amountedit.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <map>
#include <memory>

using namespace tarvio;

namespace {

// One offer as each of the three gives it; amounts as numbers, the window's read back
// from the text it shows.
struct TRow {
    QString carrier, tariff, zone, transit;
    double total = 0.0;
    double weight = 0.0;
};

QString Describe(const std::vector<TRow> &rows)
{
    QStringList lines;
    for (const TRow &r : rows)
        lines << QStringLiteral("%1 | %2 | %3 | %4 | %5 kg")
                     .arg(r.carrier, r.tariff, r.zone, QString::number(r.total, 'f', 4),
                          QString::number(r.weight, 'f', 4));
    return lines.join(u'\n');
}

// Equal as shown: to the cent (and weights to the hundredth).
bool SameToTheCent(double a, double b)
{
    return std::fabs(a - b) <= 0.005 + 1e-9;
}

// What differs between `a` and `b`, row by row; empty when they agree. `exact` asks for
// the same numbers, else the same to the cent.
QString Differences(const std::vector<TRow> &a, const std::vector<TRow> &b, bool exact)
{
    if (a.size() != b.size())
        return QStringLiteral("%1 offers against %2").arg(a.size()).arg(b.size());
    QStringList out;
    for (size_t i = 0; i < a.size(); ++i) {
        const TRow &x = a[i], &y = b[i];
        const auto same = [exact](double p, double q) { return exact ? p == q : SameToTheCent(p, q); };
        if (x.carrier != y.carrier || x.tariff != y.tariff || x.zone != y.zone || x.transit != y.transit
            || !same(x.total, y.total) || !same(x.weight, y.weight))
            out << QStringLiteral("offer %1: %2 against %3").arg(i + 1).arg(Describe({x}), Describe({y}));
    }
    return out.join(u'\n');
}

// A package line as the three take it: count, length, width, height, weight.
struct TLine {
    int count = 1;
    double length = 0, width = 0, height = 0, weight = 0;
};

// "count,l,w,h,weight;..." as the table writes the lines.
std::vector<TLine> ParseLines(const QString &text)
{
    std::vector<TLine> lines;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList v = part.split(u',');
        lines.push_back({v[0].toInt(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble()});
    }
    return lines;
}

QString CountryName(const QString &db, int id)
{
    const QByteArray sql = QByteArrayLiteral("SELECT name FROM dbx_country WHERE id = ") + QByteArray::number(id);
    const QStringList rows = test::SelectRows(db, sql.constData());
    return rows.isEmpty() ? QString() : rows.first();
}

std::vector<TRow> JsonRows(const QJsonArray &offers)
{
    std::vector<TRow> rows;
    for (const QJsonValue &v : offers) {
        const QJsonObject o = v.toObject();
        rows.push_back({o.value("carrier").toString(), o.value("tariff").toString(), o.value("zone").toString(),
                        o.value("transit_time").toString(), o.value("total").toDouble(),
                        o.value("chargeable_weight").toDouble()});
    }
    return rows;
}

// "carrier | tariff | zone | reason" of each zone without an offer.
QStringList JsonNotOffered(const QJsonArray &zones)
{
    QStringList names;
    for (const QJsonValue &v : zones) {
        const QJsonObject o = v.toObject();
        names << QStringLiteral("%1 | %2 | %3 | %4")
                     .arg(o.value("carrier").toString(), o.value("tariff").toString(), o.value("zone").toString(),
                          o.value("reason").toString());
    }
    return names;
}

const char *const Databases[] = {"examples/example.dbx", "examples/beispiel.dbx"};

} // namespace

class TestThreeAnswers : public QObject {
    Q_OBJECT

    // One service per database, started on first use.
    std::map<QString, std::unique_ptr<test::TRunningService>> fServices;

    test::TRunningService *Service(const QString &db)
    {
        auto &service = fServices[db];
        if (!service) {
            service = std::make_unique<test::TRunningService>();
            if (!service->Start({QStringLiteral("--db"), db, QStringLiteral("--language"), QStringLiteral("en_US")}))
                qWarning().noquote() << service->Errors();
        }
        return service.get();
    }

private Q_SLOTS:
    // The window reads numbers the German way; the command and the service take them as
    // JSON and C numbers, so a slip in either conversion shows.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void consignment_sameOffersEverywhere_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("country"); // its id, the same in both databases
        QTest::addColumn<int>("goodsCents");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("offered"); // 1: some offer, 0: none, so the zones without; -1: either

        quint32 seed = 2612;
        for (const char *database : Databases) {
            const QString name = QString::fromLatin1(database).section(u'/', 1).section(u'.', 0, 0);
            const auto row = [&](const char *what) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, QLatin1String(what))));
            };
            // at home: every carrier, the one that prices each parcel among them
            *row("home, one parcel") << database << 1 << 25000 << "1,40,30,20,5" << 1;
            *row("home, several lines") << database << 1 << 149999 << "2,40,30,20,4.2;1,60,40,40,12.35;3,20,15,10,0.8"
                                        << 1;
            // a per-piece carrier's limits leave it out, the others still quote
            *row("home, a parcel over the piece limit") << database << 1 << 0 << "1,130,40,40,33" << 1;
            // beyond the last step of most zones; general cargo continues past its own
            *row("home, beyond the last step") << database << 1 << 50000 << "4,120,80,100,350" << 1;
            *row("near abroad") << database << 2 << 7990 << "1,30,20,10,1.75;2,50,40,30,9" << 1;
            *row("across the sea") << database << 14 << 100000 << "1,35,25,15,2.5" << 1;
            *row("far away") << database << 30 << 120000 << "1,60,40,40,18;1,10,10,10,0.3" << 1;
            *row("no weight at all") << database << 4 << 1000 << "1,0,0,0,0" << 0;

            // consignments drawn at random, the same ones on every run
            const int countries =
                test::SelectRows(test::BinaryPath(QString::fromLatin1(database)), "SELECT id FROM dbx_country").size();
            QRandomGenerator random(seed++);
            for (int i = 0; i < 6; ++i) {
                const int country = 1 + random.bounded(countries);
                const int goods = random.bounded(200000);
                QStringList lines;
                const int count = 1 + random.bounded(5);
                for (int l = 0; l < count; ++l)
                    lines << QStringLiteral("%1,%2,%3,%4,%5")
                                 .arg(1 + random.bounded(3))
                                 .arg(5 + random.bounded(90))
                                 .arg(5 + random.bounded(60))
                                 .arg(1 + random.bounded(50))
                                 .arg(random.bounded(4000) / 100.0);
                *row(qPrintable(QStringLiteral("random %1").arg(i + 1)))
                    << database << country << goods << lines.join(u';') << -1;
            }
        }
    }

    void consignment_sameOffersEverywhere()
    {
        QFETCH(QString, database);
        QFETCH(int, country);
        QFETCH(int, goodsCents);
        QFETCH(QString, lines);
        QFETCH(int, offered);
        const QString db = test::BinaryPath(database);
        QVERIFY2(QFile::exists(db), qPrintable(db));
        const QString countryName = CountryName(db, country);
        QVERIFY(!countryName.isEmpty());
        const std::vector<TLine> packages = ParseLines(lines);
        const double goods = goodsCents / 100.0;

        // tarvio-quote --json, the zones without an offer with it
        QStringList args{
            "--db",          db,           "--country", countryName, "--goods-value", QString::number(goods), "--json",
            "--not-offered", "--language", "en_US"};
        QJsonArray requestLines;
        for (const TLine &l : packages) {
            args
                << "--package"
                << QStringLiteral("%1,%2,%3,%4,%5").arg(l.count).arg(l.length).arg(l.width).arg(l.height).arg(l.weight);
            requestLines.append(QJsonObject{{"count", l.count},
                                            {"length", l.length},
                                            {"width", l.width},
                                            {"height", l.height},
                                            {"weight", l.weight}});
        }
        QProcess quote;
        quote.start(test::BinaryPath("bin/tarvio-quote"), args);
        QVERIFY(quote.waitForFinished(60000));
        QVERIFY2(quote.exitCode() == 0, quote.readAllStandardError().constData());
        const QJsonObject quoted = QJsonDocument::fromJson(quote.readAllStandardOutput()).object();
        std::vector<TRow> fromQuote = JsonRows(quoted.value("offers").toArray());

        // the service
        test::TRunningService *service = Service(db);
        QVERIFY2(service->Port() > 0, qPrintable(service->Errors()));
        const QJsonObject request{{"country", countryName}, {"goods_value", goods}, {"packages", requestLines}};
        const test::TAnswer served =
            test::Ask(service->Port(), "POST", "/v1/quote", QJsonDocument(request).toJson(QJsonDocument::Compact));
        QVERIFY2(served.status == 200, served.raw.c_str());
        const std::vector<TRow> fromService = JsonRows(served.body.value("offers").toArray());

        // the window, on a copy of the database, filled in as a clerk would
        test::TGuiFixture f;
        const QString copy = f.Home() + QStringLiteral("/rates.dbx");
        QVERIFY(QFile::copy(db, copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        TForm1 &w = f.Start({QStringLiteral("-Len_US"), copy});
        QCOMPARE(w.ZConnection1.path(), copy);
        TCalcPage *page = w.CalcPage;
        const int index = page->ComboBoxLand->findText(countryName);
        QVERIFY2(index >= 0, qPrintable(countryName));
        page->ComboBoxLand->setCurrentIndex(index);
        page->Warenwert->setValue(Fixed4(qint64(goodsCents) * 100));
        const QLocale locale;
        for (size_t i = 0; i < packages.size(); ++i) {
            const TLine &l = packages[i];
            const QStringList cells{locale.toString(l.count), locale.toString(l.length), locale.toString(l.width),
                                    locale.toString(l.height), locale.toString(l.weight)};
            for (int c = 0; c < cells.size(); ++c)
                page->StringGrid1->item(int(i), c)->setText(cells[c]);
        }
        w.Button2Click();
        const QStringList errors = TMessages::Texts(TMessages::Kind::Error);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        std::vector<TRow> fromWindow;
        const TTreeList *list = w.ResultPage->CalcTable;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            bool priceRead = false, weightRead = false;
            fromWindow.push_back({item->text(OfferColSpedition), item->text(OfferColTarif), item->text(OfferColZone),
                                  item->text(OfferColLaufzeit), locale.toDouble(item->text(OfferColPrice), &priceRead),
                                  locale.toDouble(item->text(OfferColWeight), &weightRead)});
            QVERIFY2(priceRead && weightRead,
                     qPrintable(item->text(OfferColPrice) + u' ' + item->text(OfferColWeight)));
        }
        QStringList windowNotOffered;
        for (int i = 0; i < w.ResultPage->NotOfferedTable->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = w.ResultPage->NotOfferedTable->topLevelItem(i);
            windowNotOffered << QStringLiteral("%1 | %2 | %3").arg(item->text(0), item->text(1), item->text(2));
        }

        // the command does not name transit times; the service and the window do
        QVERIFY(!fromService.empty() || fromQuote.empty());
        for (size_t i = 0; i < fromQuote.size() && i < fromService.size(); ++i)
            fromQuote[i].transit = fromService[i].transit;
        const QString quoteVsService = Differences(fromQuote, fromService, true);
        QVERIFY2(quoteVsService.isEmpty(),
                 qPrintable(QStringLiteral("tarvio-quote against the service:\n") + quoteVsService));
        const QString serviceVsWindow = Differences(fromService, fromWindow, false);
        QVERIFY2(serviceVsWindow.isEmpty(),
                 qPrintable(QStringLiteral("the service against the window:\n%1\nservice:\n%2\nwindow:\n%3")
                                .arg(serviceVsWindow, Describe(fromService), Describe(fromWindow))));

        const QStringList quoteNotOffered = JsonNotOffered(quoted.value("not_offered").toArray());
        // the fixed consignments are chosen so that agreeing is not agreeing on nothing
        if (offered >= 0)
            QCOMPARE(!fromService.empty(), offered == 1);
        if (offered == 0)
            QVERIFY(!quoteNotOffered.isEmpty());
        QCOMPARE(JsonNotOffered(served.body.value("not_offered").toArray()), quoteNotOffered);
        QStringList quoteZones;
        for (const QString &z : quoteNotOffered)
            quoteZones << z.section(QStringLiteral(" | "), 0, 2);
        QCOMPARE(windowNotOffered, quoteZones);
        QCOMPARE(served.body.value("skipped_lines").toArray(), quoted.value("skipped_lines").toArray());
    }
};

QTEST_MAIN(TestThreeAnswers)
#include "tst_threeanswers.moc"
