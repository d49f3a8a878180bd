/*
 * Checks how settings travel between an ini profile and a MagnifierSettings record through
 * ReadSettings and WriteSettings, including odd, missing, unreadable and interrupted files. The
 * fixture points XDG_CONFIG_HOME at a fresh temporary folder for each test, so the profile path
 * must be set up before the application object is used. Tests plant raw text, call the settings
 * functions, then compare either the record or the file's bytes. Two of them change the process's
 * umask or file-size limit and put it back before they assert.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "magnifier/SettingsStore.h"
#include "platform/WinApp.h"

namespace fs = std::filesystem;

namespace {

class TestApp : public CWinApp {};

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the template has to be a writable string, and
        // the folder's real name is known only after the call.
        std::string tmpl = (fs::temp_directory_path() / "orbisk-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        app_.SetModulePath("/usr/local/bin/orbisk");
        app_.SetRegistryKey("Tamarholt");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path File() const { return app_.ProfilePath(); }
    void Store(const std::string& text) {
        fs::create_directories(File().parent_path());
        // The temporary stream is flushed and closed at the end of this statement, so the whole
        // text is in the file when Store returns.
        std::ofstream(File()) << text;
    }
    // Gives an empty string when the file cannot be opened.
    std::string Stored() const {
        std::ifstream in(File());
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string dir_;
    TestApp app_;
};

// Every value away from its default, so a key that is not read shows.
const char* kAllSet =
    "[Settings]\nCrosshair=0\nCenterZoom=0\nMagnify=5\nNoMouse=1\nGrid=1\nAutoUpdate=1\nOnTop=0\n";
// Fields are positional and not in the order of the keys above: the factor comes second here, but
// Magnify is the third key.
const MagnifierSettings kAllSetRecord{0, 5, 0, 1, 1, 1, 0};
const MagnifierSettings kDefaults{};

TEST_F(SettingsStoreTest, ProfileLivesUnderTheCompanyAndExecutableName) {
    EXPECT_EQ(File(), fs::path(dir_) / "Tamarholt" / "orbisk.ini");
}

TEST_F(SettingsStoreTest, StoredContentsGiveTheRecord) {
    struct Case {
        const char* why;
        const char* text;  // nullptr: no file at all
        MagnifierSettings expected;
    };
    // The out-of-range number is 2^32 + 4: cut to 32 bits it would read as a plausible factor of
    // 4, so the expected default shows that it was rejected and not truncated.
    const Case cases[] = {
        {"no file: the defaults", nullptr, kDefaults},
        {"an empty file: the defaults", "", kDefaults},
        {"every key read", kAllSet, kAllSetRecord},
        {"another section is not ours", "[Other]\nMagnify=5\n", kDefaults},
        {"factor 40 is held to 16", "[Settings]\nMagnify=40\n", {1, 16, 1, 0, 0, 0, 1}},
        {"factor 16 stays", "[Settings]\nMagnify=16\n", {1, 16, 1, 0, 0, 0, 1}},
        {"factor 0 would divide by zero: held to 1", "[Settings]\nMagnify=0\n", kDefaults},
        {"a negative factor is held to 1", "[Settings]\nMagnify=-3\n", kDefaults},
        {"flag 2 reads as on", "[Settings]\nGrid=2\nCrosshair=2\n", {1, 1, 1, 0, 1, 0, 1}},
        {"flag -1 reads as on, so it can be toggled off", "[Settings]\nAutoUpdate=-1\nOnTop=-1\n",
         {1, 1, 1, 0, 0, 1, 1}},
        {"text that is not a number: the default", "[Settings]\nMagnify=four\nOnTop=yes\n", kDefaults},
        {"a number beyond 32 bits: the default", "[Settings]\nMagnify=4294967300\n", kDefaults},
        {"spaces around values are allowed", "[Settings]\n Magnify = 7 \n", {1, 7, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Reading creates a missing file, so each case starts without the folder and inherits
        // nothing from the one before.
        fs::remove_all(fs::path(dir_) / "Tamarholt");
        if (c.text) Store(c.text);
        EXPECT_EQ(ReadSettings(app_), c.expected) << c.why;
    }
}

TEST_F(SettingsStoreTest, EachMissingKeyTakesItsOwnDefault) {
    struct Key {
        const char* name;
        // A pointer to member lets one loop reset just the field that belongs to the erased key.
        int MagnifierSettings::*field;
    };
    const Key keys[] = {{"Crosshair", &MagnifierSettings::m_bCrosshair}, {"CenterZoom", &MagnifierSettings::m_bCenterZoom},
                        {"Magnify", &MagnifierSettings::m_nMagnify},     {"NoMouse", &MagnifierSettings::m_bNoMouse},
                        {"Grid", &MagnifierSettings::m_bGrid},           {"AutoUpdate", &MagnifierSettings::m_bAutoUpdate},
                        {"OnTop", &MagnifierSettings::m_bOnTop}};
    for (const Key& key : keys) {
        std::string text = kAllSet;
        std::size_t at = text.find(std::string(key.name) + "=");
        // Cuts the whole line with its newline: for Grid the newline is 6 characters after the
        // start, so 7 go.
        text.erase(at, text.find('\n', at) - at + 1);
        Store(text);
        MagnifierSettings expected = kAllSetRecord;
        expected.*key.field = kDefaults.*key.field;
        EXPECT_EQ(ReadSettings(app_), expected) << key.name << " missing";
    }
}

TEST_F(SettingsStoreTest, AnUnreadableStoreGivesTheDefaults) {
    // A directory where the file should be cannot be read, by root either.
    fs::create_directories(File());
    EXPECT_EQ(ReadSettings(app_), kDefaults);
}

TEST_F(SettingsStoreTest, OpeningCreatesTheMissingFolderAndFile) {
    // Called for its side effect; the record is not needed.
    ReadSettings(app_);
    EXPECT_TRUE(fs::is_regular_file(File()));
}

TEST_F(SettingsStoreTest, SavingWritesAllSevenAndReadsBack) {
    // A foreign section is planted first, to show that saving merges into the file.
    Store("[Other]\nKeep=1\n");
    MagnifierSettings s{0, 9, 0, 1, 1, 0, 1};
    WriteSettings(app_, s);
    EXPECT_EQ(ReadSettings(app_), s);
    std::string text = Stored();
    for (const char* kv : {"Crosshair=0", "CenterZoom=0", "Magnify=9", "NoMouse=1", "Grid=1", "AutoUpdate=0",
                           "OnTop=1"})
        EXPECT_NE(text.find(std::string(kv) + "\n"), std::string::npos) << kv << " in\n" << text;
    EXPECT_NE(text.find("[Other]\nKeep=1\n"), std::string::npos) << "other sections are kept";
    WriteSettings(app_, s);
    EXPECT_EQ(Stored(), text) << "saving twice changes nothing";
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesTheOldFileWhole) {
    Store(kAllSet);
    // A file-size limit makes the write fail even for root; the old file must survive intact.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ kills the process; ignored, it lets the write fail with an error the code
    // can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Only the soft limit drops, so it can be raised again without privileges. The section header
    // and first key alone take 23 bytes, over the 16 allowed.
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
    BOOL ok = app_.WriteProfileInt("Settings", "Magnify", 12);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Stored(), kAllSet);
    EXPECT_EQ(fs::directory_iterator(File().parent_path())->path(), File()) << "no temporary file left";
}

TEST_F(SettingsStoreTest, SavingKeepsTheFileMode) {
    struct Case {
        const char* why;
        mode_t before;  // 0: no file yet
        mode_t umask;
        mode_t after;
    };
    // The new-file modes follow from 0666: masked by 022 it gives 0644, by 077 it gives 0600.
    const Case cases[] = {
        {"an existing 0644 file stays 0644", 0644, 022, 0644},
        {"a mode the user chose is kept", 0640, 022, 0640},
        {"a new file is 0644 under the umask", 0, 022, 0644},
        {"a stricter umask makes it private", 0, 077, 0600},
    };
    for (const Case& c : cases) {
        fs::remove_all(fs::path(dir_) / "Tamarholt");
        if (c.before) {
            Store(kAllSet);
            // chmod ignores the umask, so the starting mode is exact whatever umask the test runs
            // under.
            ASSERT_EQ(chmod(File().c_str(), c.before), 0);
        }
        mode_t old = umask(c.umask);
        WriteSettings(app_, MagnifierSettings{0, 9, 0, 1, 1, 0, 1});
        umask(old);
        struct stat st {};
        ASSERT_EQ(stat(File().c_str(), &st), 0) << c.why;
        // The mask drops the file-type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 07777, c.after) << c.why;
    }
}

// The writes of one handler reach the file once, when the outermost handler returns; reads in
// between see them.
TEST_F(SettingsStoreTest, WritesInOneBatchReplaceTheFileOnce) {
    Store(kAllSet);
    MagnifierSettings s{1, 3, 1, 0, 0, 0, 1};
    {
        ProfileBatch outer;
        {
            // Closing this inner batch must not write, since the outer one is still open.
            ProfileBatch inner;
            WriteSettings(app_, s);
        }
        EXPECT_EQ(Stored(), kAllSet) << "nothing written before the outermost batch ends";
        EXPECT_EQ(ReadSettings(app_), s);
    }
    EXPECT_EQ(ReadSettings(app_), s);
    EXPECT_NE(Stored().find("Magnify=3\n"), std::string::npos);
}

// A save killed at any moment leaves one whole record: the old one or the new one.
TEST_F(SettingsStoreTest, ASaveKilledAtAnyMomentLeavesAWholeRecord) {
    // The two records differ in all seven fields, so any mixture equals neither.
    const MagnifierSettings a{0, 5, 0, 1, 1, 1, 0}, b{1, 12, 1, 0, 0, 0, 1};
    WriteSettings(app_, a);
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop, so it cannot run on into the rest of the test; only
        // the SIGKILL ends it.
        if (child == 0) {
            for (int i = 0;; ++i) {
                ProfileBatch batch;
                WriteSettings(app_, i % 2 ? a : b);
            }
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(rng));
        kill(child, SIGKILL);
        // Waiting reaps the child and makes sure that it is gone before the file is read.
        waitpid(child, nullptr, 0);
        MagnifierSettings got = ReadSettings(app_);
        ASSERT_TRUE(got == a || got == b) << "round " << round << ": a mixed record in\n" << Stored();
    }
}

}  // namespace
