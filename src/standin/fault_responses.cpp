/*
 * Turns one matched rule into a filled response, chosen by its mode. The page modes send a
 * complete body at once, while the streaming modes give the HTTP library a content provider that
 * it calls with growing offsets. Such a provider runs after ApplyFault has returned, so page
 * bodies are held by shared_ptr, and the stop latch, captured by reference, must outlive the
 * response.
 */
#include "standin/fault_responses.h"

#include <algorithm>
#include <memory>

#include "standin/fault_bodies.h"
#include "standin/pages.h"

namespace palvenor::standin {

namespace {

using std::chrono::milliseconds;

// Holds the calling thread until WaitFor returns true; the status is set after that.
void Hang(StopLatch& stop, httplib::Response& res) {
    // Short waits keep every blocked worker responsive to a stop.
    while (!stop.WaitFor(milliseconds(200))) {
    }
    res.status = 503;
}

void ResetMidBody(Reply normal, httplib::Response& res) {
    auto body = std::make_shared<std::string>(std::move(normal.body));
    const size_t half = body->size() / 2;
    res.status = normal.status;
    // The full size is announced though half is sent, so the client can tell that the body was
    // cut. With 1001 bytes, the first call writes 500 and the next, at offset 500, ends the
    // transfer.
    res.set_content_provider(body->size(), kHtmlType,
                             [body, half](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset >= half) {
                                     return false;  // drops the connection
                                 }
                                 sink.write(body->data() + offset, half - offset);
                                 return true;
                             });
}

void SlowDrip(Reply normal, int interval_ms, StopLatch& stop, httplib::Response& res) {
    auto body = std::make_shared<std::string>(std::move(normal.body));
    res.status = normal.status;
    res.set_content_provider(
        body->size(), kHtmlType,
        [body, interval_ms, &stop](size_t offset, size_t, httplib::DataSink& sink) {
            // The wait comes before each byte, the first included: 1000 bytes at 500 ms take 500
            // seconds. A stop during the wait ends the transfer early.
            if (stop.WaitFor(milliseconds(interval_ms))) {
                return false;
            }
            sink.write(body->data() + offset, 1);
            return true;
        });
}

void Status(const FaultRule& rule, httplib::Response& res) {
    res.status = rule.status;
    if (rule.status_body) {
        res.set_content(StatusPage(rule.status), kHtmlType);
    }
    // Zero still sends the header; the default of -1 leaves it out.
    if (rule.retry_after_sec >= 0) {
        res.set_header("Retry-After", std::to_string(rule.retry_after_sec));
    }
}

void Redirect(const FaultRule& rule, const FaultContext& context, httplib::Response& res) {
    // The target carries path and query, so an empty location leads the client back to exactly the
    // request it made, which meets the same rule while that has uses left.
    const std::string location =
        rule.location.empty() ? context.base_url + context.target : rule.location;
    res.status = rule.redirect_status;
    res.set_header("Location", location);
    res.set_content("<html><body><a href=\"" + location + "\">moved</a></body></html>\n",
                    kHtmlType);
}

void HugeBody(int megabytes, StopLatch& stop, httplib::Response& res) {
    // A negative count becomes 0 instead of wrapping to a huge unsigned value, and the cast comes
    // before the shift so that it is done in size_t. 20 gives 20971520 bytes.
    const size_t total = static_cast<size_t>(std::max(megabytes, 0)) << 20;
    res.status = 200;
    res.set_content_provider(total, kHtmlType,
                             [&stop](size_t offset, size_t length, httplib::DataSink& sink) {
                                 const std::string& piece = HugeBodyPiece();
                                 // Offsets run on across calls, so the remainder finds the place
                                 // in the repeated piece where the last write ended.
                                 const size_t at = offset % piece.size();
                                 // Stops at the end of the piece or of the requested length,
                                 // whichever is nearer, so the body does not exceed the announced
                                 // total.
                                 sink.write(piece.data() + at, std::min(length, piece.size() - at));
                                 return !stop.Released();
                             });
}

}  // namespace

void ApplyFault(const FaultRule& rule, const FaultContext& context, Reply normal,
                httplib::Response& res) {
    // Copies the status now, before a case below moves from the normal reply.
    auto send = [&res, status = normal.status](std::string body) {
        res.status = status;
        res.set_content(std::move(body), kHtmlType);
    };
    // There is no default: a mode without a case would leave the response unfilled. Hang, SlowDrip
    // and HugeBody dereference the stop pointer, so it must be set for them.
    switch (rule.mode) {
        case FaultMode::Hang:
            return Hang(*context.stop, res);
        case FaultMode::ResetMidBody:
            return ResetMidBody(std::move(normal), res);
        case FaultMode::SlowDrip:
            return SlowDrip(std::move(normal), rule.drip_interval_ms, *context.stop, res);
        case FaultMode::Status:
            return Status(rule, res);
        case FaultMode::Redirect:
            return Redirect(rule, context, res);
        case FaultMode::HugeBody:
            return HugeBody(rule.huge_mb, *context.stop, res);
        case FaultMode::LongLine:
            return send(WithLongLine(normal.body));
        case FaultMode::InvalidUtf8:
            return send(WithInvalidUtf8(normal.body));
        case FaultMode::NulBytes:
            return send(WithNulBytes(normal.body));
        case FaultMode::CrOnlyLineEnds:
            return send(WithCrLineEnds(normal.body));
        case FaultMode::OverAnnounce:  // the caller has put the short list in `normal`
            return send(std::move(normal.body));
        case FaultMode::BrokenTags:
            return send(WithBrokenTags(normal.body));
        case FaultMode::Layout:
            return send(RedesignedPage());
    }
}

}  // namespace palvenor::standin
