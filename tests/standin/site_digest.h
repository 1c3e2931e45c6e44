// One digest over everything a site of a directory serves: every area's
// result list and the detail page of every entry listed, with their statuses,
// in list order. Two directories that serve the same bytes give the same digest.
#pragma once

#include <openssl/evp.h>

#include <string>

#include "standin/routes.h"
#include "standin/site_reply.h"

namespace palvenor::standin::test {

inline std::string SiteDigest(const Directory& directory) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    const auto add = [&](const std::string& target) {
        const Reply reply = NormalReply(directory, ParseTarget(target));
        const std::string head = target + "\n" + std::to_string(reply.status) + "\n";
        EVP_DigestUpdate(context, head.data(), head.size());
        EVP_DigestUpdate(context, reply.body.data(), reply.body.size());
    };
    for (int area = 0; area < kAreaCount; ++area) {
        add(ResultListTarget(area));
        for (const Attorney& entry : directory.AreaEntries(area)) {
            add(DetailTarget(entry));
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context, digest, &size);
    EVP_MD_CTX_free(context);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

}  // namespace palvenor::standin::test
