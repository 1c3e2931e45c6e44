/*
 * Two parallel tables give an area its site code and its displayed name, joined by the list index.
 * InListOrder tidies a selection of such indexes, and FindAreaByName turns a name back into one.
 */
#include "core/config/areas.h"

#include <algorithm>
#include <vector>

namespace palvenor {

// Entry i must describe the same area as entry i of AreaNames: index 12 pairs "3:13:43" with
// 東京都23区. Reorder both together.
const std::array<const char*, kAreaCount> AreaCodes = {
    "1:1",  "2:2",     "2:3",     "2:4",     "2:5",     "2:6",     "2:7",     "3:8",   "3:9",
    "3:10", "3:11",    "3:12",    "3:13:43", "3:13:41", "3:14",    "4:15",    "4:16",  "4:17",
    "4:18", "4:19",    "4:20",    "4:21",    "4:22",    "4:23:10", "4:23:42", "5:24",  "5:25",
    "5:26", "5:27:12", "5:27:44", "5:27:45", "5:27:46", "5:28",    "5:29",    "5:30",  "6:31",
    "6:32", "6:33",    "6:34",    "6:35",    "7:36",    "7:37",    "7:38",    "7:39",  "8:40",
    "8:41", "8:42",    "8:43",    "8:44",    "8:45",    "8:46",    "8:47",    "10:99",
};

const std::array<const char*, kAreaCount> AreaNames = {
    "北海道",     "青森県",     "岩手県",     "宮城県",         "秋田県",
    "山形県",     "福島県",     "茨城県",     "栃木県",         "群馬県",
    "埼玉県",     "千葉県",     "東京都23区", "東京都23区以外", "神奈川県",
    "新潟県",     "富山県",     "石川県",     "福井県",         "山梨県",
    "長野県",     "岐阜県",     "静岡県",     "愛知県名古屋市", "愛知県名古屋市以外",
    "三重県",     "滋賀県",     "京都府",     "大阪府大阪市",   "大阪府北部",
    "大阪府東部", "大阪府南部", "兵庫県",     "奈良県",         "和歌山県",
    "鳥取県",     "島根県",     "岡山県",     "広島県",         "山口県",
    "徳島県",     "香川県",     "愛媛県",     "高知県",         "福岡県",
    "佐賀県",     "長崎県",     "熊本県",     "大分県",         "宮崎県",
    "鹿児島県",   "沖縄県",     "海外",
};

std::vector<int> InListOrder(std::vector<int> areas) {
    std::erase_if(areas, [](int area) { return area < 0 || area >= kAreaCount; });
    // std::unique drops only neighbouring repeats, so sorting comes first: {5, 2, 99, 5} ends as
    // {2, 5}.
    std::sort(areas.begin(), areas.end());
    areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
    return areas;
}

int FindAreaByName(const std::string& name) {
    for (int i = 0; i < kAreaCount; ++i) {
        // The whole name must match byte for byte; 東京都 alone finds nothing.
        if (name == AreaNames[i]) {
            return i;
        }
    }
    return -1;
}

}  // namespace palvenor
