// When a run gives up on a site that does not answer: at once for failures
// that cannot heal, after three attempts in a row before the site has ever
// answered, after five pages in a row once it has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run/site_contact.h"

namespace palvenor {
namespace {

// One attempt: 'A' answered (200), 'E' answered with an error status, 'R'
// refused, 'T' timed out, 'N' name not found, 'S' TLS failed, 'C' cut short
// after the headers, 'G' got nothing (closed before a status line), 'B' an
// address the transport refused; through a proxy, 'P' the proxy refused the
// connection, 'F' it could not reach the site, 'K' it refused the user. '|' ends a page (its last
// attempt is the one before).
constexpr char kProxy[] = "http://127.0.0.9:3128";

DownloadResult Attempt(char c) {
    DownloadResult result;
    const auto fail = [&result](ErrorKind kind) { result.transfer = Error{kind, "u", "why"}; };
    const auto proxy_fail = [&result](ErrorKind kind) {
        result.transfer = Error{kind, kProxy, "why"};
    };
    switch (c) {
        case 'P':
            proxy_fail(ErrorKind::kProxyUnreachable);
            break;
        case 'F':
            proxy_fail(ErrorKind::kProxyFailed);
            break;
        case 'K':
            proxy_fail(ErrorKind::kProxyAuth);
            break;
        case 'A':
            result.http_status = 200;
            break;
        case 'E':
            result.http_status = 503;
            break;
        case 'C':
            result.http_status = 200;
            fail(ErrorKind::kCutShort);
            break;
        case 'R':
            fail(ErrorKind::kCannotConnect);
            break;
        case 'T':
            fail(ErrorKind::kTimedOut);
            break;
        case 'N':
            fail(ErrorKind::kNameNotFound);
            break;
        case 'S':
            fail(ErrorKind::kTls);
            break;
        case 'G':
            fail(ErrorKind::kNetwork);
            break;
        case 'B':
            fail(ErrorKind::kBadArgument);
            break;
    }
    return result;
}

struct Case {
    const char* attempts;
    int given_up_after;  // attempts fed when the site was given up; 0: never
    ErrorKind kind;
};

TEST(SiteContactTest, GivesUpWhenItShould) {
    const Case cases[] = {
        {"RRR|", 3, ErrorKind::kCannotConnect},
        {"RR|R|", 3, ErrorKind::kCannotConnect},  // attempts in a row across pages
        {"RRA|RRA|", 0, {}},
        {"N|", 1, ErrorKind::kNameNotFound},
        {"S|", 1, ErrorKind::kTls},
        {"T|", 1, ErrorKind::kTimedOut},
        {"E|E|E|E|E|E|", 0, {}},  // error answers are answers
        {"C|C|C|C|C|C|", 0, {}},
        // Once answered: five unanswered pages in a row, each after retries.
        {"A|RRR|RRR|RRR|RRR|RRR|", 16, ErrorKind::kCannotConnect},
        {"A|TTT|TTT|TTT|TTT|TTT|", 16, ErrorKind::kTimedOut},
        {"A|RRR|RRR|RRR|RRR|RRA|RRR|RRR|", 0, {}},
        {"A|N|N|N|N|", 0, {}},
        {"A|N|N|N|N|N|", 6, ErrorKind::kNameNotFound},
        // A dead backend behind a live front end: connections taken, nothing said.
        {"GGG|", 3, ErrorKind::kNetwork},
        {"A|GGG|GGG|GGG|GGG|GGG|", 16, ErrorKind::kNetwork},
        // Addresses the transport refuses are the pages' own fault, however many.
        {"B|B|B|B|B|B|", 0, {}},
        {"A|B|B|B|B|B|B|B|", 0, {}},
        // ... and say nothing of it: they neither count nor break a count.
        {"A|RRR|RRR|B|RRR|RRR|RRR|", 17, ErrorKind::kCannotConnect},
        {"RR|B|R|", 4, ErrorKind::kCannotConnect},
        // A failing proxy counts as no answer, and is what the loss names.
        {"PPP|", 3, ErrorKind::kProxyUnreachable},
        {"FFF|", 3, ErrorKind::kProxyFailed},
        {"FFA|FFA|", 0, {}},
        {"A|FFF|FFF|FFF|FFF|FFF|", 16, ErrorKind::kProxyFailed},
        {"A|PPP|RRR|FFF|PPP|FFF|", 16, ErrorKind::kProxyFailed},
        {"K|", 1, ErrorKind::kProxyAuth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempts);
        SiteContact contact("127.0.0.1:1");
        int fed = 0;
        int given_up_after = 0;
        DownloadResult last;
        for (const char* p = c.attempts; *p != '\0'; ++p) {
            if (*p == '|') {
                contact.NotePage(last);
            } else {
                last = Attempt(*p);
                ++fed;
                if (contact.NoteAttempt(last) && given_up_after == 0) {
                    given_up_after = fed;
                }
            }
            if (contact.Lost() && given_up_after == 0) {
                given_up_after = fed;
            }
        }
        EXPECT_EQ(given_up_after, c.given_up_after);
        if (c.given_up_after > 0) {
            ASSERT_TRUE(contact.Lost());
            const bool proxy = c.kind == ErrorKind::kProxyUnreachable ||
                               c.kind == ErrorKind::kProxyFailed || c.kind == ErrorKind::kProxyAuth;
            EXPECT_EQ(*contact.Lost(), (Error{c.kind, proxy ? kProxy : "127.0.0.1:1", "why"}));
        } else {
            EXPECT_FALSE(contact.Lost());
        }
    }
}

TEST(SiteContactTest, HostOfASiteAddress) {
    EXPECT_EQ(SiteHost("https://example.test:8443"), "example.test:8443");
    EXPECT_EQ(SiteHost("http://127.0.0.1"), "127.0.0.1");
}

}  // namespace
}  // namespace palvenor
