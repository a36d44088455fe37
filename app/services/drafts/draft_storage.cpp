/*
 * Debounces composer drafts into QSettings: save records one pending key and text and restarts a
 * single-shot timer whose timeout runs flushInternal, while flush and clear stop the timer first
 * so it cannot write after them. Every write goes through writeNow, which syncs at once and throws
 * when the store reports an error.
 */
#include "services/drafts/draft_storage.h"

#include "core/fire_and_forget.h"
#include "core/log.h"

#include <QSettings>

#include <stdexcept>
#include <utility>

namespace velmio {

namespace {

constexpr LogTag log("[Drafts]");

void throwOnError(const QSettings& settings) {
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("the preferences store could not be written");
}

} // namespace

DraftStorage::DraftStorage(QString settingsPath, QObject* parent)
    : QObject(parent)
    , m_settingsPath(std::move(settingsPath)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(debounce);
    connect(&m_timer, &QTimer::timeout, this, [this] { fireAndForget(flushInternal(), log); });
}

DraftStorage::~DraftStorage() = default;

QSettings& DraftStorage::settings() {
    // Made on first use as a child of this object, so it is deleted with the storage.
    if (!m_settings) {
        m_settings = m_settingsPath.isEmpty()
                         ? new QSettings(this)
                         : new QSettings(m_settingsPath, QSettings::IniFormat, this);
    }
    return *m_settings;
}

QString DraftStorage::keyFor(qint64 roomId) {
    return QStringLiteral("velmio-draft-room-") + QString::number(roomId);
}

QCoro::Task<QString> DraftStorage::load(qint64 roomId) {
    co_return settings().value(keyFor(roomId)).toString();
}

void DraftStorage::save(qint64 roomId, QString text) {
    m_pendingKey = keyFor(roomId);
    m_pendingText = std::move(text);
    m_timer.start();
}

QCoro::Task<> DraftStorage::flush() {
    m_timer.stop();
    co_await flushInternal();
}

QCoro::Task<> DraftStorage::clear(qint64 roomId) {
    m_timer.stop();
    m_pendingKey.reset();
    m_pendingText.reset();
    writeNow(keyFor(roomId), QString());
    co_return;
}

QCoro::Task<> DraftStorage::flushInternal() {
    // Both pending fields are taken before writing, so a second flush with nothing saved since
    // writes nothing.
    const auto key = std::exchange(m_pendingKey, std::nullopt);
    const auto text = std::exchange(m_pendingText, std::nullopt);
    if (!key)
        co_return;
    writeNow(*key, text.value_or(QString()));
}

void DraftStorage::writeNow(const QString& key, const QString& text) {
    QSettings& store = settings();
    if (text.isEmpty())
        store.remove(key);
    else
        store.setValue(key, text);
    // Written through at once: the store is the only copy once the program is killed.
    store.sync();
    // Checked after sync so the status covers the write to disk; written is emitted only when no
    // exception was thrown.
    throwOnError(store);
    Q_EMIT written(key);
}

} // namespace velmio
