// tarvio-lng: builds language files and the language container from translation
// sources, and prints them back as sources.
//
// A source is UTF-8 text. Lines starting with '#' are comments, blank lines are ignored.
// First come the header keys, each exactly once and in this order:
//
//   Version=1
//   LeftToRight=1
//   NameInEnglish=de_DE
//   NameInTranslation=Deutsch
//   LanguageSymbol=DEU
//   DecimalSeparator=,
//   ThousendSeparator=.
//   CurrencySymbol=€
//   ShortDateFormat=dd.MM.yyyy
//   ShortTimeFormat=hh:mm
//
// then one line per text, "number=translation", kept in file order. A value is
// everything after the first '=', as it stands, except the escapes \n, \r, \t and \\.
// The header's order is the order of the strings in the language file, so a source reads
// like the file it becomes.

#include "foundation/commandline.h"
#include "foundation/filesystem.h"
#include "foundation/languagemanager.h"
#include "tools/lngsource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>
#include <iterator>
#include <optional>

using namespace tarvio;

namespace {

void PrintError(const QString &message)
{
    std::fprintf(stderr, "tarvio-lng: %s\n", message.toLocal8Bit().constData());
}

// A failure that ends the command, with the message to show.
struct Failure {
    QString message;
};

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    return file.readAll();
}


// ---- language -> source ----------------------------------------------------------------

QString Escape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

// The source text of one language file's bytes. Problems that the text cannot show go
// to `warnings`: the text is printed all the same, it is what a reader of the file gets.
QString DumpLanguage(const QByteArray &bytes, const QString &what, QStringList &warnings)
{
    TLanguage language;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    if (!language.LoadFromStream(&in, 0, bytes.size()))
        warnings << QStringLiteral("%1: damaged language (cut short or too short for a header)").arg(what);
    const quint16 version = bytes.size() >= 2 ? qFromLittleEndian<quint16>(bytes.constData()) : 0;

    // Written back, the language must give the same bytes; if not, the file held
    // something the reader skipped over.
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    language.WriteToStream(&again);
    QByteArray rewritten = again.data();
    // The reader takes any version and any non-zero direction byte; the source format
    // knows only version 1 and 0 / 1, so such a file cannot come back byte for byte.
    if (bytes.size() >= 3) {
        if (version != LngFormatVersion)
            warnings
                << QStringLiteral("%1: version %2 is written back as %3").arg(what).arg(version).arg(LngFormatVersion);
        if (quint8(bytes[2]) > 1)
            warnings << QStringLiteral("%1: direction byte %2 is written back as 1").arg(what).arg(quint8(bytes[2]));
        if (rewritten.size() >= 3) {
            rewritten[0] = bytes[0];
            rewritten[1] = bytes[1];
            rewritten[2] = bytes[2];
        }
    }
    if (rewritten != bytes)
        warnings << QStringLiteral("%1: the file holds bytes that do not read as a language (damaged?)").arg(what);

    QString out;
    auto line = [&](const QString &key, const QString &value) {
        if (!value.isValidUtf16())
            warnings << QStringLiteral("%1: \"%2\" holds a lone surrogate, which UTF-8 cannot carry").arg(what, key);
        out += key + u'=' + Escape(value) + u'\n';
    };
    line(QStringLiteral("Version"), QString::number(LngFormatVersion));
    line(QStringLiteral("LeftToRight"), language.LeftToRight() ? QStringLiteral("1") : QStringLiteral("0"));
    line(QStringLiteral("NameInEnglish"), language.NameInEnglish());
    line(QStringLiteral("NameInTranslation"), language.NameInTranslation());
    line(QStringLiteral("LanguageSymbol"), language.LanguageSymbol());
    line(QStringLiteral("DecimalSeparator"), language.DecimalSeparator());
    line(QStringLiteral("ThousendSeparator"), language.ThousendSeparator());
    line(QStringLiteral("CurrencySymbol"), language.CurrencySymbol());
    line(QStringLiteral("ShortDateFormat"), language.ShortDateFormat());
    line(QStringLiteral("ShortTimeFormat"), language.ShortTimeFormat());
    for (int i = 0; i < language.Items().Count(); ++i) {
        const TLanguageItem *item = language.Items()[i];
        line(QString::number(item->ID()), item->Translation());
    }
    return out;
}

struct TEntry {
    QString name;
    QByteArray data;
};

// The entries of a container when the file is one: a walk that covers the file exactly,
// to its last byte. A language file never reads that way (its first four bytes would
// claim a name of many megabytes).
std::optional<QList<TEntry>> ReadContainer(const QString &path)
{
    TFileSystem container(path, true, false);
    if (!container.FileStream())
        throw Failure{QStringLiteral("cannot read %1").arg(path)};
    QList<TEntry> entries;
    qint64 end = 0;
    for (qint64 offset = container.FindFirst(); offset >= 0; offset = container.FindNext()) {
        if (container.FileSize() > container.FileStream()->size() - offset)
            return std::nullopt;
        const QByteArray data = container.FileStream()->read(container.FileSize());
        if (data.size() != container.FileSize())
            return std::nullopt;
        entries.append({container.FileInfo().FileName, data});
        end = offset + container.FileSize();
    }
    if (entries.isEmpty() || end != container.FileStream()->size())
        return std::nullopt;
    return entries;
}

// ---- commands ------------------------------------------------------------------------

void CompileSource(const QString &sourcePath, TLanguage &language)
{
    try {
        ParseLngSource(ReadWholeFile(sourcePath), sourcePath, language);
    } catch (const TLngSourceError &error) {
        throw Failure{error.message};
    }
}

int Build(const QString &outPath, const QString &sourcePath)
{
    TLanguage language;
    CompileSource(sourcePath, language);
    if (!language.WriteToFile(outPath))
        throw Failure{QStringLiteral("cannot write %1").arg(outPath)};
    return 0;
}

int Pack(const QString &outPath, const QStringList &inputs)
{
    QTemporaryDir work;
    if (!work.isValid())
        throw Failure{QStringLiteral("cannot create a temporary folder")};

    // Sources are compiled on the way; each entry carries the bare name of its .lng file.
    QStringList files;
    for (const QString &input : inputs) {
        if (input.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
            TLanguage language;
            CompileSource(input, language);
            const QString compiled = work.filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".lng"));
            if (QFileInfo::exists(compiled))
                throw Failure{QStringLiteral("%1: two inputs would both become the entry %2")
                                  .arg(input, QFileInfo(compiled).fileName())};
            if (!language.WriteToFile(compiled))
                throw Failure{QStringLiteral("cannot write %1").arg(compiled)};
            files << compiled;
        } else {
            if (!IsExistingFile(input))
                throw Failure{QStringLiteral("%1: no such file").arg(input)};
            // LoadFromFile keeps whatever it could read; packing wants the whole file.
            TLanguage check;
            QFile file(input);
            if (!file.open(QIODevice::ReadOnly) || !check.LoadFromStream(&file, 0, file.size()))
                throw Failure{QStringLiteral("%1: not a language file").arg(input)};
            files << input;
        }
    }

    // Built beside the target and renamed over it when complete, so that an interrupted
    // run never leaves a container that looks finished.
    const QString partPath = outPath + QStringLiteral(".part");
    QFile::remove(partPath);
    {
        TFileSystem container(partPath, false, true);
        if (!container.FileStream())
            throw Failure{QStringLiteral("cannot create %1").arg(partPath)};
        for (const QString &file : files) {
            if (!container.Add(file)) {
                container.Close();
                QFile::remove(partPath);
                throw Failure{QStringLiteral("cannot add %1 to %2").arg(file, outPath)};
            }
        }
    }
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(outPath).constData()) != 0) {
        QFile::remove(partPath);
        throw Failure{QStringLiteral("cannot write %1").arg(outPath)};
    }
    return 0;
}

int Dump(const QString &path, const QString &entryName)
{
    if (!IsExistingFile(path))
        throw Failure{QStringLiteral("%1: no such file").arg(path)};

    QStringList warnings;
    QString out;
    if (const std::optional<QList<TEntry>> entries = ReadContainer(path)) {
        bool found = false;
        for (const TEntry &entry : *entries) {
            if (!entryName.isEmpty()) {
                if (entry.name != entryName || found)
                    continue;
                found = true;
                out += DumpLanguage(entry.data, path + u':' + entry.name, warnings);
                continue;
            }
            if (!out.isEmpty())
                out += u'\n';
            out += QStringLiteral("# Entry: ") + Escape(entry.name) + u'\n';
            out += DumpLanguage(entry.data, path + u':' + entry.name, warnings);
        }
        if (!entryName.isEmpty() && !found)
            throw Failure{QStringLiteral("%1: no entry named %2").arg(path, entryName)};
    } else {
        if (!entryName.isEmpty())
            throw Failure{QStringLiteral("%1: not a container, so it has no entry %2").arg(path, entryName)};
        out = DumpLanguage(ReadWholeFile(path), path, warnings);
    }

    // Written in one piece; main checks that it reached its place.
    const QByteArray utf8 = out.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fflush(stdout); // the text before the warnings about it, on a terminal too
    for (const QString &warning : warnings)
        PrintError(warning);
    return warnings.isEmpty() ? 0 : 1;
}

const QString Synopsis = QStringLiteral("tarvio-lng build OUT.lng SOURCE.txt\n"
                                        "       tarvio-lng pack OUT.lng INPUT...\n"
                                        "       tarvio-lng dump FILE [ENTRY]");
// The commands, one line each after their name, as --help lists them.
const QString Description = QStringLiteral(
    "Builds Tarvio's language files and the language container from translation sources,\n"
    "and prints them back as sources.\n"
    "\n"
    "Commands:\n"
    "  build OUT.lng SOURCE.txt  Compiles one translation source into a language file.\n"
    "  pack OUT.lng INPUT...     Builds a language container; an INPUT is a language file\n"
    "                            (.lng) or a source (.txt), compiled on the way; the\n"
    "                            entries keep the inputs' order.\n"
    "  dump FILE [ENTRY]         Prints a language file, or every language of a container\n"
    "                            (or only the entry named ENTRY), in the source format.");
const QString ExitStatuses = QStringLiteral(
    "Exit status: 0 done, 1 the command failed (or dump found problems, which it names),\n"
    "2 usage error, 74 the output could not be written.");

// The command of a parsed command line, run; a TUsageError when the arguments do not fit it.
int Run(const QStringList &args)
{
    if (args.isEmpty())
        throw TUsageError{QStringLiteral("a command is missing: build, pack or dump")};
    const QString command = args[0];
    if (command == u"build") {
        if (args.size() != 3)
            throw TUsageError{QStringLiteral("build needs OUT.lng and SOURCE.txt")};
        return Build(args[1], args[2]);
    }
    if (command == u"pack") {
        if (args.size() < 3)
            throw TUsageError{QStringLiteral("pack needs OUT.lng and at least one INPUT")};
        return Pack(args[1], args.mid(2));
    }
    if (command == u"dump") {
        if (args.size() != 2 && args.size() != 3)
            throw TUsageError{QStringLiteral("dump needs FILE and at most one ENTRY")};
        return Dump(args[1], args.value(2));
    }
    throw TUsageError{QStringLiteral("unknown command: %1").arg(command)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TCommandLine cli(QStringLiteral("tarvio-lng"), Synopsis, Description, ExitStatuses);
    QTextStream out(stdout);
    if (const std::optional<int> done = cli.Parse(CommandLineArguments(argc, argv), out))
        return *done;
    int status = 0;
    try {
        status = Run(cli.Parser().positionalArguments());
    } catch (const TUsageError &usage) {
        return cli.UsageError(usage.message);
    } catch (const Failure &failure) {
        cli.Error(failure.message);
        status = 1;
    }
    return cli.Finish(out, status);
}
