/*
 * Reads and writes the signed update description. ReadUpdateDescription checks the header line,
 * then verifies the detached Ed25519 signature over every byte before the last signature line.
 * Only after that does it split the signed text into key=value lines and fill an
 * UpdateDescription, rejecting repeated keys, unknown keys, and unsafe or repeated install paths.
 * WriteUpdateDescription builds the same layout in a fixed order and appends the signature line,
 * and GenerateUpdateKeyPair makes the keys both sides use. Every libsodium call goes through
 * sodiumReady, which initialises the library once per process.
 */
#include "update/UpdateDescription.h"

#include <QSet>
#include <QStringList>

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // sodium_init runs only on the first call and the static keeps its result, so a failed
    // initialisation is never retried.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

DescriptionResult failure(DescriptionError error, const QString& detail)
{
    // Only error and detail are set and the description stays default-constructed, so callers must
    // check error before reading it.
    DescriptionResult r;
    r.error = error;
    r.detail = detail;
    return r;
}

bool parseSize(const QString& text, qint64& size)
{
    // At most 15 digits keeps the value below 10^15, well inside qint64, so toLongLong cannot
    // overflow; an empty text is refused.
    if (text.isEmpty() || text.size() > 15)
        return false;
    // Only ASCII digits pass, so a leading '+' or '-' that toLongLong would accept is refused.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    size = text.toLongLong(&ok);
    return ok;
}

bool parseHash(const QString& text, QByteArray& hash)
{
    // A SHA-256 written in hex is exactly 64 digits; either letter case is accepted and decoded to
    // 32 raw bytes.
    if (text.size() != 64)
        return false;
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    hash = QByteArray::fromHex(text.toLatin1());
    return hash.size() == 32;
}

bool parseText(const QString& value, UpdateTextEntry& entry)
{
    // The value is address|size|hash; for example "whatsnew.txt|412|<64 hex>" gives address
    // whatsnew.txt and size 412. A text larger than MaxDescriptionSize is refused, and present is
    // set only once every field has passed.
    const QStringList f = value.split(QLatin1Char('|'));
    if (f.size() != 3 || f[0].isEmpty() || !parseSize(f[1], entry.size) || entry.size > MaxDescriptionSize ||
        !parseHash(f[2], entry.sha256))
        return false;
    entry.address = f[0];
    entry.present = true;
    return true;
}

// A time in the description: UTC, ISO 8601, whole seconds.
bool parseTime(const QString& text, QDateTime& time)
{
    // The trailing Z keeps every time in UTC; a time with an offset such as +01:00 is refused even
    // though ISODate would parse it.
    if (!text.endsWith(QLatin1Char('Z')))
        return false;
    time = QDateTime::fromString(text, Qt::ISODate);
    return time.isValid();
}

QString timeText(const QDateTime& time)
{
    // Converting to UTC first makes the ISO text end in Z, which parseTime requires on reading.
    return time.toUTC().toString(Qt::ISODate);
}

QString hashText(const QByteArray& hash)
{
    return QString::fromLatin1(hash.toHex());
}

} // namespace

int CompareVersions(const QString& a, const QString& b, bool* ok)
{
    // Each part goes through parseSize, so an empty part, as in "1..2" or "1.", makes the version
    // invalid; only the whole text is trimmed, not each part.
    auto split = [](const QString& v, QList<quint64>& parts) {
        const QStringList texts = v.trimmed().split(QLatin1Char('.'));
        for (const QString& t : texts) {
            qint64 n = 0;
            if (!parseSize(t, n))
                return false;
            parts << quint64(n);
        }
        return !parts.isEmpty();
    };
    QList<quint64> pa, pb;
    const bool good = split(a, pa) && split(b, pb);
    if (ok)
        *ok = good;
    // When ok is null, an invalid version cannot be told apart from equal ones, since both return
    // 0.
    if (!good)
        return 0;
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint64 x = i < pa.size() ? pa[i] : 0;
        const quint64 y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool IsSafeInstallPath(const QString& path)
{
    // A leading '/' or '\' would make the path absolute, and a trailing '/' names a folder rather
    // than a file.
    if (path.isEmpty() || path.size() > 1024)
        return false;
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) ||
        path.endsWith(QLatin1Char('/')))
        return false;
    // Control characters, DEL, ':', '|' (the field separator) and '\' are all refused, which
    // leaves '/' as the only separator.
    for (QChar c : path)
        if (c.unicode() < 0x20 || c == QLatin1Char(':') || c == QLatin1Char('|') || c == QLatin1Char('\\') ||
            c == QChar(0x7f))
            return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    // Every name Windows keeps for a device, with the superscript digits it
    // also accepts after COM and LPT.
    static const QStringList devices = [] {
        QStringList names{QStringLiteral("con"),   QStringLiteral("prn"),    QStringLiteral("aux"),
                          QStringLiteral("nul"),   QStringLiteral("conin$"), QStringLiteral("conout$"),
                          QStringLiteral("clock$")};
        // Ten ASCII digits plus superscript one, two and three give thirteen COM names and
        // thirteen LPT names.
        const QString digits = QStringLiteral("0123456789") + QChar(0x00b9) + QChar(0x00b2) + QChar(0x00b3);
        for (QChar digit : digits)
            names << QStringLiteral("com") + digit << QStringLiteral("lpt") + digit;
        return names;
    }();
    for (const QString& p : parts) {
        // An empty part comes from "//" in the path; "." and ".." would stay in the folder or
        // leave it.
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return false;
        // Windows drops a trailing dot or space ("ksvsave.exe." is
        // "ksvsave.exe") and takes device names, with any extension, for
        // the device.
        if (p.endsWith(QLatin1Char('.')) || p.endsWith(QLatin1Char(' ')))
            return false;
        // Only the text before the first dot counts, trimmed and lowercased, so "Con.txt" and "nul
        // .log" both match a device.
        if (devices.contains(p.section(QLatin1Char('.'), 0, 0).trimmed().toLower()))
            return false;
    }
    return true;
}

DescriptionResult ReadUpdateDescription(const QByteArray& data, const QByteArray& publicKey)
{
    // The size limit is checked before any parsing or signature work is done.
    if (data.size() > MaxDescriptionSize)
        return failure(DescriptionError::Malformed, QStringLiteral("description too large"));
    const QByteArray header(UpdateDescriptionHeader);
    // The header must fill the whole first line, followed by '\n', '\r' or the end of the data, so
    // "KSVSAVE-UPDATE 12" is refused.
    if (!data.startsWith(header) ||
        (data.size() > header.size() && data[header.size()] != '\n' && data[header.size()] != '\r'))
        return failure(DescriptionError::Malformed, QStringLiteral("not an update description"));

    // The signature line is the last non-empty line; it covers every byte
    // before it.
    const QByteArray marker("\nsignature=");
    // The last marker is the one taken. signedPart keeps the newline before it, which matches the
    // bytes the writer signs.
    const qsizetype at = data.lastIndexOf(marker);
    if (at < 0)
        return failure(DescriptionError::BadSignature, QStringLiteral("description is not signed"));
    const QByteArray signedPart = data.left(at + 1);
    const QByteArray signature = QByteArray::fromBase64(data.mid(at + marker.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Invalid base64 decodes to an empty array under AbortOnBase64DecodingErrors and so fails the
    // size check; libsodium is initialised only once both sizes fit.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES ||
        !sodiumReady())
        return failure(DescriptionError::BadSignature, QStringLiteral("signature unusable"));
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                    reinterpret_cast<const unsigned char*>(signedPart.constData()),
                                    quint64(signedPart.size()),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return failure(DescriptionError::BadSignature, QStringLiteral("signature does not match"));

    // From here on the text comes from the maker.
    DescriptionResult r;
    UpdateDescription& d = r.description;
    // Entries are parsed only after verification, and only from signedPart, so the signature line
    // is never read as an entry.
    const QString text = QString::fromUtf8(signedPart);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QSet<QString> targets;
    bool seenVersion = false;
    // Index 0 is the header line, already checked; reported line numbers are i + 1, counting from
    // one.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // An eq of 0 means an empty key, and -1 means the line has no '=' at all.
        if (eq <= 0)
            return failure(DescriptionError::Malformed, QStringLiteral("line %1 is not an entry").arg(i + 1));
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("version")) {
            bool ok = false;
            // Comparing the value with itself only validates it. A second version line is refused,
            // and the stored text is trimmed just as CompareVersions trims before splitting.
            CompareVersions(value, value, &ok);
            if (!ok || seenVersion)
                return failure(DescriptionError::Malformed, QStringLiteral("bad version \"%1\"").arg(value));
            d.version = value.trimmed();
            seenVersion = true;
        } else if (key == QLatin1String("signed") || key == QLatin1String("expires")) {
            QDateTime& time = key == QLatin1String("signed") ? d.signedAt : d.expires;
            // A time that is already valid means the same key appeared twice.
            if (time.isValid() || !parseTime(value, time))
                return failure(DescriptionError::Malformed, QStringLiteral("bad %1 entry").arg(key));
        } else if (key == QLatin1String("whatsnew") || key == QLatin1String("license")) {
            UpdateTextEntry& entry = key == QLatin1String("whatsnew") ? d.whatsNew : d.license;
            if (entry.present || !parseText(value, entry))
                return failure(DescriptionError::Malformed, QStringLiteral("bad %1 entry").arg(key));
        } else if (key == QLatin1String("file")) {
            const QStringList f = value.split(QLatin1Char('|'));
            UpdateFileEntry e;
            // A file value has four fields, address|install path|size|hash; unlike the text
            // entries, its size has no upper limit here.
            if (f.size() != 4 || f[0].isEmpty() || !parseSize(f[2], e.size) || !parseHash(f[3], e.sha256))
                return failure(DescriptionError::Malformed,
                               QStringLiteral("bad file entry on line %1").arg(i + 1));
            e.address = f[0];
            e.installPath = f[1];
            if (!IsSafeInstallPath(e.installPath))
                return failure(DescriptionError::UnsafePath,
                               QStringLiteral("unsafe install path \"%1\"").arg(e.installPath));
            // Paths are compared in lower case, so "Help/a.txt" and "help/a.txt" count as the same
            // target.
            if (targets.contains(e.installPath.toLower()))
                return failure(DescriptionError::Malformed,
                               QStringLiteral("install path \"%1\" given twice").arg(e.installPath));
            targets.insert(e.installPath.toLower());
            d.files << e;
        } else {
            return failure(DescriptionError::Malformed, QStringLiteral("unknown entry \"%1\"").arg(key));
        }
    }
    // Only version is required here; signed and expires may be absent and are then left invalid.
    if (!seenVersion)
        return failure(DescriptionError::Malformed, QStringLiteral("no version"));
    return r;
}

QByteArray WriteUpdateDescription(const UpdateDescription& d, const QByteArray& secretKey)
{
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || !sodiumReady())
        return {};
    // Entries are written in a fixed order: version, signed, expires, the optional texts, then the
    // files in list order.
    QString text = QString::fromLatin1(UpdateDescriptionHeader) + QLatin1Char('\n');
    text += QStringLiteral("version=") + d.version + QLatin1Char('\n');
    QDateTime signedAt = d.signedAt;
    if (!signedAt.isValid()) {
        signedAt = QDateTime::currentDateTimeUtc();
        // Milliseconds are dropped before expires is derived, so both written times are whole
        // seconds.
        signedAt.setTime(QTime(signedAt.time().hour(), signedAt.time().minute(), signedAt.time().second()));
    }
    const QDateTime expires = d.expires.isValid() ? d.expires : signedAt.addDays(DefaultDescriptionValidDays);
    text += QStringLiteral("signed=") + timeText(signedAt) + QLatin1Char('\n');
    text += QStringLiteral("expires=") + timeText(expires) + QLatin1Char('\n');
    auto textLine = [&text](const char* key, const UpdateTextEntry& e) {
        if (e.present)
            text += QLatin1String(key) + QLatin1Char('=') + e.address + QLatin1Char('|') +
                    QString::number(e.size) + QLatin1Char('|') + hashText(e.sha256) + QLatin1Char('\n');
    };
    textLine("whatsnew", d.whatsNew);
    textLine("license", d.license);
    for (const UpdateFileEntry& f : d.files)
        text += QStringLiteral("file=") + f.address + QLatin1Char('|') + f.installPath + QLatin1Char('|') +
                QString::number(f.size) + QLatin1Char('|') + hashText(f.sha256) + QLatin1Char('\n');
    QByteArray data = text.toUtf8();
    unsigned char sig[crypto_sign_BYTES];
    // The signature covers the text up to and including the last entry's newline, the same bytes
    // the reader verifies as signedPart.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.constData()),
                         quint64(data.size()), reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // The newline after the base64 is removed by trimmed on reading.
    data +=
        "signature=" + QByteArray(reinterpret_cast<const char*>(sig), crypto_sign_BYTES).toBase64() + '\n';
    return data;
}

bool GenerateUpdateKeyPair(QByteArray& publicKey, QByteArray& secretKey)
{
    if (!sodiumReady())
        return false;
    // Both arrays are sized before libsodium writes the keys into them.
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    return crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                               reinterpret_cast<unsigned char*>(secretKey.data())) == 0;
}

QByteArray BuiltInUpdatePublicKey()
{
    // Default fromBase64 options do not reject bad input, so a malformed key is caught only by
    // ReadUpdateDescription's 32-byte check.
    return QByteArray::fromBase64(QByteArrayLiteral(KSV_UPDATE_PUBLIC_KEY));
}
