/*
 * Hands a file or URL to the desktop through xdg-open, refusing requests that command cannot
 * express.
 */
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstring>

#include "platform/Shell.h"
#include "platform/Trace.h"

BOOL ShellExecute(WindowImpl*, const char* verb, const char* file, const char* parameters, const char* directory,
                  int) {
    if (!file || !*file) return FALSE;
    if (verb && std::strcmp(verb, "open") != 0) return FALSE;
    // xdg-open takes only the target, with no way to pass arguments to the program it picks.
    if (parameters && *parameters) return FALSE;
    // Started detached, so the opener is nobody's child to wait for, and it outlives us.
    bool started = QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromLocal8Bit(file)},
                                           directory ? QString::fromLocal8Bit(directory) : QString());
    trace::Event("open", {static_cast<long>(std::strlen(file)), started ? 1L : 0L});
    // TRUE means only that xdg-open started, not that it found a program for the file.
    return started ? TRUE : FALSE;
}
