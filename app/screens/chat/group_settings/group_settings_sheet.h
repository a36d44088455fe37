#pragma once

#include "models/room.h"
#include "models/room_member.h"
#include "widgets/bottom_sheet.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmio {

class AppRouter;
class ProviderContainer;
class WebhookSection;

// A group's settings as the room was when the sheet opened: every member sets the room's
// notification level and favourite mark (applied at once, taken back when the server refuses);
// owners and administrators rename it, describe it and manage its webhooks; the owner deletes it.
class GroupSettingsSheet : public BottomSheet {
    Q_OBJECT
public:
    static constexpr int nameLimit = 120;
    static constexpr int descriptionLimit = 1000;
    static constexpr qreal heightShare = 0.85; // most of the window; the content scrolls

    GroupSettingsSheet(ProviderContainer& container, AppRouter* router, Room room,
                       QList<RoomMember> members, QWidget* parent);

    static GroupSettingsSheet* open(ProviderContainer& container, AppRouter* router, Room room,
                                    QList<RoomMember> members, QWidget* parent);

    QString notifyLevel() const { return m_notifyLevel; }
    bool isFavorited() const { return m_favorited; }
    WebhookSection* webhooks() const { return m_webhooks; }

    QCoro::Task<> setNotifyLevel(QString level);
    QCoro::Task<> toggleFavorite();
    QCoro::Task<> save();
    QCoro::Task<> deleteGroup();

private:
    void buildLayout();
    void buildNotifyChips(QVBoxLayout* layout);
    void buildFavorite(QVBoxLayout* layout);
    void buildEditing(QVBoxLayout* layout);
    void buildDanger(QVBoxLayout* layout);
    void refresh();
    void notify(const QString& text);
    // Shows `next` in `held` at once and then what the server stored; when `send` fails, the
    // previous value again with `failure` and the reason. `saving` is set meanwhile.
    template <class Value>
    QCoro::Task<> applyChoice(Value GroupSettingsSheet::*held, bool GroupSettingsSheet::*saving,
                              Value next, std::function<QCoro::Task<Value>()> send,
                              QString failure);

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    Room m_room;
    QList<RoomMember> m_members;
    QPointer<QWidget> m_anchor;

    QString m_notifyLevel;
    bool m_favorited = false;
    bool m_saving = false;
    bool m_deleting = false;
    bool m_levelSaving = false;
    bool m_favoriteSaving = false;

    QList<QPushButton*> m_chips;
    QLabel* m_levelBusy = nullptr;
    QCheckBox* m_favorite = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLabel* m_descriptionCount = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    WebhookSection* m_webhooks = nullptr;
};

} // namespace velmio
