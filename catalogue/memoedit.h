#pragma once

// A multi-line text field with an input limit, as the editors' notes and the tariff
// formula need: word-wrapped, vertical scroll bar, Tab moves on to the next field.
// Typing or pasting beyond the limit keeps only what fits, so the stored text never
// exceeds what the field promises.

#include <QPlainTextEdit>

namespace tarvio {

class TMemoEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemoEdit(int maxLength, QWidget *parent = nullptr);

    int maxLength() const { return fMaxLength; }
    // The height of this many lines of text, for fields that show only a few.
    void setVisibleLines(int lines);

private:
    void enforceLimit();

    int fMaxLength;
    bool fTrimming = false;
};

} // namespace tarvio
