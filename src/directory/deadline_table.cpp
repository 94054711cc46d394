/*
 * Keeps the table as parallel arrays on ServerController that share one index, of which only the
 * first DirectoryDeadlineCount entries are live. A rebuild empties the table and refills it
 * through the same upsert that later changes use, so both pass the same checks. The per-frame step
 * then picks a due row and starts its job, leaving the row in place until an upsert changes or
 * removes it. Rows have no order, and a removal moves the last one into the gap, so an index holds
 * only until the next removal or rebuild.
 */
#include "directory/deadline_table.h"

#include <cmath>
#include <string>
#include <vector>

#include "game.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "storage/campaign_probe.h"
#include "storage/data_root.h"
#include "storage/save_codec.h"

namespace {

// The spacing applies to the table as a whole, the retry to a single row. A job tried at run clock
// 10000 lets another row start from 10250, but its own row only from 15000.
constexpr int64_t kRunSpacingMS = 250;
constexpr int64_t kRetryMS = 5000;
// A seat bound to the account service; any other identity kind keeps a campaign off a
// directory.
constexpr int kServiceAccountKind = 3;

// NaN and the infinities fail here, so a caller that also checks the range may cast to an integer.
bool wholeNumber(double v) {
    return std::isfinite(v) && v == std::floor(v);
}

// What the rebuild reads of a checkpoint; the rest of the file is never parsed.
struct CheckpointHead {
    // Numbers stay doubles, as the token reader gives them, so they are compared before any
    // narrowing. The defaults make a checkpoint without its CAMPAIGN, STATE, TURNTIMER or HOST
    // line fail hostable().
    double high = 0, low = 0, turn = 0, deadlineTurn = 0, deadline = 0;
    int expectedPlayers = 0, players = 0;
    bool host = false, hostSeated = false, postHuman = false, terminal = false;
    bool serviceSeat = false, otherSeat = false;
};

// True means only that the file opened. Missing or odd lines leave defaults behind, and hostable()
// does the judging.
bool readCheckpointHead(FileSystem& fs, const std::string& path, CheckpointHead& h) {
    const int file = fs.textOpenRead(path);
    if (file < 0) return false;
    std::string line;
    while (fs.textReadLine(file, line)) {
        const std::string tag = scr_SaveToken(line, 0);
        if (tag == "CAMPAIGN") {
            h.high = scr_SaveNumber(line, 1);
            h.low = scr_SaveNumber(line, 2);
        } else if (tag == "STATE") {
            h.turn = scr_SaveNumber(line, 1);
            const double n = scr_SaveNumber(line, 4);
            // The range test comes before the cast. A count outside 1 to 1000000 becomes 0, which
            // turns off the early stop below and is refused by hostable().
            h.expectedPlayers = n >= 1 && n <= 1e6 ? int(n) : 0;
        } else if (tag == "TURNTIMER") {
            h.deadlineTurn = scr_SaveNumber(line, 2);
            h.deadline = scr_SaveNumber(line, 3);
        } else if (tag == "HOST") {
            h.host = true;
            h.hostSeated = scr_SaveNumber(line, 1) != 0;
        } else if (tag == "POSTHUMAN") {
            h.postHuman = scr_SaveNumber(line, 1) != 0;
            h.terminal = scr_SaveNumber(line, 4) != 0;
        } else if (tag == "PLAYER") {
            ++h.players;
            const double kind = scr_SaveNumber(line, 10);
            // A kind of zero or less sets neither flag and so does not bar the campaign: kinds 3,
            // 0, 3 pass, 3, 1 do not, and 0, 0 fail for want of a service seat.
            if (kind == kServiceAccountKind) {
                h.serviceSeat = true;
            } else if (kind > 0) {
                h.otherSeat = true;
            }
            // Reading stops at the last expected PLAYER line, so the other tags count only when
            // they stand before it.
            if (h.expectedPlayers > 0 && h.players >= h.expectedPlayers) break;
        }
    }
    (void)fs.textClose(file);
    return true;
}

// The checkpoint of round `round` describes a live campaign of this id that a directory may
// run: every seat a service-account seat, no host seat, a deadline of that round.
bool hostable(const CheckpointHead& h, uint32_t high, uint32_t low, int64_t round) {
    // The id must match the folder and the turn must match the round found for the file, so a
    // checkpoint copied into another campaign's folder is refused. Fewer PLAYER lines than STATE
    // promised also fail.
    return h.expectedPlayers >= 1 && h.players == h.expectedPlayers && h.high == double(high) &&
           h.low == double(low) && h.turn == double(round) && h.deadlineTurn == double(round) &&
           h.deadline > 0 && h.host && !h.hostSeated && h.serviceSeat && !h.otherSeat &&
           !h.terminal && !h.postHuman;
}

template <class T>
void putAt(std::vector<T>& v, int i, T value) {
    // The arrays grow on demand, so their size may be below the table's capacity. They do not
    // shrink on removal.
    if (v.size() <= size_t(i)) v.resize(size_t(i) + 1);
    v[size_t(i)] = value;
}

}  // namespace

int directoryDeadlineFind(Game& g, double high, double low) {
    const obj_ServerController& s = g.ServerController;
    // Entries past the count can still hold ids of removed rows and must not be matched.
    for (int i = 0; i < s.DirectoryDeadlineCount; ++i) {
        if (s.DirectoryDeadlineHighAR[size_t(i)] == high &&
            s.DirectoryDeadlineLowAR[size_t(i)] == low) {
            return i;
        }
    }
    return -1;
}

bool scr_ServerDeadlineUpsert(Game& g, double high, double low, double turn, double deadline) {
    obj_ServerController& s = g.ServerController;
    const int row = directoryDeadlineFind(g, high, low);
    // Removal is decided before the ids are checked, so removing a campaign without a row succeeds
    // and does nothing.
    if (turn < 1 || deadline <= 0) {
        if (row < 0) return true;
        // With four rows, removing row 1 copies row 3 over it and leaves three. A new per-row
        // array must be copied here too, or the moved row would keep the removed row's value.
        const size_t i = size_t(row), last = size_t(s.DirectoryDeadlineCount - 1);
        s.DirectoryDeadlineHighAR[i] = s.DirectoryDeadlineHighAR[last];
        s.DirectoryDeadlineLowAR[i] = s.DirectoryDeadlineLowAR[last];
        s.DirectoryDeadlineTurnAR[i] = s.DirectoryDeadlineTurnAR[last];
        s.DirectoryDeadlineAtAR[i] = s.DirectoryDeadlineAtAR[last];
        s.DirectoryDeadlinePassAR[i] = s.DirectoryDeadlinePassAR[last];
        s.DirectoryDeadlineRetryMSAR[i] = s.DirectoryDeadlineRetryMSAR[last];
        --s.DirectoryDeadlineCount;
        return true;
    }
    // Ids outside the folder-name range could never name a campaign folder.
    if (!(high > 0) || !(low > 0) || !wholeNumber(high) || !wholeNumber(low) ||
        high > kCampaignIDMax || low > kCampaignIDMax || !wholeNumber(turn) ||
        turn > 2147483647.0 || !std::isfinite(deadline)) {
        return false;
    }
    int i = row;
    bool changed = true;
    if (i < 0) {
        // A full table refuses only new campaigns; a row that already exists can still be updated.
        if (s.DirectoryDeadlineCount >= s.DirectoryDeadlineCapacity) {
            s.DirectoryDeadlineOverflow = true;
            return false;
        }
        i = s.DirectoryDeadlineCount++;
    } else {
        // Writing the same turn and deadline again keeps the row's retry time, so a repeated
        // upsert does not cut the wait short. A new row always counts as changed, which clears any
        // retry time a removed row left at that index.
        changed = s.DirectoryDeadlineTurnAR[size_t(i)] != int(turn) ||
                  s.DirectoryDeadlineAtAR[size_t(i)] != deadline;
    }
    putAt(s.DirectoryDeadlineHighAR, i, uint32_t(high));
    putAt(s.DirectoryDeadlineLowAR, i, uint32_t(low));
    putAt(s.DirectoryDeadlineTurnAR, i, int(turn));
    putAt(s.DirectoryDeadlineAtAR, i, deadline);
    putAt(s.DirectoryDeadlinePassAR, i, autoPassTime(deadline));
    if (changed) putAt(s.DirectoryDeadlineRetryMSAR, i, int64_t(0));
    return true;
}

bool scr_ServerDeadlineRebuild(Game& g) {
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = g.platform.files();
    s.DirectoryDeadlineCount = 0;
    s.DirectoryDeadlineOverflow = false;
    // The listing is collected and closed before any campaign folder is read.
    std::vector<std::string> names;
    for (std::string n = fs.findFirst(pathJoin(s.SaveRoot, "Campaign_*"), true); !n.empty();
         n = fs.findNext()) {
        names.push_back(n);
        // One name over capacity is enough to prove the overflow. Every folder matching the
        // pattern counts, even one whose name later yields no id.
        if (int(names.size()) > s.DirectoryDeadlineCapacity) break;
    }
    fs.findClose();
    if (int(names.size()) > s.DirectoryDeadlineCapacity) {
        s.DirectoryDeadlineOverflow = true;
        return false;
    }
    for (const std::string& name : names) {
        uint32_t high = 0, low = 0;
        // A folder without a usable id, checkpoint or hostable head is skipped, so it does not
        // keep the other campaigns out.
        if (!saveCampaignIdOfFolder(name, high, low)) continue;
        std::string path;
        const int64_t round =
            saveNewestCheckpoint(fs, pathJoin(pathJoin(s.SaveRoot, name), "Host"), path);
        if (round < 1) continue;
        CheckpointHead head;
        if (!readCheckpointHead(fs, path, head) || !hostable(head, high, low, round)) continue;
        if (!scr_ServerDeadlineUpsert(g, high, low, double(round), head.deadline)) return false;
    }
    return true;
}

bool scr_ServerDeadlineRunDue(Game& g) {
    obj_ServerController& s = g.ServerController;
    const int64_t runClock = g.platform.clock().runMs();
    if (!s.DirectoryHostActive || s.DirectoryDeadlineCount <= 0 ||
        runClock - s.DirectoryDeadlineLastRunMS < kRunSpacingMS) {
        return false;
    }
    const double nowDays = g.platform.clock().dateTimeNow();
    int chosen = -1;
    for (int i = 0; i < s.DirectoryDeadlineCount; ++i) {
        const size_t r = size_t(i);
        // Two clocks are in play: the pass time is a date in days, the retry time is in run-clock
        // milliseconds.
        if (s.DirectoryDeadlinePassAR[r] > nowDays || s.DirectoryDeadlineRetryMSAR[r] > runClock)
            continue;
        // The strict comparison keeps the lower index when two pass times are equal.
        if (chosen < 0 || s.DirectoryDeadlinePassAR[r] < s.DirectoryDeadlinePassAR[size_t(chosen)])
            chosen = i;
    }
    if (chosen < 0) return false;
    const size_t r = size_t(chosen);
    s.DirectoryDeadlineLastRunMS = runClock;
    s.DirectoryDeadlineRetryMSAR[r] = runClock + kRetryMS;
    const double high = s.DirectoryDeadlineHighAR[r], low = s.DirectoryDeadlineLowAR[r];
    // The retry time stands even when the job is refused, so a refusal is not repeated
    // every frame.
    return scr_ServerWorkBegin(g, "scr_ProcessOneInboxCampaign", {high, low},
                               ServerWorkPurpose::Background);
}
