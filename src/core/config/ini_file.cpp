#include "core/config/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/system/text_file.h"
#include "core/text/cp932_text.h"

namespace palvenor {

namespace {

// One line of the file as it stands, its line break included, so that a
// rewrite keeps every other byte.
struct IniLine {
    std::string text;  // without the break
    std::string brk;   // "\r\n", "\n" or "" (last line)
};

// The file as it stands. A byte-order mark before the first line, as some
// editors write, is kept aside so that the first section is still found.
struct IniText {
    std::string bom;
    std::vector<IniLine> lines;
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

void SplitLines(std::string_view content, std::vector<IniLine>& lines) {
    size_t start = 0;
    while (start < content.size()) {
        const size_t lf = content.find('\n', start);
        const bool last = lf == std::string::npos;
        const size_t end = last ? content.size() : lf;
        std::string_view text = content.substr(start, end - start);
        std::string_view brk = last ? "" : "\n";
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
            brk = last ? "\r" : "\r\n";
        }
        lines.push_back({std::string(text), std::string(brk)});
        start = last ? end : end + 1;
    }
}

// A file that is not there has no lines; one that cannot be read (a FIFO or
// a device at the path, among others) is an error.
Status ReadLines(const std::string& path, IniText& text) {
    std::string content;
    if (Status loaded = LoadText(path, content); !loaded.ok()) {
        return loaded.error().kind == ErrorKind::kNoSuchFile ? Status() : loaded;
    }
    std::string_view rest = content;
    if (rest.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        text.bom = kUtf8Bom;
        rest.remove_prefix(kUtf8Bom.size());
    }
    SplitLines(rest, text.lines);
    return {};
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if ((x < 0x80 ? std::tolower(x) : x) != (y < 0x80 ? std::tolower(y) : y)) {
            return false;
        }
    }
    return true;
}

// The section name of a "[name]" line, or nothing.
bool SectionName(const std::string& line, std::string& name) {
    const std::string_view t = TrimView(line);
    if (t.size() < 2 || t.front() != '[') {
        return false;
    }
    const size_t close = t.find(']');
    if (close == std::string_view::npos) {
        return false;
    }
    name = TrimView(t.substr(1, close - 1));
    return true;
}

// Key and value of a "key=value" line; comments and other lines give false.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
    const std::string_view t = TrimView(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') {
        return false;
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        return false;
    }
    key = TrimView(t.substr(0, eq));
    value = TrimView(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return true;
}

struct KeyPlace {
    int section_line = -1;  // index of the "[section]" line
    int last_line = -1;     // last key line of the section (or the header)
    int key_line = -1;      // the key's line, when present
};

KeyPlace FindKey(const std::vector<IniLine>& lines, const std::string& section,
                 const std::string& key) {
    KeyPlace place;
    bool inside = false;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        std::string name, k, v;
        if (SectionName(lines[i].text, name)) {
            inside = place.section_line < 0 && SameName(name, section);
            if (inside) {
                place.section_line = place.last_line = i;
            }
        } else if (inside && KeyValue(lines[i].text, k, v)) {
            place.last_line = i;
            if (place.key_line < 0 && SameName(k, key)) {
                place.key_line = i;
            }
        }
    }
    return place;
}

Status WriteWhole(const std::string& path, const std::string& content) {
    const std::string temp = path + ".tmp";
    std::FILE* file = OpenStream(temp, "wb");
    if (file == nullptr) {
        return FileError(errno, path);
    }
    Status status;
    if (std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
        status = FileError(errno, path);
    }
    if (std::fclose(file) != 0 && status.ok()) {
        status = FileError(errno, path);
    }
    if (status.ok()) {
        status = RenameOver(temp, path);
    }
    if (!status.ok()) {
        static_cast<void>(RemoveFile(temp));
    }
    return status;
}

}  // namespace

std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback) {
    IniText text;
    if (!ReadLines(path, text).ok()) {
        return fallback;
    }
    const KeyPlace place = FindKey(text.lines, section, key);
    std::string k, value;
    if (place.key_line < 0 || !KeyValue(text.lines[place.key_line].text, k, value)) {
        return fallback;
    }
    return value;
}

// A file that could not be read is left as it is rather than replaced by
// one that holds the new value only.
Status WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) {
    if (IsDirectory(path)) {
        return FileError(EISDIR, path);
    }
    // A file the user made read-only stays unchanged, though its folder would
    // let a new one be renamed over it.
    if (FileExists(path)) {
        if (Status writable = CheckFileWritable(path); !writable.ok()) {
            return writable;
        }
    }
    IniText text;
    if (Status read = ReadLines(path, text); !read.ok()) {
        return read;
    }
    std::vector<IniLine>& lines = text.lines;
    const KeyPlace place = FindKey(lines, section, key);
    const std::string entry = key + "=" + value;
    if (place.key_line >= 0) {
        lines[place.key_line].text = entry;
    } else if (place.section_line >= 0) {
        IniLine& before = lines[place.last_line];
        if (before.brk.empty()) {
            before.brk = "\r\n";
        }
        lines.insert(lines.begin() + place.last_line + 1, IniLine{entry, before.brk});
    } else {
        if (!lines.empty() && lines.back().brk.empty()) {
            lines.back().brk = "\r\n";
        }
        lines.push_back({"[" + section + "]", "\r\n"});
        lines.push_back({entry, "\r\n"});
    }
    std::string content = text.bom;
    for (const IniLine& line : lines) {
        content += line.text + line.brk;
    }
    return WriteWhole(path, content);
}

}  // namespace palvenor
