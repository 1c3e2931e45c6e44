/*
 * Turns site options, fault rules and certificate pairs into text and back, so that both ends of
 * the page host's routes share one format. The writers chain a FieldWriter, which puts out one
 * "key value" line a field; the parsers read the lines into a map and look fields up by key, so
 * their order does not matter and an absent one gets a default. PEM text holds line breaks and
 * therefore travels as hex. A new field has to be added to the writer and the parser under the
 * same key, or it is lost on the way.
 */
#include "standin_wire.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace palvenor::test {

namespace {

using Fields = std::map<std::string, std::string>;

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: a negative char would index before the digits. The byte 0x2d
    // becomes digit 2 and digit 13, "2d".
    for (const unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

std::string Unhex(const std::string& hex) {
    std::string bytes;
    // A last digit without a partner is dropped: "2d0a7" gives two bytes. A pair that is not hex
    // becomes a zero byte, as strtol then returns 0.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    return bytes;
}

// Cuts a line at its first space, so a value may hold spaces: "match /a b" gives "match" and "/a
// b". A line without a space is skipped, and of two lines with one key the later wins.
Fields ParseFields(const std::string& text) {
    Fields fields;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos) {
            fields[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    return fields;
}

// Collects the lines that ParseFields reads. Values go in unescaped, so they must hold no line
// break: what follows it would be read as another field.
class FieldWriter {
public:
    FieldWriter& Add(const char* key, const std::string& value) {
        // The space is written even before an empty value, so that ParseFields still sees the
        // field.
        text_ += std::string(key) + " " + value + "\n";
        return *this;
    }
    // A bool argument promotes to int and lands here, written as 1 or 0.
    FieldWriter& Add(const char* key, int value) { return Add(key, std::to_string(value)); }
    std::string Text() const { return text_; }

private:
    std::string text_;
};

// The field's number, or fallback when the text has no such field.
int Number(const Fields& fields, const char* key, int fallback) {
    const auto found = fields.find(key);
    // The fallback covers only an absent key: "status x" gives atoi's 0.
    return found == fields.end() ? fallback : std::atoi(found->second.c_str());
}

std::string Text(const Fields& fields, const char* key) {
    const auto found = fields.find(key);
    return found == fields.end() ? std::string() : found->second;
}

}  // namespace

// The scale travels as its enumerator's number, so both ends must be built with the same
// enumeration.
std::string SiteRequestText(const SiteRequest& request) {
    const standin::Options& o = request.options;
    return FieldWriter()
        .Add("scale", static_cast<int>(o.scale))
        .Add("revision", o.revision)
        .Add("record_requests", o.record_requests)
        .Add("max_requests_per_connection", o.max_requests_per_connection)
        .Add("keep_alive_sec", o.keep_alive_sec)
        .Add("rtt_ms", o.link.rtt_ms)
        .Add("idle_drop_ms", o.link.idle_drop_ms)
        .Add("reset_reused", o.link.reset_reused)
        .Add("cert", Hex(request.cert_pem))
        .Add("key", Hex(request.key_pem))
        .Text();
}

SiteRequest ParseSiteRequest(const std::string& text) {
    const Fields fields = ParseFields(text);
    SiteRequest request;
    standin::Options& o = request.options;
    o.scale = static_cast<standin::Scale>(Number(fields, "scale", 0));
    o.revision = Number(fields, "revision", 0);
    // Falls back to 1, so requests are recorded unless the text says 0.
    o.record_requests = Number(fields, "record_requests", 1) != 0;
    // Here o still holds the defaults of Options, which an absent field thus keeps.
    o.max_requests_per_connection =
        Number(fields, "max_requests_per_connection", o.max_requests_per_connection);
    o.keep_alive_sec = Number(fields, "keep_alive_sec", o.keep_alive_sec);
    o.link.rtt_ms = Number(fields, "rtt_ms", 0);
    o.link.idle_drop_ms = Number(fields, "idle_drop_ms", 0);
    o.link.reset_reused = Number(fields, "reset_reused", 0) != 0;
    request.cert_pem = Unhex(Text(fields, "cert"));
    request.key_pem = Unhex(Text(fields, "key"));
    return request;
}

std::string FaultRuleText(const standin::FaultRule& rule) {
    return FieldWriter()
        .Add("mode", static_cast<int>(rule.mode))
        .Add("match", rule.match)
        .Add("first_n", rule.first_n)
        .Add("status", rule.status)
        .Add("status_body", rule.status_body)
        .Add("retry_after_sec", rule.retry_after_sec)
        .Add("location", rule.location)
        .Add("redirect_status", rule.redirect_status)
        .Add("huge_mb", rule.huge_mb)
        .Add("drip_interval_ms", rule.drip_interval_ms)
        .Text();
}

standin::FaultRule ParseFaultRule(const std::string& text) {
    const Fields fields = ParseFields(text);
    standin::FaultRule rule;
    // As with the scale, the bare number is cast back; an absent mode gives the enumerator with
    // value 0.
    rule.mode = static_cast<standin::FaultMode>(Number(fields, "mode", 0));
    rule.match = Text(fields, "match");
    rule.first_n = Number(fields, "first_n", rule.first_n);
    rule.status = Number(fields, "status", rule.status);
    rule.status_body = Number(fields, "status_body", 1) != 0;
    rule.retry_after_sec = Number(fields, "retry_after_sec", rule.retry_after_sec);
    rule.location = Text(fields, "location");
    rule.redirect_status = Number(fields, "redirect_status", rule.redirect_status);
    rule.huge_mb = Number(fields, "huge_mb", rule.huge_mb);
    rule.drip_interval_ms = Number(fields, "drip_interval_ms", rule.drip_interval_ms);
    return rule;
}

std::string PemPairText(const std::string& cert_pem, const std::string& key_pem) {
    return Hex(cert_pem) + "\n" + Hex(key_pem) + "\n";
}

// Also false when either line decodes to nothing. The outputs may have been overwritten by then,
// so use them only on true.
bool ParsePemPair(const std::string& text, std::string& cert_pem, std::string& key_pem) {
    std::istringstream lines(text);
    std::string cert_hex, key_hex;
    if (!std::getline(lines, cert_hex) || !std::getline(lines, key_hex)) {
        return false;
    }
    cert_pem = Unhex(cert_hex);
    key_pem = Unhex(key_hex);
    return !cert_pem.empty() && !key_pem.empty();
}

}  // namespace palvenor::test
