/*
 * Records in the global state the project path given on the command line and whether it names an
 * existing file rather than a folder.
 */
#include "app/CommandLineFile.h"

#include "common/GlobalState.h"

#include <QFileInfo>

void CollectCommandLine(const QStringList& arguments)
{
    GlobalState& g = globalState();
    g.CommandLineFileExists = false;
    if (!arguments.isEmpty())
        g.CommandLineFile = arguments.join(QLatin1Char(' '));
    // A folder is no project file.
    if (!g.CommandLineFile.isEmpty() && QFileInfo(g.CommandLineFile).isFile())
        g.CommandLineFileExists = true;
}
