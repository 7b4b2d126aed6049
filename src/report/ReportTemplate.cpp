/*
 * Reads the report layout from JSON. The table of named styles is read first, then each page with
 * its paper size, margins and objects; every memo or chart object copies its font, colour and
 * alignment from its style and then applies its own overrides. Parsing stops at the first bad
 * entry and leaves the output template untouched, with the reason in *error.
 * LoadEnergyReportTemplate parses the built-in resource once and hands out copies, and
 * ReportFontFamily settles the family once per run.
 */
#include "report/ReportTemplate.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The resources live in this static library; naming them here makes the
// linker keep their registration.
static void initReportResources()
{
    // Registers the resources compiled into this library, so that the ":/report/..." paths can be
    // opened afterwards.
    Q_INIT_RESOURCE(report);
}

namespace {

// The part of a memo or chart that comes from its named entry in the template's style table.
struct Style
{
    ReportFontStyle font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Only the exact words left, right and center are accepted; anything else, the empty string
// included, returns false and leaves *alignment as it was.
bool readAlignment(const QString& text, Qt::Alignment* alignment)
{
    if (text == QLatin1String("left"))
        *alignment = Qt::AlignLeft;
    else if (text == QLatin1String("right"))
        *alignment = Qt::AlignRight;
    else if (text == QLatin1String("center"))
        *alignment = Qt::AlignHCenter;
    else
        return false;
    return true;
}

// Missing keys take their defaults: size 10, not bold, not underlined, black and left-aligned. A
// style is refused when QColor cannot read the colour string, the size is zero or negative, or the
// alignment word is unknown.
bool readStyle(const QJsonObject& json, Style* style)
{
    style->font.pointSize = json.value(QLatin1String("size")).toDouble(10);
    style->font.bold = json.value(QLatin1String("bold")).toBool(false);
    style->font.underline = json.value(QLatin1String("underline")).toBool(false);
    style->color = QColor(json.value(QLatin1String("color")).toString(QStringLiteral("#000000")));
    return style->color.isValid() && style->font.pointSize > 0 &&
           readAlignment(json.value(QLatin1String("align")).toString(QStringLiteral("left")),
                         &style->alignment);
}

// Expects exactly four numbers, in the order left, top, width, height. For example, [10, 20, 50,
// 0] is accepted as a zero-height line, but a negative width or height is refused. That refusal
// comes after *rect has already been overwritten.
bool readRect(const QJsonValue& value, QRectF* rect)
{
    const QJsonArray a = value.toArray();
    if (a.size() != 4)
        return false;
    for (const QJsonValue& v : a)
        if (!v.isDouble())
            return false;
    *rect = QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
    return rect->width() >= 0 && rect->height() >= 0;
}

// Kind names match exactly, case included: "Memo" is refused.
bool readKind(const QString& text, ReportObjectKind* kind)
{
    static const QHash<QString, ReportObjectKind> kinds = {
        {QStringLiteral("memo"), ReportObjectKind::Memo},
        {QStringLiteral("picture"), ReportObjectKind::Picture},
        {QStringLiteral("line"), ReportObjectKind::Line},
        {QStringLiteral("rectangle"), ReportObjectKind::Rectangle},
        {QStringLiteral("chart"), ReportObjectKind::Chart},
    };
    if (!kinds.contains(text))
        return false;
    *kind = kinds.value(text);
    return true;
}

bool readObject(const QJsonObject& json, const QHash<QString, Style>& styles, ReportObject* object,
                QString* error)
{
    object->name = json.value(QLatin1String("name")).toString();
    // Messages quote the name read just above, so an object without a name is reported with empty
    // quotes.
    auto fail = [&](const QString& what) {
        *error = QStringLiteral("object \"%1\": %2").arg(object->name, what);
        return false;
    };
    if (object->name.isEmpty())
        return fail(QStringLiteral("no name"));
    if (!readKind(json.value(QLatin1String("kind")).toString(), &object->kind))
        return fail(QStringLiteral("unknown kind"));
    if (!readRect(json.value(QLatin1String("rect")), &object->rect))
        return fail(QStringLiteral("bad rectangle"));

    // Only memos and charts take a style, and that style must exist in the table. Their own
    // "align" and "color" keys then override what the style gave.
    if (object->kind == ReportObjectKind::Memo || object->kind == ReportObjectKind::Chart) {
        object->style = json.value(QLatin1String("style")).toString();
        if (!styles.contains(object->style))
            return fail(QStringLiteral("unknown style"));
        const Style& style = styles[object->style];
        object->font = style.font;
        object->color = style.color;
        object->alignment = style.alignment;
        if (json.contains(QLatin1String("align")) &&
            !readAlignment(json.value(QLatin1String("align")).toString(), &object->alignment))
            return fail(QStringLiteral("bad alignment"));
        if (json.contains(QLatin1String("color"))) {
            object->color = QColor(json.value(QLatin1String("color")).toString());
            if (!object->color.isValid())
                return fail(QStringLiteral("bad colour"));
        }
        object->text = json.value(QLatin1String("text")).toString();
    }
    // A picture needs "fit" to be natural or stretch. There is no default, so a missing fit fails.
    // The picture path itself is taken without a check.
    if (object->kind == ReportObjectKind::Picture) {
        object->pictureFile = json.value(QLatin1String("picture")).toString();
        const QString fit = json.value(QLatin1String("fit")).toString();
        if (fit == QLatin1String("natural"))
            object->fit = ReportPictureFit::Natural;
        else if (fit == QLatin1String("stretch"))
            object->fit = ReportPictureFit::Stretch;
        else
            return fail(QStringLiteral("bad picture fit"));
    }
    // An object the filling shows only on request starts hidden.
    if (json.contains(QLatin1String("visible"))) {
        // When present, "visible" must be a JSON boolean; when it is absent, the object keeps its
        // default of true.
        if (!json.value(QLatin1String("visible")).isBool())
            return fail(QStringLiteral("bad visibility"));
        object->visible = json.value(QLatin1String("visible")).toBool();
    }
    // The frame colour is read for every kind, not only for lines and rectangles.
    if (json.contains(QLatin1String("frame"))) {
        object->frameColor = QColor(json.value(QLatin1String("frame")).toString());
        if (!object->frameColor.isValid())
            return fail(QStringLiteral("bad frame colour"));
    }
    return true;
}

// Two positive numbers, such as [215.9, 279.4] for Letter; zero or a negative value is refused.
bool readMillimetrePair(const QJsonValue& value, QSizeF* size)
{
    const QJsonArray a = value.toArray();
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        return false;
    *size = QSizeF(a[0].toDouble(), a[1].toDouble());
    return size->width() > 0 && size->height() > 0;
}

} // namespace

// Searches in list order and returns the first match, so a later object with the same name is
// never found.
const ReportObject* ReportPage::object(const QString& name) const
{
    for (const ReportObject& o : objects)
        if (o.name == name)
            return &o;
    return nullptr;
}

ReportObject* ReportPage::object(const QString& name)
{
    for (ReportObject& o : objects)
        if (o.name == name)
            return &o;
    return nullptr;
}

bool ParseReportTemplate(const QByteArray& json, ReportTemplate* report, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Any text whose top level is not a JSON object ends here, with the parser's message as the
    // reason.
    if (!document.isObject()) {
        *error = parseError.errorString();
        return false;
    }
    const QJsonObject root = document.object();
    ReportTemplate result;
    result.name = root.value(QLatin1String("name")).toString();
    result.description = root.value(QLatin1String("description")).toString();

    QHash<QString, Style> styles;
    // Styles are read before the pages so objects can refer to them. Without a "styles" key the
    // table is empty, and then every memo or chart fails with an unknown style.
    const QJsonObject styleTable = root.value(QLatin1String("styles")).toObject();
    for (auto it = styleTable.begin(); it != styleTable.end(); ++it) {
        Style style;
        if (!readStyle(it.value().toObject(), &style)) {
            *error = QStringLiteral("style \"%1\" is not valid").arg(it.key());
            return false;
        }
        styles.insert(it.key(), style);
    }

    // A missing or empty page list is refused, so a parsed template always has at least one page.
    const QJsonArray pages = root.value(QLatin1String("pages")).toArray();
    if (pages.isEmpty()) {
        *error = QStringLiteral("no pages");
        return false;
    }
    for (const QJsonValue& pageValue : pages) {
        const QJsonObject pageJson = pageValue.toObject();
        ReportPage page;
        page.name = pageJson.value(QLatin1String("name")).toString();
        const QJsonArray margins = pageJson.value(QLatin1String("margins")).toArray();
        if (!readMillimetrePair(pageJson.value(QLatin1String("paper")), &page.paperSize) ||
            margins.size() != 4) {
            *error = QStringLiteral("page \"%1\": bad paper size or margins").arg(page.name);
            return false;
        }
        // QMarginsF takes the four values as left, top, right, bottom.
        page.margins = QMarginsF(margins[0].toDouble(), margins[1].toDouble(), margins[2].toDouble(),
                                 margins[3].toDouble());
        // Objects are kept in file order, which is the order they are drawn in. A page without an
        // "objects" key simply has no objects.
        for (const QJsonValue& objectValue : pageJson.value(QLatin1String("objects")).toArray()) {
            ReportObject object;
            if (!readObject(objectValue.toObject(), styles, &object, error))
                return false;
            page.objects.append(object);
        }
        result.pages.append(page);
    }
    *report = result;
    return true;
}

ReportTemplate LoadEnergyReportTemplate()
{
    // The resource never changes while the program runs: it is read once and
    // every caller gets its own copy.
    static const ReportTemplate loaded = [] {
        initReportResources();
        ReportTemplate report;
        // The lambda runs only on the first call; the resulting template, possibly without pages,
        // is what every later call copies.
        QFile file(QStringLiteral(":/report/EnergyReport.json"));
        QString error;
        if (!file.open(QIODevice::ReadOnly))
            error = file.errorString();
        else if (!ParseReportTemplate(file.readAll(), &report, &error))
            report = ReportTemplate();
        // Both failures, opening and parsing, end here with a warning and an empty template.
        if (!error.isEmpty())
            qWarning("The report template cannot be read: %s", qPrintable(error));
        return report;
    }();
    return loaded;
}

// Computed on the first call only, so a font installed while the program runs is not noticed.
QString ReportFontFamily()
{
    // Asked of the font database by exact family name: font matching would
    // answer "Arial" with whatever it substitutes for it.
    static const QString family = QFontDatabase::families().contains(QStringLiteral("Arial"))
                                      ? QStringLiteral("Arial")
                                      : QStringLiteral("Liberation Sans");
    return family;
}
