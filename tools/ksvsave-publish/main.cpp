// ksvsave-publish: the maker's tool for publishing an update.
//
//   ksvsave-publish keygen SECRET-KEY-FILE PUBLIC-KEY-FILE
//       Makes a new Ed25519 key pair. Both files hold one line of base64; the
//       public key is what the program is built with (KSV_UPDATE_PUBLIC_KEY).
//
//   ksvsave-publish sign --key SECRET-KEY-FILE --version X.Y.Z.W
//                        [--whatsnew FILE] [--license FILE] [--valid-days DAYS]
//                        --out DESCRIPTION FOLDER
//       Lists every file below FOLDER (its path below FOLDER is where it is
//       installed below the program folder, however FOLDER is named), writes
//       the signed update description DESCRIPTION and prints the install
//       paths it signed. The description carries the time it was signed
//       and expires DAYS days later (30 by default): the program refuses an
//       expired description, so publish again before then. Download addresses are relative to the
//       description, so the description, the texts and FOLDER are published
//       on the server in the same arrangement as on disk.

#include "update/UpdateDescription.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <cstdio>

namespace {

int fail(const QString& text)
{
    std::fprintf(stderr, "ksvsave-publish: %s\n", qPrintable(text));
    return 1;
}

int usage()
{
    std::fprintf(
        stderr,
        "usage: ksvsave-publish keygen SECRET-KEY-FILE PUBLIC-KEY-FILE\n"
        "       ksvsave-publish sign --key SECRET-KEY-FILE --version X.Y.Z.W [--whatsnew FILE]\n"
        "                            [--license FILE] [--valid-days DAYS] --out DESCRIPTION FOLDER\n");
    return 2;
}

bool writeFile(const QString& path, const QByteArray& data, QFile::Permissions permissions = {})
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    if (permissions)
        f.setPermissions(permissions);
    return f.commit();
}

bool hashFile(const QString& path, qint64& size, QByteArray& sha256)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return false;
    size = f.size();
    sha256 = h.result();
    return true;
}

// The address of `file` as seen from the folder of the description.
QString addressOf(const QDir& base, const QString& file)
{
    const QString relative = base.relativeFilePath(QFileInfo(file).absoluteFilePath());
    return QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
}

int keygen(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    QByteArray publicKey, secretKey;
    if (!GenerateUpdateKeyPair(publicKey, secretKey))
        return fail(QStringLiteral("cannot make a key pair"));
    if (!writeFile(args[0], secretKey.toBase64() + '\n', QFile::ReadOwner | QFile::WriteOwner))
        return fail(QStringLiteral("cannot write %1").arg(args[0]));
    if (!writeFile(args[1], publicKey.toBase64() + '\n'))
        return fail(QStringLiteral("cannot write %1").arg(args[1]));
    std::printf("%s\n", publicKey.toBase64().constData());
    return 0;
}

int sign(QStringList args)
{
    QString keyFile, version, whatsNew, license, out, folder, validDays;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        auto value = [&args](QString& target) {
            if (args.isEmpty())
                return false;
            target = args.takeFirst();
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--key"))
            ok = value(keyFile);
        else if (a == QLatin1String("--version"))
            ok = value(version);
        else if (a == QLatin1String("--whatsnew"))
            ok = value(whatsNew);
        else if (a == QLatin1String("--license"))
            ok = value(license);
        else if (a == QLatin1String("--valid-days"))
            ok = value(validDays);
        else if (a == QLatin1String("--out"))
            ok = value(out);
        else if (!a.startsWith(QLatin1String("--")) && folder.isEmpty())
            folder = a;
        else
            ok = false;
        if (!ok)
            return usage();
    }
    if (keyFile.isEmpty() || version.isEmpty() || out.isEmpty() || folder.isEmpty())
        return usage();

    QFile kf(keyFile);
    if (!kf.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(keyFile));
    const QByteArray secretKey =
        QByteArray::fromBase64(kf.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    bool ok = false;
    CompareVersions(version, version, &ok);
    if (!ok)
        return fail(QStringLiteral("\"%1\" is not a version of whole numbers").arg(version));
    int days = DefaultDescriptionValidDays;
    if (!validDays.isEmpty()) {
        days = validDays.toInt(&ok);
        if (!ok || days < 1 || days > 3660)
            return fail(QStringLiteral("\"%1\" is not a number of days from 1 to 3660").arg(validDays));
    }
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(folder));

    const QDir base = QFileInfo(out).absoluteDir();
    UpdateDescription d;
    d.version = version;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    d.signedAt =
        QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()), Qt::UTC);
    d.expires = d.signedAt.addDays(days);
    auto text = [&base](const QString& file, UpdateTextEntry& entry) {
        if (file.isEmpty())
            return true;
        entry.present = true;
        entry.address = addressOf(base, file);
        return hashFile(file, entry.size, entry.sha256) && entry.size <= MaxDescriptionSize;
    };
    if (!text(whatsNew, d.whatsNew))
        return fail(QStringLiteral("cannot use %1").arg(whatsNew));
    if (!text(license, d.license))
        return fail(QStringLiteral("cannot use %1").arg(license));

    // Install paths are taken below the folder as given, whether it was named
    // relative to the working folder or absolutely: both sides are made
    // absolute first, or a relative folder would end up in every path.
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QStringList files;
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    QSet<QString> seen;
    for (const QString& file : files) {
        UpdateFileEntry e;
        e.installPath = root.relativeFilePath(file);
        if (!IsSafeInstallPath(e.installPath))
            return fail(
                QStringLiteral("\"%1\" cannot be installed (its name is not allowed)").arg(e.installPath));
        // The program refuses two files whose names differ only in case:
        // they are one file on Windows.
        if (seen.contains(e.installPath.toLower()))
            return fail(QStringLiteral("\"%1\" differs from another file only in case").arg(e.installPath));
        seen.insert(e.installPath.toLower());
        e.address = addressOf(base, file);
        if (!hashFile(file, e.size, e.sha256))
            return fail(QStringLiteral("cannot read %1").arg(file));
        d.files << e;
    }
    if (d.files.isEmpty())
        return fail(QStringLiteral("%1 holds no files").arg(folder));

    const QByteArray data = WriteUpdateDescription(d, secretKey);
    if (data.isEmpty())
        return fail(QStringLiteral("%1 does not hold a secret key").arg(keyFile));
    if (!writeFile(out, data))
        return fail(QStringLiteral("cannot write %1").arg(out));
    std::printf("%s: version %s, %d files, valid until %s\n", qPrintable(out), qPrintable(version),
                int(d.files.size()), qPrintable(d.expires.toString(Qt::ISODate)));
    // The install paths, so that the maker sees where each file will go.
    for (const UpdateFileEntry& e : d.files)
        std::printf("  %s\n", qPrintable(e.installPath));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("keygen"))
        return keygen(args);
    if (command == QLatin1String("sign"))
        return sign(args);
    return usage();
}
