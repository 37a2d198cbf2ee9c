// tarvio-screens: takes the manual's pictures of the program's own windows, at build
// time, so that the manual always shows the program as it is.
//
//   tarvio-screens LANGUAGE PROGRAM_FOLDER EXAMPLES_FOLDER OUTDIR
//
// LANGUAGE is de_DE, en_US or fr_FR. The main window starts as a user would start it,
// with that language switch, on a throw-away home folder holding copies of the example
// databases (EXAMPLES_FOLDER), with the language container of PROGRAM_FOLDER. It runs
// off screen; every picture is a window as the program draws it, at twice the screen
// resolution so that it stays sharp on paper, and at least at the size it starts with
// on a screen with room for it. A window that is smaller, or whose chart still shows
// old axes beside the new ones, is not taken: the run fails instead. Nothing is written
// to the databases: the editors are shown and closed with Cancel.
//
// Exit status: 0 success, 1 a window or a file failed, 2 usage error.

#include "catalogue/tariffpage.h"
#include "doc/picturecheck.h"
#include "foundation/globals.h"
#include "offers/calcpage.h"
#include "offers/report.h"
#include "offers/resultpage.h"
#include "prices/preis_wizard.h"
#include "shell/mainwindow.h"
#include "ui/amountedit.h"
#include "ui/dialogs.h"
#include "ui/itemtag.h"
#include "ui/messages.h"
#include "ui/treelist.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTreeWidget>

#include <cstdio>
#include <stdexcept>

using namespace tarvio;

namespace {

// The pictures are drawn at this multiple of the screen's 96 dots per inch.
constexpr int Scale = 2;

struct TLanguageSetup {
    QString name;
    QLocale locale;
    QString country; // the destination of the example consignment
};

TLanguageSetup SetupFor(const QString &language)
{
    if (language == QLatin1String("de_DE"))
        return {language, QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Deutschland")};
    if (language == QLatin1String("fr_FR"))
        return {language, QLocale(QLocale::French, QLocale::France), QStringLiteral("Germany")};
    if (language == QLatin1String("en_US"))
        return {language, QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Germany")};
    return {};
}

void Settle()
{
    SettleWindows();
}

class TCamera {
public:
    explicit TCamera(const QString &folder) : fFolder(folder) {}

    // Saves what `widget` shows as <name>.png, with a thin frame (off screen there is no
    // window border) and the resolution recorded, so that the manual prints it at the
    // window's size. `defaultSize` is the size the window starts with; none: a dialog,
    // which is shown here as it opens, at its own size.
    void Take(QWidget *widget, const QString &name, QSize defaultSize = QSize())
    {
        widget->show();
        Settle();
        if (!defaultSize.isValid())
            defaultSize = widget->size();
        const QStringList problems = PictureProblems(*widget, defaultSize);
        if (!problems.isEmpty())
            throw std::runtime_error("the picture " + name.toStdString() + " would show " +
                                     problems.join(QStringLiteral("; ")).toStdString());
        QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&shot);
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
            p.drawRect(0, 0, shot.width() - 1, shot.height() - 1);
        }
        const int dotsPerMeter = qRound(96.0 * Scale / 0.0254);
        shot.setDotsPerMeterX(dotsPerMeter);
        shot.setDotsPerMeterY(dotsPerMeter);
        QSaveFile file(QDir(fFolder).filePath(name + QStringLiteral(".png")));
        if (!file.open(QIODevice::WriteOnly) || !shot.save(&file, "PNG") || !file.commit())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }

private:
    QString fFolder;
};

QTreeWidgetItem *FirstChildOfKind(QTreeWidgetItem *parent, TTagKind kind)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        const ItemTag *tag = TagOf(parent->child(i));
        if (tag && tag->Kind == kind)
            return parent->child(i);
    }
    return nullptr;
}

// The carrier of the example consignment's cheapest offer is a good one to show: it
// has tariffs and zones with prices. The tree shows the first carrier whose first tariff
// has a zone.
struct TTreePath {
    QTreeWidgetItem *spedition = nullptr;
    QTreeWidgetItem *tarif = nullptr;
    QTreeWidgetItem *zone = nullptr;
};

TTreePath FindZone(QTreeWidget *tree)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        TTreePath path;
        path.spedition = tree->topLevelItem(i);
        path.tarif = FirstChildOfKind(path.spedition, TTagKind::Tarif);
        path.zone = path.tarif ? FirstChildOfKind(path.tarif, TTagKind::Zone) : nullptr;
        if (path.zone)
            return path;
    }
    throw std::runtime_error("the example database has no zone to show");
}

void TakePictures(TForm1 &window, const TLanguageSetup &setup, TCamera &camera)
{
    // The size the window starts with on a screen that has room for it; the screen off
    // screen is smaller than that.
    const QSize windowSize = TForm1::PreferredSize.expandedTo(window.minimumSizeHint());
    window.show();
    window.resize(windowSize);
    Settle();

    // The daily task: a consignment on the calculation page.
    TCalcPage &calc = *window.CalcPage;
    const int country = calc.ComboBoxLand->findText(setup.country);
    if (country < 0)
        throw std::runtime_error("the example database has no country " + setup.country.toStdString());
    calc.ComboBoxLand->setCurrentIndex(country);
    calc.Warenwert->setValueFromDouble(250.0);
    const QStringList lines[] = {{QStringLiteral("1"), QStringLiteral("40"), QStringLiteral("30"),
                                  QStringLiteral("20"), QStringLiteral("5")},
                                 {QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("40"),
                                  QStringLiteral("40"), QStringLiteral("8")}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 5; ++column) {
            // typed into the page's own cells, which show figures as the page does
            calc.StringGrid1->item(row, column)->setText(lines[row].at(column));
        }
    window.ShowPage(0);
    camera.Take(&window, QStringLiteral("calculation"), windowSize);

    calc.Button2->click();
    Settle();
    if (window.ResultPage->CalcTable->topLevelItemCount() == 0)
        throw std::runtime_error("the example consignment gets no offer");
    {
        // The offer list has as many columns as a clerk compares; the window is made as wide
        // as they need, as a user would, so that no carrier's name is cut.
        int width = windowSize.width();
        for (QTreeWidget *list : {static_cast<QTreeWidget *>(window.ResultPage->CalcTable),
                                  window.ResultPage->NotOfferedTable}) {
            int needed = 0;
            for (int c = 0; c < list->columnCount(); ++c) {
                const int shown = list->columnWidth(c);
                list->resizeColumnToContents(c);
                needed += std::max(list->columnWidth(c), list->header()->sectionSizeHint(c));
                list->setColumnWidth(c, shown);
            }
            const int chrome = window.width() - list->viewport()->width();
            width = std::max(width, needed + chrome + 16);
        }
        const QSize resultsSize(width, windowSize.height());
        window.resize(resultsSize);
        Settle();
        camera.Take(&window, QStringLiteral("results"), resultsSize);
        window.resize(windowSize);
        Settle();
    }

    window.ResultPage->ExecReport = [&camera](TDialogReport &report) { camera.Take(&report, QStringLiteral("report")); };
    window.ResultPage->CalcTable->setCurrentItem(window.ResultPage->CalcTable->topLevelItem(0));
    window.ResultPage->CalcTableDblClick();

    // The rate catalogue: the tree with a zone's price list, and the editors.
    TTariffPage &tariffs = *window.TariffPage;
    window.ShowPage(1);
    const TTreePath path = FindZone(tariffs.TreeView1);
    tariffs.TreeView1->expandItem(path.spedition);
    tariffs.TreeView1->expandItem(path.tarif);
    tariffs.TreeView1->setCurrentItem(path.zone);
    Settle();
    // The tree as wide as its names, as a user would drag the divider: the zones' long
    // names are what this picture is about.
    const QAbstractItemView *tree = tariffs.TreeView1;
    const int treeWidth = tree->sizeHintForColumn(0) + 2 * tariffs.TreeView1->frameWidth() + 8;
    const QList<int> sizes = tariffs.Splitter1->sizes();
    if (sizes.size() == 2 && sizes[0] < treeWidth)
        tariffs.Splitter1->setSizes({treeWidth, sizes[0] + sizes[1] - treeWidth});
    Settle();
    camera.Take(&window, QStringLiteral("tariffs"), windowSize);

    // Each editor is shown on the page the manual talks about and closed with Cancel.
    QString picture;
    SetDialogHandler([&camera, &picture](QDialog &dialog) {
        camera.Take(&dialog, picture);
        return int(QDialog::Rejected);
    });
    picture = QStringLiteral("tariff-editor");
    tariffs.EditTarif(TEditAction::Update, *TagOf(path.tarif), 0);
    picture = QStringLiteral("carrier-fees");
    tariffs.EditSpedition(TEditAction::Update, *TagOf(path.spedition), 1);
    picture = QStringLiteral("zone-destinations");
    tariffs.EditZone(TEditAction::Update, *TagOf(path.zone), 2);
    SetDialogHandler({});

    TDialogPreisWizard wizard(&window);
    wizard.Startgewicht->setValueFromDouble(1.0);
    wizard.IncGewicht->setValueFromDouble(1.0);
    wizard.Endgewicht->setValueFromDouble(5.0);
    wizard.Startpreis->setValueFromDouble(5.0);
    wizard.IncPreis->setValueFromDouble(0.5);
    camera.Take(&wizard, QStringLiteral("price-wizard"));
    wizard.reject();
}

int Run(const QStringList &args)
{
    if (args.size() != 5 || SetupFor(args.at(1)).name.isEmpty()) {
        std::fputs("usage: tarvio-screens de_DE|en_US|fr_FR PROGRAM_FOLDER EXAMPLES_FOLDER OUTDIR\n", stderr);
        return 2;
    }
    const TLanguageSetup setup = SetupFor(args.at(1));
    const QString programFolder = args.at(2);
    const QDir examples(args.at(3));
    const QString out = args.at(4);

    // A home folder of its own: the settings and the databases the window touches are
    // copies that go away afterwards.
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath(QStringLiteral("Documents/Tarvio")) || !QDir().mkpath(out)) {
        std::fputs("tarvio-screens: cannot create the folders\n", stderr);
        return 1;
    }
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    for (const QString &db : {QStringLiteral("example.dbx"), QStringLiteral("beispiel.dbx")}) {
        if (!QFile::copy(examples.filePath(db), home.path() + QStringLiteral("/Documents/Tarvio/") + db)) {
            std::fprintf(stderr, "tarvio-screens: cannot copy %s\n", qPrintable(examples.filePath(db)));
            return 1;
        }
    }
    QLocale::setDefault(setup.locale);

    // A message box would wait for a click that never comes; every one is written out
    // and fails the run instead.
    TMessages::StartScripting();
    int result = 0;
    try {
        GlobalsStart();
        {
            TForm1 window({QStringLiteral("-L") + setup.name}, programFolder);
            TCamera camera(out);
            TakePictures(window, setup, camera);
        }
        GlobalsEnd();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarvio-screens: %s: %s\n", qPrintable(setup.name), e.what());
        result = 1;
    }
    for (const auto &shown : TMessages::Log()) {
        std::fprintf(stderr, "tarvio-screens: %s: a message came up: %s\n", qPrintable(setup.name),
                     qPrintable(shown.text));
        result = 1;
    }
    TMessages::StopScripting();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale));
    QApplication app(argc, argv);
    return Run(QApplication::arguments());
}
