// The local server's multipart bodies (attachment uploads). The first line of the input is
// the Content-Type header, the rest the body.
#include "server/http_error.h"
#include "server/multipart_parser.h"

#include <cstddef>
#include <cstdint>
#include <exception>

using namespace velmio::devserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\n');
    const QByteArray contentType = end < 0 ? input : input.left(end);
    const QByteArray body = end < 0 ? QByteArray() : input.mid(end + 1);
    try {
        for (const FormPart& part : parseMultipart(contentType, body))
            (void)part.data.size();
    } catch (const HttpError&) {
        // A refused body is an answer, not a fault.
    }
    return 0;
}
