#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace velmio {

// How far each row's ground has moved towards its hovered and its highlighted look, from 0 to
// 1: grounds change over a moment instead of at once (a hover over 200 ms, a jump's highlight
// over 400 ms). One timer runs while anything moves and stops when all is still.
class RowTransitions : public QObject {
    Q_OBJECT
public:
    enum class Ground { Hover, Highlight };

    static constexpr std::chrono::milliseconds hoverDuration{200};
    static constexpr std::chrono::milliseconds highlightDuration{400};

    explicit RowTransitions(QObject* parent = nullptr);

    // Where the row's ground should go; it moves there from where it is.
    void setTarget(const QString& key, Ground ground, bool on);
    qreal level(const QString& key, Ground ground) const;
    bool isMoving() const { return m_tick.isActive(); }

Q_SIGNALS:
    void changed(); // levels moved: repaint

private:
    struct Level {
        qreal value = 0;
        bool on = false;
    };
    using Levels = QHash<QString, Level>;

    void advance();
    static bool moveLevels(Levels& levels, qreal step);
    Levels& levelsOf(Ground ground) { return ground == Ground::Hover ? m_hover : m_highlight; }
    const Levels& levelsOf(Ground ground) const {
        return ground == Ground::Hover ? m_hover : m_highlight;
    }

    Levels m_hover;
    Levels m_highlight;
    QTimer m_tick;
    QElapsedTimer m_clock;
};

} // namespace velmio
