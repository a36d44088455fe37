#pragma once

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QUrl;

namespace velmio {

class ManualAddressPanel;
class ProviderContainer;

// The screen at "/login": one button that signs in through the identity provider
// in the system browser. It never navigates: the new session moves the router on.
// While the browser has the sign-in, the user can cancel it here, since a browser
// cannot tell us that its tab was closed.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString errorMessage() const;

protected:
    // Enter presses the focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> login();
    void cancel();
    void setLoading(bool loading);
    void setError(const std::optional<QString>& message);
    void showManualAddress(const QUrl& address);
    void hideManualAddress();

    ProviderContainer& m_container;
    QPushButton* m_button;
    QPushButton* m_cancel;
    QLabel* m_waiting;
    QLabel* m_error;
    ManualAddressPanel* m_manualAddress;
    bool m_loading = false;
    quint64 m_attempt = 0; // the sign-in whose outcome this screen still shows
};

} // namespace velmio
