#pragma once

#include <QString>

// One product brochure as written in resources/brochures/<Name>.txt:
//
//   Title: Orvanta Vacuum Systems
//   Tagline: Central vacuum for busy self-serve bays
//   Logo: logo.svg                  (optional; a picture of the artwork folder)
//
//   Markdown body: paragraphs, "## " headings, "- " bullet lists, **bold**.
//
// The header lines run up to the first empty line; Title is required.
struct Brochure
{
    QString title;
    QString tagline;
    QString logo;
    QString body;
};

// Reads a brochure text. Returns false and sets *error on a malformed text.
bool ParseBrochure(const QString& text, Brochure* brochure, QString* error);

// Writes the brochure as a one-page US Letter PDF to pdfPath (replacing the
// file only once it is complete). A logo is looked up in artworkDir. Fails,
// with a message in *error, when the body does not fit on the page, the logo
// cannot be read, the font is missing or the file cannot be written.
bool WriteBrochurePdf(const Brochure& brochure, const QString& artworkDir, const QString& pdfPath,
                      QString* error);
