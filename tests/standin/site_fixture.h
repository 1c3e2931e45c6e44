// A stand-in site of the small scale on an ephemeral loopback port, and a
// plain client for it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>

#include "standin/standin_site.h"

namespace palvenor::standin::test {

inline constexpr char kAgent[] = "palvenor-standin-test";

class SiteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site_.Start());
        client_ = MakeClient();
    }

    std::unique_ptr<httplib::Client> MakeClient() const {
        auto client = std::make_unique<httplib::Client>(site_.BaseUrl());
        client->set_connection_timeout(5);
        client->set_read_timeout(10);
        client->set_default_headers({{"User-Agent", kAgent}});
        return client;
    }

    httplib::Result Get(const std::string& target) { return client_->Get(target); }

    StandinSite site_;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace palvenor::standin::test
