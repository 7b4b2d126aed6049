/*
 * Gives the report tests a realistic state to work from. LoadExampleTexts resets the global state,
 * builds the parameter table and reads the example project into that table. It then fills the text
 * map with the parameter values, the customer lines, fixed unit captions and, last, the
 * recalculated results. It returns false, with the file name, when the project cannot be read.
 * ExampleOptions returns fixed dealer texts with the customer block and the title graphic switched
 * on and analysis kind 1 selected.
 */
#include "ExampleReport.h"

#include "analysis/EnergyCalculation.h"
#include "common/GlobalState.h"
#include "model/ParameterTable.h"
#include "model/ProjectFile.h"
#include "support/ScriptedDesktopServices.h"

bool LoadExampleTexts(AnalysisTextMap& texts, QString* error)
{
    InitGlobalState();
    // Set explicitly so that number texts use '.' and ',', as the tests' expected strings assume
    // (for example "9,999" cars).
    globalState().DecimalSep = QLatin1Char('.');
    globalState().ThousandSep = QLatin1Char(',');
    // ReadProjectFile and the calls after it work on parameterTable().Current, so the table must
    // exist before the file is read.
    BuildParameterTable();
    // Reading the example must not ask or report anything.
    ScriptedDesktopServices services;
    const QString file = QStringLiteral(KSV_SOURCE_DIR "/examples/Example.KSVProj");
    MessageBoxProblemHandler problems;
    const ProjectFileContents contents =
        ReadProjectFile(file, parameterTable().Current, ReadMode::LoadValues, problems);
    // On failure only *error is written, so callers must pass a valid pointer and must not use
    // texts afterwards.
    if (!contents.succeeded()) {
        *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    // The values go into the table first; ShowParameterValues then copies them from the table into
    // texts, so this order is required.
    ApplyParameterValues(contents, parameterTable().Current);
    ShowParameterValues(texts, parameterTable().Current);
    for (int i = 0; i < CustomerFieldNames().size(); ++i)
        texts.setText(CustomerFieldNames().at(i), contents.infoLines[std::size_t(i)]);
    // Each caption is keyed by a control name plus "Ext" or "E", the two suffixes the report reads
    // its units from.
    const QList<QPair<QString, QString>> units = {
        {"A101Ext", "Hours"}, {"A102Ext", "Days"}, {"A103Ext", "Cars"}, {"A104Ext", "$"},
        {"A105Ext", "HP"},    {"A106Ext", "%"},    {"A108Ext", "$/HP"}, {"A109Ext", "$"},
        {"A110Ext", "Hours"}, {"A111Ext", "Cars"}, {"A112Ext", "Feet"}, {"A113Ext", "Feet"},
        {"A115Ext", "%"},     {"A120Ext", "$"},    {"L001E", "Min."},   {"L003E", "Min."},
        {"L005E", "Feet"},    {"L009E", "sec."},   {"P001E", "Sec."},   {"P002E", "Sec."},
        {"P003E", "Hours"},   {"P004E", "Sec."},   {"P005E", "Hours"},  {"P006E", "%"},
        {"P008E", "HP"},      {"P009E", "kW"},     {"P010E", "kW"},     {"P011E", "kW"},
        {"K001E", "Sec."},    {"M003E", "$"},
    };
    for (const auto& [name, unit] : units)
        texts.setText(name, unit);
    // Runs last, so the results are computed from every value and unit set above.
    Recalculate(texts);
    return true;
}

ReportOptions ExampleOptions()
{
    ReportOptions options;
    options.companyInfo = QStringLiteral("Northgate Wash Supply\n88 Mill Street\nSalem, OR 97301");
    options.preparedBy = QStringLiteral("Chris Delaney\nSales Engineer");
    options.showCustomerInfo = true;
    options.showTitle = true;
    options.analysisKind = 1;
    options.printTitle = QStringLiteral("Kestrova Energy Saving Estimator");
    options.fanPrintTitle = QStringLiteral("Kestrova Energy Saving Estimator");
    return options;
}
