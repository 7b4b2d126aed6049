#pragma once

#include "analysis/SavingsChart.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// What a report object is.
enum class ReportObjectKind
{
    Memo,      // a text box: word-wrapped, aligned, in one font and colour
    Picture,   // a picture: an SVG of the program's artwork or a loaded image
    Line,      // a horizontal or vertical line (one of its sizes is zero)
    Rectangle, // a frame without fill
    Chart,     // the savings chart, drawn from its own figures (`chart`) in the memo font
};

// How a picture sits in its box.
enum class ReportPictureFit
{
    Natural, // at its own size (pixels at 96 per inch) in the top-left corner
    Stretch, // filling the box, proportions not kept
};

// The font of a memo. The family is the report's (see ReportFontFamily()).
struct ReportFontStyle
{
    double pointSize = 10;
    bool bold = false;
    bool underline = false;

    bool operator==(const ReportFontStyle&) const = default;
};

// One named object of a report page. Positions are in millimetres from the
// top-left corner of the page's printable area.
struct ReportObject
{
    QString name;
    ReportObjectKind kind = ReportObjectKind::Memo;
    QRectF rect;   // left, top, width, height in millimetres
    QString style; // the template style it was made from ("heading", "value", ...)
    ReportFontStyle font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString text;        // a memo's text; CR, LF or CR LF break a line
    QString pictureFile; // the SVG of a picture (a Qt resource of the template)
    QImage picture;      // a loaded picture; when set it is drawn instead of pictureFile
    ReportPictureFit fit = ReportPictureFit::Natural;
    SavingsChartData chart;        // a chart's figures, filled when the report is prepared
    QColor frameColor = Qt::black; // the colour of a line or of a rectangle's frame
    bool visible = true;

    bool operator==(const ReportObject&) const = default;
};

// One page: a sheet with its margins and its objects, drawn in list order.
struct ReportPage
{
    QString name;
    QSizeF paperSize{215.9, 279.4}; // US Letter, millimetres
    QMarginsF margins{10, 10, 10, 10};
    QList<ReportObject> objects;

    // The printable area in millimetres from the sheet's top-left corner.
    QRectF printableArea() const { return QRectF(QPointF(0, 0), paperSize).marginsRemoved(margins); }
    // The object with that name, or null.
    const ReportObject* object(const QString& name) const;
    ReportObject* object(const QString& name);

    bool operator==(const ReportPage&) const = default;
};

// The report layout as the program ships it.
struct ReportTemplate
{
    QString name;        // "Energy Saving Estimator"
    QString description; // "Standard Report"
    QList<ReportPage> pages;
};

// Reads the energy report's template from the program's resources: the two
// Letter pages and every object on them, with the template texts ("$ 0,000"
// in the value boxes) and pictures. Returns a template without pages (and
// warns) only if the built-in resource is damaged.
ReportTemplate LoadEnergyReportTemplate();

// Parses a template text (the resource's JSON format). False, with a reason
// in *error, when the text is not a valid template.
bool ParseReportTemplate(const QByteArray& json, ReportTemplate* report, QString* error);

// The family the report prints in: "Arial" where it is installed, otherwise
// its metric twin "Liberation Sans", so the layout is the same everywhere.
QString ReportFontFamily();
