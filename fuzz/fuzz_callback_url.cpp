// The sign-in redirect as it reaches the program: the address handed to `velmio URL` and then
// the parameters of the callback that sign-in reads.
#include "config/app_config.h"
#include "services/auth/url_handover_client.h"

#include <QStringList>
#include <QUrlQuery>

#include <cstddef>
#include <cstdint>

using namespace velmio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const AppConfig config = [] {
        AppConfig c;
        c.applicationId = QStringLiteral("app.velmio.desktop");
        return c;
    }();
    const QString argument =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto url =
        UrlHandoverClient::redirectArgument({QStringLiteral("velmio"), argument}, config);
    if (!url)
        return 0;
    const QUrlQuery query(*url);
    for (const char* key : {"state", "code", "error", "error_description"})
        (void)query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    (void)url->host();
    (void)url->path();
    return 0;
}
