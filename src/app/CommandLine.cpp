#include "CommandLine.h"

#include "GlobalState.h"

#include <cstdio>

namespace {
const char* const Usage = "Usage: ksvsave [PROJECT-FILE]\n"
                          "       ksvsave --help | --version\n";
}

bool IsCommandLineMode(const QStringList& arguments)
{
    return !arguments.isEmpty() && arguments.front().startsWith(QLatin1String("--"));
}

int RunCommandLine(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    if (command == QLatin1String("--help")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::printf("%s\n", ProgramVersion);
        return 0;
    }
    std::fputs(Usage, stderr);
    return 2;
}
