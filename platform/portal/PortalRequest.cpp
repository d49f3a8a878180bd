#include "platform/portal/PortalRequest.h"

#include <QEventLoop>
#include <QTimer>

namespace portal {

namespace {

const char* kService = "org.freedesktop.portal.Desktop";
const char* kRequest = "org.freedesktop.portal.Request";

// The request path names the caller by its unique bus name, without ':' and with '.' as '_'.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1).replace('.', '_');
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

}  // namespace

QString NewToken() {
    static unsigned counter = 0;
    return QString("orbisk%1").arg(++counter);
}

PortalRequest::PortalRequest(QDBusConnection bus, const QString& token)
    : m_bus(std::move(bus)), m_path(RequestPath(m_bus, token)) {
    m_bus.connect(kService, m_path, kRequest, "Response", this, SLOT(OnResponse(uint, QVariantMap)));
}

PortalRequest::~PortalRequest() {
    m_bus.disconnect(kService, m_path, kRequest, "Response", this, SLOT(OnResponse(uint, QVariantMap)));
}

unsigned PortalRequest::Wait(int timeoutMs) {
    if (!m_answered) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(timeoutMs);
        // Only the portal's answer is awaited here: no window exists yet to take input.
        while (!m_answered && timer.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return m_answered ? m_response : 2;
}

void PortalRequest::OnResponse(uint response, const QVariantMap& results) {
    m_answered = true;
    m_response = response;
    m_results = results;
}

}  // namespace portal
