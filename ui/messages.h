#pragma once

// Every message box of the program goes through here: errors (critical icon, OK),
// notes (information icon, OK), plain messages (no icon, OK) and questions (question
// icon, Yes / No). Tests script the answers in advance and read back what would have
// been shown, so no widget test ever blocks on a modal box.

#include <QString>
#include <QStringList>

class QWidget;

namespace tarvio {

class TMessages final {
public:
    enum class Kind { Error, Question, Info, Plain, Choice };
    struct Shown {
        Kind kind;
        QString text;
    };

    static void Error(QWidget *parent, const QString &text);
    static void Info(QWidget *parent, const QString &text);
    // The bare text in a box without an icon.
    static void Plain(QWidget *parent, const QString &text);
    // true on Yes.
    static bool Ask(QWidget *parent, const QString &text);
    // A question with buttons of its own, in the order given; returns the index of the
    // one pressed. The last button cancels: Esc and closing the box choose it.
    static int Choose(QWidget *parent, const QString &text, const QStringList &buttons, int defaultButton = 0);

    // Test seam: while scripting is on, nothing is shown; questions take the queued
    // answers in order (No when the queue is empty), choices the queued choices (the
    // cancelling last button when the queue is empty), and everything lands in Log().
    static void StartScripting();
    static void StopScripting();
    static void SetNextAnswers(std::initializer_list<bool> answers);
    static void SetNextChoices(std::initializer_list<int> choices);
    static QList<Shown> &Log();
    static QStringList Texts(Kind kind);

private:
    static bool Scripted(Kind kind, const QString &text, bool *answer = nullptr);
};

} // namespace tarvio
