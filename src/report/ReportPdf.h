#pragma once

#include <QByteArray>
#include <QString>

struct PreparedReport;

// The report as a PDF document in memory, as WriteReportPdf writes it. False
// with *error set when it cannot be made.
bool RenderReportPdf(const PreparedReport& report, QByteArray& pdf, QString* error = nullptr);

// Writes the report as a PDF file: two Letter pages with the fonts embedded
// and the document information title "Energy Saving Estimator", author and
// creator a single blank, this program's subject and producer. The file is
// replaced only once it is complete (a temporary file in the same folder,
// then a rename); on failure nothing is left behind, an existing file stays
// as it was, and *error holds the reason.
bool WriteReportPdf(const PreparedReport& report, const QString& path, QString* error = nullptr);

// The subject and producer the report's PDF files carry.
QString ReportPdfSubject();
QString ReportPdfProducer();

// Appends an incremental update to a complete PDF that gives it a new
// document information dictionary with these entries (name -> text, written
// as UTF-16 strings). False when the PDF's trailer cannot be found.
bool AppendPdfInfo(QByteArray& pdf, const QList<QPair<QByteArray, QString>>& entries);
