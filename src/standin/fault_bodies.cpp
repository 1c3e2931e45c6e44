/*
 * Builds damaged copies of finished HTML pages, and two fixed texts made on first use and shared
 * by reference. Each rewrite reads the page through a view and returns a new string. Damage goes
 * in behind the body tag through InsertAfterBody, into table cells through SpoilValueCells, or
 * both: then the cells are spoilt first and the extra line is added to the result.
 */
#include "standin/fault_bodies.h"

#include <array>
#include <functional>

namespace palvenor::standin {

namespace {

constexpr std::string_view kBodyTag = "<body>\n";

std::string InsertAfterBody(std::string_view page, std::string_view lines) {
    const size_t at = page.find(kBodyTag);
    // Without the tag the cut is 0, and the lines go in front of the whole page.
    const size_t cut = at == std::string_view::npos ? 0 : at + kBodyTag.size();
    std::string out(page.substr(0, cut));
    out += lines;
    out += page.substr(cut);
    return out;
}

bool IsValueCell(std::string_view line) {
    // The prefixes stop before the closing '>', so a value cell with a colspan attribute counts
    // too.
    static constexpr std::array<std::string_view, 4> kCells = {
        "<td class=\"value\"", "<td class=\"name\"", "<td class=\"kana\"", "<td class=\"office\""};
    for (std::string_view cell : kCells) {
        if (line.starts_with(cell)) {
            return true;
        }
    }
    return false;
}

// Calls spoil(line, n) for the n-th value cell line and joins the lines again.
std::string SpoilValueCells(std::string_view page,
                            const std::function<std::string(std::string_view, int)>& spoil) {
    std::string out;
    int count = 0;
    while (!page.empty()) {
        // A last line without an LF leaves the loop before one is added, so the result has the
        // same line ends as the page.
        const size_t end = page.find('\n');
        const std::string_view line = page.substr(0, end);
        const size_t gt = line.find('>');
        if (IsValueCell(line) && gt != std::string_view::npos) {
            out += spoil(line, count++);
        } else {
            out += line;
        }
        if (end == std::string_view::npos) {
            break;
        }
        out += '\n';
        page.remove_prefix(end + 1);
    }
    return out;
}

// Inserts bytes right after the first '>' of a line.
std::string InsertInCell(std::string_view line, std::string_view bytes) {
    // Needs a '>' in the line, which SpoilValueCells checks: npos + 1 would be 0 and put the bytes
    // before the tag.
    const size_t gt = line.find('>') + 1;
    return std::string(line.substr(0, gt)) + std::string(bytes) + std::string(line.substr(gt));
}

}  // namespace

std::string WithLongLine(std::string_view page) {
    std::string line = "<p class=\"notice\">";
    const std::string_view filler = "お知らせ";
    // Leaves room for the closing tag. From 18 bytes the line grows by 12 at a time to 1048566,
    // the tag makes it 1048570, and resize then adds 6 spaces and cuts nothing.
    while (line.size() + filler.size() + 5 <= kLongLineBytes) {
        line += filler;
    }
    line += "</p>";
    line.resize(kLongLineBytes, ' ');
    return InsertAfterBody(page, line + "\n");
}

std::string WithInvalidUtf8(std::string_view page) {
    static constexpr std::array<std::string_view, 4> kBad = {"\x80", "\xE6\x97", "\xC0\xAF",
                                                             "\xFF"};
    // On a detail page the name, reading, office and address cells take entries 0 to 3, and the
    // telephone number starts again at 0.
    std::string spoilt = SpoilValueCells(
        page, [](std::string_view line, int n) { return InsertInCell(line, kBad[n % 4]); });
    return InsertAfterBody(spoilt, "<!-- \xFE\xFF\xC3\x28 -->\n");
}

std::string WithNulBytes(std::string_view page) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the length; read as a C string, the text would end at the NUL and be
    // empty.
    std::string spoilt = SpoilValueCells(
        page, [](std::string_view line, int) { return InsertInCell(line, "\0"sv); });
    return InsertAfterBody(spoilt, "\0\0\0\n"sv);
}

std::string WithCrLineEnds(std::string_view page) {
    std::string out(page);
    for (char& c : out) {
        if (c == '\n') {
            c = '\r';
        }
    }
    return out;
}

const std::string& RedesignedPage() {
    static const std::string page =
        "<!DOCTYPE html>\n"
        "<html lang=\"ja\">\n"
        "<head><meta charset=\"utf-8\"><title>弁理士を探す</title>\n"
        "<link rel=\"stylesheet\" href=\"/assets/app.css\"></head>\n"
        "<body>\n"
        "<header class=\"site-header\"><nav><a href=\"/\">ホーム</a></nav></header>\n"
        "<main id=\"app\" data-page=\"search\">\n"
        "  <section class=\"results\"><h1>検索結果</h1>\n"
        "    <div class=\"result-card\"><span class=\"name\">読み込み中…</span></div>\n"
        "  </section>\n"
        "</main>\n"
        "<script src=\"/assets/app.js\" defer></script>\n"
        "</body>\n"
        "</html>\n";
    return page;
}

std::string WithBrokenTags(std::string_view page) {
    std::string nested;
    for (int i = 0; i < 5000; ++i) {
        nested += "<div><span class=\"x\">";
    }
    nested += "入れ子";
    // None of these first three lines holds a '>'; the next one comes in the nested line.
    std::string lines = "<div class=\"notice\"\n";
    lines += "<td class=\"item\"\n";
    lines += "<!-- a comment that never ends\n";
    lines += nested + "\n";
    lines += "<p>閉じていない段落<b>太字<i>斜体\n";
    return InsertAfterBody(page, lines);
}

const std::string& HugeBodyPiece() {
    static const std::string piece = [] {
        std::string text;
        const std::string line = "<p class=\"pad\">弁理士ナビ 弁理士ナビ 弁理士ナビ</p>\n";
        // A line is 67 bytes, so 978 of them fit and the piece has 65526 bytes, ending on a whole
        // line so that copies can follow one another.
        while (text.size() + line.size() <= 64 * 1024) {
            text += line;
        }
        return text;
    }();
    return piece;
}

}  // namespace palvenor::standin
