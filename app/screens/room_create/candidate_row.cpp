/*
 * Builds one member-search row (avatar, elided name, muted e-mail and a checkbox) and re-emits the
 * box's changes together with the user's id.
 */
#include "screens/room_create/candidate_row.h"

#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/user_avatar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmio {

CandidateRow::CandidateRow(const TenantUser& user, bool selected, QWidget* parent)
    : QWidget(parent)
    , m_userId(user.id)
    , m_check(new QCheckBox(this)) {
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("candidate-%1").arg(user.id));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(10);
    layout->addWidget(new UserAvatar(
        {.name = user.name, .avatarUrl = user.avatarUrl.value_or(QString()), .size = 36}, this));
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    auto* name = new ElidedLabel(user.name, this);
    name->setFont(theme.font(TextRole::Body, QFont::Medium));
    text->addWidget(name);
    auto* email = new ElidedLabel(user.email.value_or(QString()), this);
    email->setFont(theme.font(TextRole::Small));
    email->setProperty("role", QStringLiteral("muted"));
    text->addWidget(email);
    layout->addLayout(text, 1);
    m_check->setObjectName(QStringLiteral("candidateCheck"));
    // The first tick is set before the signal is connected, so building a row for an already
    // chosen user emits nothing.
    m_check->setChecked(selected);
    // When there is an e-mail, the box is spoken as the name followed by the address in brackets,
    // so users with the same name can be told apart.
    m_check->setAccessibleName(user.email ? user.name + QStringLiteral(" (") + *user.email +
                                                QStringLiteral(")")
                                          : user.name);
    layout->addWidget(m_check);
    // QCheckBox::toggled fires for clicks and for later setChecked calls alike.
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) { Q_EMIT toggled(m_userId, on); });
}

} // namespace velmio
