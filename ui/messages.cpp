/*
 * Shows every message box, or records it instead while scripting is on. Error, Info, Plain and Ask
 * first call Scripted, which logs kind and text and hands out a queued answer; only when it
 * returns false does ShowBox build a real box. Choose has its own scripted branch because it
 * returns a button index rather than yes or no. StartScripting empties the queues and the log,
 * while StopScripting empties only the queues, so a test can still read the log afterwards.
 */
#include "ui/messages.h"

#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace tarvio {

namespace {
bool gScripting = false;
// Both queues are consumed front first, one entry per scripted question or choice, so answers must
// be queued in the order the questions come.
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
    // Only Ask passes a pointer, so Error, Info and Plain never consume a queued answer.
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
    // No is the default button, so pressing Enter alone declines.
    return ShowBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

int TMessages::Choose(QWidget *parent, const QString &text, const QStringList &buttons, int defaultButton)
{
    // The last button is the cancelling one: with three buttons cancel is 2, and with an empty
    // list it is -1.
    const int cancel = int(buttons.size()) - 1;
    if (gScripting) {
        gLog.append({Kind::Choice, text});
        const int choice = gChoices.isEmpty() ? cancel : gChoices.dequeue();
        // A queued index outside 0 to cancel falls back to cancel; for example, queuing 5 with
        // three buttons returns 2.
        return choice >= 0 && choice <= cancel ? choice : cancel;
    }
    QMessageBox box(QMessageBox::Question, Title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> made;
    for (int i = 0; i < buttons.size(); ++i) {
        const QMessageBox::ButtonRole role = i == cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        made << box.addButton(buttons[i], role);
    }
    // With no buttons the box is never shown and -1 is returned.
    if (made.isEmpty())
        return -1;
    if (defaultButton >= 0 && defaultButton < made.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(made[defaultButton]));
    // Esc and closing the window count as a click on the last button.
    box.setEscapeButton(made.last());
    box.exec();
    const int index = int(made.indexOf(box.clickedButton()));
    // A clicked button that is not among the made ones, such as none at all, maps to cancel.
    return index < 0 ? cancel : index;
}

void TMessages::StartScripting()
{
    gScripting = true;
    gAnswers.clear();
    gChoices.clear();
    gLog.clear();
}

void TMessages::StopScripting()
{
    // The log is left as it is so that tests can read it after scripting ends.
    gScripting = false;
    gAnswers.clear();
    gChoices.clear();
}

void TMessages::SetNextChoices(std::initializer_list<int> choices)
{
    for (int c : choices)
        gChoices.enqueue(c);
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
