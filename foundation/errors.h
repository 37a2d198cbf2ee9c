#pragma once

// The errors of file and database access. Each carries what a user needs to act on it:
// the file, what Tarvio was doing with it, a kind that says what went wrong in words the
// user can act on, and the system's or engine's own message, which support asks for.
// The window turns kind and file into a sentence of the text table (ErrorSentence) and
// keeps the own message on a line below it.

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tarvio {

enum class TErrorKind {
    // Nothing more specific is known; the own message says what happened.
    Other,
    FileMissing,
    NotRegularFile,
    TooLarge,
    NotADatabase,
    TableMissing,
    ColumnMissing,
    // Read-only file or folder, or a database file deleted while it was open.
    ReadOnly,
    // Another program holds a lock and did not let go while we waited.
    Locked,
    DiskFull,
    Damaged,
    // A stored number beyond what the program can hold (an id beyond 32 bits).
    NumberOutOfRange,
    // A folder that cannot be created or written to.
    FolderNotWritable,
    // A statement ran past the time a statement may take and was stopped; the first
    // detail is the limit in seconds.
    TimeLimit,
    // The file was left half-written by a program that stopped, and the connection
    // may not write to complete the recovery.
    Unfinished,
    // A write to a database that was opened for reading only because it holds SQL that
    // is not the program's.
    ForeignReadOnly,
};

// BackingUp: writing the day's copy of a database; the file is then the folder the copy
// goes to.
enum class TErrorAction { Opening, Reading, Writing, BackingUp };

class TFileProblem : public std::runtime_error {
public:
    // An error of kind Other with only its own message.
    explicit TFileProblem(const QString &message);
    TFileProblem(TErrorKind kind, TErrorAction action, const QString &file, const QString &message);

    TErrorKind kind() const { return fKind; }
    TErrorAction action() const { return fAction; }
    // The file as the user knows it; empty when none is involved.
    QString file() const { return fFile; }
    // The system's or engine's own words (or the whole message for kind Other).
    QString message() const { return fMessage; }
    // What the kind needs to be said: the table and the column missing, or the table,
    // column and value of a number out of range; the size limit in MB for TooLarge.
    QStringList details() const { return fDetails; }

    TFileProblem &setDetails(const QStringList &details)
    {
        fDetails = details;
        return *this;
    }
    TFileProblem &setFile(const QString &file)
    {
        fFile = file;
        return *this;
    }

private:
    TErrorKind fKind = TErrorKind::Other;
    TErrorAction fAction = TErrorAction::Reading;
    QString fFile;
    QString fMessage;
    QStringList fDetails;
};

// The error as the user reads it, in the active language: a sentence that names the
// file and what Tarvio was doing, one that says what went wrong when the kind is known,
// and the own message on a line of its own below them. An error without a file is its
// own message.
QString ErrorSentence(const TFileProblem &error);

} // namespace tarvio
