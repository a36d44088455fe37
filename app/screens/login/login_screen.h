#pragma once

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velmio {

class ProviderContainer;

// The screen at "/login": one button that signs in through the identity provider
// in the system browser. It never navigates: the new session moves the router on.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString errorMessage() const;

private:
    QCoro::Task<> login();
    void setLoading(bool loading);
    void setError(const std::optional<QString>& message);
    void showManualAddress(const QUrl& address);

    ProviderContainer& m_container;
    QPushButton* m_button;
    QLabel* m_error;
    QLabel* m_manualAddress;
    bool m_loading = false;
};

} // namespace velmio
