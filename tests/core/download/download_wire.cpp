/*
 * Turns an Answer into text and back for the control calls. Two short lines come first and the
 * body is simply the rest, so it needs no escaping and may hold line breaks or NULs itself.
 * ReadAnswer() refuses text whose first two lines don't fit.
 */
#include "download_wire.h"

#include <cstdlib>

namespace palvenor::test {

namespace {

constexpr char kWhole[] = "whole";
constexpr char kPieces[] = "pieces";

// The line at position, without its break; position moves past it.
std::optional<std::string> TakeLine(const std::string& text, size_t& position) {
    const size_t end = text.find('\n', position);
    // A line without its break counts as missing, and position stays where it was.
    if (end == std::string::npos) {
        return std::nullopt;
    }
    std::string line = text.substr(position, end - position);
    position = end + 1;
    return line;
}

}  // namespace

std::string WriteAnswer(const Answer& answer) {
    const char* delivery = answer.delivery == Delivery::kWhole ? kWhole : kPieces;
    // The mark keeps an empty value, "=", apart from none, "-". A 503 with "120" and the body
    // "busy" becomes "503 whole\n=120\nbusy".
    const std::string retry_after = answer.retry_after ? "=" + *answer.retry_after : "-";
    return std::to_string(answer.status) + " " + delivery + "\n" + retry_after + "\n" + answer.body;
}

std::optional<Answer> ReadAnswer(const std::string& text) {
    size_t position = 0;
    const auto first = TakeLine(text, position);
    const auto second = TakeLine(text, position);
    // The check for an empty second line must precede the front() calls below.
    if (!first || !second || second->empty()) {
        return std::nullopt;
    }
    const size_t space = first->find(' ');
    const std::string delivery = space == std::string::npos ? "" : first->substr(space + 1);
    Answer answer;
    // Stops at the space, so "503 whole" gives 503; text without a leading number gives 0 and is
    // refused below.
    answer.status = std::atoi(first->c_str());
    if (answer.status <= 0 || (delivery != kWhole && delivery != kPieces) ||
        (second->front() != '-' && second->front() != '=')) {
        return std::nullopt;
    }
    answer.delivery = delivery == kWhole ? Delivery::kWhole : Delivery::kSmallPieces;
    if (second->front() == '=') {
        answer.retry_after = second->substr(1);
    }
    answer.body = text.substr(position);
    return answer;
}

}  // namespace palvenor::test
