#include <QCoreApplication>
#include <QFileInfo>

#include "platform/Shell.h"
#include "platform/WinApp.h"

// The help file sits beside the executable, named like it with ".HLP" for its extension. None
// ships, so this usually does nothing. The executable is the file running, wherever the
// command line found it; argv[0] alone may be a bare name taken from the PATH.
void CWinApp::OnHelp() {
    QString module = QCoreApplication::applicationFilePath();
    if (module.isEmpty()) module = QString::fromLocal8Bit(m_modulePath.c_str());
    QFileInfo info(module);
    QString file = info.path() + '/' + info.completeBaseName() + QStringLiteral(".HLP");
    if (!QFileInfo(file).isFile()) return;
    ShellExecute(nullptr, "open", file.toLocal8Bit().constData(), nullptr, nullptr, SW_SHOWNORMAL);
}
