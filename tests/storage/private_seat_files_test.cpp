// The device files of a host: seat device sets in both stored forms, the guest-id registry
// with its limits, pairing-code files with their expiry and purge, private-directory seat
// bindings, and the owner-only mode of every one of them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "platform/ini.h"
#include "storage/private_seat_files.h"
#include "test_support.h"

namespace {

// A distinct valid key per number.
std::string key(int n) {
    static const char* digits = "0123456789abcdef";
    std::string k(128, 'a');
    // Writes n as eight lower-case hex digits over the tail, lowest digit last: key(1) ends in
    // 00000001 and key(17) in 00000011, after 120 times the letter a.
    for (int i = 0; i < 8; ++i) k[127 - i] = digits[(n >> (4 * i)) & 15];
    return k;
}

// Gives the permission bits of the path itself, as lstat does not follow a link. On failure it
// returns 01000, which the 0777 mask can never yield, so a missing file cannot pass for mode 0600.
unsigned modeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 01000;
}

// Holds a test game with a folder for campaign 7-9; the helpers work on seat 3-4 of it. The order
// of the members matters: g, s and fs are references bound through t, so t has to be declared, and
// thus built, first.
struct Files : ::testing::Test {
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = t->platform.files_;
    std::string folder;
    void SetUp() override {
        scr_ApplicationCreate(g);
        folder = pathJoin(s.SaveRoot, "Campaign_7-9");
        ASSERT_TRUE(fs.makeDirs(folder));
    }
    std::string devicesFile() const { return pathJoin(folder, kPrivateSeatDevicesFile); }
    // Replaces the whole file, so nothing carries over from an earlier case. The seat section
    // comes last, which puts seatLines inside it.
    void writeDevices(const std::string& seatLines, uint32_t high = 7, uint32_t low = 9) {
        ASSERT_TRUE(fs.writeAll(devicesFile(), "[Galaxy]\nHigh=" + std::to_string(high) +
                                                   "\nLow=" + std::to_string(low) +
                                                   "\n[Seat_3-4]\n" + seatLines));
    }
    std::vector<std::string> devices() { return scr_PrivateSeatReadDevices(g, folder, 7, 9, 3, 4); }
    std::string file(const std::string& path) { return fs.readAll(path).value_or("<none>"); }
};

// Joins keys with bars in the stored form of a set. Sixteen keys take 16 * 128 + 15 = 2063
// characters, so one more letter makes the 2064 of the over-long case.
std::string joined(int from, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? "|" : "") + key(from + i);
    return out;
}

TEST_F(Files, DeviceSetsInBothFormsAreValidatedWhole) {
    const std::string initial = "InitialDevice=" + key(1) + "\n";
    // A set counts in full or not at all: one key of 127 characters among 16 gives 0. In the older
    // form a count of 2.5 or 16 is passed over and leaves the first device alone, since 1 + 15 is
    // the most a seat holds. A usable count whose Device1 is missing voids the first device as
    // well.
    struct Case {
        const char* what;
        std::string lines;
        size_t devices;
    } cases[] = {
        {"16 keys", "AuthorizationSet=" + joined(1, 16) + "\n", 16},
        {"17 keys", "AuthorizationSet=" + joined(1, 17) + "\n", 0},
        {"2064 characters", "AuthorizationSet=" + joined(1, 16) + "a\n", 0},
        {"one malformed of 16",
         "AuthorizationSet=" + joined(1, 15) + "|" + key(99).substr(1) + "\n", 0},
        {"an upper-case key", "AuthorizationSet=" + std::string(128, 'A') + "\n", 0},
        {"older form, 2 more",
         initial + "AdditionalDevices=2\nDevice0=" + key(2) + "\nDevice1=" + key(3) + "\n", 3},
        {"older form, Device1 missing", initial + "AdditionalDevices=2\nDevice0=" + key(2) + "\n",
         0},
        {"older form, 2.5 more", initial + "AdditionalDevices=2.5\nDevice0=" + key(2) + "\n", 1},
        {"older form, 16 more", initial + "AdditionalDevices=16\n", 1},
        {"older form, bad initial",
         "InitialDevice=zz\nAdditionalDevices=1\nDevice0=" + key(2) + "\n", 0},
        {"both forms: the set decides",
         "AuthorizationSet=" + key(5) + "\n" + initial + "AdditionalDevices=1\nDevice0=" + key(2),
         1},
    };
    for (const Case& c : cases) {
        writeDevices(c.lines);
        EXPECT_EQ(devices().size(), c.devices) << c.what;
    }
    // With both forms present the set wins here too: key 5 is the binding, and key 1 is not
    // authorized although InitialDevice names it.
    writeDevices("AuthorizationSet=" + key(5) + "\n" + initial);
    EXPECT_EQ(scr_PrivateSeatReadBinding(g, folder, 7, 9, 3, 4), key(5));
    EXPECT_TRUE(scr_PrivateSeatDeviceAuthorized(g, folder, 7, 9, 3, 4, key(5)));
    EXPECT_FALSE(scr_PrivateSeatDeviceAuthorized(g, folder, 7, 9, 3, 4, key(1)));
    // Another campaign's file holds no devices and takes no writes.
    EXPECT_TRUE(scr_PrivateSeatReadDevices(g, folder, 7, 8, 3, 4).empty());
    EXPECT_FALSE(scr_PrivateSeatWriteDeviceSet(g, folder, 7, 8, 3, 4, {key(6)}, false));
}

TEST_F(Files, FirstDeviceIsWrittenOnceAndConfirmed) {
    EXPECT_FALSE(scr_PrivateSeatWriteInitialBinding(g, folder, 7, 9, 0, 4, key(1)));
    EXPECT_FALSE(scr_PrivateSeatWriteInitialBinding(g, folder, 7, 9, 3, 4, std::string(128, 'A')));
    ASSERT_TRUE(scr_PrivateSeatWriteInitialBinding(g, folder, 7, 9, 3, 4, key(1)));
    EXPECT_EQ(devices(), std::vector<std::string>{key(1)});
    const std::string before = file(devicesFile());
    // Repeating the stored key counts as success, while another key is refused. Neither may touch
    // the file, which the comparison with the earlier text confirms.
    EXPECT_TRUE(scr_PrivateSeatWriteInitialBinding(g, folder, 7, 9, 3, 4, key(1)));
    EXPECT_FALSE(scr_PrivateSeatWriteInitialBinding(g, folder, 7, 9, 3, 4, key(2)));
    EXPECT_EQ(file(devicesFile()), before);
    // Seat 3-5 has no device yet, so only the campaign number can be the cause of this refusal.
    EXPECT_FALSE(scr_PrivateSeatWriteInitialBinding(g, folder, 7, 10, 3, 5, key(2)))
        << "the file belongs to campaign 7-9";

    // An over-long set gives no devices, yet still blocks a first device.
    writeDevices("AuthorizationSet=" + joined(1, 16) + "a\n");
    EXPECT_TRUE(devices().empty());
    EXPECT_FALSE(scr_PrivateSeatWriteInitialBinding(g, folder, 7, 9, 3, 4, key(1)));
}

TEST_F(Files, AddingAndReplacingDevices) {
    ASSERT_TRUE(scr_PrivateSeatWriteInitialBinding(g, folder, 7, 9, 3, 4, key(1)));
    EXPECT_FALSE(scr_PrivateSeatAddBinding(g, folder, 7, 9, 3, 5, key(2))) << "no first device";
    ASSERT_TRUE(scr_PrivateSeatAddBinding(g, folder, 7, 9, 3, 4, key(2)));
    const std::string before = file(devicesFile());
    EXPECT_TRUE(scr_PrivateSeatAddBinding(g, folder, 7, 9, 3, 4, key(2)));
    EXPECT_EQ(file(devicesFile()), before) << "a key already in the set writes nothing";
    // Keys 1 and 2 are already there, so these fourteen bring the set to exactly 16 and the next
    // key has to fail.
    for (int i = 3; i <= 16; ++i)
        ASSERT_TRUE(scr_PrivateSeatAddBinding(g, folder, 7, 9, 3, 4, key(i)));
    EXPECT_FALSE(scr_PrivateSeatAddBinding(g, folder, 7, 9, 3, 4, key(17)));
    EXPECT_EQ(devices().size(), 16u);

    // With true as the last argument two keys are refused, while a single one replaces all 16
    // devices of the seat.
    EXPECT_FALSE(scr_PrivateSeatWriteDeviceSet(g, folder, 7, 9, 3, 4, {key(20), key(21)}, true));
    ASSERT_TRUE(scr_PrivateSeatWriteDeviceSet(g, folder, 7, 9, 3, 4, {key(20)}, true));
    EXPECT_EQ(devices(), std::vector<std::string>{key(20)});
    IniFile ini;
    ASSERT_TRUE(ini.open(fs, devicesFile()));
    // The write fills both stored forms, so the set and the older fields name the same device.
    EXPECT_EQ(ini.readString("Seat_3-4", "AuthorizationSet", ""), key(20));
    EXPECT_EQ(ini.readString("Seat_3-4", "InitialDevice", ""), key(20));
    // The default of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(ini.readReal("Seat_3-4", "AdditionalDevices", -1), 0);
    // Device0 to Device14 are the 15 extra places of the older form. None may remain, or keys of
    // replaced devices would stay in the file.
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(ini.hasKey("Seat_3-4", "Device" + std::to_string(i)));
    EXPECT_EQ(modeOf(devicesFile()), 0600u);
}

TEST_F(Files, GuestIdsAreGivenOnceAndTheRegistryIsChecked) {
    // Ids start at 1, and 0 stands for no id; here the refusal comes from the inactive host, as
    // the same key is accepted further down.
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(1)), 0) << "no private directory runs";
    s.PrivateDirectoryHostActive = true;
    const std::string path = pathJoin(s.SaveRoot, kDevicePrincipalsFile);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, std::string(128, 'A')), 0);
    ASSERT_EQ(scr_PrivateDirectoryPrincipal(g, key(1)), 1);
    IniFile ini;
    ASSERT_TRUE(ini.open(fs, path));
    // Next holds the id for the coming registration, so it is 2 once id 1 has been given.
    EXPECT_EQ(ini.readReal("Registry", "Next", 0), 2);
    const std::string before = file(path);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(1)), 1);
    EXPECT_EQ(file(path), before);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(2)), 2);
    EXPECT_EQ(modeOf(path), 0600u);

    // A key whose guest entry names another key is refused for good.
    ASSERT_TRUE(ini.open(fs, path));
    // The file was opened again because the copy in ini was older than the registration of key 2,
    // and saving that copy would have lost it. Entry 2 now names key 3 while key 2 still has id 2.
    // The answer to this mismatch is 0, not a fresh id.
    ini.writeString("Guests", "2", key(3));
    std::string error;
    ASSERT_TRUE(ini.save(fs, error));
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(2)), 0);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(1)), 1);
    // A Next at the limit stops new registrations; known keys keep working.
    ASSERT_TRUE(ini.open(fs, path));
    ini.writeReal("Registry", "Next", 2147483647);
    ASSERT_TRUE(ini.save(fs, error));
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(4)), 0);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(1)), 1);
}

TEST_F(Files, NewGuestIdsAreLimitedPerMinuteAndInTotal) {
    s.PrivateDirectoryHostActive = true;
    s.PrivateDirectoryGuestsPerMinute = 2;
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(1)), 1);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(2)), 2);
    // The third new key within the minute is refused without using up an id: a minute later the
    // same key gets 3, not 4.
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(3)), 0);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(1)), 1) << "known keys are not limited";
    t->platform.clock_.advanceMs(60000);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(3)), 3);
    s.PrivateDirectoryGuestCap = 3;
    // Another minute passes so that the rate limit is out of the way, and only the total of 3
    // guests can refuse key 4.
    t->platform.clock_.advanceMs(60000);
    EXPECT_EQ(scr_PrivateDirectoryPrincipal(g, key(4)), 0);
}

// Builds one stored pairing grant for campaign 7-9. The default seat_low of 5 suits a campaign
// file; a lobby file asks for 0.
nlohmann::json grant(const std::string& code, double expires, int64_t seatLow = 5) {
    return {{"code", code},         {"high", 7},           {"low", 9},
            {"seat_high", 3},       {"seat_low", seatLow}, {"recovery", false},
            {"expires_at", expires}};
}

TEST_F(Files, CodeFilesKeepOnlyLiveGrantsAndPurgeTheRest) {
    const double now = t->platform.clock_.dateTimeNow();
    // Date-times count in days, so a minute is 1/1440. The cases put the furthest allowed expiry
    // somewhere between 4 and 6 minutes ahead.
    const double minute = 1.0 / 1440;
    const std::string path = scr_PrivateSeatCodePath(g, 7, 9, false);
    EXPECT_EQ(path, pathJoin(folder, kPrivateSeatCodesFile));
    EXPECT_EQ(scr_PrivateSeatCodePath(g, 7, 9, true),
              pathJoin(s.SaveRoot, "LobbySeatCodes_7-9.ini"));
    const std::string code = "0123456789abcdef01234567";
    nlohmann::json list = nlohmann::json::array();
    list.push_back(grant(code, now));                  // expires now
    list.push_back(grant(code, now + 6 * minute));     // too far ahead
    list.push_back(grant(code, now + 4 * minute, 0));  // a lobby seat in a campaign file
    // The same code in upper case is not accepted, and the bare number after it stands for an
    // entry that is no object at all.
    list.push_back(grant("0123456789ABCDEF01234567", now + minute));
    list.push_back(42);
    // This makes 40 entries. Of the first 32, five are bad and 27 remain; the last 8 are dropped
    // although they are valid, so the limit applies before the judging.
    for (int i = 0; i < 35; ++i) list.push_back(grant(code, now + 4 * minute));
    IniFile ini;
    ASSERT_TRUE(ini.open(fs, path));
    ini.writeString("Codes", "Grants", list.dump());
    std::string error;
    ASSERT_TRUE(ini.save(fs, error));

    const std::vector<PrivatePairGrant> live = scr_PrivateSeatReadCodes(g, path, 7, 9, false);
    EXPECT_EQ(live.size(), 27u) << "the first 32 are judged, five of them invalid";
    EXPECT_EQ(live.front().code, code);
    EXPECT_EQ(live.front().seat_low, 5);
    // The lapsed and invalid ones are gone from the disk already.
    ASSERT_TRUE(ini.open(fs, path));
    EXPECT_EQ(nlohmann::json::parse(ini.readString("Codes", "Grants", "")).size(), 27u);
    EXPECT_EQ(modeOf(path), 0600u);
    // A second reading returns the same grants, so the purge did not alter the ones it kept.
    EXPECT_EQ(scr_PrivateSeatReadCodes(g, path, 7, 9, false), live);
    EXPECT_TRUE(scr_PrivateSeatReadCodes(g, path, 7, 9, true).empty()) << "seat_low must be 0";

    ASSERT_TRUE(fs.writeAll(path, "[Codes]\nGrants={not json\n"));
    EXPECT_TRUE(scr_PrivateSeatReadCodes(g, path, 7, 9, false).empty());
    // Text that cannot be parsed reads as no grants and does not block the next write. The grant
    // comes from the list in memory, as the file no longer holds it.
    EXPECT_TRUE(scr_PrivateSeatWriteCodes(g, path, {live.front()}));
    EXPECT_EQ(scr_PrivateSeatReadCodes(g, path, 7, 9, false).size(), 1u);
}

TEST_F(Files, BindingFilesAreUsableOnlyAsArraysAndNotRetired) {
    EXPECT_EQ(scr_PrivateDirectoryDevicePath(g, 7, 9), pathJoin(folder, kDirectorySeatDevicesFile));
    // A missing file gives an empty array, which is a usable answer. Retired or malformed files
    // give no value at all, and callers have to tell the two apart.
    EXPECT_EQ(scr_PrivateDirectorySeatBindings(g, 7, 9), nlohmann::json::array());
    const std::string lobby = scr_PrivateDirectoryPendingDevicePath(g, 7, 9);
    EXPECT_EQ(lobby, pathJoin(s.SaveRoot, "LobbySeatDevices_7-9.ini"));
    // The outermost braces make an array with one object in it; the bare object would be unusable,
    // as the last case shows.
    const nlohmann::json bindings = {{{"account", 4}, {"guests", {4, 8}}}};
    ASSERT_TRUE(scr_PrivateDirectoryWriteBindings(g, lobby, bindings));
    EXPECT_EQ(scr_PrivateDirectoryDevicePath(g, 7, 9), lobby) << "the lobby file while it exists";
    EXPECT_EQ(scr_PrivateDirectorySeatBindings(g, 7, 9), bindings);
    EXPECT_EQ(modeOf(lobby), 0600u);
    EXPECT_FALSE(scr_PrivateDirectoryRetired(g, 7, 9));

    // The last argument marks the file as retired. The stored array is well formed, so the missing
    // value below is due to that mark alone.
    ASSERT_TRUE(scr_PrivateDirectoryWriteBindings(g, lobby, nlohmann::json::array(), true));
    EXPECT_TRUE(scr_PrivateDirectoryRetired(g, 7, 9));
    EXPECT_FALSE(scr_PrivateDirectorySeatBindings(g, 7, 9).has_value());
    // Retired is 0 here, which leaves the shape as the only reason for refusal: an object where an
    // array is needed.
    ASSERT_TRUE(fs.writeAll(lobby, "[Seats]\nBindings={\"account\":4}\nRetired=0\n"));
    EXPECT_FALSE(scr_PrivateDirectorySeatBindings(g, 7, 9).has_value());
}

TEST_F(Files, ResetClearsThePrivateSeatFieldsButNotTheSettings) {
    // Every field starts away from its reset value, so a field the reset missed would show up.
    s.PrivatePairPanel = true;
    s.PrivatePairSeat = 3;
    s.PrivatePairDisplay = "0123456789abcdef01234567";
    s.PrivateDirectoryClient = true;
    s.PrivateDirectoryClientKey = key(1);
    s.PrivatePairCode = "0123456789abcdef01234567";
    s.PrivateDirectorySigningCode = "aaaaaaaaaaaaaaaaaaaaaaaa";
    scr_PrivateSeatReset(g);
    EXPECT_FALSE(s.PrivatePairPanel);
    // No seat is -1 and not 0.
    EXPECT_EQ(s.PrivatePairSeat, -1);
    EXPECT_EQ(s.PrivatePairDisplay, "");
    EXPECT_FALSE(s.PrivateDirectoryClient);
    EXPECT_EQ(s.PrivateDirectoryClientKey, "");
    EXPECT_EQ(s.PrivatePairCode, "");
    // The signing code is a setting and has to outlive the reset, unlike the pairing code checked
    // just before it.
    EXPECT_EQ(s.PrivateDirectorySigningCode, "aaaaaaaaaaaaaaaaaaaaaaaa");
}

}  // namespace
