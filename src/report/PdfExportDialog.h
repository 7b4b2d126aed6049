#pragma once

#include <QDialog>

class QCheckBox;

// The options of the PDF export, asked before the target file: whether the
// PDF is opened in the desktop's viewer once it is written. OK goes on to the
// file chooser, Cancel (or Esc) ends the export. The choice is kept from one
// export to the next while the dialog lives.
class PdfExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PdfExportDialog(QWidget* parent = nullptr);

    bool openAfterExport() const;
    void setOpenAfterExport(bool open);

private:
    QCheckBox* m_openAfterExport = nullptr;
};
