#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The update description that the maker's server publishes beside the files
// of a new version. It is a small UTF-8 text, one entry per line:
//
//   KSVSAVE-UPDATE 1
//   version=1.0.1.0
//   signed=2026-12-01T09:30:00Z
//   expires=2026-12-31T09:30:00Z
//   whatsnew=whatsnew.txt|412|<sha256>
//   license=license.txt|2088|<sha256>
//   file=files/ksvsave|ksvsave|1834120|<sha256>
//   file=files/help/index.html|help/index.html|5120|<sha256>
//   signature=<base64>
//
// - The first line names the format and its revision.
// - `version` is the new program version, dotted whole numbers.
// - `signed` and `expires` are the time the description was signed and the
//   time after which it is no longer accepted (UTC, ISO 8601). The program
//   refuses a description without them, an expired one and one signed before
//   the newest it has already accepted, so an old release cannot be served
//   again in place of a newer one.
// - `whatsnew` and `license` (both optional) give the address of a text
//   shown to the user, its size in bytes and its SHA-256 (64 hex digits).
// - Each `file` gives the download address, the install path relative to
//   the program folder (always "/" between folders), the size in bytes and
//   the SHA-256 of the file. "|" separates the fields: it never occurs in a
//   file name on Windows and is refused in one here.
// - Addresses are URLs, relative ones taken from the description's own
//   address; only http and https are fetched.
// - The last line holds the maker's Ed25519 signature (libsodium, detached,
//   base64) over every byte of the description before that line.
//
// A description that is not signed by the maker's key is refused before any
// of its other lines is trusted.

struct UpdateTextEntry
{
    bool present = false;
    QString address;
    qint64 size = 0;
    QByteArray sha256; // raw 32 bytes
};

struct UpdateFileEntry
{
    QString address;
    QString installPath;
    qint64 size = 0;
    QByteArray sha256; // raw 32 bytes
};

struct UpdateDescription
{
    QString version;
    QDateTime signedAt; // invalid when the description does not give it
    QDateTime expires;  // invalid when the description does not give it
    UpdateTextEntry whatsNew;
    UpdateTextEntry license;
    QList<UpdateFileEntry> files;
};

enum class DescriptionError
{
    None,
    Malformed,    // not a description of this format
    BadSignature, // unsigned, or not signed by the key in use
    UnsafePath,   // an install path that would leave the program folder
};

struct DescriptionResult
{
    DescriptionError error = DescriptionError::None;
    QString detail; // what was wrong, for the record
    UpdateDescription description;
};

// The first line of every description.
inline constexpr char UpdateDescriptionHeader[] = "KSVSAVE-UPDATE 1";

// Largest description and what's-new or licence text that is accepted.
inline constexpr qint64 MaxDescriptionSize = 1024 * 1024;

// Checks the signature with `publicKey` (32 raw bytes) and reads the entries.
DescriptionResult ReadUpdateDescription(const QByteArray& data, const QByteArray& publicKey);

// How long a description is accepted after it was signed, unless its maker
// says otherwise.
inline constexpr int DefaultDescriptionValidDays = 30;

// Writes a description and signs it with `secretKey` (64 raw bytes, as made
// by GenerateUpdateKeyPair). A missing signing time is the present time, a
// missing expiry DefaultDescriptionValidDays after the signing time. Returns
// an empty array when the key is unusable.
QByteArray WriteUpdateDescription(const UpdateDescription& description, const QByteArray& secretKey);

// A new Ed25519 key pair: public key 32 bytes, secret key 64 bytes.
bool GenerateUpdateKeyPair(QByteArray& publicKey, QByteArray& secretKey);

// The maker's public key built into the program (32 raw bytes).
QByteArray BuiltInUpdatePublicKey();

// True when `path` is relative, stays inside the folder it is taken from and
// names a file: no absolute path, drive, "..", ":" or control character, and
// no name that Windows takes for another file or a device.
bool IsSafeInstallPath(const QString& path);

// Compares two dotted versions numerically part by part; missing parts count
// as 0 ("1.0" equals "1.0.0.0"). -1, 0 or 1. `ok` is false when either
// version is not a list of whole numbers.
int CompareVersions(const QString& a, const QString& b, bool* ok = nullptr);
