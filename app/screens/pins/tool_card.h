#pragma once

#include "widgets/pressable_row.h"

#include <QString>

class QLabel;

namespace velmio {
class ElidedLabel;
}

namespace velmio {

// A card of the room tools' lists (search hits, pins, files): a leading picture, a semi-bold
// title, a subtitle of a few lines and a small grey stamp at the end. The whole card is
// pressable by pointer and keyboard; its accessible name is its title and subtitle.
class ToolCard : public PressableRow {
    Q_OBJECT
public:
    struct Content {
        QWidget* leading = nullptr; // adopted by the card
        QString title;
        QString subtitle;
        int subtitleLines = 2;
        QString trailing;
    };

    explicit ToolCard(Content content, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QString trailing() const;

protected:
    void paintRow(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ElidedLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_trailing = nullptr;
    QString m_fullSubtitle;
    int m_subtitleLines = 2;
};

} // namespace velmio
