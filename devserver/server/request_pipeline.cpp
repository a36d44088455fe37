/*
 * Joins the router, the database and the change notifier into the path a request takes. admit
 * answers from the route alone, before any body is read. run executes the matched handler inside a
 * database transaction, and handle wraps run with fault injection, the mapping of errors to
 * replies and a log line. refuse logs and answers requests that were stopped before they reached
 * the handler.
 */
#include "server/request_pipeline.h"

#include "events/change_notifier.h"
#include "realtime/fault_switch.h"
#include "server/http_error.h"
#include "server/log.h"
#include "server/router.h"
#include "store/database.h"

#include <QElapsedTimer>

namespace velmio::devserver {

namespace {

constexpr qint64 defaultBodyLimit = 1 << 20;

} // namespace

Admission RequestPipeline::admit(const HttpRequest& request, bool bodyFollows) const {
    const Router::Match match = router_.match(request.method, request.path);
    // For an unknown path or method, the default of 1 MiB is allowed, so the request can reach run
    // and get its 404 or 405 there.
    if (match.route == nullptr)
        return {defaultBodyLimit};
    Admission admission{match.route->options.maxBodyBytes};
    if (!bodyFollows || !match.route->options.headCheck)
        return admission;
    // The head check sees a copy that carries the route's captured params, and the caller's
    // request is left untouched.
    HttpRequest head = request;
    head.params = match.params;
    try {
        match.route->options.headCheck(head);
    } catch (const HttpError& error) {
        admission.status = error.status();
        admission.message = error.message();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[devserver] internal error: ") + QString::fromUtf8(error.what()));
        admission.status = 500;
        admission.message = QStringLiteral("Server error.");
    }
    return admission;
}

QString RequestPipeline::logPath(const HttpRequest& request) const {
    return request.path.isEmpty() ? QStringLiteral("-") : router_.loggablePath(request.path);
}

HttpReply RequestPipeline::refuse(const HttpRequest& request, int status,
                                  const QString& message) const {
    logLine(
        QStringLiteral("[devserver] %1 %2 → %3 (refused: %4)")
            .arg(request.method.isEmpty() ? QStringLiteral("-") : request.method, logPath(request))
            .arg(status)
            .arg(message));
    return HttpReply::error(status, message);
}

HttpReply RequestPipeline::run(HttpRequest& request) {
    const Router::Match match = router_.match(request.method, request.path);
    if (match.route == nullptr) {
        return match.pathKnown ? HttpReply::error(405, QStringLiteral("Method not allowed."))
                               : HttpReply::error(404, QStringLiteral("Not found."));
    }
    // The route's own body limit is enforced here too, before the transaction opens.
    if (request.body.size() > match.route->options.maxBodyBytes)
        return HttpReply::error(413, QStringLiteral("リクエストが大きすぎます。"));
    request.params = match.params;

    database_.begin();
    try {
        HttpReply reply = match.route->handler(request);
        // Any status of 400 or more, not only a thrown error, undoes the transaction and drops the
        // pending change events, so events are sent only for changes that were committed.
        if (reply.status >= 400) {
            database_.rollback();
            notifier_.discard();
        } else {
            database_.commit();
            notifier_.flush();
        }
        return reply;
    } catch (...) {
        database_.rollback();
        notifier_.discard();
        // Rethrown so that handle can turn the error into a reply, with the rollback already done.
        throw;
    }
}

HttpReply RequestPipeline::handle(HttpRequest& request) {
    QElapsedTimer timer;
    timer.start();
    HttpReply reply;
    try {
        // A non-zero fail status from FaultSwitch replaces the whole request with that error and
        // skips routing and the database.
        const int failStatus = FaultSwitch::instance().failStatus();
        reply = failStatus ? HttpReply::error(failStatus, QStringLiteral("Injected failure."))
                           : run(request);
    } catch (const HttpError& error) {
        reply = HttpReply::error(error.status(), error.message());
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[devserver] internal error: ") + QString::fromUtf8(error.what()));
        reply = HttpReply::error(500, QStringLiteral("Server error."));
    }
    logLine(QStringLiteral("[devserver] %1 %2 → %3 (%4 ms)")
                .arg(request.method, logPath(request))
                .arg(reply.status)
                .arg(timer.elapsed()));
    return reply;
}

} // namespace velmio::devserver
