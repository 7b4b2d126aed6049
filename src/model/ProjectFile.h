#pragma once

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>

class ParameterList;

// The .KSVProj project file: a sectioned single-byte text with CR LF line
// ends that holds the application, the power unit, the currency settings,
// every parameter value and the ten customer fields.

enum ReadMode : std::uint16_t
{
    CheckOnly = 0, // every line is checked, nothing is stored in the table
    LoadValues = 1 // parameter values are tested against and stored in the table
};

// Writes the first ParameterCount definitions of `table` and the ten customer
// texts (Name, Title, Company, Address, City / State / Zip, Country,
// Telephone, Fax, E-Mail, Project Name) to `fileName`, replacing the file
// atomically. Reports success with the saved message and failure with the
// system's error text; a failed write leaves an existing file untouched.
// The date line holds `date` (today when it is null) in the short date format
// of `locale` (the system locale unless a caller needs a fixed one).
bool WriteProjectFile(const ParameterList& table, const QString& fileName, const QStringList& customerTexts,
                      const QDate& date = QDate(), const QLocale& locale = QLocale::system());

// Reads a project file. Sets LoadedApplicationKind, PowerInKW, CurrencyMode,
// CustomCurrency and InfoLines of the global state as it reads them; in
// LoadValues mode stores the accepted parameter values in `table`. Every
// problem is reported through the desktop services as it is met. True when
// the file was read completely and holds the application, the power unit and
// the currency mode. Applying a successful read to the forms is the caller's.
bool ReadProjectFile(const QString& fileName, ParameterList& table, ReadMode mode);

// The single-byte code page of project files (Windows-1252): one byte per
// character both ways. A character the code page cannot hold is written as
// "?"; every byte reads as exactly one character.
QByteArray EncodeProjectText(const QString& text);
QString DecodeProjectText(const QByteArray& bytes);
