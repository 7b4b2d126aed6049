#pragma once

class AnalysisTexts;

// The unit captions beside the analysis form's entry fields (A101Ext ..
// A120Ext) and result labels (L001E .. M003E), as the form shows them once it
// is shown: the fixed ones, and the power unit and currency symbol of the
// global state where a caption follows them. The command-line mode fills its
// text map with these so that the report shows the units the form would.
void ShowUnitCaptions(AnalysisTexts& texts);

// Only the captions that follow the power unit (PowerInKW) and the currency
// symbol (CurrencySymbol): A104Ext, A105Ext, A108Ext, A109Ext, A120Ext, and
// the motor power of the results, P008E with its caption P008Caption
// ("Total Fan Motor HP:" or "Total Fan Motor kW:").
void ShowDynamicUnitCaptions(AnalysisTexts& texts);
