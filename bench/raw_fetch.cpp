// The physical limit for one request at a time: fetches every page a full run
// asks for (each area's list, then each listed entry's detail page), one
// after another, over one kept connection as the engine makes them, and
// parses nothing. Like the engine it asks libcurl not to touch signal
// handlers, which would otherwise cost it a dozen system calls per page.
// With PALVENOR_FRESH_CONNECTIONS=1, as the engine then, a new connection
// for every page. Prints the pages and the seconds taken.
//   raw_fetch BASE_URL small|full
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standin/standin_site.h"

namespace {

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

std::vector<std::string> RunAddresses(const std::string& base, palvenor::standin::Scale scale) {
    const auto& directory = palvenor::standin::DirectoryFor(scale);
    std::vector<std::string> addresses;
    for (int area = 0; area < 53; ++area) {
        addresses.push_back(base + palvenor::standin::ResultListTarget(area));
        for (const auto& attorney : directory.AreaEntries(area)) {
            addresses.push_back(base + palvenor::standin::DetailTarget(attorney));
        }
    }
    return addresses;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: raw_fetch BASE_URL small|full\n");
        return 2;
    }
    const auto scale = std::strcmp(argv[2], "full") == 0 ? palvenor::standin::Scale::Full
                                                         : palvenor::standin::Scale::Small;
    const std::vector<std::string> addresses = RunAddresses(argv[1], scale);
    const char* fresh_setting = std::getenv("PALVENOR_FRESH_CONNECTIONS");
    const bool fresh = fresh_setting != nullptr && std::strcmp(fresh_setting, "1") == 0;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const auto start = std::chrono::steady_clock::now();
    int failed = 0;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, fresh ? 1L : 0L);
    for (const std::string& address : addresses) {
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        failed += curl_easy_perform(curl) != CURLE_OK;
    }
    curl_easy_cleanup(curl);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%zu %.3f %d\n", addresses.size(), took.count(), failed);
    curl_global_cleanup();
    return failed == 0 ? 0 : 1;
}
