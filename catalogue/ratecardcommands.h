#pragma once

// The tariff menu's commands for whole rate cards: import a rate card (weights × zones)
// or a country list into the tariff with a preview, export both, and duplicate the
// tariff. The tariff page installs them once on its tariff menu.

#include <QDialog>
#include <QObject>

#include <functional>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTreeWidget;

namespace tarvio {

struct TRateCardTable;
class TConnection;
class TTariffPage;

// The preview shown before an import: what the file holds, per zone what it does, the
// problems it has. The caller fills it; OK stays off while there are problems that are
// not to be skipped.
class TDialog_TariffImport final : public QDialog {
    Q_OBJECT
public:
    explicit TDialog_TariffImport(QWidget *parent = nullptr);

    QLabel *FileLabel = nullptr;
    QLabel *FormatLabel = nullptr;
    QLabel *SheetLabel = nullptr;
    QComboBox *SheetBox = nullptr;
    QRadioButton *ReplaceButton = nullptr;
    QRadioButton *MergeButton = nullptr;
    QTreeWidget *ZoneTable = nullptr;
    QListWidget *ProblemList = nullptr;
    QCheckBox *SkipBox = nullptr;
    QDialogButtonBox *Buttons = nullptr;

    // Problems listed, and whether they block OK (until SkipBox is checked).
    void SetProblems(const QStringList &problems, bool blocking);
    void UpdateOK();

private:
    bool fBlocking = false;
};

class TRateCardCommands final : public QObject {
    Q_OBJECT
public:
    // Reads and writes through `db`; asks the page for the selected tariff, for whether
    // the file may be written and for the day's copy before a change.
    TRateCardCommands(TConnection &db, TTariffPage &page);
    // The commands installed on `page`, if any.
    static TRateCardCommands *Of(const TTariffPage &page);
    // The menu items that change the file (both imports and the copy of a tariff); the
    // exports only read.
    QList<QAction *> WritingActions() const { return fWritingActions; }
    // The menu items in the active language.
    void ApplyLanguage();

    // Each works on the tariff selected in the tree.
    void ImportRateCard();
    void ImportCountries();
    void ExportRateCard();
    void ExportCountries();
    void DuplicateTariff();

    // How files are asked for, the preview run and names asked; tests replace them.
    std::function<QString(QWidget *parent)> GetOpenFileName;
    std::function<QString(QWidget *parent, const QString &proposal)> GetSaveFileName;
    std::function<int(TDialog_TariffImport &)> ExecPreview;
    std::function<QString(QWidget *parent, const QString &proposal)> GetTariffName;

Q_SIGNALS:
    // A country-list import changed the countries (and may have created some).
    void countriesChanged();

private:
    qint32 TariffID() const;
    QString TariffName() const;
    // Completes the day's copy before the file changes.
    void FinishBackup();
    // A file open only for reading (it holds SQL that is not Tarvio's) takes no import
    // and no copy: says so and returns true, before any file is asked for.
    bool RefuseReadOnly();
    // The start both imports share: the selected tariff, the file asked for and read into
    // `table`; -1 (after saying why, where there is something to say) when there is none.
    qint32 BeginImport(QString &fileName, TRateCardTable &table);
    // Where messages and dialogs open.
    QWidget *Window() const;

    TConnection &fDb;
    TTariffPage &fPage;
    QList<QAction *> fWritingActions;
    // each menu item with the number of its text
    QList<std::pair<QAction *, int>> fItems;
};

} // namespace tarvio
