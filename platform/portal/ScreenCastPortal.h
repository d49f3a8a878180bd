// The screen-cast portal's hand-shake: a session, the monitors to share chosen (once, when the
// portal keeps the choice under a restore token), started, and a PipeWire remote opened for
// each monitor's stream. Every step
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
#include <vector>

class QDBusServiceWatcher;

namespace portal {

class PortalRequest;

// One monitor shared: its stream and where the portal places it on the desktop.
struct StreamOffer {
    int pipewireFd = -1;  // owned by the receiver; a remote of its own for each stream
    unsigned node = 0;    // the stream's PipeWire node
    int x = 0, y = 0;
    int width = 0, height = 0;
};

struct CastOffer {
    bool ok = false;
    bool refused = false;     // the user said no
    std::string error;        // why not, in a few words, when !ok
    std::vector<StreamOffer> streams;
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
    void OpenRemote(std::size_t stream);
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
    bool m_streaming = false;  // finished with a started cast
};

}  // namespace portal
