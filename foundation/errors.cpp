/*
 * Builds the two texts of a file error: the plain what() string handed to std::runtime_error, and
 * the sentence for the user. The constructors store the parts (kind, action, file, own message)
 * beside the what() text. ErrorSentence picks a lead sentence by action, adds the kind's sentence
 * from KindSentence, and appends the own message.
 */
#include "foundation/errors.h"

#include "foundation/uitexts.h"

#include <QDir>

namespace tarvio {

TFileProblem::TFileProblem(const QString &message)
    : std::runtime_error(message.toStdString()), fMessage(message)
{
}

namespace {

// what() for logs and programs that print it: the own words and the file.
std::string PlainWhat(const QString &file, const QString &message)
{
    // Without a file, what() is the message alone. With a file and no message, it is the file
    // alone. Otherwise it reads "message: file".
    if (file.isEmpty())
        return message.toStdString();
    return (message.isEmpty() ? file : message + QStringLiteral(": ") + file).toStdString();
}

} // namespace

TFileProblem::TFileProblem(TErrorKind kind, TErrorAction action, const QString &file, const QString &message)
    : std::runtime_error(PlainWhat(file, message)), fKind(kind), fAction(action), fFile(file), fMessage(message)
{
}

namespace {

// Returns an empty string for FileMissing and Other, so ErrorSentence then adds nothing after the
// lead sentence.
QString KindSentence(const TFileProblem &error)
{
    const QStringList &d = error.details();
    switch (error.kind()) {
    case TErrorKind::NotADatabase:
        return UiText(115);
    case TErrorKind::TableMissing:
        return UiText(116, d.value(0));
    case TErrorKind::ColumnMissing:
        // When there is no second detail, text 125 is filled with the first detail alone.
        // Otherwise template 117 is filled with both.
        return d.value(1).isEmpty() ? UiText(125, d.value(0)) : FillTemplate(UiText(117), {d.value(0), d.value(1)});
    case TErrorKind::ReadOnly:
        return UiText(118);
    case TErrorKind::Locked:
        return UiText(119);
    case TErrorKind::DiskFull:
        return UiText(120);
    case TErrorKind::Damaged:
        return UiText(121);
    case TErrorKind::NumberOutOfRange:
        // The details are stored as table, column, value, but the template receives them in the
        // order column, table, value.
        return FillTemplate(UiText(122), {d.value(1), d.value(0), d.value(2)});
    case TErrorKind::TooLarge:
        return UiText(123, d.value(0));
    case TErrorKind::NotRegularFile:
        return UiText(124);
    case TErrorKind::FolderNotWritable:
        return UiText(141);
    case TErrorKind::TimeLimit:
        return UiText(200, d.value(0));
    case TErrorKind::Unfinished:
        return UiText(201);
    case TErrorKind::ForeignReadOnly:
        return UiText(212);
    case TErrorKind::FileMissing:
    case TErrorKind::Other:
        break;
    }
    return QString();
}

} // namespace

QString ErrorSentence(const TFileProblem &error)
{
    // An error without a file gets no lead sentence and no kind sentence.
    if (error.file().isEmpty())
        return error.message();
    const QString file = QDir::toNativeSeparators(error.file());
    QString text;
    // A missing file has its own lead sentence and takes no kind sentence.
    if (error.kind() == TErrorKind::FileMissing) {
        text = UiText(108, file);
    } else {
        // Opening, Reading and BackingUp each have their own lead text; every other action, that
        // is Writing, falls to 114.
        const int lead = error.action() == TErrorAction::Opening     ? 112
                         : error.action() == TErrorAction::Reading   ? 113
                         : error.action() == TErrorAction::BackingUp ? 140
                                                                     : 114;
        text = UiText(lead, file);
        const QString why = KindSentence(error);
        if (!why.isEmpty())
            text += u' ' + why;
    }
    // The own words stay apart, so that the sentence reads on its own and support still
    // gets the exact message.
    if (!error.message().isEmpty() && error.message() != text)
        text += QStringLiteral("\n\n") + error.message();
    return text;
}

} // namespace tarvio
