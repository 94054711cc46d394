// The per-seat submitted-orders reviews kept for the stored submission they were read from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// A seat's review is read from its inbox file once and sent again on every broadcast of the
// round while that file, its campaign, round and build stay as they were. The file's stamp
// tells a new or removed submission from the one kept without reading it; the file is held
// open, so that each broadcast looks at it without a walk of its path.
struct SubmissionReviewCache {
    struct Entry {
        bool kept = false;
        std::string path;
        FileStamp stamp;
        HeldFile held;
        uint32_t buildId = 0, campaignHigh = 0, campaignLow = 0;
        int round = 0, rows = 0;
        std::vector<uint8_t> review;
    };
    std::vector<Entry> entries;  // by seat
    // The host removed the seat's submission: a new one may come back under the same stamp
    // (same size, a reused inode, within one tick of the file clock), so the next use reads.
    void forget(int seat) {
        if (seat >= 0 && size_t(seat) < entries.size()) entries[size_t(seat)] = {};
    }
    // Inbox files read for a review, for tests and benchmarks.
    uint64_t reads = 0;
};
