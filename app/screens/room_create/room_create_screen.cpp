/*
 * Collects a new group's name, optional description and members, and creates the group through the
 * mobile API. Typing in the member field feeds UserSearch, whose results replace the candidate
 * rows. A row's box or a chip calls toggle, which keeps m_selected in the order of choosing and
 * rebuilds the chips. submit sends the trimmed name, the description or nothing, and every chosen
 * id, then invalidates the rooms list and routes to the new room. m_submitting blocks a second
 * submit and drives both create buttons through updateButtons.
 */
#include "screens/room_create/room_create_screen.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "screens/room_create/candidate_row.h"
#include "screens/room_create/user_search.h"
#include "services/api/mobile_api_service.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QToolButton>
#include <algorithm>

namespace velmio {

namespace {

constexpr LogTag log("[RoomCreate]");

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(appTheme().font(TextRole::Label, QFont::DemiBold));
    label->setBuddy(buddy);
    return label;
}

QLabel* counter(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight);
    label->setFont(appTheme().font(TextRole::Caption));
    label->setProperty("role", QStringLiteral("muted"));
    return label;
}

// Widgets are deleted later rather than at once, because the chips are rebuilt from inside a
// chip's own clicked handler. Layout items such as stretches are deleted directly.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
}

} // namespace

RoomCreateScreen::RoomCreateScreen(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_search(new UserSearch(container, false, this)) {
    setObjectName(QStringLiteral("RoomCreateScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildBody(), 1);
    layout->addWidget(buildFooter());
    // Each batch of search results replaces the candidates.
    connect(m_search, &UserSearch::resultsArrived, this, &RoomCreateScreen::setCandidates);
    // Buttons and counters are set to match the empty fields, so both create buttons start
    // disabled.
    updateButtons();
    // An empty query loads the first candidates before anything is typed.
    m_search->searchNow(QString());
    m_name->setFocus();
}

QWidget* RoomCreateScreen::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 12, 8);
    auto* close =
        new IconButton(VectorIcon::Close, &AppTheme::onSurface, QStringLiteral("閉じる"), header);
    close->setObjectName(QStringLiteral("closeButton"));
    // The Cancel key sequence (Escape on common platforms) closes the screen just as the button
    // does.
    close->setShortcut(QKeySequence::Cancel);
    // Back where the user came from (a room, the search, ...); the rooms list when opened first.
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_router)
            m_router->back(QStringLiteral("/rooms"));
    });
    auto* title = new QLabel(QStringLiteral("グループ作成"), header);
    title->setFont(appTheme().font(TextRole::Title, QFont::DemiBold));
    m_headerCreate = new QPushButton(header);
    m_headerCreate->setObjectName(QStringLiteral("headerCreate"));
    m_headerCreate->setProperty("role", QStringLiteral("text"));
    connect(m_headerCreate, &QPushButton::clicked, this, [this] { fireAndForget(submit(), log); });
    row->addWidget(close);
    row->addWidget(title, 1);
    row->addWidget(m_headerCreate);
    return header;
}

QWidget* RoomCreateScreen::buildBody() {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(6);

    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("例: 開発チーム"));
    // The line edit enforces the name limit itself. QPlainTextEdit has no such setting, so the
    // description is cut in limitDescription.
    m_name->setMaxLength(maxName);
    m_name->setAccessibleName(QStringLiteral("ルーム名"));
    m_nameCounter = counter(body);
    connect(m_name, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    // Return submits too. submit itself rejects an empty name and any call while one is running,
    // so these three routes cannot start two creations.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { fireAndForget(submit(), log); });
    column->addWidget(fieldLabel(QStringLiteral("ルーム名"), m_name, body));
    column->addWidget(m_name);
    column->addWidget(m_nameCounter);

    m_description = new QPlainTextEdit(body);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(QStringLiteral("このルームの目的やルールなど"));
    m_description->setAccessibleName(QStringLiteral("説明 (任意)"));
    m_description->setTabChangesFocus(true);
    const int lineHeight = m_description->fontMetrics().lineSpacing();
    // Room for three text lines plus 16 pixels for the frame and margins.
    m_description->setFixedHeight(3 * lineHeight + 16);
    m_descriptionCounter = counter(body);
    connect(m_description, &QPlainTextEdit::textChanged, this, &RoomCreateScreen::limitDescription);
    column->addWidget(fieldLabel(QStringLiteral("説明 (任意)"), m_description, body));
    column->addWidget(m_description);
    column->addWidget(m_descriptionCounter);

    auto* heading = new QLabel(QStringLiteral("メンバーを追加"), body);
    heading->setFont(appTheme().font(TextRole::Body, QFont::DemiBold));
    column->addWidget(heading);
    m_memberQuery = new QLineEdit(body);
    m_memberQuery->setObjectName(QStringLiteral("memberSearch"));
    m_memberQuery->setPlaceholderText(QStringLiteral("名前/メールで検索"));
    m_memberQuery->setAccessibleName(QStringLiteral("メンバーを検索"));
    m_memberQuery->addAction(vectorIcon(VectorIcon::Search, appTheme().hint, 16),
                             QLineEdit::LeadingPosition);
    connect(m_memberQuery, &QLineEdit::textChanged, m_search, &UserSearch::textChanged);
    column->addWidget(m_memberQuery);

    m_chips = new QWidget(body);
    m_chips->setObjectName(QStringLiteral("chips"));
    auto* chipRow = new QHBoxLayout(m_chips);
    chipRow->setContentsMargins(0, 4, 0, 4);
    chipRow->setSpacing(6);
    column->addWidget(m_chips);
    auto* candidates = new QWidget(body);
    m_candidateRows = new QVBoxLayout(candidates);
    m_candidateRows->setContentsMargins(0, 0, 0, 0);
    m_candidateRows->setSpacing(0);
    column->addWidget(candidates);

    m_error = new QLabel(body);
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    column->addStretch();
    scroll->setWidget(body);
    // The chip row starts hidden, because nothing is chosen yet.
    rebuildChips();
    return scroll;
}

QWidget* RoomCreateScreen::buildFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 16, 12);
    m_footerCreate = new QPushButton(footer);
    m_footerCreate->setObjectName(QStringLiteral("footerCreate"));
    m_footerCreate->setProperty("role", QStringLiteral("filled"));
    connect(m_footerCreate, &QPushButton::clicked, this, [this] { fireAndForget(submit(), log); });
    row->addWidget(m_footerCreate);
    return footer;
}

QString RoomCreateScreen::errorText() const {
    // isVisibleTo tests the label's own shown state, so the text is reported even while the screen
    // itself is not on screen.
    return m_error->isVisibleTo(m_error->parentWidget()) ? m_error->text() : QString();
}

QList<qint64> RoomCreateScreen::chipIds() const {
    QList<qint64> ids;
    // Only chosen users present in the current results get chips, in the order they were chosen. A
    // choice whose user the latest search left out stays in m_selected and is still sent on
    // submit.
    for (const qint64 id : m_selected)
        for (const auto& user : m_candidates)
            if (user.id == id) {
                ids.append(id);
                break;
            }
    return ids;
}

void RoomCreateScreen::setCandidates(const QList<TenantUser>& users) {
    m_candidates = users;
    rebuildCandidates();
    rebuildChips();
}

void RoomCreateScreen::toggle(qint64 userId, bool selected) {
    // Choosing an id that is already chosen does nothing, so the list never holds duplicates.
    if (selected && !m_selected.contains(userId))
        m_selected.append(userId);
    if (!selected)
        m_selected.removeAll(userId);
    rebuildChips();
}

void RoomCreateScreen::rebuildChips() {
    clearLayout(m_chips->layout());
    const QList<qint64> ids = chipIds();
    for (const qint64 id : ids) {
        // chipIds returns only ids present in m_candidates, so this search always finds the user.
        const auto user = std::find_if(m_candidates.cbegin(), m_candidates.cend(),
                                       [id](const TenantUser& u) { return u.id == id; });
        auto* chip = new QToolButton(m_chips);
        chip->setObjectName(QStringLiteral("chip-%1").arg(id));
        chip->setText(user->name + QStringLiteral("  ✕"));
        chip->setAccessibleName(user->name + QStringLiteral(" を外す"));
        connect(chip, &QToolButton::clicked, this, [this, id] {
            toggle(id, false);
            // Removing by chip also rebuilds the rows, so that user's box shows unticked.
            rebuildCandidates();
        });
        m_chips->layout()->addWidget(chip);
    }
    // The stretch keeps the chips packed to the left; clearLayout removed the previous one
    // together with the old chips.
    static_cast<QHBoxLayout*>(m_chips->layout())->addStretch();
    m_chips->setVisible(!ids.isEmpty());
}

void RoomCreateScreen::rebuildCandidates() {
    clearLayout(m_candidateRows);
    for (const auto& user : std::as_const(m_candidates)) {
        auto* row =
            new CandidateRow(user, m_selected.contains(user.id), m_candidateRows->parentWidget());
        connect(row, &CandidateRow::toggled, this, &RoomCreateScreen::toggle);
        m_candidateRows->addWidget(row);
    }
}

void RoomCreateScreen::updateButtons() {
    // `ready` needs a name with more than spaces and no request running.
    const bool ready = !m_submitting && !m_name->text().trimmed().isEmpty();
    const QString label = m_submitting ? QStringLiteral("作成中...") : QString();
    m_headerCreate->setText(m_submitting ? label : QStringLiteral("✓ 作成"));
    m_headerCreate->setAccessibleName(m_submitting ? label : QStringLiteral("作成"));
    m_footerCreate->setText(m_submitting ? label : QStringLiteral("グループを作成"));
    m_footerCreate->setIcon(m_submitting ? QIcon()
                                         : vectorIcon(VectorIcon::Plus, appTheme().onPrimary, 16));
    m_headerCreate->setEnabled(ready);
    m_footerCreate->setEnabled(ready);
    // A five-character name such as 開発チーム reads as 5/ followed by maxName.
    m_nameCounter->setText(QStringLiteral("%1/%2").arg(m_name->text().size()).arg(maxName));
    m_descriptionCounter->setText(
        QStringLiteral("%1/%2").arg(m_description->toPlainText().size()).arg(maxDescription));
}

void RoomCreateScreen::limitDescription() {
    const QString text = m_description->toPlainText();
    if (text.size() > maxDescription) {
        // Pasting past the limit keeps the first part, as a field with a limit does.
        QSignalBlocker block(m_description);
        m_description->setPlainText(text.left(maxDescription));
        // The cursor is put back at the end of the kept text, where the typing was.
        m_description->moveCursor(QTextCursor::End);
    }
    // Runs for every edit, so the description counter stays current.
    updateButtons();
}

void RoomCreateScreen::setError(const QString& text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QCoro::Task<> RoomCreateScreen::submit() {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // With no tenant, or with a request already running, nothing happens and no message is shown.
    if (!tenant || m_submitting)
        co_return;
    const QString name = m_name->text().trimmed();
    // Reachable through Return even while the buttons are disabled.
    if (name.isEmpty()) {
        setError(QStringLiteral("ルーム名を入力してください"));
        co_return;
    }
    const QString description = m_description->toPlainText().trimmed();
    m_submitting = true;
    setError({});
    updateButtons();
    QPointer<RoomCreateScreen> self(this);
    ProviderContainer& container = m_container;
    // `container` refers to the container itself, so it stays usable if this screen is destroyed
    // during the await.
    try {
        const Room room =
            co_await container.read(mobileApiProvider)
                .createGroup(*tenant,
                             description.isEmpty() ? std::nullopt : std::optional(description),
                             m_selected, name);
        // The rooms list is refetched even if the screen is already gone.
        container.invalidate(roomsProvider);
        // Navigation may destroy this screen, and the checks below guard against that through
        // `self`.
        if (self && self->m_router)
            self->m_router->go(QStringLiteral("/rooms/") + QString::number(room.id));
    } catch (...) {
        if (self)
            self->setError(QStringLiteral("作成に失敗しました: ") +
                           describeError(std::current_exception()));
    }
    // Reached after success and after failure alike, so the buttons come back unless the screen is
    // gone.
    if (self) {
        self->m_submitting = false;
        self->updateButtons();
    }
}

} // namespace velmio
