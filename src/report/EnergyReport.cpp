/*
 * Fills the objects of the energy report template from the analysis form's texts and a
 * ReportOptions snapshot. PrepareEnergyReport loads the template, walks every object of every page
 * and passes each to EnergyReportBeforePrint. That function picks a handler by the object's name:
 * fixed names get dealer texts, titles, the customer block, the logo or the savings chart, and any
 * other name is looked up in the ValueRules table. ReportOptionsFromProgram builds the options
 * from the program properties and globalState(), and the savings chart also reads globalState()
 * directly, so the global state must hold the last calculation when a report is prepared.
 */
#include "report/EnergyReport.h"

#include "analysis/AnalysisTexts.h"
#include "analysis/EnergyCalculation.h"
#include "analysis/SavingsChart.h"
#include "common/GlobalState.h"
#include "properties/ProgramOptions.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// How a value object joins the analysis form's texts: the value of control
// `value` and either the unit label `unit` or a fixed unit text, with the
// currency placed before the amount where the report shows money.
struct ValueRule
{
    // Exact name of the report object that this rule fills.
    const char* object;
    // Name of the text in AnalysisTexts that supplies the value.
    const char* value;
    const char* unit;      // unit label, or null
    const char* fixedUnit; // unit text, when there is no unit label
    // True puts the unit before the value: unit U and value V give "U V" instead of "V U".
    bool unitFirst;
};

// Searched from the top, and the first rule whose object matches wins. Each object name appears
// only once, so the order of the rules does not change the result.
constexpr ValueRule ValueRules[] = {
    {"N001", "A102", "A102Ext", nullptr, false},
    {"N002", "A101", "A101Ext", nullptr, false},
    {"N003", "A103", "A103Ext", nullptr, false},
    {"N004", "A110", "A110Ext", nullptr, false},
    {"N005", "A111", "A111Ext", nullptr, false},
    {"N006", "A112", "A112Ext", nullptr, false},
    {"N007", "A114", nullptr, "C/H", false},
    {"N008", "A113", "A113Ext", nullptr, false},
    {"N009", "A105", "A105Ext", nullptr, false},
    {"N010", "A106", "A106Ext", nullptr, false},
    {"N011", "A104", "A104Ext", nullptr, true},
    {"N012", "A108", "A108Ext", nullptr, false},
    {"N013", "A109", "A109Ext", nullptr, true},
    {"N014", "A120", "A120Ext", nullptr, true},
    {"N015", "A115", "A115Ext", nullptr, false},
    {"L001", "L001", "L001E", nullptr, false},
    {"L002", "L002", nullptr, "CPD", false},
    {"L003", "L003", "L003E", nullptr, false},
    {"L004", "L004", nullptr, "CPD", false},
    {"L005", "L005", "L005E", nullptr, false},
    {"L006", "L006", nullptr, "CPH", false},
    {"L007", "L007", nullptr, "Ft/H", false},
    {"L008", "L008", nullptr, "Ft/s", false},
    {"L009", "L009", "L009E", nullptr, false},
    {"P001", "P001", "P001E", nullptr, false},
    {"P002", "P002", "P002E", nullptr, false},
    {"P003", "P003", "P003E", nullptr, false},
    {"P004", "P004", "P004E", nullptr, false},
    {"P005", "P005", "P005E", nullptr, false},
    {"P006", "P006", "P006E", nullptr, false},
    {"P007", "P007", nullptr, "Hr/Y", false},
    {"P008", "P008", "P008E", nullptr, false},
    {"P009", "P009", "P009E", nullptr, false},
    {"P010", "P010", "P010E", nullptr, false},
    {"P011", "P011", "P011E", nullptr, false},
    // All four car-spread times take the unit of the first.
    {"K001", "K001", "K001E", nullptr, false},
    {"K002", "K002", "K001E", nullptr, false},
    {"K003", "K003", "K001E", nullptr, false},
    {"K004", "K004", "K001E", nullptr, false},
    {"M003", "M003", "M003E", nullptr, true},
};

// Converts the table's Latin-1 literals to QString for lookups in AnalysisTexts.
QString name(const char* text)
{
    return QString::fromLatin1(text);
}

// Returns true when a rule or a payback name matched. EnergyReportBeforePrint ignores the result,
// so an unmatched object keeps its template text.
bool fillValue(ReportObject& sender, const AnalysisTexts& texts)
{
    for (const ValueRule& rule : ValueRules) {
        if (sender.name != QLatin1String(rule.object))
            continue;
        const QString value = texts.text(name(rule.value));
        // A rule with a unit label reads the unit from the texts; otherwise the fixed text is used
        // as it stands.
        const QString unit = rule.unit ? texts.text(name(rule.unit)) : name(rule.fixedUnit);
        // An empty value or unit still leaves the space: rule N007 with an empty A114 gives "
        // C/H".
        sender.text = rule.unitFirst ? unit + QLatin1Char(' ') + value : value + QLatin1Char(' ') + unit;
        return true;
    }
    // The payback texts stand alone: they carry their own words.
    if (sender.name == QLatin1String("M004") || sender.name == QLatin1String("M005")) {
        // Checked only after the table, so a rule that named these objects would take precedence.
        sender.text = texts.text(sender.name);
        return true;
    }
    return false;
}

// The customer block: one line per item that has a text, each ended by a
// carriage return, appended to what the memo already holds.
QString customerBlock(const QString& start, const AnalysisTexts& texts)
{
    // The template's own memo text comes first, so a heading placed in the template stays above
    // the customer lines.
    QString block = start;
    auto add = [&block](const QString& line) {
        if (!line.isEmpty())
            block += line + QLatin1Char('\r');
    };
    add(texts.text(QStringLiteral("Companyfor")));
    const QString person = texts.text(QStringLiteral("PREPFOR"));
    const QString title = texts.text(QStringLiteral("Titlefor"));
    // The title is used only as a prefix to the person's name; a title with no person is dropped.
    if (!person.isEmpty())
        add(title.isEmpty() ? person : title + QLatin1Char(' ') + person);
    add(texts.text(QStringLiteral("AddressFor")));
    add(texts.text(QStringLiteral("ZipFor")));
    add(texts.text(QStringLiteral("CountryFor")));
    const QString telephone = texts.text(QStringLiteral("Telfor"));
    const QString fax = texts.text(QStringLiteral("Faxfor"));
    // Telephone and fax share one line when both exist, e.g. "Tel: 123 / Fax: 456".
    if (!telephone.isEmpty() && !fax.isEmpty())
        add(QStringLiteral("Tel: ") + telephone + QStringLiteral(" / ") + QStringLiteral("Fax: ") + fax);
    else if (!telephone.isEmpty())
        add(QStringLiteral("Tel: ") + telephone);
    else if (!fax.isEmpty())
        add(QStringLiteral("Fax: ") + fax);
    return block;
}

// On the early return the object keeps the picture and visibility it has in the template.
void fillCompanyLogo(ReportObject& sender, const ReportOptions& options)
{
    // On letterhead paper the logo is already printed; without a custom logo
    // the maker's stays.
    if (!options.useCustomLogo || options.preprintedLetterhead)
        return;
    QImage image;
    if (QFileInfo(options.logoFileName).isFile()) {
        QImageReader reader(options.logoFileName);
        // Applies the image's orientation metadata, so a rotated photo appears upright.
        reader.setAutoTransform(true);
        image = reader.read();
    }
    // A missing or unreadable file hides the logo; the report goes on
    // without a message.
    sender.picture = image;
    sender.visible = !image.isNull();
}

// The chart and its summary show the figures of the last calculation; when
// it stopped there are none, and the chart says so in place of its lines.
void fillSavingsChart(ReportObject& sender, const AnalysisTexts& texts, const ReportOptions& options)
{
    // When the chart is switched off, the object is hidden and no figures are computed.
    sender.visible = options.showSavingsChart;
    if (!sender.visible)
        return;
    const GlobalState& g = globalState();
    // True only when the note text is empty. SavingsChartFor receives it so that it knows whether
    // any figures exist.
    const bool calculated = texts.text(CalculationNoteName).isEmpty();
    const SavingsChartData data = SavingsChartFor(g.Inputs, g.Results, calculated, g.CurrencySymbol);
    // The object's kind, not its name, decides what it gets: a Chart gets the data, and any other
    // kind gets the summary lines joined by spaces.
    if (sender.kind == ReportObjectKind::Chart)
        sender.chart = data;
    else
        sender.text = SavingsSummary(data).join(QLatin1Char(' '));
}

} // namespace

// Reads globalState() at call time, so later changes to the global state do not reach an options
// value that was already built.
ReportOptions ReportOptionsFromProgram(const ProgramOptions& options)
{
    const GlobalState& g = globalState();
    ReportOptions result;
    result.companyInfo = options.controls().CompanyInfo;
    result.preparedBy = options.controls().PRBY;
    result.showCustomerInfo = g.ShowCustomerInfo;
    result.showTitle = g.ShowTitle;
    result.useCustomLogo = g.UseCustomLogo;
    result.preprintedLetterhead = g.PreprintedLetterhead;
    result.logoFileName = LogoFileName();
    result.analysisKind = g.AnalysisKind;
    result.printTitle = g.PrintTitle;
    result.fanPrintTitle = g.FanPrintTitle;
    result.showSavingsChart = g.ShowSavingsChart;
    return result;
}

// Name checks run in this order, and any name not listed falls through to fillValue.
void EnergyReportBeforePrint(ReportObject& sender, const AnalysisTexts& texts, const ReportOptions& options)
{
    const QString& n = sender.name;
    if (n == QLatin1String("MAIN_LOGO"))
        sender.visible = options.showTitle;
    else if (n == QLatin1String("COMPANY_INFO_FIELD"))
        sender.text = options.companyInfo;
    else if (n == QLatin1String("PREPBY_INFO_FIELD"))
        sender.text = options.preparedBy;
    else if (n == QLatin1String("COMPANY_LOGO_FIELD"))
        fillCompanyLogo(sender, options);
    else if (n == QLatin1String("PROJECT_NO_FIELD"))
        sender.text = texts.text(QStringLiteral("PROJECTNAME"));
    else if (n == QLatin1String("PRINT_TITLE_FIELD"))
        sender.text = options.analysisKind == 1 ? options.fanPrintTitle : options.printTitle;
    else if (n == QLatin1String("PRINT_TITLE_FIELD2"))
        sender.text = options.printTitle;
    else if (n == QLatin1String("CUSTOMER_INFO_FIELD")) {
        // With customer info off, the memo keeps its template text unchanged.
        if (options.showCustomerInfo)
            sender.text = customerBlock(sender.text, texts);
    } else if (n == QLatin1String("TO_Field") || n == QLatin1String("SHAPE2"))
        sender.visible = options.showCustomerInfo;
    else if (n == QLatin1String("SAVINGS_CHART") || n == QLatin1String("SAVINGS_SUMMARY"))
        fillSavingsChart(sender, texts, options);
    else
        fillValue(sender, texts);
}

// Loads the template on every call, so each report starts from its template text.
PreparedReport PrepareEnergyReport(const AnalysisTexts& texts, const ReportOptions& options)
{
    const ReportTemplate report = LoadEnergyReportTemplate();
    PreparedReport prepared;
    prepared.name = report.name;
    prepared.pages = report.pages;
    for (int i = 0; i < prepared.pages.size(); ++i) {
        // Page numbers start at 1: the page at index 0 gets "1".
        const QString number = QString::number(i + 1);
        for (ReportObject& object : prepared.pages[i].objects) {
            EnergyReportBeforePrint(object, texts, options);
            // Runs after the fill hook, so a "[Page#]" that the hook put into the text is replaced
            // too. Only Memo objects are searched.
            if (object.kind == ReportObjectKind::Memo)
                object.text.replace(QLatin1String("[Page#]"), number);
        }
    }
    return prepared;
}
