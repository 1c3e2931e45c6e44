// The user agent every request to the site carries.
#pragma once

namespace palvenor {

inline constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 5.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/58.0.3029.110 Safari/537.36 Edge/16.16299";

}  // namespace palvenor
