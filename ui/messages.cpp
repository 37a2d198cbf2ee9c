#include "ui/messages.h"

#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace tarvio {

namespace {
bool gScripting = false;
QQueue<bool> gAnswers;
QQueue<int> gChoices;
QList<TMessages::Shown> gLog;
const QString Title = QStringLiteral("Tarvio!");
} // namespace

bool TMessages::Scripted(Kind kind, const QString &text, bool *answer)
{
    if (!gScripting)
        return false;
    gLog.append({kind, text});
    if (answer)
        *answer = gAnswers.isEmpty() ? false : gAnswers.dequeue();
    return true;
}

namespace {

// Message texts quote names from the database and file names: never let the box take
// them for markup.
int ShowBox(QWidget *parent, QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, Title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

void TMessages::Error(QWidget *parent, const QString &text)
{
    if (!Scripted(Kind::Error, text))
        ShowBox(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void TMessages::Info(QWidget *parent, const QString &text)
{
    if (!Scripted(Kind::Info, text))
        ShowBox(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void TMessages::Plain(QWidget *parent, const QString &text)
{
    if (!Scripted(Kind::Plain, text))
        ShowBox(parent, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TMessages::Ask(QWidget *parent, const QString &text)
{
    bool answer = false;
    if (Scripted(Kind::Question, text, &answer))
        return answer;
    return ShowBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

int TMessages::Choose(QWidget *parent, const QString &text, const QStringList &buttons)
{
    if (Scripted(Kind::Question, text))
        return gChoices.isEmpty() ? -1 : gChoices.dequeue();
    QMessageBox box(QMessageBox::Question, Title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const bool last = i + 1 == buttons.size();
        added.append(box.addButton(buttons.at(i), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    if (!added.isEmpty()) {
        box.setEscapeButton(added.last());
        box.setDefaultButton(qobject_cast<QPushButton *>(added.last()));
    }
    box.exec();
    return int(added.indexOf(box.clickedButton()));
}

void TMessages::SetNextChoices(std::initializer_list<int> choices)
{
    for (int choice : choices)
        gChoices.enqueue(choice);
}

void TMessages::StartScripting()
{
    gScripting = true;
    gAnswers.clear();
    gLog.clear();
}

void TMessages::StopScripting()
{
    gScripting = false;
    gAnswers.clear();
    gChoices.clear();
}

void TMessages::SetNextAnswers(std::initializer_list<bool> answers)
{
    for (bool a : answers)
        gAnswers.enqueue(a);
}

QList<TMessages::Shown> &TMessages::Log()
{
    return gLog;
}

QStringList TMessages::Texts(Kind kind)
{
    QStringList out;
    for (const Shown &s : gLog)
        if (s.kind == kind)
            out << s.text;
    return out;
}

} // namespace tarvio
