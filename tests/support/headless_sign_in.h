#pragma once

#include "services/platform/browser_opener.h"

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace velmio {
class ProviderContainer;
}

namespace velmio::test {

// Plays the system browser for sign-in tests: on the local server's login form it posts
// the account's email and password, follows nothing, reads the redirect from the 302
// Location and delivers it through the real URL hand-over, as `velmio URL` would. The
// end-of-session page is played the same way.
class HeadlessSignIn : public QObject, public BrowserOpener {
    Q_OBJECT
public:
    explicit HeadlessSignIn(QString handoverName,
                            QString email = QStringLiteral("alice@velmio.test"),
                            QString password = QStringLiteral("velmio-demo"));

    // Puts a browser for `email` into the container, with its own hand-over socket in a
    // folder of its own. Returns the browser (owned by the container).
    static HeadlessSignIn* install(ProviderContainer& container, const QString& email,
                                   const QString& socketFolder);

    QCoro::Task<bool> open(QUrl url) override;

    // A browser whose tab the user closed: opens nothing and never redirects.
    void setUnresponsive(bool unresponsive) { m_unresponsive = unresponsive; }
    void setAccount(QString email, QString password);

    const QList<QUrl>& opened() const { return m_opened; }
    // The redirects handed over (the sign-in's carries the authorisation code).
    const QList<QUrl>& redirects() const { return m_redirects; }
    int delivered() const { return m_delivered; }
    const QString& lastError() const { return m_lastError; }

Q_SIGNALS:
    void finished();

private:
    QCoro::Task<> play(QUrl url);
    QCoro::Task<QUrl> submitLoginForm(QUrl authorize);
    QCoro::Task<QUrl> followLogoutPage(QUrl page);

    QString m_handoverName;
    QString m_email;
    QString m_password;
    QNetworkAccessManager m_network;
    QList<QUrl> m_opened;
    QList<QUrl> m_redirects;
    QString m_lastError;
    int m_delivered = 0;
    bool m_unresponsive = false;
};

} // namespace velmio::test
