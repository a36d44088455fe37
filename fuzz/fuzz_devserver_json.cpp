// The local server's JSON and form bodies, through the request's readers and the field
// checks that the routes apply.
#include "api/json_fields.h"
#include "server/http_error.h"
#include "server/http_request.h"

#include <cstddef>
#include <cstdint>

using namespace velmio::devserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.body = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    // jsonBody can throw HttpError for a body it refuses. The outer catch then skips the field
    // reads, but the form reader below still runs.
    try {
        const QJsonObject json = request.jsonBody();
        // Each field read gets its own catch, so one refused field does not stop the reads after
        // it.
        const auto guard = [](auto read) {
            try {
                read();
            } catch (const HttpError&) {
            }
        };
        guard([&] { (void)fields::requiredText(json, QStringLiteral("body"), 4000); });
        guard([&] { (void)fields::optionalText(json, QStringLiteral("name"), 100); });
        guard([&] { (void)fields::requiredId(json, QStringLiteral("user_id")); });
        guard([&] { (void)fields::optionalId(json, QStringLiteral("quoted_message_id")); });
        guard([&] { (void)fields::requiredInt(json, QStringLiteral("option"), 0, 20); });
        guard([&] { (void)fields::optionalBool(json, QStringLiteral("away")); });
        guard([&] { (void)fields::idList(json, QStringLiteral("user_ids"), 100); });
    } catch (const HttpError&) {
    }
    // The same bytes are read again as a form body, with the form Content-Type header set first.
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    (void)request.formBody().queryItems(QUrl::FullyDecoded);
    return 0;
}
