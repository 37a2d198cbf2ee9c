#include "catalogue/memoedit.h"

#include <QTextBlock>
#include <QFontMetricsF>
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
    // The document's margin stands above its first line and below its last only: the
    // lines in between follow each other directly. Room for a bottom margin as well
    // would show the top of one more line whenever the text is longer.
    // The lines are laid out at the font's height, without its leading; the contents
    // margins hold the frame.
    const int text = qRound(document()->documentMargin() + lines * QFontMetricsF(font()).height());
    setFixedHeight(text + contentsMargins().top() + contentsMargins().bottom());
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
