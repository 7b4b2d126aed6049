/*
 * Fills an AnalysisTexts map with the unit captions shown beside entry fields and result labels.
 * ShowUnitCaptions writes each pair of the fixed table in table order and then calls
 * ShowDynamicUnitCaptions. ShowDynamicUnitCaptions sets the captions that depend on the global
 * state's PowerInKW flag and currency symbol. It can also be called on its own to set only those
 * captions.
 */
#include "analysis/UnitCaptions.h"

#include "analysis/AnalysisTexts.h"
#include "common/GlobalState.h"

namespace {

// A caption name paired with its text, both Latin-1 literals that are converted to QString only
// when written.
struct Caption
{
    const char* name;
    const char* text;
};

// The captions that never change. Those of the currency and power fields are
// set by ShowDynamicUnitCaptions.
constexpr Caption FixedCaptions[] = {
    {"A101Ext", "Hours"},    {"A102Ext", "Days"},
    {"A103Ext", "Cars"},     {"A106Ext", "%"},
    {"A107Ext", "%"},        {"A110Ext", "Hours"},
    {"A111Ext", "Cars"},     {"A112Ext", "Feet"},
    {"A113Ext", "Feet"},     {"A114Ext", "Cars / Hour"},
    {"A115Ext", "%"},        {"A116Ext", "%"},
    {"A117Ext", "%"},        {"A118Ext", "%"},
    {"A119Ext", "%"},        {"L001E", "Min."},
    {"L002E", "Cars/Day"},   {"L003E", "Min."},
    {"L004E", "Cars/Day"},   {"L005E", "Feet"},
    {"L006E", "Cars/Hour"},  {"L007E", "Feet/Hour"},
    {"L008E", "Feet/Sec."},  {"L009E", "sec."},
    {"K001E", "Sec."},       {"K002E", "Sec."},
    {"K003E", "Sec."},       {"K004E", "Sec."},
    {"P001E", "Sec."},       {"P002E", "Sec."},
    {"P003E", "Hours"},      {"P004E", "Sec."},
    {"P005E", "Hours"},      {"P006E", "%"},
    {"P007E", "Hours/Year"}, {"P009E", "kW"},
    {"P010E", "kW"},         {"P011E", "kW"},
    {"M003E", "$"},          {"M001E", "$"},
    {"M002E", "$"},
};

} // namespace

void ShowDynamicUnitCaptions(AnalysisTexts& texts)
{
    const GlobalState& g = globalState();
    // HP is used unless PowerInKW is set.
    const QString power = g.PowerInKW ? QStringLiteral("kW") : QStringLiteral("HP");
    texts.setText(QStringLiteral("A105Ext"), power);
    texts.setText(QStringLiteral("A104Ext"), g.CurrencySymbol);
    texts.setText(QStringLiteral("A109Ext"), g.CurrencySymbol);
    texts.setText(QStringLiteral("A120Ext"), g.CurrencySymbol);
    // For example, with PowerInKW false and a currency symbol of "$", A108Ext reads "$/HP".
    texts.setText(QStringLiteral("A108Ext"), g.CurrencySymbol + QLatin1Char('/') + power);
    // The motor power of the results is shown in the unit it was entered in.
    texts.setText(QStringLiteral("P008Caption"), QStringLiteral("Total Fan Motor %1:").arg(power));
    texts.setText(QStringLiteral("P008E"), power);
}

void ShowUnitCaptions(AnalysisTexts& texts)
{
    // Each entry goes through fromLatin1, so the names and texts in the table must stay Latin-1.
    for (const Caption& c : FixedCaptions)
        texts.setText(QString::fromLatin1(c.name), QString::fromLatin1(c.text));
    ShowDynamicUnitCaptions(texts);
}
