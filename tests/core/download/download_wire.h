// An Answer as the download tests' sites take it over the page host's control
// routes: "STATUS whole|pieces\n", then "-\n" without a Retry-After or
// "=VALUE\n" with one, then the body.
#pragma once

#include <optional>
#include <string>

#include "download_site.h"

namespace palvenor::test {

std::string WriteAnswer(const Answer& answer);
std::optional<Answer> ReadAnswer(const std::string& text);

}  // namespace palvenor::test
