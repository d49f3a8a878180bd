#include "platform/portal/ScreenCastPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include "platform/portal/PortalRequest.h"

namespace portal {

namespace {

const char* kService = "org.freedesktop.portal.Desktop";
const char* kPath = "/org/freedesktop/portal/desktop";
const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
const char* kSession = "org.freedesktop.portal.Session";

constexpr unsigned kSourceMonitor = 1;
constexpr unsigned kCursorHidden = 1;
constexpr unsigned kCursorMetadata = 4;
constexpr unsigned kPersistUntilRevoked = 2;
constexpr int kAnswerAfterCloseMs = 500;

// Leaves *a and *b as they were when v holds no D-Bus structure, so a stream without a position
// stays at 0, 0.
void ReadPair(const QVariant& v, int* a, int* b) {
    if (!v.canConvert<QDBusArgument>()) return;
    const QDBusArgument arg = v.value<QDBusArgument>();
    arg.beginStructure();
    arg >> *a >> *b;
    arg.endStructure();
}

// streams: a(ua{sv}), a monitor each.
std::vector<StreamOffer> ReadStreams(const QVariant& streams) {
    std::vector<StreamOffer> out;
    if (!streams.canConvert<QDBusArgument>()) return out;
    const QDBusArgument arg = streams.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        StreamOffer s;
        QVariantMap props;
        arg.beginStructure();
        arg >> s.node >> props;
        arg.endStructure();
        ReadPair(props.value("position"), &s.x, &s.y);
        ReadPair(props.value("size"), &s.width, &s.height);
        out.push_back(s);
    }
    arg.endArray();
    return out;
}

}  // namespace

CastHandshake::CastHandshake(std::string restoreToken, std::function<void(CastOffer)> done,
                             std::function<void()> ended)
    : m_restoreToken(std::move(restoreToken)), m_done(std::move(done)), m_ended(std::move(ended)) {
    if (!m_bus.isConnected()) {
        Finish(false, "no session bus");
        return;
    }
    // A portal that quits leaves its requests unanswered for ever.
    m_watcher = std::make_unique<QDBusServiceWatcher>(kService, m_bus, QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (!m_finished) Finish(false, "the portal went away");
        else if (m_streaming && m_ended) m_ended();
    });
    Property("version", [this](const QVariant& v) { OnVersion(v); });
}

CastHandshake::~CastHandshake() {
    delete m_request.data();
    for (StreamOffer& st : m_offer.streams)
        if (st.pipewireFd >= 0) ::close(st.pipewireFd);
    CloseSession();
}

void CastHandshake::Property(const char* name, std::function<void(const QVariant&)> next) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
    call << QString(kScreenCast) << QString(name);
    CallAsync(m_bus, call, this, [next = std::move(next)](const QDBusMessage& reply) {
        bool ok = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
        next(ok ? reply.arguments().first().value<QDBusVariant>().variant() : QVariant());
    });
}

// Calls a request-returning method; its Response goes on to next, a refusal or failure ends.
void CastHandshake::Ask(const char* method, QList<QVariant> args, QVariantMap options,
                        void (CastHandshake::*next)(const QVariantMap&)) {
    QString token = NewToken();
    options["handle_token"] = token;
    args << options;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, method);
    call.setArguments(args);
    // The request that answered is still on the stack of its queued answer.
    if (m_request) m_request->deleteLater();
    std::string name = method;
    m_request = new PortalRequest(m_bus, token, call,
                                  [this, name, next](unsigned response, const QVariantMap& results, const QString& error) {
                                      if (m_finished) return;
                                      if (response == 0) return (this->*next)(results);
                                      m_offer.refused = response == 1;
                                      Finish(false, response == 1 ? "the screen cast was refused"
                                                    : error.isEmpty() ? name + " failed"
                                                                      : name + ": " + error.toStdString());
                                  });
    m_request->setParent(this);
}

void CastHandshake::OnVersion(const QVariant& version) {
    if (!version.isValid()) return Finish(false, "no screen-cast portal");
    m_version = version.toInt();
    Property("AvailableCursorModes", [this](const QVariant& v) { OnCursorModes(v); });
}

void CastHandshake::OnCursorModes(const QVariant& modes) {
    m_cursorModes = modes.toUInt();
    QString token = NewToken();
    // Known before the answer, so that an ask given up on closes the session it made.
    m_session = QDBusObjectPath(SessionPath(m_bus, token));
    Ask("CreateSession", {}, {{"session_handle_token", token}}, &CastHandshake::OnCreated);
}

void CastHandshake::OnCreated(const QVariantMap& results) {
    m_session = QDBusObjectPath(results.value("session_handle").toString());
    m_bus.connect(kService, m_session.path(), kSession, "Closed", this, SLOT(OnSessionClosed(QVariantMap)));
    // Every monitor the user shares, each placed where the portal says.
    QVariantMap select{{"types", kSourceMonitor}, {"multiple", true}};
    // The pointer as metadata gives its place with every frame; hidden keeps it out of the
    // pictures. Either beats a pointer drawn into them.
    if (m_cursorModes & kCursorMetadata) select["cursor_mode"] = kCursorMetadata;
    else if (m_cursorModes & kCursorHidden) select["cursor_mode"] = kCursorHidden;
    if (m_version >= 4) {
        select["persist_mode"] = kPersistUntilRevoked;
        if (!m_restoreToken.empty()) select["restore_token"] = QString::fromStdString(m_restoreToken);
    }
    Ask("SelectSources", {QVariant::fromValue(m_session)}, select, &CastHandshake::OnSelected);
}

void CastHandshake::OnSelected(const QVariantMap&) {
    Ask("Start", {QVariant::fromValue(m_session), QString()}, {}, &CastHandshake::OnStarted);
}

void CastHandshake::OnStarted(const QVariantMap& results) {
    m_offer.streams = ReadStreams(results.value("streams"));
    if (m_offer.streams.empty()) return Finish(false, "the portal offered no stream");
    m_offer.restoreToken = results.value("restore_token").toString().toStdString();
    OpenRemote(0);
}

// One remote per stream: a PipeWire connection serves one stream object of ours.
void CastHandshake::OpenRemote(std::size_t stream) {
    if (stream == m_offer.streams.size()) return Finish(true, {});
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, "OpenPipeWireRemote");
    call << QVariant::fromValue(m_session) << QVariantMap{};
    CallAsync(m_bus, call, this, [this, stream](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return Finish(false, "OpenPipeWireRemote: " + reply.errorMessage().toStdString());
        // The descriptor object closes its own copy.
        auto fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
        int own = fd.isValid() ? fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
        if (own < 0) return Finish(false, "no PipeWire remote");
        m_offer.streams[stream].pipewireFd = own;
        OpenRemote(stream + 1);
    });
}

void CastHandshake::OnSessionClosed(const QVariantMap&) {
    m_session = {};
    // A refusal's own close may come after its answer: only a cast that started can end.
    if (m_finished) {
        if (m_streaming && m_ended) m_ended();
        return;
    }
    // A backend that hears no from the user closes the session before the request's Response
    // comes, which says so: give it a moment.
    QTimer::singleShot(kAnswerAfterCloseMs, this, [this] { Finish(false, "the portal closed the session"); });
}

void CastHandshake::Finish(bool ok, const std::string& error) {
    if (m_finished) return;
    m_finished = true;
    m_streaming = ok;
    m_offer.ok = ok;
    m_offer.error = error;
    if (!ok) {
        for (StreamOffer& st : m_offer.streams)
            if (st.pipewireFd >= 0) ::close(st.pipewireFd);
        m_offer.streams.clear();
        CloseSession();
    }
    // From the event loop: the receiver may delete this object.
    QMetaObject::invokeMethod(this, [this] {
        CastOffer offer = std::move(m_offer);
        m_offer = {};
        m_done(std::move(offer));
    }, Qt::QueuedConnection);
}

void CastHandshake::CloseSession() {
    if (m_session.path().isEmpty()) return;
    m_bus.disconnect(kService, m_session.path(), kSession, "Closed", this, SLOT(OnSessionClosed(QVariantMap)));
    m_bus.send(QDBusMessage::createMethodCall(kService, m_session.path(), kSession, "Close"));
    m_session = {};
}

}  // namespace portal
