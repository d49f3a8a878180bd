#include "platform/portal/PortalRequest.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace portal {

namespace {

const char* kService = "org.freedesktop.portal.Desktop";
const char* kRequest = "org.freedesktop.portal.Request";

// The portal's paths name the caller by its unique bus name, without ':' and with '.' as '_'.
QString PortalPath(const QDBusConnection& bus, const char* kind, const QString& token) {
    QString sender = bus.baseService().mid(1).replace('.', '_');
    return QString("/org/freedesktop/portal/desktop/%1/%2/%3").arg(kind, sender, token);
}

}  // namespace

QString SessionPath(const QDBusConnection& bus, const QString& token) { return PortalPath(bus, "session", token); }

QString NewToken() {
    static unsigned counter = 0;
    return QString("orbisk%1").arg(++counter);
}

void CallAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusMessage& reply)> done) {
    // No timeout of our own: the bus ends a call whose peer went away.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, -1), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         done(watcher->reply());
                     });
}

PortalRequest::PortalRequest(QDBusConnection bus, const QString& token, QDBusMessage call, Answer answer)
    : m_bus(std::move(bus)), m_path(PortalPath(m_bus, "request", token)), m_answer(std::move(answer)) {
    m_bus.connect(kService, m_path, kRequest, "Response", this, SLOT(OnResponse(uint, QVariantMap)));
    CallAsync(m_bus, call, this, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) Finish(2, {}, reply.errorMessage());
    });
}

PortalRequest::~PortalRequest() {
    m_bus.disconnect(kService, m_path, kRequest, "Response", this, SLOT(OnResponse(uint, QVariantMap)));
    // One given up on is ended at the portal too, which then stops asking its backend.
    if (m_answer) m_bus.send(QDBusMessage::createMethodCall(kService, m_path, kRequest, "Close"));
}

void PortalRequest::OnResponse(uint response, const QVariantMap& results) {
    Finish(response > 1 ? 2 : response, results, {});
}

// Queued, so that the answer may replace this request: it is deleted only after its slot.
void PortalRequest::Finish(unsigned response, const QVariantMap& results, const QString& error) {
    if (!m_answer) return;
    Answer answer = std::move(m_answer);
    m_answer = nullptr;
    QMetaObject::invokeMethod(this, [answer, response, results, error] { answer(response, results, error); },
                              Qt::QueuedConnection);
}

}  // namespace portal
