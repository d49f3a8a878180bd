// One portal request: the call returns at once with the request's path, and the answer comes
// later as a Response signal on that path, which the caller can predict from its handle token.
// The answer may take minutes (a person choosing), so nothing here waits: it is a callback.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace portal {

class PortalRequest : public QObject {
    Q_OBJECT
public:
    // response: 0 success, 1 refused by the user, 2 any other failure; error names a failed call.
    using Answer = std::function<void(unsigned response, const QVariantMap& results, const QString& error)>;

    // Subscribes before the call is sent, so a quick answer is not missed; answer runs from the
    // event loop, once, and never after this object is gone.
    PortalRequest(QDBusConnection bus, const QString& token, QDBusMessage call, Answer answer);
    ~PortalRequest() override;

private slots:
    void OnResponse(uint response, const QVariantMap& results);

private:
    void Finish(unsigned response, const QVariantMap& results, const QString& error);

    QDBusConnection m_bus;
    QString m_path;
    Answer m_answer;
};

// A fresh token for each request and session of this process.
QString NewToken();

// The path the portal gives the session created with this token.
QString SessionPath(const QDBusConnection& bus, const QString& token);

// Sends a call and hands its reply to done from the event loop; nothing after context is gone.
void CallAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusMessage& reply)> done);

}  // namespace portal
