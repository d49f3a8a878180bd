#include <QCoreApplication>
#include <QFileInfo>

#include "platform/Shell.h"
#include "platform/WinApp.h"

// The help file sits beside the executable, named like it with ".HLP" for its extension. None
// ships, so this usually does nothing. The executable is the one the user started: the
// launcher hands its own path over as argv[0], while the file running lies in a folder of its
// own; argv[0] alone may also be a bare name taken from the PATH.
void CWinApp::OnHelp() {
    QString module = QString::fromLocal8Bit(m_modulePath.c_str());
    if (!module.startsWith('/')) module = QCoreApplication::applicationFilePath();
    QFileInfo info(module);
    QString file = info.path() + '/' + info.completeBaseName() + QStringLiteral(".HLP");
    if (!QFileInfo(file).isFile()) return;
    ShellExecute(nullptr, "open", file.toLocal8Bit().constData(), nullptr, nullptr, SW_SHOWNORMAL);
}
