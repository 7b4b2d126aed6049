#pragma once

#include "report/ReportExport.h"

#include <QDialog>

class QSpinBox;
class QVBoxLayout;

// The frame every export options dialog shares: its title and the text of
// what the export writes ("You choose the file next." added) at the top;
// the caller adds its own rows to the layout returned, then ends the dialog
// with OK and Cancel below them.
QVBoxLayout* BeginExportOptions(QDialog& dialog, const QString& objectName, const QString& title,
                                const QString& intro);
void EndExportOptions(QDialog& dialog, QVBoxLayout* layout);

// The options of an RTF, HTML, Excel or image export, asked before the target
// file: what the export writes and, for the image formats, the resolution
// (150 pixels per inch unless changed; kept from one export to the next
// while the dialog lives). OK goes on to the file chooser, Cancel (or Esc)
// ends the export.
class ExportOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExportOptionsDialog(ExportFormat format, QWidget* parent = nullptr);

    ReportExportSettings settings() const;
    void setResolution(int dpi);

private:
    QSpinBox* m_resolution = nullptr;
};
