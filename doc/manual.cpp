// tarvio-manual: turns one of our Markdown manuals into an A4 PDF at build time.
//
//   tarvio-manual IN.md OUT.pdf [--title TITLE] [--pictures DIR]
//
// Qt only: QTextDocument reads the Markdown (GitHub dialect, so tables work) and lays it
// out on A4 pages, QPdfWriter writes them. The title goes into the PDF's document
// information and into every page's footer; without --title the first heading is used.
// Pictures (`![what](name.png)`) are read from the folder given with --pictures (else
// the folder of IN.md) and printed at the size their files record, narrowed to the text
// width; a picture that cannot be read fails the run rather than leaving a gap.
//
// The PDF is written through QSaveFile: it appears under its name only when it is
// complete, so a failed run leaves neither a half file nor a changed old one behind.
//
// Exit status: 0 success, 1 input or output failure, 2 usage error.

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <cstdio>

namespace tarvio {

namespace {

enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

const char *const UsageText = "usage: tarvio-manual IN.md OUT.pdf [--title TITLE] [--pictures DIR]";

// The page is laid out and painted in the writer's device units, 300 per inch. Lengths
// in text formats (margins, indents, borders, padding) are different: the layout takes
// them as screen pixels of 96 per inch and scales them to the device itself, which is
// why main() pins the screen resolution to 96 and those lengths go through Px().
constexpr int Resolution = 300;
constexpr int FormatDpi = 96;

constexpr double MarginLeftMm = 20.0;
constexpr double MarginRightMm = 18.0;
constexpr double MarginTopMm = 18.0;
constexpr double MarginBottomMm = 22.0; // room for the footer
constexpr double FooterOffsetMm = 9.0; // footer baseline above the bottom edge of the page

constexpr double BodyPointSize = 9.0;
constexpr double FooterPointSize = 8.0;

const QColor HeadingColor(0x1f, 0x3a, 0x5f);
const QColor RuleColor(0x9a, 0xa5, 0xb1);
const QColor HeaderCellColor(0xe8, 0xed, 0xf2);
const QColor CodeBackground(0xf2, 0xf2, 0xf2);
const QColor FooterColor(0x60, 0x60, 0x60);

// A length in text formats, given in points.
double Px(double points)
{
    return points * FormatDpi / 72.0;
}

// A length on the page (page size, footer), in device units.
double Pt(double points)
{
    return points * Resolution / 72.0;
}

double Mm(double millimetres)
{
    return millimetres * Resolution / 25.4;
}

double MmPx(double millimetres)
{
    return millimetres * FormatDpi / 25.4;
}

struct Options {
    QString input;
    QString output;
    QString title;
    QString pictures;
};

void Print(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// Returns false (with the reason in *error) for anything but
// IN OUT [--title TITLE] [--pictures DIR].
bool ParseArguments(const QStringList &args, Options *options, QString *error)
{
    QStringList positional;
    bool haveTitle = false;
    bool havePictures = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--pictures")) {
            if (havePictures) {
                *error = QStringLiteral("--pictures given twice");
                return false;
            }
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("--pictures needs a value");
                return false;
            }
            options->pictures = args.at(++i);
            havePictures = true;
        } else if (a == QLatin1String("--title")) {
            if (haveTitle) {
                *error = QStringLiteral("--title given twice");
                return false;
            }
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("--title needs a value");
                return false;
            }
            options->title = args.at(++i);
            haveTitle = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option: %1").arg(a);
            return false;
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2) {
        *error = QStringLiteral("expected an input and an output file");
        return false;
    }
    options->input = positional.at(0);
    options->output = positional.at(1);
    return true;
}

// The manuals are UTF-8. A file that is not would come out with replacement characters
// in the PDF, which nobody would notice before a customer does, so it is refused.
bool ReadMarkdown(const QString &path, QString *text, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("no such file: %1").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringConverter::Utf8);
    *text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("%1 is not UTF-8 text").arg(path);
        return false;
    }
    if (text->trimmed().isEmpty()) {
        *error = QStringLiteral("%1 is empty").arg(path);
        return false;
    }
    return true;
}

QFont BodyFont(double pointSize = BodyPointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    return font;
}

QStringList MonoFamilies()
{
    return {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Mono"), QStringLiteral("Liberation Mono"),
            QStringLiteral("monospace")};
}

double HeadingPointSize(int level)
{
    switch (level) {
    case 1:
        return 20.0;
    case 2:
        return 14.0;
    case 3:
        return 11.5;
    default:
        return BodyPointSize;
    }
}

bool IsCodeBlock(const QTextBlock &block)
{
    const QTextBlockFormat f = block.blockFormat();
    return f.hasProperty(QTextFormat::BlockCodeFence) || f.hasProperty(QTextFormat::BlockCodeLanguage)
        || f.nonBreakableLines();
}

bool InTable(const QTextBlock &block)
{
    return QTextCursor(block).currentTable() != nullptr;
}

// A command line or a file name broken after one of its hyphens ("tarvio -" and
// "Lde_DE" on two lines) reads as two things. Inline code keeps its blanks as no-break
// spaces and gets a word joiner after each hyphen; neither shows on the page.
void KeepInlineCodeTogether(QTextDocument &doc)
{
    const QChar noBreakSpace(0x00A0);
    const QChar wordJoiner(0x2060);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (IsCodeBlock(block))
            continue;
        const QString text = block.text();
        const int start = block.position();
        QList<QPair<int, int>> spans; // offsets in the block, lengths
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontFixedPitch())
                spans.append({it.fragment().position() - start, it.fragment().length()});
        // Backwards, so that each insertion leaves the positions still to visit alone.
        for (auto span = spans.crbegin(); span != spans.crend(); ++span) {
            for (int i = span->first + span->second - 1; i >= span->first; --i) {
                QTextCursor c(&doc);
                if (text.at(i) == QLatin1Char(' ')) {
                    c.setPosition(start + i);
                    c.setPosition(start + i + 1, QTextCursor::KeepAnchor);
                    c.insertText(QString(noBreakSpace));
                } else if (text.at(i) == QLatin1Char('-') && i + 1 < span->first + span->second) {
                    c.setPosition(start + i + 1);
                    c.insertText(QString(wordJoiner));
                }
            }
        }
    }
}

// Gives every picture its printed size: the size its file records (a picture taken at
// twice the screen resolution prints at the window's own size), at most the text width,
// and a line of its own, centred. False, with the file in *error, for a picture that
// cannot be read.
bool SizePictures(QTextDocument &doc, double textWidth, QString *error)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            if (!cf.isImageFormat())
                continue;
            QTextImageFormat image = cf.toImageFormat();
            const QUrl url = doc.baseUrl().resolved(QUrl(image.name()));
            const QImage picture(url.toLocalFile());
            if (picture.isNull()) {
                *error = QStringLiteral("cannot read the picture %1").arg(url.toLocalFile());
                return false;
            }
            const double dpi = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : FormatDpi;
            double width = picture.width() * FormatDpi / dpi;
            double height = picture.height() * FormatDpi / dpi;
            if (width > textWidth) {
                height *= textWidth / width;
                width = textWidth;
            }
            image.setWidth(width);
            image.setHeight(height);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
            QTextBlockFormat centred = block.blockFormat();
            centred.setAlignment(Qt::AlignHCenter);
            cursor.setBlockFormat(centred);
        }
    }
    return true;
}

// The Markdown reader gives margins and indents in "pixels" meant for a screen; on a
// 300 dpi page they would shrink to nothing. Every block gets print sizes here.
void StyleBlocks(QTextDocument &doc)
{
    QTextCursor cursor(&doc);
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat bf = block.blockFormat();
        const int level = bf.headingLevel();
        const bool inTable = InTable(block);
        const int quoteLevel = bf.intProperty(QTextFormat::BlockQuoteLevel);

        bf.setLineHeight(100, QTextBlockFormat::SingleHeight);
        if (level > 0) {
            bf.setTopMargin(first ? 0.0 : Px(level == 1 ? 16.0 : level == 2 ? 12.0 : 8.0));
            bf.setBottomMargin(Px(level == 1 ? 7.0 : level == 2 ? 4.0 : 2.0));
        } else if (inTable) {
            bf.setTopMargin(0.0);
            bf.setBottomMargin(0.0);
        } else if (IsCodeBlock(block)) {
            bf.setTopMargin(0.0);
            bf.setBottomMargin(block.next().isValid() && IsCodeBlock(block.next()) ? 0.0 : Px(6.0));
            bf.setLeftMargin(Px(8.0));
            bf.setBackground(CodeBackground);
        } else if (QTextList *list = block.textList()) {
            // The last item keeps a paragraph's distance from the text after the list.
            const bool last = list->item(list->count() - 1) == block;
            bf.setTopMargin(0.0);
            bf.setBottomMargin(Px(last ? 6.0 : 2.0));
        } else {
            bf.setTopMargin(0.0);
            bf.setBottomMargin(Px(5.0));
            bf.setLineHeight(110, QTextBlockFormat::ProportionalHeight);
        }
        if (quoteLevel > 0) {
            bf.setLeftMargin(Px(14.0) * quoteLevel);
            bf.setRightMargin(Px(14.0));
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(bf);

        if (level > 0) {
            // The reader marks headings with a size relative to the default font, which
            // would win over any point size merged in; it is replaced by a fixed size.
            const auto headingFormat = [level](QTextCharFormat cf) {
                cf.clearProperty(QTextFormat::FontSizeAdjustment);
                cf.setFontPointSize(HeadingPointSize(level));
                cf.setFontWeight(QFont::Bold);
                cf.setForeground(HeadingColor);
                return cf;
            };
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                cursor.setCharFormat(headingFormat(fragment.charFormat()));
            }
            cursor.setPosition(block.position());
            cursor.setBlockCharFormat(headingFormat(block.charFormat()));
        }
        first = false;
    }

    // Inline code and code blocks: the reader asks for the system's fixed font, which on
    // a headless build machine may be any font at all.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().fontFixedPitch())
                continue;
            QTextCharFormat cf;
            cf.setFontFamilies(MonoFamilies());
            cf.setFontPointSize(BodyPointSize * 0.92);
            if (!IsCodeBlock(block))
                cf.setBackground(CodeBackground);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(cf);
        }
    }
    KeepInlineCodeTogether(doc);
}

void StyleTables(QTextFrame *frame)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            // Rules between the rows only, and a shaded header row: a grid of boxes
            // is harder to read in print.
            QTextTableFormat tf = table->format();
            tf.setBorder(0);
            tf.setBorderCollapse(true);
            tf.setCellSpacing(0);
            tf.setCellPadding(Px(2.4));
            tf.setTopMargin(Px(2.0));
            tf.setBottomMargin(Px(7.0));
            tf.setHeaderRowCount(1); // repeated at the top of a page when a table breaks
            tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table->setFormat(tf);
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    QTextTableCell cell = table->cellAt(row, column);
                    QTextTableCellFormat cf = cell.format().toTableCellFormat();
                    cf.setBottomBorder(Px(row == 0 ? 0.9 : 0.5));
                    cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cf.setBottomBorderBrush(row == 0 ? HeadingColor : RuleColor);
                    if (row == 0)
                        cf.setBackground(HeaderCellColor);
                    cell.setFormat(cf);
                }
            }
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(0, column);
                QTextCursor c = cell.firstCursorPosition();
                c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                QTextCharFormat bold;
                bold.setFontWeight(QFont::Bold);
                c.mergeCharFormat(bold);
                // A heading stands over its figures: aligned as the column's body is.
                if (table->rows() > 1) {
                    QTextBlockFormat aligned;
                    aligned.setAlignment(table->cellAt(1, column).firstCursorPosition().blockFormat().alignment());
                    c.mergeBlockFormat(aligned);
                }
            }
        }
        StyleTables(child);
    }
}

int PageOf(double y, double pageHeight)
{
    return static_cast<int>(std::floor(y / pageHeight));
}

// Lays the whole document out afresh. After a block format changes, the incremental
// layout of a paginated document can leave later blocks without lines (they would
// vanish from the page); a full pass is cheap for a manual of a few pages.
void Relayout(QTextDocument &doc)
{
    doc.markContentsDirty(0, doc.characterCount());
    doc.pageCount();
}

// A block that must not end a page: a heading, or a paragraph that introduces what
// follows it with a colon ("Typical formulas:" above a table).
bool KeepsWithNext(const QTextBlock &block)
{
    if (block.blockFormat().headingLevel() > 0)
        return true;
    const QTextBlock next = block.next();
    return !InTable(block) && !block.textList() && !IsCodeBlock(block) && block.text().trimmed().endsWith(u':')
        && next.isValid() && (InTable(next) || next.textList() || IsCodeBlock(next));
}

// Keeps headings and introductions on the page of the text that follows them: when the
// first block after such a block (or after a run of them, which travel together) starts
// on a later page, the run moves there too. Each move shifts what follows, so the
// document is laid out again and searched from the start until nothing moves.
void KeepIntroductionsWithText(QTextDocument &doc)
{
    const double pageHeight = doc.pageSize().height();
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    Relayout(doc);
    for (int pass = 0; pass < 1000; ++pass) {
        bool moved = false;
        for (QTextBlock block = doc.begin(); block.isValid() && !moved; block = block.next()) {
            if (!KeepsWithNext(block) || (block.previous().isValid() && KeepsWithNext(block.previous())))
                continue;
            QTextBlock text = block.next();
            while (text.isValid() && KeepsWithNext(text))
                text = text.next();
            QTextBlockFormat bf = block.blockFormat();
            if (!text.isValid() || (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
                continue;
            const int runPage = PageOf(layout->blockBoundingRect(block).top(), pageHeight);
            const int textPage = PageOf(layout->blockBoundingRect(text).top(), pageHeight);
            if (textPage > runPage) {
                bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(block).setBlockFormat(bf);
                Relayout(doc);
                moved = true;
            }
        }
        if (!moved)
            return;
    }
}

QString FirstHeading(const QTextDocument &doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0)
            return block.text().trimmed();
    return {};
}

void DrawFooter(QPainter &painter, const QRectF &page, const QString &title, int pageNumber, int pageCount)
{
    painter.save();
    const double left = Mm(MarginLeftMm);
    const double right = page.width() - Mm(MarginRightMm);
    const double baseline = page.height() - Mm(FooterOffsetMm);
    QFont font = BodyFont(FooterPointSize);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double ruleY = baseline - metrics.ascent() - Pt(4.0);
    painter.setPen(QPen(RuleColor, Pt(0.5)));
    painter.drawLine(QPointF(left, ruleY), QPointF(right, ruleY));
    painter.setPen(FooterColor);
    const QString number = QStringLiteral("%1 / %2").arg(pageNumber).arg(pageCount);
    const double numberWidth = metrics.horizontalAdvance(number);
    const QString shownTitle = metrics.elidedText(title, Qt::ElideRight, right - left - numberWidth - Pt(12.0));
    painter.drawText(QPointF(left, baseline), shownTitle);
    painter.drawText(QPointF(right - numberWidth, baseline), number);
    painter.restore();
}

bool Render(const QString &markdown, const QString &titleOption, const QString &pictures, QIODevice *out,
            QString *error)
{
    QPdfWriter writer(out);
    writer.setResolution(Resolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setCreator(QStringLiteral("Tarvio"));

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(BodyFont());
    doc.setIndentWidth(Px(16.0));
    doc.setBaseUrl(QUrl::fromLocalFile(QDir(pictures).absolutePath() + QLatin1Char('/')));
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    // Taken before styling, which puts invisible characters into inline code.
    const QString title = titleOption.isEmpty() ? FirstHeading(doc) : titleOption;
    writer.setTitle(title);
    StyleBlocks(doc);
    StyleTables(doc.rootFrame());
    if (!SizePictures(doc, MmPx(210.0 - MarginLeftMm - MarginRightMm), error))
        return false;

    // The root frame's margins are repeated on every page by the paginating layout;
    // the page size is the whole sheet.
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setLeftMargin(MmPx(MarginLeftMm));
    root.setRightMargin(MmPx(MarginRightMm));
    root.setTopMargin(MmPx(MarginTopMm));
    root.setBottomMargin(MmPx(MarginBottomMm));
    doc.rootFrame()->setFrameFormat(root);
    const QRectF page(0, 0, writer.width(), writer.height());
    doc.setPageSize(page.size());
    KeepIntroductionsWithText(doc);

    const int pageCount = doc.pageCount();
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QStringLiteral("cannot start the PDF");
        return false;
    }
    for (int i = 0; i < pageCount; ++i) {
        if (i > 0 && !writer.newPage()) {
            *error = QStringLiteral("cannot add page %1").arg(i + 1);
            painter.end();
            return false;
        }
        painter.save();
        painter.translate(0, -i * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * page.height(), page.width(), page.height());
        painter.setClipRect(context.clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        DrawFooter(painter, page, title, i + 1, pageCount);
    }
    if (!painter.end()) {
        *error = QStringLiteral("writing the PDF failed");
        return false;
    }
    return true;
}

int Run(const QStringList &args)
{
    Options options;
    QString error;
    if (!ParseArguments(args, &options, &error)) {
        Print(stderr, QStringLiteral("tarvio-manual: ") + error);
        Print(stderr, QString::fromLatin1(UsageText));
        return ExitUsage;
    }
    QString markdown;
    if (!ReadMarkdown(options.input, &markdown, &error)) {
        Print(stderr, QStringLiteral("tarvio-manual: ") + error);
        return ExitFailure;
    }
    QSaveFile out(options.output);
    if (!out.open(QIODevice::WriteOnly)) {
        Print(stderr, QStringLiteral("tarvio-manual: cannot write %1: %2").arg(options.output, out.errorString()));
        return ExitFailure;
    }
    const QString pictures =
        options.pictures.isEmpty() ? QFileInfo(options.input).absolutePath() : options.pictures;
    if (!Render(markdown, options.title, pictures, &out, &error)) {
        out.cancelWriting();
        Print(stderr, QStringLiteral("tarvio-manual: %1: %2").arg(options.output, error));
        return ExitFailure;
    }
    if (!out.commit()) {
        Print(stderr, QStringLiteral("tarvio-manual: cannot write %1: %2").arg(options.output, out.errorString()));
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace

} // namespace tarvio

int main(int argc, char **argv)
{
    // The tool never shows a window; without a display it still has to find fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Format lengths are scaled from this resolution to the page's (see FormatDpi); the
    // machine's screen must not change the printed layout.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QGuiApplication app(argc, argv);
    return tarvio::Run(QGuiApplication::arguments());
}
