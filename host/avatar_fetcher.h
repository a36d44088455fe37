#pragma once

#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>

namespace velmio::host {

// Downloads a notification's avatar within a time limit. Whatever happens (an error, a
// slow or oversized answer, a picture that does not decode) the callback runs once, with
// a null image when there is no picture, so the notification is never held back.
class AvatarFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;

    explicit AvatarFetcher(std::chrono::milliseconds limit = std::chrono::seconds(3),
                           QObject* parent = nullptr);

    void fetch(const QUrl& url, std::function<void(QImage)> done);

private:
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_limit;
};

} // namespace velmio::host
