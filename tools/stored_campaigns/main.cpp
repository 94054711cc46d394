// Writes a set of stored 5 x 5 directory campaigns into a data root, each with its first round
// published and work waiting for a directory: every human's orders in, or a deadline passed.
//   quorvane-stored-campaigns DATA_ROOT COUNT [NOW_DAYS]
// NOW_DAYS is the calendar date-time the directory will run at (default: now).
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/headless_platform.h"
#include "support/stored_campaigns.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s DATA_ROOT COUNT [NOW_DAYS]\n", argv[0]);
        return 2;
    }
    const std::string count(argv[2]);
    int n = 0;
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
    if (ec != std::errc() || end != count.data() + count.size() || n < 1 || n > 4096) {
        std::fprintf(stderr, "COUNT must be a whole number from 1 to 4096\n");
        return 2;
    }
    double now = SystemClock().dateTimeNow();
    if (argc == 4) {
        const std::string text(argv[3]);
        const auto [at, bad] = std::from_chars(text.data(), text.data() + text.size(), now);
        if (bad != std::errc() || at != text.data() + text.size()) {
            std::fprintf(stderr, "NOW_DAYS must be a number of days\n");
            return 2;
        }
    }
    const std::string error = storedCampaignsGenerate(argv[1], n, now);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
