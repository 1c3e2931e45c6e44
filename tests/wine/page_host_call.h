// Requests to the page host on the Linux side (page_host/ beside this file), for the
// Windows tests under Wine. Its address is in the file that the environment
// variable PALVENOR_PAGE_HOST names, written there by the ctest fixture.
#pragma once

#include <string>

namespace palvenor::test {

struct HostAnswer {
    int status = 0;  // 0: no answer, see error
    std::string body;
    std::string error;  // why there was no answer
};

// verb: L"GET", L"POST", L"DELETE"; path: "/pages/..." (ASCII).
HostAnswer CallPageHost(const wchar_t* verb, const std::string& path, const std::string& body = {});

}  // namespace palvenor::test
