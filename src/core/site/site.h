// The directory site: its address, what we send it and which pages we ask for.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"

namespace palvenor {

// Checks and normalises a site address: http:// or https://, a host (and
// port), nothing else; one trailing slash is dropped. Fails with
// ErrorKind::kSiteBaseMissing for an empty text, else kSiteBaseInvalid.
Result<std::string> NormalizeSiteBase(std::string_view raw);

std::string ResultListAddress(std::string_view site_base, std::string_view area_query);
std::string DetailQuery(std::string_view office_serial, std::string_view serial);
std::string DetailAddress(std::string_view site_base, std::string_view detail_query);

// The query text appended to the result list address: "&area=..&pref=.."
// (and "&expref=.." for divided prefectures); empty for an index out of range.
std::string BuildAreaQuery(int area_index);

}  // namespace palvenor
