#pragma once

#include <QStringList>
#include <QWidget>

// The splash shown while the forms are created: a white window without border
// or title holding one 570 x 180 picture. Creating it collects the project
// file named on the command line.
class TLOADING : public QWidget
{
public:
    // `arguments` are the command-line arguments without the program name.
    explicit TLOADING(const QStringList& arguments, QWidget* parent = nullptr);
};

// CommandLineFile := the arguments joined with single blanks (a path with a
// blank that arrives split in two is put back together);
// CommandLineFileExists := it names an existing file.
void CollectCommandLine(const QStringList& arguments);
