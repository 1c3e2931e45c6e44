/*
 * Assembles the pages of the site as strings, top to bottom. Title opens a page and kBodyEnd
 * closes it, and the row helpers append table rows in between. Line breaks are part of the format:
 * readers count lines from a label to its value, so adding, joining or splitting a line changes
 * what they find. The fault rewrites also depend on the body tag and the value cells standing at
 * the start of their lines.
 */
#include "standin/pages.h"

namespace palvenor::standin {

namespace {

// Leaves the head open, so that Title can add the title element before kBodyStart closes it.
const char kHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\">\n"
    "<head>\n"
    "<meta charset=\"UTF-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<link rel=\"stylesheet\" href=\"/common/css/style.css\">\n";

// Leaves the wrapper and contents divs open; kBodyEnd closes them, with the footer in between. The
// body tag has a line of its own, which is the text InsertAfterBody searches for.
const char kBodyStart[] =
    "</head>\n"
    "<body>\n"
    "<div id=\"wrapper\">\n"
    "<div id=\"header\">\n"
    "<p class=\"site-title\">弁理士ナビ</p>\n"
    "</div>\n"
    "<div id=\"contents\">\n";

const char kBodyEnd[] =
    "</div>\n"
    "<div id=\"footer\">\n"
    "<p class=\"copyright\">Copyright &copy; 弁理士ナビ All Rights Reserved.</p>\n"
    "</div>\n"
    "</div>\n"
    "</body>\n"
    "</html>\n";

std::string Title(std::string_view text) {
    return std::string(kHead) + "<title>" + std::string(text) + "｜弁理士ナビ</title>\n" +
           kBodyStart;
}

void AppendEntry(std::string& page, const Attorney& a) {
    page += "<tr>\n";
    page += "<td class=\"name\">" + a.name + "</td>\n";
    page += "<td class=\"office\">" + a.office + "</td>\n";
    page += "<td class=\"detail\">\n";
    page += "<form method=\"get\" action=\"search2.php\">\n";
    // Both hidden inputs share one line, so a reader gets the two serials of an entry together.
    page += "<input type=\"hidden\" name=\"office_serial\" value=\"" + a.office_serial +
            "\"><input type=\"hidden\" name=\"serial\" value=\"" + a.serial + "\">\n";
    page += "<input type=\"submit\" class=\"btn\" value=\"詳細\">\n";
    page += "</form>\n";
    page += "</td>\n";
    page += "</tr>\n";
}

// A label row whose value stands two lines below the label, behind a separator cell.
void AppendRow(std::string& page, std::string_view label, const std::string& value) {
    page += "<tr>\n";
    page += "<td class=\"item\">" + std::string(label) + "</td>\n";
    page += "<td class=\"sep\">：</td>\n";
    page += "<td class=\"value\">" + value + "</td>\n";
    page += "</tr>\n";
}

// Has no separator cell, unlike AppendRow: the name is one line below the label, the reading three
// and the office five, because each closing and opening row tag pair shares a line.
void AppendNameRows(std::string& page, const Attorney& a) {
    page += "<tr>\n";
    page += "<td class=\"mark\" rowspan=\"3\">" + std::string(kNameLabel) + "</td>\n";
    page += "<td class=\"name\">" + a.name + "</td>\n";
    page += "</tr><tr>\n";
    page += "<td class=\"kana\">" + a.reading + "</td>\n";
    page += "</tr><tr>\n";
    page += "<td class=\"office\">" + a.office + "</td>\n";
    page += "</tr>\n";
}

// The value cell opens on the line below the label and the fields follow one to a line. With three
// fields they stand two, four and five lines below the label, as the span takes the third line.
// With none the cell is empty, and with one there is no span.
void AppendFields(std::string& page, const Attorney& a) {
    page += "<tr>\n";
    page += "<td class=\"item\">" + std::string(kFieldsLabel) + "</td>\n";
    page += "<td class=\"value\" colspan=\"2\">\n";
    for (size_t i = 0; i < a.fields.size(); ++i) {
        if (i == 1) {
            page += "<span class=\"more\"></span>\n";  // markup only: adds nothing
        }
        page += a.fields[i] + "<br>\n";
    }
    page += "</td>\n";
    page += "</tr>\n";
}

}  // namespace

// The announced number is printed as given and not checked against the entries, so a caller can
// make the two differ. With no entries the table still has its heading row.
std::string ResultListPage(std::string_view area_name, int announced,
                           std::span<const Attorney> entries) {
    std::string page = Title(std::string(area_name) + "の弁理士一覧");
    page += "<h2 class=\"area\">" + std::string(area_name) + "</h2>\n";
    page += "<p class=\"hit\"><span class=\"count\">" + std::to_string(announced) +
            "</span>件の弁理士が登録されています</p>\n";
    page += "<form name=\"pager\" action=\"search1_p.php\" method=\"post\">\n";
    page += "<input type=\"hidden\" name=\"page\" value=\"1\">\n";
    page += "</form>\n";
    page += "<table class=\"list\">\n";
    page += "<tr>\n<th>氏名</th>\n<th>事務所名</th>\n<th></th>\n</tr>\n";
    for (const Attorney& a : entries) {
        AppendEntry(page, a);
    }
    page += "</table>\n";
    page += kBodyEnd;
    return page;
}

// The order of the calls is the order of the rows on the page.
std::string DetailPage(const Attorney& a) {
    std::string page = Title(a.name + "（弁理士）");
    page += "<h2 class=\"detail\">弁理士情報</h2>\n";
    page += "<table class=\"detail\">\n";
    AppendNameRows(page, a);
    AppendRow(page, "事務所所在地", a.address);
    AppendRow(page, "電話番号", a.phone);
    AppendRow(page, "FAX番号", a.fax);
    AppendRow(page, "当該事務所における弁理士の就業形態", a.work_form);
    AppendRow(page, "専門分野", a.specialities);
    AppendFields(page, a);
    AppendRow(page, "登録番号", a.registration_number);
    AppendRow(page, "登録年月日", a.registration_date);
    AppendRow(page, "通算登録期間", a.period);
    // Written out by hand because this row has no separator cell: its value is one line below the
    // label, where AppendRow puts it two below.
    page += "<tr>\n";
    page += "<td class=\"item\">資格取得事由</td>\n";
    page += "<td class=\"value\" colspan=\"2\">" + a.qualification_ground + "</td>\n";
    page += "</tr>\n";
    AppendRow(page, "その他資格", a.other_qualifications);
    page += "</table>\n";
    page += "<p class=\"back\"><a href=\"javascript:history.back()\">戻る</a></p>\n";
    page += kBodyEnd;
    return page;
}

std::string StatusPage(int status) {
    const std::string code = std::to_string(status);
    std::string page = Title(code);
    page += "<h2 class=\"error\">" + code + "</h2>\n";
    // Any status other than 404 gets the busy text, whatever the number.
    page += status == 404
                ? "<p>お探しのページは見つかりませんでした。</p>\n"
                : "<p>ただいまアクセスが集中しています。しばらくしてから再度お試しください。</p>\n";
    page += kBodyEnd;
    return page;
}

}  // namespace palvenor::standin
