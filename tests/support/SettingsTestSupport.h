#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// The program's settings file as the tests see it from outside, the way
// another program version or a hand edit would leave it.

// Writes a value under SOFTWARE\NORVANE\KESTROVA\SETUP\<section> as it is.
void storeRaw(const QString& section, const QString& name, const QVariant& value);

// The value as stored, with whatever type QSettings reads it as.
QVariant storedRaw(const QString& section, const QString& name);

// The bytes of the settings file; empty when there is none.
QByteArray storeBytes();
