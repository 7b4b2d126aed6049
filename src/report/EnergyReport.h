#pragma once

#include "report/ReportTemplate.h"

#include <QList>
#include <QString>

class AnalysisTexts;
class ProgramOptions;

// What the energy report takes from the program properties and the
// process-wide options: the dealer's texts, which blocks appear, the logo and
// the titles.
struct ReportOptions
{
    QString companyInfo; // the "Company Address Information:" memo, lines kept
    QString preparedBy;  // the "Prepared by:" memo
    bool showCustomerInfo = false;
    bool showTitle = false;
    bool useCustomLogo = false;
    bool preprintedLetterhead = false;
    QString logoFileName;
    int analysisKind = 0; // 1 fan (dryer) analysis
    QString printTitle;
    QString fanPrintTitle;
    // Page 2 shows the savings chart and its summary beside the savings and
    // payback blocks; off, page 2 is the template's page alone.
    bool showSavingsChart = false;
};

// The options as the program holds them now: the memo texts from the
// properties' controls, the switches and titles from the global state and the
// logo from LogoFileName().
ReportOptions ReportOptionsFromProgram(const ProgramOptions& options);

// The fill hook, called once for every object of every page while the report
// is prepared. By the object's name it replaces the memo text (the analysis
// form's value joined with its unit, the customer block, the dealer texts,
// the titles), loads the custom logo, or shows or hides the object. The
// savings chart (SAVINGS_CHART) and its summary (SAVINGS_SUMMARY) take their
// figures from the inputs and results of the last calculation
// (globalState().Inputs and Results), which belong to the texts when their
// CALCNOTE is empty. Objects no rule names are left as they are. It reads the texts and the options
// only; a custom logo that is missing or not a picture hides the logo object
// without a message.
void EnergyReportBeforePrint(ReportObject& sender, const AnalysisTexts& texts, const ReportOptions& options);

// A report ready to be drawn: always exactly the template's two pages, with
// every object filled and the page numbers in place.
struct PreparedReport
{
    QList<ReportPage> pages;
    QString name;
};

// Prepares the energy report afresh from a copy of the template: calls
// EnergyReportBeforePrint for each object, then replaces "[Page#]" in every
// memo by the page's number (1, 2). Nothing of an earlier preparation stays.
PreparedReport PrepareEnergyReport(const AnalysisTexts& texts, const ReportOptions& options);
