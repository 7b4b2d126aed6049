#include "model/CodePage.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace {

// The 256 characters of the project file code page, byte by byte, and the
// way back. Built once from the Windows-1252 decoder of the platform; a byte
// that decoder does not turn into exactly one character (or the whole code
// page, where the platform lacks it) reads as the Latin-1 character of the
// same number, so that every byte stays one character and columns keep their
// meaning.
struct CodePage
{
    std::array<char16_t, 256> toUnicode{};
    QHash<char32_t, unsigned char> toByte;

    CodePage()
    {
        QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            char16_t c = char16_t(b);
            if (decoder.isValid()) {
                const char byte = char(b);
                const QString one = decoder.decode(QByteArrayView(&byte, 1));
                if (!decoder.hasError() && one.size() == 1 && one.at(0) != QChar::ReplacementCharacter)
                    c = one.at(0).unicode();
                decoder.resetState();
            }
            toUnicode[std::size_t(b)] = c;
        }
        // Bytes below 128 come first, so a character that two bytes share
        // (never the case for this code page) is written with the lower one.
        for (int b = 255; b >= 0; --b)
            toByte.insert(toUnicode[std::size_t(b)], (unsigned char)b);
    }
};

const CodePage& codePage()
{
    static const CodePage page;
    return page;
}

} // namespace

QByteArray EncodeProjectText(const QString& text)
{
    const CodePage& page = codePage();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        const auto it = page.toByte.constFind(c);
        bytes.append(it == page.toByte.cend() ? '?' : char(it.value()));
    }
    return bytes;
}

QString DecodeProjectText(const QByteArray& bytes)
{
    const CodePage& page = codePage();
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(page.toUnicode[std::size_t((unsigned char)bytes[i])]);
    return text;
}
