/*
 * Obtains a PipeWire stream of one monitor from the desktop portal over D-Bus. OpenScreenCast
 * probes the portal's properties, then Handshake creates a session, selects the source, starts the
 * cast and opens the PipeWire remote, each step needing the session or the answer of the one
 * before. The first three go through Ask, which pairs a method call with the Response signal that
 * follows it. The Portal struct carries the bus, session and capabilities between the steps, and
 * CastOffer collects the outcome, with the first failure ending the sequence.
 */
#include "platform/portal/ScreenCastPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "platform/portal/PortalRequest.h"

namespace portal {

namespace {

const char* kService = "org.freedesktop.portal.Desktop";
const char* kPath = "/org/freedesktop/portal/desktop";
const char* kScreenCast = "org.freedesktop.portal.ScreenCast";

// Answers within this long, except Start, where a person may be choosing.
constexpr int kQuickMs = 5000;
constexpr int kChoiceMs = 120000;

// Unsigned, so that QVariant sends them as D-Bus type u, which the portal's options expect; a
// plain int would go out as type i.
constexpr unsigned kSourceMonitor = 1;
constexpr unsigned kCursorHidden = 1;
constexpr unsigned kCursorMetadata = 4;
constexpr unsigned kPersistUntilRevoked = 2;

struct Portal {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusObjectPath session;
    int version = 0;
    unsigned cursorModes = 0;
};

// Gives an invalid QVariant when the call fails, which later conversions turn into 0. The reply's
// one argument is itself a D-Bus variant, hence the second unwrapping.
QVariant Property(Portal& p, const char* name) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
    call << QString(kScreenCast) << QString(name);
    QDBusMessage reply = p.bus.call(call, QDBus::Block, kQuickMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// Calls a request-returning method and waits for its Response; 0 is success.
unsigned Ask(Portal& p, const char* method, QList<QVariant> args, QVariantMap options, int timeoutMs,
             QVariantMap* results, std::string* error) {
    // The same token must go into the options and into PortalRequest: the portal builds the
    // request's object path from it, and the subscription listens on that path.
    QString token = NewToken();
    options["handle_token"] = token;
    args << options;
    PortalRequest request(p.bus, token);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, method);
    call.setArguments(args);
    QDBusMessage reply = p.bus.call(call, QDBus::Block, kQuickMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *error = std::string(method) + ": " + reply.errorMessage().toStdString();
        return 2;
    }
    // The reply above only acknowledges the call, so the answer has a time limit of its own. The
    // whole step can block for kQuickMs plus timeoutMs.
    unsigned response = request.Wait(timeoutMs);
    if (response == 1) *error = "the screen cast was refused";
    else if (response != 0) *error = std::string(method) + " failed";
    *results = request.Results();
    return response;
}

// Leaves *a and *b as they were when v holds no D-Bus structure, so a stream without a position
// stays at 0, 0.
void ReadPair(const QVariant& v, int* a, int* b) {
    if (!v.canConvert<QDBusArgument>()) return;
    const QDBusArgument arg = v.value<QDBusArgument>();
    arg.beginStructure();
    arg >> *a >> *b;
    arg.endStructure();
}

// streams: a(ua{sv}); the first one is the monitor chosen.
bool ReadStream(const QVariant& streams, CastOffer* offer) {
    if (!streams.canConvert<QDBusArgument>()) return false;
    const QDBusArgument arg = streams.value<QDBusArgument>();
    bool found = false;
    arg.beginArray();
    while (!arg.atEnd()) {
        uint node = 0;
        QVariantMap props;
        arg.beginStructure();
        arg >> node >> props;
        arg.endStructure();
        // Later streams are still read, though not kept, because the loop ends only once the
        // argument has been walked to the end of its array.
        if (found) continue;
        found = true;
        offer->node = node;
        ReadPair(props.value("position"), &offer->x, &offer->y);
        ReadPair(props.value("size"), &offer->width, &offer->height);
    }
    arg.endArray();
    return found;
}

bool OpenRemote(Portal& p, CastOffer* offer) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, "OpenPipeWireRemote");
    call << QVariant::fromValue(p.session) << QVariantMap{};
    QDBusMessage reply = p.bus.call(call, QDBus::Block, kQuickMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        offer->error = "OpenPipeWireRemote: " + reply.errorMessage().toStdString();
        return false;
    }
    // The descriptor object closes its own copy.
    auto fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
    // The duplicate outlives the reply and belongs to whoever receives the offer. It is numbered 3
    // or higher, clear of the standard streams, and is not inherited by programs this process
    // executes.
    offer->pipewireFd = fd.isValid() ? fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
    if (offer->pipewireFd < 0) offer->error = "no PipeWire remote";
    return offer->pipewireFd >= 0;
}

bool Handshake(Portal& p, const std::string& restoreToken, CastOffer* offer) {
    QVariantMap results;
    if (Ask(p, "CreateSession", {}, {{"session_handle_token", NewToken()}}, kQuickMs, &results, &offer->error) != 0)
        return false;
    // Stored before the next step, so that OpenScreenCast can close the session if a later one
    // fails.
    p.session = QDBusObjectPath(results.value("session_handle").toString());
    QVariantMap select{{"types", kSourceMonitor}, {"multiple", false}};
    // Metadata is preferred to a hidden cursor. Available modes 7 contain 4, so metadata is asked
    // for; 3 contains only 1 of the two, so the cursor is hidden; with 2 neither is offered and
    // the option is left out.
    offer->cursorMetadata = (p.cursorModes & kCursorMetadata) != 0;
    if (p.cursorModes & (kCursorMetadata | kCursorHidden))
        select["cursor_mode"] = offer->cursorMetadata ? kCursorMetadata : kCursorHidden;
    // The persistence options came with version 4 of the interface; with an older portal no token
    // is sent.
    if (p.version >= 4) {
        select["persist_mode"] = kPersistUntilRevoked;
        if (!restoreToken.empty()) select["restore_token"] = QString::fromStdString(restoreToken);
    }
    if (Ask(p, "SelectSources", {QVariant::fromValue(p.session)}, select, kQuickMs, &results, &offer->error) != 0)
        return false;
    if (Ask(p, "Start", {QVariant::fromValue(p.session), QString()}, {}, kChoiceMs, &results, &offer->error) != 0)
        return false;
    if (!ReadStream(results.value("streams"), offer)) {
        offer->error = "the portal offered no stream";
        return false;
    }
    offer->restoreToken = results.value("restore_token").toString().toStdString();
    // Opened last, so a failure in any earlier step leaves no descriptor to close.
    return OpenRemote(p, offer);
}

}  // namespace

CastOffer OpenScreenCast(const std::string& restoreToken) {
    CastOffer offer;
    Portal p;
    if (!p.bus.isConnected()) {
        offer.error = "no session bus";
        return offer;
    }
    // Reading the version doubles as the test for a portal that supports screen casts.
    QVariant version = Property(p, "version");
    if (!version.isValid()) {
        offer.error = "no screen-cast portal";
        return offer;
    }
    p.version = version.toInt();
    p.cursorModes = Property(p, "AvailableCursorModes").toUInt();
    offer.ok = Handshake(p, restoreToken, &offer);
    // The session stays open as long as the bus connection does; nothing to close on success.
    if (!offer.ok && !p.session.path().isEmpty()) {
        // The path is empty until CreateSession has succeeded, so only a session that exists is
        // closed here.
        QDBusMessage close = QDBusMessage::createMethodCall(kService, p.session.path(),
                                                            "org.freedesktop.portal.Session", "Close");
        p.bus.call(close, QDBus::Block, kQuickMs);
    }
    return offer;
}

}  // namespace portal
