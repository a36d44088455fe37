#pragma once

#include "theme/app_theme.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

class QPainter;

namespace velmio {

// A user's round picture or initial, optionally with a presence dot. The picture comes
// from the shared image loader; while it loads, or when it fails, the initial shows.
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString name;
        QString avatarUrl;
        int size = 32;
        bool online = false;
        bool away = false;
        std::optional<QString> initialOverride;
        QColor background = appTheme().avatar.background;
        QColor textColor = appTheme().avatar.initial;
        QColor ringColor = appTheme().avatar.ring;
    };

    explicit UserAvatar(Options options, QWidget* parent = nullptr);

    void setOptions(Options options);
    const Options& options() const { return m_options; }

    // The letter shown without a picture: the override, "?" for an empty name,
    // else the name's first whole character (code point).
    static QString initialFor(const QString& name, const std::optional<QString>& override);
    static qreal dotDiameter(int size);
    static qreal ringWidth(int size);
    // Draws an avatar as the widget does, with its top left at `topLeft`: `picture` (a null one
    // shows the initial) in a circle of `options.size`, and the presence dot. For surfaces that
    // paint their own content, such as the chat timeline.
    static void paint(QPainter& painter, const QPointF& topLeft, const Options& options,
                      const QPixmap& picture);

    QSize sizeHint() const override;
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void requestPicture();

    Options m_options;
    QPixmap m_picture;
};

} // namespace velmio
