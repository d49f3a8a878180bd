// The screen-cast portal's hand-shake: a session, one monitor chosen (once, when the portal
// keeps the choice under a restore token), started, and the PipeWire remote opened. Every step
// is answered from the event loop: the user may take minutes to choose, with the window shown.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string>

class QDBusServiceWatcher;

namespace portal {

class PortalRequest;

struct CastOffer {
    bool ok = false;
    bool refused = false;     // the user said no
    std::string error;        // why not, in a few words, when !ok
    int pipewireFd = -1;      // owned by the receiver
    unsigned node = 0;        // the stream's PipeWire node
    int x = 0, y = 0;         // the stream's place on the desktop, where the portal says
    int width = 0, height = 0;
    std::string restoreToken; // to pass next time, so the user is not asked again
};

class CastHandshake : public QObject {
    Q_OBJECT
public:
    // done runs once, from the event loop. A session that started stays open while this object
    // lives; ended runs when the portal closes it (its backend or the user ended the cast).
    CastHandshake(std::string restoreToken, std::function<void(CastOffer)> done, std::function<void()> ended);
    ~CastHandshake() override;

private slots:
    void OnSessionClosed(const QVariantMap& details);

private:
    void Property(const char* name, std::function<void(const QVariant&)> next);
    void Ask(const char* method, QList<QVariant> args, QVariantMap options,
             void (CastHandshake::*next)(const QVariantMap&));
    void OnVersion(const QVariant& version);
    void OnCursorModes(const QVariant& modes);
    void OnCreated(const QVariantMap& results);
    void OnSelected(const QVariantMap& results);
    void OnStarted(const QVariantMap& results);
    void Finish(bool ok, const std::string& error);
    void CloseSession();

    QDBusConnection m_bus = QDBusConnection::sessionBus();
    std::string m_restoreToken;
    std::function<void(CastOffer)> m_done;
    std::function<void()> m_ended;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    QPointer<PortalRequest> m_request;
    QDBusObjectPath m_session;
    int m_version = 0;
    unsigned m_cursorModes = 0;
    CastOffer m_offer;
    bool m_finished = false;
};

}  // namespace portal
