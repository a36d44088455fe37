/*
 * A sheet that searches the tenant's users for a room and adds one of them. Typing restarts a
 * single-shot timer, and its timeout searches the trimmed text. `search` and `add` are coroutines
 * that mark their work (`m_searching`, `m_adding`), rebuild the list from `m_results`,
 * `m_errorText` and `m_adding`, await the API and rebuild again. After each await a `QPointer`
 * check runs, because the sheet deletes itself on close and may be gone when the call returns.
 */
#include "screens/chat/members/add_member_sheet.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "services/api/mobile_api_service.h"
#include "shell/adaptive_home_shell.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/busy_bar.h"
#include "widgets/focus_when_shown.h"
#include "widgets/toast.h"
#include "widgets/user_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Members]");

} // namespace

AddMemberSheet::AddMemberSheet(ProviderContainer& container, qint64 roomId, QWidget* parent)
    : BottomSheet(parent, 16)
    , m_container(container)
    , m_roomId(roomId) {
    setObjectName(QStringLiteral("addMemberSheet"));
    setAccessibleName(QStringLiteral("メンバーを追加"));
    setPlacement(AdaptiveHomeShell::sheetPlacementAround(parent));
    setHeightShare(heightShare);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounce);
    // A closed sheet searches no more, even before it is deleted.
    connect(this, &QDialog::finished, &m_debounce, &QTimer::stop);
    connect(&m_debounce, &QTimer::timeout, this,
            [this] { fireAndForget(search(m_query->text().trimmed()), log); });
    buildLayout();
    rebuild();
    // Searches once with an empty query, so the list fills with whatever the API returns for it
    // before any typing.
    fireAndForget(search(QString()), log);
}

AddMemberSheet* AddMemberSheet::open(ProviderContainer& container, qint64 roomId, QWidget* parent) {
    auto* sheet = new AddMemberSheet(container, roomId, parent);
    // Deleted when closed, which is why every coroutine step checks `self` after it resumes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    return sheet;
}

void AddMemberSheet::showEvent(QShowEvent* event) {
    BottomSheet::showEvent(event);
    focusWhenShown(m_query);
}

void AddMemberSheet::buildLayout() {
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    addDragHandle(layout);
    auto* title = new QLabel(QStringLiteral("メンバーを追加"), this);
    title->setObjectName(QStringLiteral("addMemberTitle"));
    title->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    layout->addWidget(title);

    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("addMemberQuery"));
    m_query->setPlaceholderText(QStringLiteral("名前 / メールで検索"));
    m_query->setAccessibleName(QStringLiteral("名前 / メールで検索"));
    m_query->addAction(vectorIcon(VectorIcon::Search, theme.hint, theme.iconSize),
                       QLineEdit::LeadingPosition);
    connect(m_query, &QLineEdit::textChanged, this, &AddMemberSheet::onQueryChanged);
    layout->addWidget(m_query);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("addMemberError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error.name()));
    layout->addWidget(m_error);

    m_list = new QWidget(this);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("addMemberResults"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);
}

void AddMemberSheet::onQueryChanged() {
    m_debounce.start(); // restarts: only the last change within the pause searches
}

void AddMemberSheet::rebuild() {
    // The error line shows only while `m_errorText` holds a value, and each new search clears it.
    m_error->setVisible(m_errorText.has_value());
    m_error->setText(QStringLiteral("エラー: ") + m_errorText.value_or(QString()));
    // Rows go later: a row's own button may be the one whose click rebuilds the list.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The row is hidden at once so it never paints again before it is freed.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // A busy bar shows only when there are no results. A search that follows earlier hits keeps
    // the old rows on screen until it returns.
    if (m_results.isEmpty()) {
        if (m_searching) {
            auto* busy = new BusyBar(QStringLiteral("検索中"), m_list);
            busy->show();
            m_rows->addWidget(busy);
        } else {
            auto* none = new QLabel(QStringLiteral("一致するユーザーがいません"), m_list);
            none->setObjectName(QStringLiteral("addMemberNone"));
            none->setAlignment(Qt::AlignCenter);
            none->setProperty("role", QStringLiteral("muted"));
            m_rows->addWidget(none, 1);
        }
        return;
    }
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        // Separators go only between rows: n rows get n − 1 lines.
        if (i > 0) {
            auto* line = new QFrame(m_list);
            line->setFrameShape(QFrame::HLine);
            m_rows->addWidget(line);
        }
        m_rows->addWidget(buildRow(m_results[i]));
    }
    // The stretch keeps the rows packed at the top.
    m_rows->addStretch(1);
}

QWidget* AddMemberSheet::buildRow(const TenantUser& user) {
    const AppTheme& theme = appTheme();
    auto* row = new QWidget(m_list);
    row->setObjectName(QStringLiteral("candidateRow"));
    row->setProperty("userId", user.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    UserAvatar::Options avatar;
    avatar.name = user.name;
    avatar.avatarUrl = user.avatarUrl.value_or(QString());
    avatar.size = 36;
    layout->addWidget(new UserAvatar(avatar, row));
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(user.name, row);
    name->setObjectName(QStringLiteral("candidateName"));
    name->setTextFormat(Qt::PlainText); // users' own text
    name->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    texts->addWidget(name);
    if (user.email && !user.email->isEmpty()) {
        auto* email = new QLabel(*user.email, row);
        email->setTextFormat(Qt::PlainText);
        email->setFont(theme.font(TextRole::Caption));
        email->setProperty("role", QStringLiteral("muted"));
        texts->addWidget(email);
    }
    layout->addLayout(texts, 1);
    // A user being added shows a busy bar in place of the button, so it cannot be pressed again.
    // `add` also checks `m_adding`.
    if (m_adding.contains(user.id)) {
        auto* busy = new BusyBar(QStringLiteral("追加中"), row);
        busy->setObjectName(QStringLiteral("candidateAdding"));
        busy->setFixedWidth(48);
        busy->show();
        layout->addWidget(busy);
    } else {
        auto* add = new QPushButton(QStringLiteral("追加"), row);
        add->setObjectName(QStringLiteral("candidateAdd"));
        add->setAccessibleName(user.name + QStringLiteral(" を追加"));
        add->setAutoDefault(false);
        add->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                               .arg(theme.accent.name(), theme.onUnread.name()));
        connect(add, &QPushButton::clicked, this,
                [this, user] { fireAndForget(this->add(user), log); });
        layout->addWidget(add);
    }
    return row;
}

QCoro::Task<> AddMemberSheet::search(QString query) {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // With no current tenant nothing happens, and the list keeps its state.
    if (!tenant)
        co_return;
    QPointer<AddMemberSheet> self(this);
    // Set before the await, so an empty list shows the busy bar during the call.
    m_searching = true;
    m_errorText.reset();
    rebuild();
    MobileApiService& api = m_container.read(mobileApiProvider);
    try {
        QList<TenantUser> found = co_await api.searchTenantUsers(*tenant, query, m_roomId);
        // `this` may have been deleted during the await. `self` is checked before any member is
        // touched.
        if (!self)
            co_return;
        m_results = std::move(found);
    } catch (const std::exception&) {
        const QString error = describeError(std::current_exception());
        if (!self)
            co_return;
        m_errorText = error; // the results held stay as they were
    }
    m_searching = false;
    rebuild();
    // Emitted after each search that completes, whether it found users or failed, as long as the
    // sheet still exists.
    Q_EMIT searched();
}

QCoro::Task<> AddMemberSheet::add(TenantUser user) {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // Non-positive ids and users already being added are refused, so a double click sends a single
    // request.
    if (!tenant || user.id <= 0 || m_adding.contains(user.id))
        co_return;
    QPointer<AddMemberSheet> self(this);
    ProviderContainer* container = &m_container;
    const qint64 roomId = m_roomId;
    m_adding.insert(user.id);
    rebuild();
    MobileApiService& api = m_container.read(mobileApiProvider);
    try {
        co_await api.addMember(*tenant, roomId, user.id);
    } catch (const std::exception&) {
        const QString error = describeError(std::current_exception());
        if (!self)
            co_return;
        // On failure the user stays in the results, their button returns and the toast carries the
        // error text.
        m_adding.remove(user.id);
        rebuild();
        Toast::show(this, QStringLiteral("追加に失敗: ") + error);
        co_return;
    }
    if (!self)
        co_return;
    // On success the user is removed from the results by id.
    m_results.removeIf([&](const TenantUser& other) { return other.id == user.id; });
    m_adding.remove(user.id);
    rebuild();
    // The room's detail is invalidated only after a successful add. A failure leaves it untouched.
    container->invalidate(roomDetailProvider(roomId));
    Toast::show(this,
                (user.name.isEmpty() ? QStringLiteral("ユーザー") : user.name) +
                    QStringLiteral(" を追加しました"),
                std::chrono::seconds(2));
}

} // namespace velmio
