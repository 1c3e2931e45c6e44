// palvenor-standin: serves the stand-in directory site until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "standin/change_lines.h"
#include "standin/standin_site.h"

namespace {

// Goes to standard output for --help and to standard error when the arguments are not understood.
const char kUsage[] =
    "usage: palvenor-standin [--port N] [--scale small|full] [--revision N] [--tls CERT KEY]\n"
    "                        [--rtt-ms N] [--no-keep-alive] [--idle-drop-ms N] [--count-requests]\n"
    "                        [--fault KIND MATCH]... [--fault-once KIND MATCH]...\n"
    "       palvenor-standin --revision-changes N [--scale small|full]\n"
    "       palvenor-standin --make-cert CERT KEY\n"
    "       palvenor-standin -h|--help|--version\n"
    "Serves on 127.0.0.1 (port 0: a free one) and prints its address once it listens.\n"
    "Connections are kept for up to 100 requests and 5 s idle.\n"
    "--revision N      serves the directory N months later (0 to 100; 0, the default,\n"
    "                  is the first month); each month builds on the one before:\n"
    "                  about 1 % of the attorneys register, 0.5 % leave, 0.5 % move\n"
    "                  to another office of their area (a new office serial), and\n"
    "                  0.5 % see their office's telephone number or street address\n"
    "                  change\n"
    "--revision-changes N  prints what month N changed from month N-1 (1 to 100),\n"
    "                  one line a change on each result list it shows on (an\n"
    "                  attorney listed in two areas has two), fields separated by tabs:\n"
    "                    追加 AREA OFFICE_SERIAL SERIAL REGISTRATION_NUMBER\n"
    "                    削除 AREA OFFICE_SERIAL SERIAL REGISTRATION_NUMBER\n"
    "                    移動 AREA OLD_OFFICE_SERIAL OLD_SERIAL NEW_OFFICE_SERIAL\n"
    "                         NEW_SERIAL REGISTRATION_NUMBER\n"
    "                    変更 AREA OFFICE_SERIAL SERIAL 電話番号|事務所住所\n"
    "                  AREA is the area's index, 0 to 52; the lines come by kind,\n"
    "                  then area, office serial and serial\n"
    "--rtt-ms N        plays a link with a round trip of N ms: a new connection\n"
    "                  carries nothing for N ms, every piece of data takes N/2 ms\n"
    "--no-keep-alive   closes every connection after one answer\n"
    "--idle-drop-ms N  drops a connection idle for N ms\n"
    "--count-requests  prints \"requests N\" when stopped: the requests it answered\n"
    "--fault KIND MATCH  misbehaves on requests whose path and query contain MATCH:\n"
    "                  hang, reset (half the body, then the connection drops), huge\n"
    "                  (a 20 MiB body), redirect-file (to file:///etc/passwd),\n"
    "                  redirect-loop, busy (one 503 with Retry-After: 1), nul\n"
    "                  (NUL bytes in the page), invalid-utf8 (in its value cells),\n"
    "                  drip (the page one byte every 500 ms), layout (200 and an\n"
    "                  ordinary page of another design)\n"
    "--fault-once KIND MATCH  the same for the first matching request only\n"
    "--make-cert writes a self-signed certificate and key for 127.0.0.1 and exits.\n";

// What the command line asked for. Parse fills it, and main then picks one action from it.
struct Arguments {
    int port = 0;
    palvenor::standin::Options options;
    // Set as a pair by --make-cert; a non-empty certificate path is what selects that action.
    std::string make_cert, make_key;
    // An optional, so that main can tell an absent flag from a given month.
    std::optional<int> changes_of;  // --revision-changes
    bool help = false;
    bool version = false;
    // Kept in command line order, which matters when several rules match the same request.
    std::vector<palvenor::standin::FaultRule> faults;
};

// A fault of --fault by its name; nullopt for an unknown one.
std::optional<palvenor::standin::FaultRule> NamedFault(const std::string& kind) {
    using palvenor::standin::FaultMode;
    // Starts from the defaults of FaultRule, so a kind sets just what differs. The match text is
    // left empty here and filled in by Parse.
    palvenor::standin::FaultRule rule;
    if (kind == "hang") {
        rule.mode = FaultMode::Hang;
    } else if (kind == "reset") {
        rule.mode = FaultMode::ResetMidBody;
    } else if (kind == "huge") {
        rule.mode = FaultMode::HugeBody;
        rule.huge_mb = 20;
    } else if (kind == "redirect-file") {
        rule.mode = FaultMode::Redirect;
        rule.location = "file:///etc/passwd";
    } else if (kind == "redirect-loop") {
        // The location stays empty, which Redirect turns into the request's own address.
        rule.mode = FaultMode::Redirect;
    } else if (kind == "busy") {
        // The mode is already Status by default. With one use, the next matching request is served
        // normally, as a client that waits and retries expects.
        rule.status = 503;
        rule.retry_after_sec = 1;
        rule.first_n = 1;
    } else if (kind == "nul") {
        rule.mode = FaultMode::NulBytes;
    } else if (kind == "invalid-utf8") {
        rule.mode = FaultMode::InvalidUtf8;
    } else if (kind == "drip") {
        rule.mode = FaultMode::SlowDrip;
        rule.drip_interval_ms = 500;
    } else if (kind == "layout") {
        rule.mode = FaultMode::Layout;
    } else {
        return std::nullopt;
    }
    return rule;
}

// Accepts a whole decimal number from 0 to max, nullopt for anything else. The callers' limits
// must fit an int, since the result is cast to one.
std::optional<int> ParseNumber(const char* text, long max) {
    char* end = nullptr;
    // Too large a number comes back as LONG_MAX and so fails the range check, as long as max is
    // smaller.
    const long value = std::strtol(text, &end, 10);
    // The first test catches an empty text, where end also points at the terminator. "12x" stops
    // at the x and "abc" at its first letter, so both fail the second test.
    if (*text == '\0' || *end != '\0' || value < 0 || value > max) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Reads the arguments from left to right and returns false at the first one it cannot use, with
// args partly filled. A repeated option overwrites the earlier value, except for faults, which add
// up.
bool Parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // The number of arguments after this flag. A flag with too few values matches no branch
        // that needs them and ends in the final else. Values are taken as they come, even if they
        // begin with dashes.
        const int left = argc - i - 1;
        if (flag == "--port" && left >= 1) {
            const auto port = ParseNumber(argv[++i], 65535);
            if (!port) {
                return false;
            }
            args.port = *port;
        } else if ((flag == "--rtt-ms" || flag == "--idle-drop-ms") && left >= 1) {
            const auto ms = ParseNumber(argv[++i], 60000);
            if (!ms) {
                return false;
            }
            (flag == "--rtt-ms" ? args.options.link.rtt_ms : args.options.link.idle_drop_ms) = *ms;
        } else if ((flag == "--revision" || flag == "--revision-changes") && left >= 1) {
            const auto revision = ParseNumber(argv[++i], palvenor::standin::kMaxRevision);
            // Month 0 has no month before it to compare with, so it is valid for --revision but
            // not for --revision-changes.
            if (!revision || (flag == "--revision-changes" && *revision == 0)) {
                return false;
            }
            (flag == "--revision" ? args.options.revision : args.changes_of.emplace()) = *revision;
        } else if (flag == "--help" || flag == "-h") {
            args.help = true;
        } else if (flag == "--version") {
            args.version = true;
        } else if ((flag == "--fault" || flag == "--fault-once") && left >= 2) {
            // The kind must be read before the match text, as each step moves i on by one.
            auto rule = NamedFault(argv[++i]);
            if (!rule) {
                return false;
            }
            // An empty text is allowed and matches every request.
            rule->match = argv[++i];
            // Replaces the limit the kind came with; plain --fault keeps it, which is no limit
            // except for busy.
            if (flag == "--fault-once") {
                rule->first_n = 1;
            }
            args.faults.push_back(*rule);
        } else if (flag == "--count-requests") {
            args.options.record_requests = true;
        } else if (flag == "--no-keep-alive") {
            // One answer per connection is the same as closing after each.
            args.options.max_requests_per_connection = 1;
        } else if (flag == "--scale" && left >= 1) {
            const std::string scale = argv[++i];
            if (scale != "small" && scale != "full") {
                return false;
            }
            args.options.scale =
                scale == "full" ? palvenor::standin::Scale::Full : palvenor::standin::Scale::Small;
        } else if ((flag == "--tls" || flag == "--make-cert") && left >= 2) {
            // References pick the pair to fill, so that both flags share the two reads below,
            // certificate first and key second.
            auto& cert = flag == "--tls" ? args.options.cert_file : args.make_cert;
            auto& key = flag == "--tls" ? args.options.key_file : args.make_key;
            cert = argv[++i];
            key = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// Blocks the stop signals in every thread, so that only sigwait sees them.
sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // New threads inherit the mask of the thread that creates them, so this has to run before the
    // site starts its threads. A thread made earlier could still take the signal and end the
    // process by the default action.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

}  // namespace

// Exits with 2 for bad arguments, 1 when the work failed and 0 otherwise. Help comes before
// version, then the change list, the certificate and last the server, so with several given the
// earlier one wins.
int main(int argc, char** argv) {
    Arguments args;
    // Set before parsing, so that --count-requests can turn it on again.
    args.options.record_requests = false;
    if (!Parse(argc, argv, args)) {
        std::cerr << kUsage;
        return 2;
    }
    if (args.help) {
        std::cout << kUsage;
        return 0;
    }
    if (args.version) {
        std::cout << "palvenor-standin " << PALVENOR_STANDIN_VERSION << "\n";
        return 0;
    }
    if (args.changes_of) {
        const auto& directory =
            palvenor::standin::DirectoryFor(args.options.scale, *args.changes_of);
        for (const auto& change : directory.Changes()) {
            std::cout << palvenor::standin::ChangeLine(change) << "\n";
        }
        // Flushing here brings out a failed write, such as to a full disk, while it can still
        // change the exit code.
        return std::cout.flush() ? 0 : 1;
    }
    if (!args.make_cert.empty()) {
        if (!palvenor::standin::MakeSelfSignedCertificate(args.make_cert, args.make_key)) {
            std::cerr << "palvenor-standin: cannot write " << args.make_cert << " and "
                      << args.make_key << "\n";
            return 1;
        }
        return 0;
    }
    // Comes before the site is built, so that its threads start with the signals blocked.
    const sigset_t signals = StopSignals();
    palvenor::standin::StandinSite site(args.options);
    // The rules are in place before the site listens, so the very first request can meet them.
    for (const auto& rule : args.faults) {
        site.AddFault(rule);
    }
    if (!site.Start(args.port)) {
        std::cerr << "palvenor-standin: cannot listen on 127.0.0.1:" << args.port << "\n";
        return 1;
    }
    // Printed after Start, since port 0 gets its real number there. The flush matters: a program
    // reading through a pipe would otherwise wait for the address while this one sleeps in
    // sigwait.
    std::cout << site.BaseUrl() << std::endl;
    int received = 0;
    // Blocked signals stay pending, so one that came during start-up is picked up here at once.
    sigwait(&signals, &received);
    // Stopping comes before the count, so that the number is read after serving has ended.
    site.Stop();
    if (args.options.record_requests) {
        std::cout << "requests " << site.Requests().size() << std::endl;
    }
    return 0;
}
