#include "report/ReportPdf.h"

#include "common/GlobalState.h"
#include "report/EnergyReport.h"
#include "report/ReportPainter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// A PDF text string: UTF-16 big-endian with its byte-order mark, in hex, so
// that any character is written safely.
QByteArray pdfText(const QString& text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

QByteArray pdfDate(const QDateTime& time)
{
    return "(D:" + time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
}

} // namespace

QString ReportPdfSubject()
{
    return QStringLiteral("Kestrova Energy Saving Estimator report");
}

QString ReportPdfProducer()
{
    return QStringLiteral("KSVSAVE ") + QLatin1String(ProgramVersion);
}

bool AppendPdfInfo(QByteArray& pdf, const QList<QPair<QByteArray, QString>>& entries)
{
    // The update adds one object, the new information dictionary, and a
    // cross-reference section for it whose trailer points back to the
    // previous one (/Prev) and keeps the document's root. Readers take the
    // newest trailer's /Info; everything before stays byte for byte.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailerAt = pdf.lastIndexOf("trailer", startxref);
    if (startxref < 0 || trailerAt < 0)
        return false;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startxref - trailerAt));
    static const QRegularExpression prevPattern(QStringLiteral("^startxref\\s+(\\d+)"));
    static const QRegularExpression sizePattern(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootPattern(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression idPattern(QStringLiteral("/ID\\s*(\\[[^\\]]*\\])"));
    const QRegularExpressionMatch prev = prevPattern.match(QString::fromLatin1(pdf.mid(startxref, 40)));
    const QRegularExpressionMatch size = sizePattern.match(trailer);
    const QRegularExpressionMatch root = rootPattern.match(trailer);
    if (!prev.hasMatch() || !size.hasMatch() || !root.hasMatch() ||
        trailer.contains(QLatin1String("/Encrypt")))
        return false;
    const qint64 objectNumber = size.captured(1).toLongLong();
    if (objectNumber <= 0)
        return false;

    if (!pdf.endsWith('\n'))
        pdf.append('\n');
    const qsizetype objectOffset = pdf.size();
    QByteArray info = QByteArray::number(objectNumber) + " 0 obj\n<<\n";
    for (const auto& [key, value] : entries)
        info += '/' + key + ' ' + pdfText(value) + '\n';
    info += "/CreationDate " + pdfDate(QDateTime::currentDateTimeUtc()) + "\n>>\nendobj\n";
    pdf.append(info);

    const qsizetype xrefOffset = pdf.size();
    QByteArray xref = "xref\n" + QByteArray::number(objectNumber) + " 1\n";
    // A cross-reference entry is exactly 20 bytes, its end of line included.
    xref += QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    xref += "trailer\n<<\n/Size " + QByteArray::number(objectNumber + 1) + "\n/Root " +
            root.captured(1).toLatin1() + "\n/Info " + QByteArray::number(objectNumber) + " 0 R\n/Prev " +
            prev.captured(1).toLatin1() + '\n';
    if (const QRegularExpressionMatch id = idPattern.match(trailer); id.hasMatch())
        xref += "/ID " + id.captured(1).toLatin1() + '\n';
    xref += ">>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    pdf.append(xref);
    return true;
}

bool RenderReportPdf(const PreparedReport& report, QByteArray& pdf, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };

    pdf.clear();
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Fine enough that every position lands within a hundredth of a
        // millimetre of the template's.
        writer.setResolution(1200);
        writer.setTitle(QStringLiteral("Energy Saving Estimator"));
        writer.setCreator(QStringLiteral(" "));
        QString reason;
        if (!RenderReport(report, writer, &reason))
            return fail(reason);
    }
    if (!AppendPdfInfo(pdf, {{"Title", QStringLiteral("Energy Saving Estimator")},
                             {"Author", QStringLiteral(" ")},
                             {"Creator", QStringLiteral(" ")},
                             {"Subject", ReportPdfSubject()},
                             {"Producer", ReportPdfProducer()}}))
        return fail(QStringLiteral("The PDF document information could not be written."));
    return true;
}

bool WriteReportPdf(const PreparedReport& report, const QString& path, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };

    // The document is made in memory first, so that nothing touches the
    // target folder before it is complete.
    QByteArray pdf;
    if (!RenderReportPdf(report, pdf, error))
        return false;

    // A temporary file beside the target, renamed over it once written and
    // flushed to disk; on any failure it is removed again.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.write(pdf) != pdf.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
    }
    if (!file.commit())
        return fail(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}
