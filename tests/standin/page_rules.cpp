/*
 * Pulls values out of a result list or a detail page by line position instead of parsing the HTML.
 * Both scans first cut the page into lines with SplitLines, then recognise a line by how it starts
 * once blanks are trimmed. From there they count lines up or down to the one that holds the value
 * and reduce it to plain text with Cell. Nothing is kept between calls, and a missing marker or
 * label raises no error.
 */
#include "page_rules.h"

#include <array>

namespace palvenor::standin::test {

namespace {

// The casts matter where char is signed: UTF-8 bytes from 0x80 up would be negative there and be
// cut off as blanks.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) {
        text.remove_suffix(1);
    }
    return text;
}

// A '<' with no '>' after it is kept with all that follows: "a<b>c<d" gives "ac<d".
std::string StripTags(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const size_t open = text.find('<');
        const size_t close = open == std::string_view::npos ? open : text.find('>', open);
        if (close == std::string_view::npos) {
            break;
        }
        out += text.substr(0, open);
        text.remove_prefix(close + 1);
    }
    out += text;
    return out;
}

bool StartsTrimmed(std::string_view line, std::string_view head) {
    return Trim(line).starts_with(head);
}

// The two "value=" attributes of an entry line, read as the program reads them.
std::pair<std::string, std::string> EntryValues(std::string_view line) {
    std::array<std::string, 2> values;
    std::string_view rest = Trim(line);
    for (std::string& value : values) {
        const size_t at = rest.find("value=");
        if (at == std::string_view::npos || at + 7 > rest.size()) {
            return {};
        }
        // Seven bytes are value= and its opening quote; the check above keeps the cut inside the
        // line.
        rest.remove_prefix(at + 7);
        const size_t quote = rest.find('"');
        if (quote == std::string_view::npos) {
            return {};
        }
        value = std::string(rest.substr(0, quote));
    }
    return {values[0], values[1]};
}

// The number is how many lines below its label the value stands.
const std::array<std::pair<std::string_view, int>, 10> kSingleValueLabels = {{
    {"事務所所在地", 2},
    {"電話番号", 2},
    {"FAX番号", 2},
    {"当該事務所における弁理士の就業形態", 2},
    {"専門分野", 2},
    {"登録番号", 2},
    {"登録年月日", 2},
    {"通算登録期間", 2},
    {"資格取得事由", 1},
    {"その他資格", 2},
}};

std::string Gather(const std::vector<std::string>& lines, size_t label) {
    std::string text;
    // Reads at most 49 lines and never the page's last one. The subtraction cannot wrap, since
    // ScanDetail calls this only with a label found in lines.
    for (size_t k = 1; k < 50 && label + k < lines.size() - 1; ++k) {
        const std::string_view line = lines[label + k];
        if (StartsTrimmed(line, "</t") || StartsTrimmed(line, "<tr")) {
            break;
        }
        const std::string cell = Cell(line);
        if (!cell.empty()) {
            text += (text.empty() ? "" : " ") + cell;
        }
    }
    return text;
}

// The last value wins, and each repeat adds one plus sign: a label found three times leaves "++"
// under its # key.
void Put(std::map<std::string, std::string>& values, const std::string& key, std::string value) {
    if (values.contains(key)) {
        values["#" + key] += "+";
    }
    values[key] = std::move(value);
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view page) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < page.size(); ++i) {
        const char c = page[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < page.size() && page[i + 1] == '\n') {
            ++i;
        }
        lines.push_back(std::move(line));
        line.clear();
    }
    // Only text after the last line end makes a further line, so "a\n" gives one line and "a\n\nb"
    // three.
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string Cell(std::string_view line) {
    return std::string(Trim(StripTags(Trim(line))));
}

ListScan ScanList(std::string_view page) {
    const std::vector<std::string> lines = SplitLines(page);
    ListScan scan;
    // Starts at 1 because the count stands on the line above the marker.
    for (size_t i = 1; i < lines.size() && !scan.found_marker; ++i) {
        if (StartsTrimmed(lines[i], "<fo") && lines[i].find("search1_p.php") != std::string::npos) {
            scan.found_marker = true;
            const std::string count = Cell(lines[i - 1]);
            scan.count_text = count.substr(0, count.find("件"));
        }
    }
    for (const std::string& line : lines) {
        if (StartsTrimmed(line, "<in") && line.find("office_serial") != std::string::npos) {
            // An entry whose values can't be read still counts, as a pair of empty strings.
            scan.entries.push_back(EntryValues(line));
        }
    }
    return scan;
}

std::map<std::string, std::string> ScanDetail(std::string_view page) {
    const std::vector<std::string> lines = SplitLines(page);
    std::map<std::string, std::string> values;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!StartsTrimmed(lines[i], "<td") || lines[i].find("class=") == std::string::npos) {
            continue;
        }
        const std::string label = Cell(lines[i]);
        if (label == "■" && i + 5 < lines.size()) {
            Put(values, "■name", Cell(lines[i + 1]));
            Put(values, "■reading", Cell(lines[i + 3]));
            Put(values, "■office", Cell(lines[i + 5]));
        }
        for (const auto& [text, distance] : kSingleValueLabels) {
            if (label == text && i + distance < lines.size()) {
                Put(values, label, Cell(lines[i + distance]));
            }
        }
        if (label.find("特許庁保有取扱分野情報") != std::string::npos) {
            Put(values, "fields", Gather(lines, i));
        }
    }
    return values;
}

}  // namespace palvenor::standin::test
