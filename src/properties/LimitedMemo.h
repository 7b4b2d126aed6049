#pragma once

#include <QPlainTextEdit>

// A multi-line text box that takes at most a given number of characters from
// the user, counted as the text is stored: every line break counts twice
// (CR LF). Typing or pasting beyond the limit keeps the part that fits.
// Text set by the program through setMemoText is kept whole, so that a longer
// stored text is shown and saved again unchanged.
class LimitedMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LimitedMemo(int maxLength, QWidget* parent = nullptr);

    int maxLength() const { return m_maxLength; }
    void setMemoText(const QString& text);
    // The text with every line break as '\n' and nothing else replaced.
    QString memoText() const;

    // The length of a memo text as it is stored.
    static int storedLength(const QString& text);

private:
    void contentsChange(int position, int charsRemoved, int charsAdded);
    void trimInsertion();

    int m_maxLength;
    bool m_settingText = false;
    bool m_trimming = false;
    int m_insertStart = -1;
    int m_insertEnd = -1;
};
