// The site over HTTP and HTTPS: a whole run's worth of pages, the answers to
// unknown addresses, the request log and stopping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "read_as_run.h"
#include "site_fixture.h"

#include "core/site/record.h"
#include "core/site/result_list.h"

namespace palvenor::standin {
namespace {

using test::ReadDetail;
using test::ReadList;
using test::SiteFixture;

// Follows the path a run takes: an area's list page, then the detail page of each entry on it.
// Both are compared with the small directory, so a wrong count, a strange entry or a swapped
// detail page shows.
TEST_F(SiteFixture, AnswersAWholeRunOverAllAreas) {
    const Directory& small = DirectoryFor(Scale::Small);
    for (int area = 0; area < kAreaCount; ++area) {
        SCOPED_TRACE(AreaNames[area]);
        const auto list = Get(ResultListTarget(area));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->status, 200);
        EXPECT_EQ(list->get_header_value("Content-Type"), "text/html; charset=UTF-8");
        const test::ListRead read = ReadList(list->body);
        EXPECT_EQ(read.entries_announced, small.AreaSize(area));
        // Checked apart from the announced number, since a page could state one number and hold
        // another.
        ASSERT_EQ(static_cast<int>(read.entries.size()), small.AreaSize(area));
        for (const ListEntry& entry : read.entries) {
            const auto attorney = small.Find(entry.office_serial, entry.serial);
            ASSERT_TRUE(attorney.has_value());
            const std::string target = DetailTarget(*attorney);
            const auto detail = Get(target);
            ASSERT_TRUE(detail);
            ASSERT_EQ(detail->status, 200);
            EXPECT_EQ(Field(ReadDetail(detail->body, target), Column::RegistrationNumber),
                      attorney->registration_number);
        }
    }
}

// Parameters are matched as written: area=3&pref=8 gives the list, area=03&pref=8 a page
// announcing 0. An unknown list is still a 200 page, while an unknown detail address is a 404.
TEST_F(SiteFixture, AnswersUnknownAddressesAsTheDirectoryWould) {
    const Attorney known = DirectoryFor(Scale::Small).ByNumber(0);
    // Areas are counted from 0 here; index 7 is the one addressed as area=3&pref=8.
    const int ibaraki = DirectoryFor(Scale::Small).AreaSize(7);
    const std::string list = "/area/search1.php?&search=2&display_flag=1";
    const std::string detail = "/area/search2.php?&office_serial=" + known.office_serial;
    const struct {
        std::string target;
        int status;
        int count;  // the number the list announces; -1: no list page
    } kCases[] = {
        {list + "&area=3&pref=13", 200, 0},  // Tokyo is only asked for by its parts
        {list + "&area=3&pref=13&expref=99", 200, 0},
        {list + "&area=03&pref=8", 200, 0},
        {"/area/search1.php?&area=3&pref=8", 200, 0},
        {list + "&area=3&pref=8", 200, ibaraki},
        {detail + "&serial=" + known.serial + "&search=2&kensaku=1", 200, -1},
        {detail + "&serial=99999&search=2&kensaku=1", 404, -1},
        {detail + "&serial=" + known.serial, 404, -1},
        {"/area/search3.php", 404, -1},
        {"/", 404, -1},
    };
    for (const auto& c : kCases) {
        const auto res = Get(c.target);
        ASSERT_TRUE(res) << c.target;
        EXPECT_EQ(res->status, c.status) << c.target;
        // The 404 answers must be whole HTML pages too, not empty or cut off.
        EXPECT_NE(res->body.find("</html>"), std::string::npos) << c.target;
        if (c.count >= 0) {
            EXPECT_EQ(ReadList(res->body).entries_announced, c.count) << c.target;
        }
    }
}

TEST_F(SiteFixture, AnswersTheSamePageEachTime) {
    const Attorney a = DirectoryFor(Scale::Small).Entry(12, 0);
    for (const std::string& target : {ResultListTarget(12), DetailTarget(a)}) {
        const auto first = Get(target);
        const auto second = Get(target);
        ASSERT_TRUE(first && second);
        // Byte for byte: a clock time or a counter in the page would break this.
        EXPECT_EQ(first->body, second->body);
    }
}

TEST_F(SiteFixture, RecordsWhatWasAskedAndWhen) {
    // Read from the steady clock before the first request, so it is a lower bound for the first
    // arrival even if the wall clock is set back.
    const auto before = std::chrono::steady_clock::now();
    const std::string target = ResultListTarget(0);
    ASSERT_TRUE(Get(target));
    ASSERT_TRUE(Get("/missing?&x=1"));
    const auto records = site_.Requests();
    // Exactly two: the fixture must have asked for nothing itself, and the unknown address is
    // logged like a known one.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].target, target);
    EXPECT_EQ(records[1].target, "/missing?&x=1");
    EXPECT_EQ(records[0].user_agent, test::kAgent);
    EXPECT_GE(records[0].arrival, before);
    EXPECT_LE(records[0].arrival, records[1].arrival);
    EXPECT_FALSE(records[0].faulted);
    site_.ClearRequests();
    EXPECT_TRUE(site_.Requests().empty());
}

// The fixture's site is already running, so Start must refuse. A second Stop in a row must do no
// harm, and the site must come up again afterwards.
TEST_F(SiteFixture, RefusesASecondStartAndRestartsAfterStop) {
    EXPECT_FALSE(site_.Start());
    site_.Stop();
    site_.Stop();
    ASSERT_TRUE(site_.Start());
    ASSERT_TRUE(MakeClient()->Get(ResultListTarget(1)));
}

TEST(Site, FailsToStartOnAPortInUse) {
    // The first site lives to the end of the test and so keeps its port taken while the second
    // tries it.
    StandinSite first, second;
    ASSERT_TRUE(first.Start());
    EXPECT_FALSE(second.Start(first.Port()));
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "standin-XXXXXX").string();
        // mkdtemp writes the real name over the X's in the string's own buffer, so pattern holds
        // the new path afterwards. An empty path_ marks a failure and keeps the destructor from
        // removing anything.
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        if (!path_.empty()) {
            std::filesystem::remove_all(path_);
        }
    }
    std::string File(const char* name) const { return path_ + "/" + name; }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

TEST(Site, ServesOverTlsWithAGeneratedCertificate) {
    // Declared first and so destroyed last, after the client and the site that were given its
    // files.
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string cert = dir.File("site.crt"), key = dir.File("site.key");
    ASSERT_TRUE(MakeSelfSignedCertificate(cert, key));
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    StandinSite site({Scale::Small, cert, key});
    ASSERT_TRUE(site.Start());
    EXPECT_EQ(site.BaseUrl(), "https://127.0.0.1:" + std::to_string(site.Port()));
    // Verified against the certificate itself: it must name 127.0.0.1.
    httplib::SSLClient client("127.0.0.1", site.Port());
    // A self-signed certificate is its own issuer, so the client can verify the site with that
    // very file as its CA.
    client.set_ca_cert_path(cert.c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5);
    const auto res = client.Get(ResultListTarget(12));
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(ReadList(res->body).entries_announced, DirectoryFor(Scale::Small).AreaSize(12));
}

TEST(Site, RefusesToStartWithoutALoadableCertificate) {
    TempDir dir;
    // Neither file exists in the new folder. Start must fail rather than fall back to plain HTTP.
    StandinSite site({Scale::Small, dir.File("none.crt"), dir.File("none.key")});
    EXPECT_FALSE(site.Start());
}

}  // namespace
}  // namespace palvenor::standin
