// A message body on its way to the timeline: mentions expanded and highlighted, then the
// Markdown document built, as a message row does.
#include "screens/chat/timeline/markdown_document_builder.h"
#include "screens/chat/timeline/markdown_style.h"
#include "screens/chat/timeline/message_rules.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace velmio;

namespace {

QGuiApplication* application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Set before the application exists, so Qt starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created once, before any input, and never deleted, so it lasts for every run of the test
    // function.
    application = new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // One Latin and one Japanese name, so mentions are matched against both scripts.
    const MemberNames names{{1, QStringLiteral("alice")}, {2, QStringLiteral("ボブ")}};
    const QString expanded = expandMentions(body, names, 1);
    const QString marked =
        highlightSyntax(expanded, QStringLiteral("alice"), {QStringLiteral("ボブ")});
    const auto document = MarkdownDocumentBuilder::build(marked, MarkdownStyle::body());
    (void)document->toPlainText();
    (void)MarkdownDocumentBuilder::isElided(marked);
    (void)MarkdownDocumentBuilder::build(body, MarkdownStyle::quote());
    return 0;
}
