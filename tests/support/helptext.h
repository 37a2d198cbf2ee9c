#pragma once

// Reading a command's --help text: its options with their descriptions, its commands.
// The tests of the manual pages take the list of what to document from here, so that
// an option added to a program cannot be left out of its page.

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tarvio::test {

// The lines of the section that starts with `title` ("Options:"), up to a blank line.
inline QStringList HelpSection(const QString &help, const QString &title)
{
    const QStringList lines = help.split(u'\n');
    const qsizetype start = lines.indexOf(title);
    QStringList section;
    for (qsizetype i = start < 0 ? lines.size() : start + 1; i < lines.size() && !lines[i].trimmed().isEmpty(); ++i)
        section << lines[i];
    return section;
}

// Every option of the "Options:" section ("--db", "-h", ...) with its description,
// continuation lines joined.
inline QMap<QString, QString> HelpOptions(const QString &help)
{
    static const QRegularExpression entry(QStringLiteral("^  (-\\S.*?)(?:\\s{2,}(.*))?$"));
    static const QRegularExpression name(QStringLiteral("--?[A-Za-z][\\w-]*"));
    QMap<QString, QString> options;
    QStringList current;
    for (const QString &line : HelpSection(help, QStringLiteral("Options:"))) {
        const QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch()) {
            current.clear();
            for (auto it = name.globalMatch(m.captured(1)); it.hasNext();)
                current << it.next().captured();
            for (const QString &option : current)
                options[option] = m.captured(2).trimmed();
        } else {
            for (const QString &option : current)
                options[option] = QString(options[option] + u' ' + line.trimmed()).trimmed();
        }
    }
    return options;
}

// The command words of the "Commands:" section ("check", "upgrade", ...).
inline QStringList HelpCommands(const QString &help)
{
    static const QRegularExpression entry(QStringLiteral("^  ([a-z][\\w-]*)\\b"));
    QStringList commands;
    for (const QString &line : HelpSection(help, QStringLiteral("Commands:"))) {
        const QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch())
            commands << m.captured(1);
    }
    return commands;
}

} // namespace tarvio::test
