// The timeline view on real widgets offscreen: measured heights, the anchored scroll position,
// hit-testing, the action bar's rules, pictures, keyboard and the accessible tree.
#include "fake_image_source.h"
#include "screens/chat/timeline/action_bar_layout.h"
#include "screens/chat/timeline/centered_label_painter.h"
#include "screens/chat/timeline/message_row_layout.h"
#include "screens/chat/timeline/row_action_menu.h"
#include "screens/chat/timeline/timeline_view.h"
#include "theme/app_theme.h"
#include "wait.h"
#include "widgets/confirm_dialog.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

// Registers ThemeTone with the meta-type system so it can be a QTest data column in the
// theme-change test.
Q_DECLARE_METATYPE(velmio::ThemeTone)

using namespace velmio;
using Part = MessageRowLayout::PartKind;

namespace {

// The signed-in user's id: messages by this author count as one's own for permissions, the action
// bar and the display name.
constexpr qint64 self = 5;

// Every message is in room 1 and created 55 minutes before the context's fixed clock; author self
// is named 私, and any other author 鈴木.
ChatMessage message(qint64 id, qint64 author, const QString& body) {
    ChatMessage m;
    m.id = id;
    m.chatRoomId = 1;
    m.userId = author;
    MessageUser user;
    user.name = author == self ? QStringLiteral("私") : QStringLiteral("鈴木");
    m.user = user;
    m.body = body;
    m.createdAt = QDateTime(QDate(2024, 3, 7), QTime(0, 5), Qt::UTC);
    return m;
}

// Every attachment reports 1536 bytes; tests only vary its id, name and MIME type.
MessageAttachment attachment(qint64 id, const QString& name, const QString& mime) {
    MessageAttachment a;
    a.id = id;
    a.originalName = name;
    a.mimeType = mime;
    a.sizeBytes = 1536;
    return a;
}

// Permissions get std::nullopt for the member list, unlike actionBarFollowsTheRules, which hands
// in a member with a role.
TimelineRow rowOf(const ChatMessage& m, int readCount = 0) {
    return TimelineRow::forMessage(m, permissionsFor(m, self, std::nullopt), readCount);
}

// Bodies of one to six lines, so that estimates and measured heights differ.
QList<TimelineRow> history(qint64 firstId, int count) {
    QList<TimelineRow> rows;
    for (int i = 0; i < count; ++i) {
        const qint64 id = firstId + i;
        // id % 6 sets the count of "line" lines before "end": id 7 gives "line\nend", two lines,
        // and a multiple of 6 gives just "end".
        rows << rowOf(message(id, 1, QStringLiteral("line\n").repeated(int(id % 6)) + "end"));
    }
    return rows;
}

// Each attachment id maps to its own address, which tests compare with the fake source's records
// and with signal arguments.
QUrl attachmentAddress(qint64 id) {
    return QUrl(QStringLiteral("http://127.0.0.1:9/attachments/%1").arg(id));
}

MessageRowLayout* messageLayout(TimelineView& view, int row) {
    // dynamic_cast yields null for a divider or any other non-message layout; callers here only
    // pass rows that hold messages.
    return dynamic_cast<MessageRowLayout*>(view.layoutAt(row));
}

// The viewport rectangle of one part of a message row.
QRect partRect(TimelineView& view, int row, Part kind, int index = -1) {
    // Parts come in row-local coordinates; the one with matching kind and index (-1 for single
    // parts such as Body or Quote) is shifted by the row's top-left into viewport coordinates, and
    // an empty rect means no such part.
    const QRect rowRect = view.rowRect(row);
    // partsAt is asked for the row's own width so the parts match what was painted at that width.
    for (const auto& part : messageLayout(view, row)->partsAt(rowRect.width())) {
        if (part.kind == kind && part.index == index)
            return part.rect.translated(rowRect.topLeft());
    }
    return {};
}

// The viewport point of a text position in a row's body or quote (on the line's middle).
QPoint textPoint(TimelineView& view, int row, int position, Part kind = Part::Body) {
    MessageRowLayout* row_ = messageLayout(view, row);
    QTextDocument* document =
        kind == Part::Quote ? row_->quoteDocument() : row_->selectableDocument();
    const QRect box = partRect(view, row, kind);
    const QPoint origin =
        kind == Part::Quote ? MessageRowLayout::quoteTextOrigin(box) : box.topLeft();
    const QTextBlock block = document->findBlock(position);
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    const QPointF inDoc(layout->position().x() + line.cursorToX(position - block.position()),
                        layout->position().y() + line.y() + line.height() / 2);
    return origin + inDoc.toPoint();
}

QPoint bodyPoint(TimelineView& view, int row, int position) {
    return textPoint(view, row, position);
}

// A reply with a quote, a body and a link card: text in three parts.
ChatMessage reply(qint64 id) {
    // "**the**" is Markdown bold, so the rendered body reads "see the docs", which the selection
    // and copy tests expect.
    ChatMessage m = message(id, 1, "see **the** docs");
    QuotedMessage quoted;
    quoted.body = QStringLiteral("earlier words");
    m.quotedMessage = quoted;
    LinkPreview preview;
    preview.url = QStringLiteral("https://example.com/docs");
    preview.siteName = QStringLiteral("Example");
    preview.title = QStringLiteral("Docs title");
    preview.description = QStringLiteral("All about it");
    m.linkPreviews = {preview};
    return m;
}

} // namespace

class TestTimelineView : public QObject {
    Q_OBJECT

    std::unique_ptr<TimelineView> view;
    std::unique_ptr<test::FakeImageSource> images;

    // Each call replaces both the view and the image source, so every test starts fresh; the
    // context is set before the rows so their first layout already has names, clock and picture
    // source.
    void show(const QList<TimelineRow>& rows, QSize size = {700, 500}) {
        images = std::make_unique<test::FakeImageSource>();
        view = std::make_unique<TimelineView>();
        TimelineContext context;
        context.names = {{1, QStringLiteral("鈴木")}, {2, QStringLiteral("田中")}};
        context.selfId = self;
        context.attachmentUrl = attachmentAddress;
        // A fixed clock keeps every time the rows derive from "now" the same on each run.
        context.now = [] { return QDateTime(QDate(2024, 3, 7), QTime(1, 0), Qt::UTC); };
        // The view holds a raw pointer into images, which is why cleanup destroys the view first.
        context.images = images.get();
        view->setContext(context);
        view->resize(size);
        view->setRows(rows);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    void scrollTo(int value) { view->verticalScrollBar()->setValue(value); }

    // Moves the pointer onto a row; a new widget under a resting pointer sees no move.
    void hover(const QString& key) {
        // Moving 3 pixels off and then back makes the second move a real change, so the hover
        // registers even when the pointer already rests on the row's centre.
        const QPoint centre = view->rowRect(view->indexOf(key)).center();
        QTest::mouseMove(view->viewport(), centre + QPoint(3, 3));
        QTest::mouseMove(view->viewport(), centre);
        QVERIFY(test::waitUntil([&] { return view->hoveredKey() == key; }));
    }

private Q_SLOTS:
    void cleanup() {
        // The view goes before the image source it points into.
        view.reset();
        images.reset();
    }

    void onlyVisibleRowsAreMeasured() {
        show(history(1, 2000));
        const int width = view->viewport()->width();
        auto measured = [&] {
            int n = 0;
            for (int i = 0; i < view->rowCount(); ++i)
                n += view->layoutAt(i)->hasHeight(width);
            return n;
        };
        QVERIFY(view->isAtBottom());
        QVERIFY(view->isRowVisible(view->rowAt(1999).key()));
        // At the bottom of 2000 rows only those near the viewport may be measured: more than none,
        // fewer than 40.
        QVERIFY2(measured() > 0 && measured() < 40, qPrintable(QString::number(measured())));
        // Heights stay cached per width: going back to a width measures nothing again.
        RowLayout* last = view->layoutAt(1999);
        const int before = last->height(width);
        view->resize(500, 500);
        // At the narrower width the last row, still in view, has been measured again.
        QVERIFY(last->hasHeight(view->viewport()->width()));
        view->resize(700, 500);
        // Back at the first width the old height is still cached, and it is the same value.
        QVERIFY(last->hasHeight(width));
        QCOMPARE(last->height(width), before);
    }

    // Scrolling through a long history keeps only the layouts near the view; a row whose
    // layout was dropped keeps its measured height, so coming back moves nothing.
    void farLayoutsAreDroppedAndHeightsKept() {
        show(history(1, 2000));
        QScrollBar* bar = view->verticalScrollBar();
        const int total = bar->maximum();
        const QRect lastRow = view->rowRect(1999);
        int most = 0;
        // Steps up one viewport height at a time from the bottom, repainting each step so the rows
        // in view build their layouts, and stops after painting at 0.
        for (int value = bar->maximum();; value -= view->viewport()->height()) {
            scrollTo(qMax(0, value));
            view->viewport()->repaint();
            most = qMax(most, view->builtLayoutCount());
            if (value <= 0)
                break;
        }
        // The most layouts alive at once stays under 120 of 2000, so far ones are dropped while
        // the view moves.
        QVERIFY2(most < 120, qPrintable(QString::number(most)));
        QVERIFY(view->layoutAt(0)->hasHeight(view->viewport()->width()));
        const int measuredTotal = bar->maximum();
        QVERIFY(measuredTotal != total); // estimates were replaced by measured heights
        view->scrollToBottom();
        view->viewport()->repaint();
        QCOMPARE(bar->maximum(), measuredTotal);
        // The last row's rectangle matches the one taken before the walk, though its layout may
        // have been dropped and built again.
        QCOMPARE(view->rowRect(1999), lastRow);
        // Fewer layouts than the peak after coming back shows that those near the top were
        // dropped.
        QVERIFY(view->builtLayoutCount() < most);
    }

    void positionIsAnchored_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("prepend in the middle") << "prepend middle";
        QTest::newRow("prepend at the top") << "prepend top";
        QTest::newRow("picture loads in the top row") << "grow anchor";
        QTest::newRow("picture loads above the view") << "grow above";
        QTest::newRow("row above removed") << "remove above";
        QTest::newRow("new row appended while scrolled up") << "append";
        QTest::newRow("a click focuses the view") << "click";
    }
    void positionIsAnchored() {
        QFETCH(QString, change);
        // 300 rows from id 1000; rows 20 and 100 get pictures 9020 and 9100, which stay pending in
        // the fake source until a case finishes them.
        QList<TimelineRow> rows = history(1000, 300);
        for (int i : {20, 100}) { // two rows with pictures
            ChatMessage m = *rows[i].message;
            m.attachments = {attachment(9000 + i, "p.png", "image/png")};
            rows[i] = rowOf(m);
        }
        show(rows);
        const int top = int(view->verticalScrollBar()->maximum() / 2);
        // "prepend top" starts at the very top, where new rows above must push the content down
        // and still keep the anchor in place.
        scrollTo(change == "prepend top" ? 0 : top);
        QVERIFY(!view->isAtBottom());
        // The row under the viewport's top edge, 5 pixels in, is the anchor whose top must not
        // move.
        const auto anchorIndex = [&] { return view->hitAt(QPoint(5, 0)).row; };
        if (change == "grow anchor") { // bring the first picture's row to the top of the view
            // Row 100 is first brought into view, then scrolled by its own top offset so its top
            // sits on the viewport's top edge.
            view->scrollToRow(view->rowAt(100).key());
            scrollTo(view->verticalScrollBar()->value() + view->rowRect(100).top());
        }
        const QString anchor = view->rowAt(anchorIndex()).key();
        const int anchorTop = view->rowRect(view->indexOf(anchor)).top();

        if (change.startsWith("prepend")) {
            // 120 older rows with ids 1 to 120 go in before the existing ones, with no id in both
            // sets.
            view->prependRows(history(1, 120));
        } else if (change == "grow anchor") {
            QCOMPARE(anchor, view->rowAt(100).key());
            const int before = view->rowRect(100).height();
            // A 300×300 picture arrives and the anchor row must grow, so only the view adjusting
            // its scroll position can keep the row's top still.
            images->finish(attachmentAddress(9100), QSize(300, 300));
            QVERIFY(view->rowRect(100).height() > before);
        } else if (change == "grow above") {
            // Row 20 lies above the anchor, so its picture grows a row that is out of view.
            QVERIFY(view->indexOf(anchor) > 20);
            images->finish(attachmentAddress(9020), QSize(300, 300));
        } else if (change == "remove above") {
            view->removeRow(view->rowAt(3).key());
        } else if (change == "click") {
            // Focus from a click must not scroll the clicked or current row into view.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(300, 200));
            QVERIFY(view->hasFocus());
        } else if (change == "append") {
            view->appendRows(history(5000, 3));
            // The appended row stays out of view because the view is scrolled up, not following
            // the bottom.
            QVERIFY(!view->isRowVisible(view->rowAt(view->rowCount() - 1).key()));
        }
        QCOMPARE(view->rowRect(view->indexOf(anchor)).top(), anchorTop);
    }

    void nearTopAsksForOlderRows() {
        show(history(1, 100));
        // Half way down a history of 100 rows nothing is asked for; 80 pixels from the top it must
        // ask at least once.
        QSignalSpy nearTop(view.get(), &TimelineView::nearTop);
        scrollTo(view->verticalScrollBar()->maximum() / 2);
        QCOMPARE(nearTop.count(), 0);
        scrollTo(80);
        QVERIFY(nearTop.count() >= 1);
    }

    void bottomFollowsNewRows() {
        show(history(1, 50));
        // Ids -100 to -81 arrive above while the view sits at the bottom, and it must stay there.
        view->prependRows(history(-100, 20)); // history arriving while at the bottom
        QVERIFY(view->isAtBottom());
        view->appendRows(history(500, 1));
        const int last = view->rowCount() - 1;
        QCOMPARE(view->rowAt(last).messageId, 500);
        // The new last row ends on the viewport's last pixel row, height − 1, because
        // QRect::bottom is inclusive.
        QCOMPARE(view->rowRect(last).bottom(), view->viewport()->height() - 1);
    }

    void hitTestingReportsActions() {
        // One link has an https address and one a javascript: address; only the first may be
        // opened.
        ChatMessage m =
            message(42, self, "see [docs](https://example.com/d) or [bad](javascript:x)");
        m.reactionSummary = {{QStringLiteral("👍"), 2}, {QStringLiteral("🎉"), 1}};
        Poll poll;
        poll.question = QStringLiteral("昼食?");
        poll.options = {QStringLiteral("寿司"), QStringLiteral("蕎麦")};
        m.poll = poll;
        m.attachments = {
            attachment(7, "<a href='https://x.test'>report</a>.pdf", "application/pdf")};
        show({rowOf(m)});
        QSignalSpy react(view.get(), &TimelineView::react);
        QSignalSpy vote(view.get(), &TimelineView::vote);
        QSignalSpy link(view.get(), &TimelineView::openLink);
        QSignalSpy open(view.get(), &TimelineView::openAttachment);
        QSignalSpy remove(view.get(), &TimelineView::deleteAttachment);
        QWidget* viewport = view->viewport();

        // Chip index 1 is the second reaction, 🎉; the signal carries message 42 and that emoji.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, partRect(*view, 0, Part::Chip, 1).center());
        QCOMPARE(react.count(), 1);
        QCOMPARE(react.at(0).at(0).toLongLong(), 42);
        QCOMPARE(react.at(0).at(1).toString(), QStringLiteral("🎉"));

        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          partRect(*view, 0, Part::PollOption, 1).center());
        QCOMPARE(vote.count(), 1);
        // The vote's second argument is the option index, 1 for 蕎麦.
        QCOMPARE(vote.at(0).at(1).toInt(), 1);

        QTextDocument* body = view->layoutAt(0)->selectableDocument();
        // One character into "docs" puts the point inside the link text rather than on its edge.
        const int docs = body->find("docs").selectionStart() + 1;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, bodyPoint(*view, 0, docs));
        QCOMPARE(link.count(), 1);
        QCOMPARE(link.at(0).at(0).toUrl(), QUrl("https://example.com/d"));
        const int bad = body->find("bad").selectionStart() + 1; // a script address never opens
        QTest::mouseClick(viewport, Qt::LeftButton, {}, bodyPoint(*view, 0, bad));
        QCOMPARE(link.count(), 1);

        // 20 pixels in from the attachment box's corner, clear of its delete button.
        QTest::mouseClick(viewport, Qt::LeftButton, {},
                          partRect(*view, 0, Part::Attachment, 0).topLeft() + QPoint(20, 20));
        QCOMPARE(open.count(), 1);
        // Argument 2 is the kind, "pdf", and argument 3 the attachment's address.
        QCOMPARE(open.at(0).at(2).toString(), "pdf");
        QCOMPARE(open.at(0).at(3).toUrl(), attachmentAddress(7));

        // The close button asks first; only "削除" deletes.
        for (const bool confirm : {false, true}) {
            QTest::mouseClick(viewport, Qt::LeftButton, {},
                              partRect(*view, 0, Part::AttachmentDelete, 0).center());
            auto* dialog = view->findChild<ConfirmDialog*>();
            QVERIFY(dialog);
            // The name goes into the text verbatim, markup included, so only the plain-text format
            // checked next keeps it from showing as a link.
            QCOMPARE(dialog->informativeText(),
                     QStringLiteral("「<a href='https://x.test'>report</a>.pdf」を削除します。 "
                                    "この操作は元に戻せません。"));
            auto* label = dialog->findChild<QLabel*>("confirmInformative");
            QVERIFY(label);
            QCOMPARE(label->textFormat(), Qt::PlainText); // a file name is never markup
            QVERIFY(!label->openExternalLinks());
            QAbstractButton* button = confirm ? dialog->confirmButton() : dialog->cancelButton();
            QCOMPARE(button->text(),
                     confirm ? QStringLiteral("削除") : QStringLiteral("キャンセル"));
            button->click();
            // The dialog goes away only after the event loop runs, so each pass waits until no
            // ConfirmDialog child is left before the next click opens a fresh one.
            QVERIFY(test::waitUntil([&] { return !view->findChild<ConfirmDialog*>(); }));
            QCOMPARE(remove.count(), confirm ? 1 : 0);
        }
        // After cancel then confirm there is exactly one delete, and its argument 1 is attachment
        // 7.
        QCOMPARE(remove.at(0).at(1).toLongLong(), 7);
    }

    void actionBarFollowsTheRules_data() {
        QTest::addColumn<qint64>("author");
        QTest::addColumn<bool>("bot");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("labels");
        // Only the own message gets 編集 and 削除; an admin gets 削除 on a bot's message but not on
        // another person's; a pinned message shows ピン解除 in place of ピン留め.
        QTest::newRow("own") << self << false << "member" << false
                             << "リアクション|引用返信|ピン留め|編集|削除";
        QTest::newRow("other's") << qint64(1) << false << "admin" << false
                                 << "リアクション|引用返信|ピン留め";
        QTest::newRow("bot, as member")
            << qint64(1) << true << "member" << false << "リアクション|引用返信|ピン留め";
        QTest::newRow("bot, as admin")
            << qint64(1) << true << "admin" << false << "リアクション|引用返信|ピン留め|削除";
        QTest::newRow("pinned") << qint64(1) << false << "member" << true
                                << "リアクション|引用返信|ピン解除";
    }
    void actionBarFollowsTheRules() {
        QFETCH(qint64, author);
        QFETCH(bool, bot);
        QFETCH(QString, role);
        QFETCH(bool, pinned);
        QFETCH(QString, labels);
        ChatMessage m = message(9, author, "hello");
        m.user->isBot = bot;
        if (pinned)
            m.pinnedAt = QDateTime::currentDateTimeUtc();
        RoomMember me;
        me.id = self;
        me.role = role;
        // The member list holds only self, with the row's role, which is what separates the member
        // and admin rows.
        show({TimelineRow::forMessage(m, permissionsFor(m, self, QList<RoomMember>{me}))});
        QSignalSpy edit(view.get(), &TimelineView::edit);
        QSignalSpy remove(view.get(), &TimelineView::deleteMessage);

        // Before any hover the point is not on an action, so the bar is not drawn until the row is
        // hovered.
        QVERIFY(view->hitAt(QPoint(5, 5)).kind != TimelineHit::Kind::Action); // no bar yet
        hover("m9");
        QStringList shown;
        // Builds the same bar the view draws with reactions closed, to find each button's
        // rectangle.
        const ActionBarLayout bar(view->rowAt(0), false, view->rowRect(0));
        for (const auto& button : bar.buttons()) {
            const TimelineHit hit = view->hitAt(button.rect.center());
            QCOMPARE(hit.kind, TimelineHit::Kind::Action);
            shown << ActionBarLayout::label(ActionBarLayout::Action(hit.index), pinned);
            // Every button is clicked in turn, and edit and delete are then counted from their
            // spies.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.rect.center());
        }
        QCOMPARE(shown.join('|'), labels);
        QCOMPARE(edit.count(), labels.contains("編集") ? 1 : 0);
        QCOMPARE(remove.count(), labels.contains("削除") ? 1 : 0);
    }

    void quickReactionStrip() {
        show({rowOf(message(3, 1, "hi"))});
        QSignalSpy react(view.get(), &TimelineView::react);
        hover("m3");
        const QPoint reactButton =
            ActionBarLayout(view->rowAt(0), false, view->rowRect(0)).buttons().at(0).rect.center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, reactButton);
        QVERIFY(view->isReactionsOpen("m3"));
        const ActionBarLayout open(view->rowAt(0), true, view->rowRect(0));
        // Eight quick reactions; index 1 is ❤ followed by the variation selector U+FE0F.
        QCOMPARE(open.quickReactionRects().size(), 8);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          open.quickReactionRects().at(1).center());
        QCOMPARE(react.count(), 1);
        QCOMPARE(react.at(0).at(1).toString(), QStringLiteral("❤\uFE0F"));
        QVERIFY(!view->isReactionsOpen("m3"));
    }

    void picturesLoadThroughTheSource() {
        ChatMessage m = message(8, 1, "");
        m.user->avatarUrl = QStringLiteral("http://127.0.0.1:9/avatar.png");
        m.attachments = {attachment(70, "a.png", "image/png"),
                         attachment(71, "b.png", "IMAGE/JPEG")};
        show({rowOf(m)});
        // Three requests: the two attachments and the author's avatar.
        QVERIFY(test::waitUntil([&] { return images->requested.size() == 3; }));
        // Attachment pictures are requested with the token, the avatar without it.
        QCOMPARE(images->requested.value(attachmentAddress(70)), true); // with the token
        QCOMPARE(images->requested.value(QUrl(*m.user->avatarUrl)), false);
        // A pending picture holds a 160-pixel-high box.
        QCOMPARE(partRect(*view, 0, Part::Attachment, 0).height(), 160); // progress box
        images->finish(attachmentAddress(70), QSize(720, 320));
        // 720×320 fitted to 160 pixels high gives 360×160, keeping the 2.25 aspect.
        QCOMPARE(partRect(*view, 0, Part::Attachment, 0).size(), QSize(360, 160)); // fitted
        images->fail(attachmentAddress(71));
        // A failed picture holds a 120-pixel-high box.
        QCOMPARE(partRect(*view, 0, Part::Attachment, 1).height(), 120); // broken box

        // Far out of view the pictures are released; a loaded one keeps its size.
        view->appendRows(history(100, 200));
        QVERIFY(test::waitUntil([&] { return images->released.contains(attachmentAddress(70)); }));
        // The layout is rebuilt after the pixmap was removed, yet the loaded picture keeps its
        // 360×160 box.
        view->layoutAt(0)->invalidate();
        QCOMPARE(partRect(*view, 0, Part::Attachment, 0).size(), QSize(360, 160));
    }

    void keyboardWalksRowsAndOpensTheMenu() {
        show(history(1, 60));
        QSignalSpy quote(view.get(), &TimelineView::quote);
        view->setFocus();
        // The view opens at the bottom, so the current row starts at the last one, 59.
        QCOMPARE(view->currentRow(), 59);
        QTest::keyClick(view.get(), Qt::Key_Up);
        QCOMPARE(view->currentRow(), 58);
        QTest::keyClick(view.get(), Qt::Key_Home);
        QCOMPARE(view->currentRow(), 0);
        QVERIFY(view->isRowVisible(view->rowAt(0).key()));
        QTest::keyClick(view.get(), Qt::Key_PageDown);
        QVERIFY(view->currentRow() > 1);
        QVERIFY(view->isRowVisible(view->rowAt(view->currentRow()).key()));
        QTest::keyClick(view.get(), Qt::Key_End);
        QCOMPARE(view->currentRow(), 59);

        // Shift+F10 opens the row menu for the current row, here the last.
        QTest::keyClick(view.get(), Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = view->findChild<RowActionMenu*>();
        QVERIFY(menu);
        QStringList labels;
        for (QAction* action : menu->actions())
            labels << action->text();
        QVERIFY2(labels.contains("リアクション") && labels.contains("ピン留め"),
                 qPrintable(labels.join(',')));
        QVERIFY(!labels.contains("編集")); // another user's message
        // Row 59 holds message 60, since history starts at id 1.
        menu->actions().at(labels.indexOf("引用返信"))->trigger();
        QCOMPARE(quote.count(), 1);
        QCOMPARE(quote.at(0).at(0).toLongLong(), 60);
    }

    void selectsAndCopiesBodyText() {
        show({rowOf(message(4, 1, "hello world, again"))});
        QTextDocument* body = view->layoutAt(0)->selectableDocument();
        // The selection runs from the start of "hello" to the end of "world".
        const int start = body->find("hello").selectionStart();
        const int end = body->find("world").selectionEnd();
        QWidget* viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, bodyPoint(*view, 0, start));
        QTest::mouseMove(viewport, bodyPoint(*view, 0, end));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, bodyPoint(*view, 0, end));
        QCOMPARE(view->selectedText(), "hello world");
        QVERIFY(!view->isSelected("m4")); // a drag is not a tap
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), "hello world");
    }

    void selectionRunsAcrossTheParts() {
        show({rowOf(reply(4))});
        MessageRowLayout* layout = messageLayout(*view, 0);
        const int words = layout->quoteDocument()->find("words").selectionStart();
        QWidget* viewport = view->viewport();
        // From inside the quote, over the body, into the card's lower half.
        const QPoint from = textPoint(*view, 0, words, Part::Quote);
        const QRect card = partRect(*view, 0, Part::Preview, 0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, bodyPoint(*view, 0, 3));
        // From "words" in the quote to body position 3 gives "words\nsee": the parts' texts are
        // joined with a newline.
        QCOMPARE(view->selectedText(), "words\nsee");
        QTest::mouseMove(viewport, card.bottomLeft() + QPoint(20, -4));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, card.bottomLeft() + QPoint(20, -4));
        // Everything from "words" down to the card: the rest of the quote, the body, then site
        // name, title and description, each on its own line.
        const QString all = "words\nsee the docs\nExample\nDocs title\nAll about it";
        QCOMPARE(view->selectedText(), all);
        QVERIFY(!view->isSelected("m4"));
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), all);

        // Dragging back up above the text ends the selection at the text's start.
        QTest::mousePress(viewport, Qt::LeftButton, {}, bodyPoint(*view, 0, 3));
        QTest::mouseMove(viewport, QPoint(card.left(), 2)); // the author line, over the quote
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(card.left(), 2));
        // Dragging from body position 3 to above the text takes the whole quote and "see".
        QCOMPARE(view->selectedText(), "earlier words\nsee");

        // The keyboard selects a whole row.
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A takes the whole row, the full quote included.
        QCOMPARE(view->selectedText(),
                 "earlier words\nsee the docs\nExample\nDocs title\nAll about it");
    }

    void menuCopiesSelectionOrWholeText_data() {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("copied");
        // With a selection the first menu item is コピー and copies just that; without one it is
        // テキストをコピー and copies the whole body.
        QTest::newRow("selection") << true << "コピー"
                                   << "the docs";
        QTest::newRow("nothing selected") << false << "テキストをコピー"
                                          << "see the docs";
    }

    void menuCopiesSelectionOrWholeText() {
        QFETCH(bool, select);
        QFETCH(QString, label);
        QFETCH(QString, copied);
        show({rowOf(reply(4)), rowOf(message(5, 1, "other"))});
        // A cleared clipboard keeps text left by an earlier test from passing the check.
        QGuiApplication::clipboard()->clear();
        if (select) {
            QTextDocument* body = view->layoutAt(0)->selectableDocument();
            const int start = body->find("the").selectionStart();
            QWidget* viewport = view->viewport();
            QTest::mousePress(viewport, Qt::LeftButton, {}, bodyPoint(*view, 0, start));
            // characterCount includes the document's final paragraph separator, so minus one is
            // the end of the last character.
            QTest::mouseMove(viewport, bodyPoint(*view, 0, body->characterCount() - 1));
            QTest::mouseRelease(viewport, Qt::LeftButton, {},
                                bodyPoint(*view, 0, body->characterCount() - 1));
        }
        view->setFocus();
        // The menu opens for the current row, set here to row 0.
        view->setCurrentRow(0);
        QTest::keyClick(view.get(), Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = view->findChild<RowActionMenu*>();
        QVERIFY(menu);
        QAction* copy = menu->actions().value(0);
        QVERIFY(copy);
        QCOMPARE(copy->text(), label);
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        QPointer<RowActionMenu> closed = menu;
        menu->close();
        // Closing the menu deletes it, so the guard turns null; waiting for that keeps the next
        // findChild from finding this menu.
        QVERIFY(test::waitUntil([&] { return !closed; }));

        // Another row's menu never copies this row's selection.
        view->showRowMenu(1);
        menu = view->findChild<RowActionMenu*>();
        QVERIFY(menu);
        QCOMPARE(menu->actions().value(0)->text(), "テキストをコピー");
        menu->actions().value(0)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), "other");
        menu->close();
    }

    void rowControlsAreAccessibleAndPressable() {
        ChatMessage own = message(11, self, "done");
        own.reactionSummary = {ReactionSummary{"👍", 2}, ReactionSummary{"🎉", 1}};
        show({rowOf(own), rowOf(message(12, 1, "next"))});
        QSignalSpy react(view.get(), &TimelineView::react);
        QSignalSpy pin(view.get(), &TimelineView::togglePin);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.get());
        QAccessibleInterface* row = list->child(0);
        auto names = [&] {
            QStringList all;
            for (int i = 0; i < row->childCount(); ++i)
                all << row->child(i)->text(QAccessible::Name);
            return all;
        };
        auto press = [&](const QString& name) {
            // A missing name gives index -1, child(-1) yields null, and QVERIFY2 stops the test
            // there.
            QAccessibleInterface* control = row->child(int(names().indexOf(name)));
            QVERIFY2(control, qPrintable(name));
            QCOMPARE(control->role(), QAccessible::Button);
            QCOMPARE(control->parent(), row);
            QCOMPARE(row->indexOfChild(control), int(names().indexOf(name)));
            control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        // Reachable without hovering: the bar's buttons, then the chips.
        QCOMPARE(names(), QStringList({"リアクション", "引用返信", "ピン留め", "編集", "削除",
                                       "👍 2", "🎉 1"}));
        // Another user's row offers no edit or delete.
        QCOMPARE(list->child(1)->childCount(), 3);

        press("ピン留め");
        QCOMPARE(pin.count(), 1);
        QCOMPARE(pin.at(0).at(0).toLongLong(), 11);
        press("🎉 1");
        QCOMPARE(react.count(), 1);
        QCOMPARE(react.at(0).at(1).toString(), "🎉");
        // The reaction button opens the strip, whose choices join the children.
        press("リアクション");
        QVERIFY(view->isReactionsOpen("m11"));
        QVERIFY2(names().contains("🔥") && names().contains("その他のリアクション…"),
                 qPrintable(names().join(',')));
        press("👀");
        QCOMPARE(react.count(), 2);
        QCOMPARE(react.at(1).at(1).toString(), "👀");
        QVERIFY(!view->isReactionsOpen("m11"));
        // Once a pick closes the strip, the row is back to its seven children: the five bar
        // buttons and the two chips.
        QCOMPARE(row->childCount(), 7);
    }

    // What a row holds is reachable: links, attachments, poll options, chips and the read count
    // are its children with a name, a role and an action, and the keyboard walks them with
    // Right/Left, presses with Enter or Space and goes back to the row with Escape.
    void rowPartsAreChildrenAndKeyboardReachable() {
        ChatMessage own = message(21, self, "read [the docs](https://docs.test/a) first");
        own.attachments = {attachment(80, "photo.png", "image/png"),
                           attachment(81, "report.pdf", "application/pdf")};
        Poll poll;
        poll.question = QStringLiteral("昼食?");
        poll.options = {QStringLiteral("寿司"), QStringLiteral("蕎麦")};
        // Self's vote is on option 1, so 蕎麦 shows 1票 and is checked.
        poll.tally.insert(1, PollOption{1, {self}});
        own.poll = poll;
        own.reactionSummary = {ReactionSummary{"👍", 2}};
        // A read count of 3 gives the row its "既読 3" child.
        show({rowOf(own, 3)});
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(view.get())->child(0);
        QVERIFY(row);
        struct Child {
            QString name;
            QAccessible::Role role;
            QStringList actions;
            bool checked;
        };
        QList<Child> parts;
        QCOMPARE(row->child(0)->text(QAccessible::Name), "リアクション");
        for (int i = 5; i < row->childCount(); ++i) { // after the action bar, covered above
            QAccessibleInterface* child = row->child(i);
            QCOMPARE(child->parent(), row);
            QCOMPARE(row->indexOfChild(child), i);
            parts.append(
                {child->text(QAccessible::Name), child->role(),
                 child->actionInterface() ? child->actionInterface()->actionNames() : QStringList(),
                 bool(child->state().checked)});
        }
        const QString press = QAccessibleActionInterface::pressAction();
        // Expected order: the link, each attachment with the delete button that follows it, the
        // poll options, the chip and the read count.
        const QList<std::tuple<QString, QAccessible::Role, QStringList, bool>> expected{
            {"the docs", QAccessible::Link, {press}, false},
            {"画像: photo.png", QAccessible::Graphic, {press, "download"}, false},
            {"ファイル: report.pdf", QAccessible::Button, {press, "download"}, false},
            {"添付を削除: report.pdf", QAccessible::Button, {press}, false},
            {"投票: 寿司 0票", QAccessible::RadioButton, {press}, false},
            {"投票: 蕎麦 1票", QAccessible::RadioButton, {press}, true},
            {"👍 2", QAccessible::Button, {press}, false},
            {"既読 3", QAccessible::StaticText, {}, false},
        };
        QCOMPARE(parts.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const auto& [name, role, actions, checked] = expected.at(i);
            QCOMPARE(parts.at(i).name, name);
            QCOMPARE(parts.at(i).role, role);
            QCOMPARE(parts.at(i).actions, actions);
            QCOMPARE(parts.at(i).checked, checked);
        }

        // Through the accessible actions: open, download, vote, follow the link.
        QSignalSpy open(view.get(), &TimelineView::openAttachment);
        QSignalSpy download(view.get(), &TimelineView::downloadAttachmentRequested);
        QSignalSpy vote(view.get(), &TimelineView::vote);
        QSignalSpy link(view.get(), &TimelineView::openLink);
        QSignalSpy react(view.get(), &TimelineView::react);
        const auto childNamed = [&](const QString& name) -> QAccessibleInterface* {
            for (int i = 0; i < row->childCount(); ++i)
                if (row->child(i)->text(QAccessible::Name) == name)
                    return row->child(i);
            return nullptr;
        };
        childNamed("画像: photo.png")->actionInterface()->doAction("download");
        QCOMPARE(download.count(), 1);
        QCOMPARE(download.at(0).at(2).toUrl(), attachmentAddress(80));
        childNamed("the docs")->actionInterface()->doAction(press);
        QCOMPARE(link.count(), 1);
        QCOMPARE(link.at(0).at(0).toUrl(), QUrl("https://docs.test/a"));
        // The accessible rect is in global coordinates, so the body's viewport rect is mapped to
        // global before checking overlap.
        QVERIFY(childNamed("the docs")
                    ->rect()
                    .intersects(QRect(
                        view->viewport()->mapToGlobal(partRect(*view, 0, Part::Body).topLeft()),
                        partRect(*view, 0, Part::Body).size())));

        // The keyboard: Right walks the controls from the row, Enter acts, Escape goes back.
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        view->setCurrentRow(0);
        const auto focusedName = [&] {
            QAccessibleInterface* focused = row->focusChild();
            return focused ? focused->text(QAccessible::Name) : QString();
        };
        const auto rightUntil = [&](const QString& name) {
            // Bounded by the child count so a control that never gets focus ends the loop instead
            // of spinning.
            for (int i = 0; i < row->childCount() && focusedName() != name; ++i)
                QTest::keyClick(view.get(), Qt::Key_Right);
            return focusedName() == name;
        };
        QVERIFY(rightUntil("画像: photo.png"));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.at(0).at(3).toUrl(), attachmentAddress(80));
        // Walking on from the image passes the file and its delete button before reaching the
        // first poll option.
        QVERIFY(rightUntil("投票: 寿司 0票"));
        QTest::keyClick(view.get(), Qt::Key_Space);
        QCOMPARE(vote.count(), 1);
        // Space voted for option index 0, 寿司.
        QCOMPARE(vote.at(0).at(1).toInt(), 0);
        QVERIFY(rightUntil("👍 2"));
        QTest::keyClick(view.get(), Qt::Key_Enter);
        QCOMPARE(react.count(), 1);
        // Left from the chip goes back to 蕎麦, the control before it.
        QTest::keyClick(view.get(), Qt::Key_Left);
        QCOMPARE(focusedName(), "投票: 蕎麦 1票");
        QTest::keyClick(view.get(), Qt::Key_Escape);
        // Escape leaves the row's controls with none focused, while the row stays current.
        QCOMPARE(view->focusedControl().kind, TimelineHit::Kind::None);
        QCOMPARE(focusedName(), QString());
        QCOMPARE(view->currentRow(), 0);
    }

    // Page Up at the top of what is loaded asks for older rows, as the wheel does; Home keeps
    // the keyboard on the oldest row while older pages arrive.
    void keysAtTheTopAskForOlderRows() {
        show(history(100, 30));
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->setFocus();
        QSignalSpy nearTop(view.get(), &TimelineView::nearTop);
        // Up to 40 Page Ups, enough to get from row 29 to row 0.
        for (int i = 0; i < 40 && view->currentRow() != 0; ++i)
            QTest::keyClick(view.get(), Qt::Key_PageUp);
        QCOMPARE(view->currentRow(), 0);
        QTest::keyClick(view.get(), Qt::Key_PageUp);
        // Either the signal already came from this key or it arrives within a second.
        QVERIFY(nearTop.wait(1000) || nearTop.count() > 0);

        QTest::keyClick(view.get(), Qt::Key_Home);
        // Home at the top makes the view follow the top while older pages arrive.
        QVERIFY(view->isFollowingTop());
        nearTop.clear();
        // Ids 70 to 99 go in above; following the top keeps the current row at 0, now message 70.
        view->prependRows(history(70, 30));
        QCOMPARE(view->currentRow(), 0);
        QCOMPARE(view->rowAt(0).messageId, 70);
        QVERIFY(view->isRowVisible(view->rowAt(0).key()));
        QVERIFY(nearTop.wait(1000)); // and asks for the next page
        // Another key ends it: a later page leaves the keyboard where it is.
        QTest::keyClick(view.get(), Qt::Key_Down);
        view->prependRows(history(40, 30));
        // After Down the current row is message 71; the page of ids 40 to 69 must leave the
        // keyboard on it rather than at index 0.
        QCOMPARE(view->rowAt(view->currentRow()).messageId, 71);
    }

    void centredLabelsElideOnlyWhenShort_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("join") << "erin さんがグループに参加しました";
        QTest::newRow("japanese") << "田中さんがグループから退出しました";
        QTest::newRow("latin") << "alice renamed the group to Design";
    }

    // A row exactly wide enough shows the whole text, at every label size; one pixel less elides.
    void centredLabelsElideOnlyWhenShort() {
        QFETCH(QString, text);
        const int chrome = 2 * 16 + 40; // the rules' margins and the gaps around the label
        for (int pixels = 10; pixels <= 16; ++pixels) {
            QFont font;
            font.setPixelSize(pixels);
            // The text's natural width, rounded up to a whole pixel.
            const int natural = qCeil(QFontMetricsF(font).horizontalAdvance(text));
            const auto fits = CenteredLabelPainter::fit(text, font, natural + chrome);
            QCOMPARE(fits.shown, text);
            QCOMPARE(fits.width, natural);
            // 300 more pixels change nothing: fit never pads or alters text that already fits.
            QCOMPARE(CenteredLabelPainter::fit(text, font, natural + chrome + 300).shown, text);
            const auto cut = CenteredLabelPainter::fit(text, font, natural + chrome - 1);
            // 0x2026 is the horizontal ellipsis.
            QVERIFY2(cut.shown.endsWith(QChar(0x2026)), qPrintable(cut.shown));
            // Even when cut, the shown text's advance fits inside the width fit reports.
            QVERIFY(QFontMetricsF(font).horizontalAdvance(cut.shown) <= cut.width);
        }
    }

    void accessibleTreeNamesRows() {
        ChatMessage own = message(11, self, "**届きました** @u2");
        ChatMessage system = message(12, 0, "田中さんが参加しました");
        system.type = QStringLiteral("system");
        // The divider is keyed d11, for message 11, which removeRow uses below.
        show({TimelineRow::unreadDivider(11), rowOf(own, 2), rowOf(system)});
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        QCOMPARE(list->child(0)->text(QAccessible::Name), "新しいメッセージ");
        QAccessibleInterface* row = list->child(1);
        QCOMPARE(row->role(), QAccessible::ListItem);
        // The name joins author, time, the body with Markdown removed and the mention resolved
        // through the context's names (id 2 is 田中), then the read count.
        QCOMPARE(row->text(QAccessible::Name), "私、09:05、届きました @田中、既読 2");
        QCOMPARE(list->indexOfChild(row), 1);
        QCOMPARE(row->parent(), list);
        QCOMPARE(list->child(2)->text(QAccessible::Name), "田中さんが参加しました");

        view->setFocus();
        // Up moves the current row onto the own message, and its interface then reports focus.
        QTest::keyClick(view.get(), Qt::Key_Up);
        QVERIFY(row->state().focused);
        QCOMPARE(list->focusChild(), row);
        // Rows that go away lose their interface's validity; the rest keep theirs.
        view->removeRow("d11");
        QCOMPARE(list->childCount(), 2);
        // With the divider gone, the same interface is still valid and now sits at index 0.
        QCOMPARE(list->indexOfChild(row), 0);
    }

    // Last, as it changes the application's font: a new tone or zoom lays the rows out again
    // in the new type and colours while the row at the top of the view stays where it was.
    void themeChangeKeepsThePlace_data() {
        QTest::addColumn<ThemeTone>("tone");
        QTest::addColumn<qreal>("zoom");
        QTest::newRow("dark") << ThemeTone::Dark << 1.0;
        QTest::newRow("150 %") << ThemeTone::Light << 1.5;
        QTest::newRow("80 %, dark") << ThemeTone::Dark << 0.8;
    }
    void themeChangeKeepsThePlace() {
        QFETCH(ThemeTone, tone);
        QFETCH(qreal, zoom);
        // Starts each data row from the default theme so the anchor is measured in the same type
        // and colours every time.
        applyAppTheme(*qApp, buildAppTheme());
        show(history(1000, 300));
        scrollTo(int(view->verticalScrollBar()->maximum() / 2));
        // The row under the viewport's top edge is the anchor kept across the theme change.
        const int anchorIndex = view->hitAt(QPoint(5, 0)).row;
        const int anchorTop = view->rowRect(anchorIndex).top();
        const int anchorHeight = view->rowRect(anchorIndex).height();
        const QImage before = view->viewport()->grab().toImage();

        applyAppTheme(*qApp, buildAppTheme(tone, zoom));
        QCOMPARE(view->rowRect(anchorIndex).top(), anchorTop);
        // A zoom above 1 must make the anchor row taller, a zoom below 1 shorter.
        QCOMPARE(view->rowRect(anchorIndex).height() > anchorHeight, zoom > 1);
        QCOMPARE(view->rowRect(anchorIndex).height() < anchorHeight, zoom < 1);
        const QImage after = view->viewport()->grab().toImage();
        // The corner pixel shows the new tone's row background, so the rows are painted again in
        // the new colours.
        QCOMPARE(after.pixelColor(2, 2), appTheme().timeline.rowBackground);
        QVERIFY(after != before);
        // Restores the default theme so no later test runs with the changed application font.
        applyAppTheme(*qApp, buildAppTheme());
    }
};

QTEST_MAIN(TestTimelineView)
#include "test_timeline_view.moc"
