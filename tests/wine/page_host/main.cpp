// palvenor-page-host ADDRESS_FILE LIFETIME_SEC
// Serves the tests' page servers, download sites and stand-in sites, to test
// programs that cannot run them themselves (the Windows tests under Wine):
// listens on 127.0.0.1, writes its address into ADDRESS_FILE once it listens,
// and ends after LIFETIME_SEC at the latest, so that a test run that breaks
// off leaves nothing behind.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "download_routes.h"
#include "page_routes.h"
#include "standin_routes.h"

namespace {

// Written beside and renamed, so that a reader never sees half an address.
bool WriteAddress(const std::string& path, int port) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "http://127.0.0.1:" << port << "\n";
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    const int lifetime_sec = argc == 3 ? std::atoi(argv[2]) : 0;
    if (lifetime_sec <= 0) {
        std::fprintf(stderr, "usage: palvenor-page-host ADDRESS_FILE LIFETIME_SEC\n");
        return 2;
    }
    httplib::Server control;
    palvenor::test::PageRoutes pages;
    pages.Install(control);
    palvenor::test::DownloadRoutes downloads;
    downloads.Install(control);
    palvenor::test::StandinRoutes sites;
    sites.Install(control);
    const int port = control.bind_to_any_port("127.0.0.1");
    if (port <= 0 || !WriteAddress(argv[1], port)) {
        std::fprintf(stderr, "palvenor-page-host: cannot listen or write %s\n", argv[1]);
        return 1;
    }
    std::thread serving([&control] { control.listen_after_bind(); });
    std::this_thread::sleep_for(std::chrono::seconds(lifetime_sec));
    control.stop();
    serving.join();
    return 0;
}
