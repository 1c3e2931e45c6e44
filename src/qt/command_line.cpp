/*
 * Looks through the arguments for the first request for information, prints the answer to standard
 * output and hands back exit code 0; other arguments are passed over.
 */
#include "qt/command_line.h"

#include <cstdio>
#include <string_view>

namespace palvenor::qt {
namespace {

// Printed with fputs, which adds no line end and reads no format, so the text carries its own
// final newline.
constexpr char kUsage[] =
    "使い方: palvenor [--help] [--version]\n"
    "弁理士の公開名簿から、選んだ地域の弁理士情報を CSV ファイルに保存するウィンドウを開きます。\n"
    "接続先のアドレスは環境変数 PALVENOR_SITE_BASE か、kst.ini の [Config] の SiteBase です。\n"
    "コマンドラインで使うときは palvenor-cli --help を見てください。\n"
    "\n"
    "Usage: palvenor [--help] [--version]\n"
    "Opens the window that saves the public listings of patent attorneys for the\n"
    "areas you tick into a CSV file. The site address comes from PALVENOR_SITE_BASE\n"
    "or SiteBase in section [Config] of kst.ini. For the command line, see\n"
    "palvenor-cli --help.\n";

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
    // Starts at 1 to skip the program name. The first match decides: "--version --help" prints
    // only the version.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("palvenor %s\n", PALVENOR_APP_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace palvenor::qt
