#include "screens/viewer/text_preview_content.h"

#include <QFile>
#include <QStringDecoder>

namespace velmio {

TextPreviewContent TextPreviewContent::read(const QString& path) {
    TextPreviewContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.error = QStringLiteral("読み込み 失敗: ") + file.errorString();
        return content;
    }
    const qint64 size = file.size();
    const QByteArray bytes = file.read(limitBytes);
    // The decoder keeps a character cut at the limit back instead of showing a broken one.
    QStringDecoder utf8(QStringDecoder::Utf8);
    content.text = utf8.decode(bytes);
    if (size > limitBytes) {
        content.notice = QStringLiteral("ファイル が 大きすぎます ( %1 KB ) 。先頭の %2 KB だけを "
                                        "表示しています。\n全体は 外部アプリで 開いてください。")
                             .arg(size / 1024)
                             .arg(limitBytes / 1024);
    }
    return content;
}

} // namespace velmio
