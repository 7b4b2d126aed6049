#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A settings location of the test's own: from its creation on, the program's
// settings live in a temporary folder (through $XDG_CONFIG_HOME) that is
// removed with the object. The real settings are never touched.
class TemporarySettings
{
public:
    TemporarySettings();

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }

    // Points the program at this folder again, after a test pointed it
    // elsewhere.
    void use() const;

    // Removes the program's settings file: the next start is a first start.
    static void clear();

private:
    QTemporaryDir m_folder;
};

// The program's settings file as the tests see it from outside, the way
// another program version or a hand edit would leave it.

// Writes a value under SOFTWARE\NORVANE\KESTROVA\SETUP\<section> as it is.
void storeRaw(const QString& section, const QString& name, const QVariant& value);

// The value as stored, with whatever type QSettings reads it as.
QVariant storedRaw(const QString& section, const QString& name);

// The bytes of the settings file; empty when there is none.
QByteArray storeBytes();
