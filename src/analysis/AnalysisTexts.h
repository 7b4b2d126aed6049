#pragma once

#include <QHash>
#include <QString>

// The colour of a result text (the payback labels change theirs).
enum class TextColor
{
    Black,
    Red,
    Blue,
};

// The texts of the analysis form, reached by control name: the entry fields
// (A101 .. A120), the customer fields (PROJECTNAME, PREPFOR, ...), the unit
// captions (A105Ext, ...), the result labels (L001, P001, K001, M001 ...) and
// the caption of FLOWM. The form implements it over its widgets; the
// command-line mode and the tests use AnalysisTextMap. The calculation, the
// report and the project file see the form only through this interface.
class AnalysisTexts
{
public:
    virtual ~AnalysisTexts();

    virtual QString text(const QString& name) const = 0;
    virtual void setText(const QString& name, const QString& text) = 0;

    virtual TextColor color(const QString& name) const = 0;
    virtual void setColor(const QString& name, TextColor color) = 0;
};

// The plain implementation: a map from control name to text and colour.
// Before the first calculation every result label reads "sec.", as on the form.
class AnalysisTextMap : public AnalysisTexts
{
public:
    AnalysisTextMap();

    QString text(const QString& name) const override { return m_texts.value(name); }
    void setText(const QString& name, const QString& text) override { m_texts.insert(name, text); }
    TextColor color(const QString& name) const override { return m_colors.value(name, TextColor::Black); }
    void setColor(const QString& name, TextColor color) override { m_colors.insert(name, color); }

private:
    QHash<QString, QString> m_texts;
    QHash<QString, TextColor> m_colors;
};

// The names of the step-3 value labels in the order the form lists them:
// L001..L009, P001..P011, K001..K004, M001..M005.
const QStringList& ResultLabelNames();

// The ten customer fields in the order of the project file.
const QStringList& CustomerFieldNames();

class ParameterList;

// Fills the entry fields A101 .. A120 as the analysis form does when it is
// shown: each parameter of group A1 with its value and its decimals.
void ShowParameterValues(AnalysisTexts& texts, const ParameterList& table);
