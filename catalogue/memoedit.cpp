#include "catalogue/memoedit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tarvio {

TMemoEdit::TMemoEdit(int maxLength, QWidget *parent) : QPlainTextEdit(parent), fMaxLength(maxLength)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TMemoEdit::enforceLimit);
}

void TMemoEdit::setVisibleLines(int lines)
{
    const int frame = 2 * frameWidth();
    const int margins = int(document()->documentMargin() * 2);
    setFixedHeight(fontMetrics().lineSpacing() * lines + frame + margins + contentsMargins().top() +
                   contentsMargins().bottom());
}

void TMemoEdit::enforceLimit()
{
    if (fTrimming)
        return;
    const int length = document()->characterCount() - 1; // the document counts its final paragraph mark
    if (length <= fMaxLength)
        return;
    fTrimming = true;
    // What overflows was just typed or pasted before the cursor; take it back from there.
    QTextCursor cursor = textCursor();
    const int excess = length - fMaxLength;
    const int end = cursor.position();
    if (end >= excess) {
        cursor.setPosition(end - excess);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excess);
    }
    cursor.removeSelectedText();
    setTextCursor(cursor);
    fTrimming = false;
}

} // namespace tarvio
