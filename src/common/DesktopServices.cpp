/*
 * Holds the installed desktop layer in a file-scope pointer and falls back to a console layer
 * while none is set. Error codes are turned into the system's text and reported through whichever
 * layer is current.
 */
#include "common/DesktopServices.h"

#include "common/ConsoleDesktopServices.h"

#include <cstring>

DesktopServices::~DesktopServices() = default;

namespace {
DesktopServices* g_layer = nullptr;

DesktopServices& fallback()
{
    // Built on first use and kept for the whole run.
    static ConsoleDesktopServices console;
    return console;
}
} // namespace

DesktopServices& services()
{
    return g_layer ? *g_layer : fallback();
}

DesktopServices* setServices(DesktopServices* layer)
{
    DesktopServices* previous = g_layer;
    g_layer = layer;
    return previous;
}

QString SystemErrorText(int code)
{
    // strerror_r in its GNU form returns the text; the portable form fills the buffer.
    char buffer[512] = {};
#if defined(_GNU_SOURCE) && !defined(__APPLE__)
    // The GNU form may return a static string instead of filling buffer, so its result is used.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
#else
    strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer);
#endif
}

bool ReportIOError(int code)
{
    if (code == 0)
        return false;
    services().message(MessageKind::Warning, SystemErrorText(code), MessageButton::Ok);
    return true;
}
