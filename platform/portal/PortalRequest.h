// One portal request: the call returns at once, the answer comes later as a Response signal
// on a request object whose path the caller can predict from its handle token.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace portal {

class PortalRequest : public QObject {
    Q_OBJECT
public:
    // Subscribes before the call is made, so a quick answer is not missed.
    PortalRequest(QDBusConnection bus, const QString& token);
    ~PortalRequest() override;

    // Waits for the answer, for at most timeoutMs; 0 is success, 1 refused by the user,
    // 2 any other failure (also a timeout).
    unsigned Wait(int timeoutMs);
    const QVariantMap& Results() const { return m_results; }

private slots:
    void OnResponse(uint response, const QVariantMap& results);

private:
    QDBusConnection m_bus;
    QString m_path;
    bool m_answered = false;
    unsigned m_response = 2;
    QVariantMap m_results;
};

// A fresh token for each request and session of this process.
QString NewToken();

}  // namespace portal
