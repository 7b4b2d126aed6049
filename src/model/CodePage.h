#pragma once

#include <QByteArray>
#include <QString>

// The single-byte code page of project files (Windows-1252): one byte per
// character both ways. A character the code page cannot hold is written as
// "?"; every byte reads as exactly one character.
QByteArray EncodeProjectText(const QString& text);
QString DecodeProjectText(const QByteArray& bytes);
