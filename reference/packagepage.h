#pragma once

// The page "Packstücke": package templates, which fill package lines on the
// calculation page.

#include <QWidget>

class QMenu;

namespace tarvio {

class TForm1;
class TTreeList;

class TPackagePage : public QWidget {
    Q_OBJECT
public:
    explicit TPackagePage(TForm1 &form, QWidget *parent = nullptr);

    // Refills the template list, selecting `selectID` (-1: none).
    void FillPackageList(qint32 selectID);

    TTreeList *PackageTable = nullptr;
    QMenu *ElPopupMenu_Paket = nullptr;

private:
    TForm1 &fForm;
};

} // namespace tarvio
