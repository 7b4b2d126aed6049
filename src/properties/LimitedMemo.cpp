/*
 * Keeps a plain text editor within a stored length of maxLength. contentsChange records where the
 * latest typed or pasted text landed, and the textChanged handler that follows cuts the end of
 * that insertion until the text fits. Two flags keep text set through setMemoText, and the trim's
 * own removal, from being trimmed.
 */
#include "properties/LimitedMemo.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

LimitedMemo::LimitedMemo(int maxLength, QWidget* parent) : QPlainTextEdit(parent), m_maxLength(maxLength)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, &LimitedMemo::contentsChange);
    connect(this, &QPlainTextEdit::textChanged, this, &LimitedMemo::trimInsertion);
}

int LimitedMemo::storedLength(const QString& text)
{
    // Each line break counts twice, so "ab\ncd" has a stored length of 6.
    return int(text.size() + text.count(QLatin1Char('\n')));
}

void LimitedMemo::setMemoText(const QString& text)
{
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    m_insertStart = m_insertEnd = -1;
}

QString LimitedMemo::memoText() const
{
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void LimitedMemo::contentsChange(int position, int /*charsRemoved*/, int charsAdded)
{
    if (m_settingText || m_trimming || charsAdded <= 0)
        return;
    m_insertStart = position;
    m_insertEnd = position + charsAdded;
}

void LimitedMemo::trimInsertion()
{
    if (m_insertStart < 0)
        return;
    const int start = m_insertStart;
    int end = m_insertEnd;
    m_insertStart = m_insertEnd = -1;

    const QString text = memoText();
    int excess = storedLength(text) - m_maxLength;
    if (excess <= 0)
        return;
    // The cut never reaches back before the insertion's start, so text that was there before is
    // kept even when the result still exceeds the limit.
    end = std::min<int>(end, int(text.size()));
    // Drop the end of what was just typed or pasted until the text fits.
    int cut = end;
    while (excess > 0 && cut > start) {
        --cut;
        // Removing a line break frees two, so with an excess of 1 a trailing break is still cut
        // whole.
        excess -= text.at(cut) == QLatin1Char('\n') ? 2 : 1;
    }
    m_trimming = true;
    QTextCursor cursor(document());
    cursor.setPosition(cut);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    m_trimming = false;
}
