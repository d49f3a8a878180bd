/*
 * These tests drive the reading and writing of the magnifier's settings against real files, and
 * check the resulting records, bytes, modes and links. The fixture points XDG_CONFIG_HOME at a new
 * temporary directory, so the profile path falls inside it. A typical test puts raw text on disk
 * with Store, calls ReadSettings or WriteSettings through the app object, then compares the record
 * or the text that Stored returns. Environment, umask, file-size limit and stderr belong to the
 * whole process, so a test that changes one of them for a single check puts it back before its
 * expectations run.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// GoogleTest builds a new fixture object for every test, so the directory and the app object are
// never shared between tests.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string, and afterwards it holds the real directory name.
        std::string tmpl = (fs::temp_directory_path() / "orbisk-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        // The last part of this path gives the file name and the registry key gives the folder, so
        // the profile becomes Tamarholt/orbisk.ini below dir_.
        app_.SetModulePath("/usr/local/bin/orbisk");
        app_.SetRegistryKey("Tamarholt");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path File() const { return app_.ProfilePath(); }
    // Replaces the whole file with the given text. The folder is made first because an ofstream
    // does not create directories, and the temporary stream closes at the end of its statement, so
    // the text is on disk before the caller goes on.
    void Store(const std::string& text) {
        fs::create_directories(File().parent_path());
        std::ofstream(File()) << text;
    }
    // Returns the raw bytes, following a symbolic link if there is one. A file that cannot be
    // opened gives an empty string, not a failure.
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
// The record's order is not the file's order: the factor comes second here but is the third key in
// the text. The last four values are NoMouse, Grid, AutoUpdate and OnTop.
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
    // The rows show the defaults to be 1, 1, 1, 0, 0, 0, 1, so a factor held to 1 equals
    // kDefaults. The value 4294967300 is 2^32 + 4: cut to 32 bits it would pass as a valid factor
    // of 4, so this row tells a rejected number from a wrapped one.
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
        {"a byte-order mark does not hide the first section", "\xEF\xBB\xBF[Settings]\nMagnify=6\n",
         {1, 6, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Reading creates a missing file, so without this the nullptr row could find a file left
        // by an earlier case.
        fs::remove_all(fs::path(dir_) / "Tamarholt");
        if (c.text) Store(c.text);
        EXPECT_EQ(ReadSettings(app_), c.expected) << c.why;
    }
}

TEST_F(SettingsStoreTest, EachMissingKeyTakesItsOwnDefault) {
    struct Key {
        const char* name;
        int MagnifierSettings::*field;
    };
    const Key keys[] = {{"Crosshair", &MagnifierSettings::m_bCrosshair}, {"CenterZoom", &MagnifierSettings::m_bCenterZoom},
                        {"Magnify", &MagnifierSettings::m_nMagnify},     {"NoMouse", &MagnifierSettings::m_bNoMouse},
                        {"Grid", &MagnifierSettings::m_bGrid},           {"AutoUpdate", &MagnifierSettings::m_bAutoUpdate},
                        {"OnTop", &MagnifierSettings::m_bOnTop}};
    for (const Key& key : keys) {
        std::string text = kAllSet;
        // The search includes the equals sign and the erase includes the newline, so exactly one
        // line goes. For Crosshair the match is at 11 and the newline at 22, which removes 12
        // characters.
        std::size_t at = text.find(std::string(key.name) + "=");
        text.erase(at, text.find('\n', at) - at + 1);
        Store(text);
        MagnifierSettings expected = kAllSetRecord;
        // The member pointer copies one default into the full record, so the test fails both when
        // the missing key gets a wrong value and when its loss disturbs another key.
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
    ReadSettings(app_);
    EXPECT_TRUE(fs::is_regular_file(File()));
}

TEST_F(SettingsStoreTest, SavingWritesAllSevenAndReadsBack) {
    Store("[Other]\nKeep=1\n");
    MagnifierSettings s{0, 9, 0, 1, 1, 0, 1};
    WriteSettings(app_, s);
    EXPECT_EQ(ReadSettings(app_), s);
    std::string text = Stored();
    // The newline added to each pair makes the match cover the whole value: Magnify=90 would not
    // pass for Magnify=9.
    for (const char* kv : {"Crosshair=0", "CenterZoom=0", "Magnify=9", "NoMouse=1", "Grid=1", "AutoUpdate=0",
                           "OnTop=1"})
        EXPECT_NE(text.find(std::string(kv) + "\n"), std::string::npos) << kv << " in\n" << text;
    EXPECT_NE(text.find("[Other]\nKeep=1\n"), std::string::npos) << "other sections are kept";
    WriteSettings(app_, s);
    EXPECT_EQ(Stored(), text) << "saving twice changes nothing";
}

TEST_F(SettingsStoreTest, SavingAFileWithAByteOrderMarkKeepsItAndOneSection) {
    // A hex escape swallows every hex digit that follows it. The bracket ends the last one here;
    // text starting with a letter from A to F would need a split literal.
    Store("\xEF\xBB\xBF[Settings]\nMagnify=6\n");
    WriteSettings(app_, MagnifierSettings{0, 9, 0, 1, 1, 0, 1});
    std::string text = Stored();
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF[Settings]\n")) << text;
    // The first and last match coincide only when the header occurs once, so a second section
    // added behind the mark would fail here.
    EXPECT_EQ(text.find("[Settings]"), text.rfind("[Settings]")) << text;
    EXPECT_NE(text.find("Magnify=9\n"), std::string::npos) << text;
}

// A dotfiles manager keeps the file elsewhere and links it in: a save writes the file the link
// leads to, in that file's own folder, and the link stays a link.
TEST_F(SettingsStoreTest, SavingThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    struct Case {
        const char* why;
        const char* link;    // what File() points at, relative to its folder or absolute
        const char* target;  // the file written, relative to dir_
        bool exists;         // the target is there before the save
    };
    // The table keeps a bare pointer into this string, so it must outlive the cases.
    const std::string abs = dir_ + "/dotfiles/orbisk.ini";
    const Case cases[] = {
        {"an absolute link", abs.c_str(), "dotfiles/orbisk.ini", true},
        {"a relative link", "../dotfiles/orbisk.ini", "dotfiles/orbisk.ini", true},
        {"a link to a link", "../dotfiles/alias.ini", "dotfiles/orbisk.ini", true},
        {"a dangling link: the file it names is made", "../dotfiles/orbisk.ini", "dotfiles/orbisk.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(fs::path(dir_) / "Tamarholt");
        fs::remove_all(fs::path(dir_) / "dotfiles");
        fs::create_directories(File().parent_path());
        fs::create_directories(fs::path(dir_) / "dotfiles");
        fs::path target = fs::path(dir_) / c.target;
        if (c.exists) {
            std::ofstream(target) << "[Other]\nKeep=1\n";
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        }
        // Made for every case, so the folder listing below is the same for all. Its own target is
        // relative to dotfiles, which gives the link-to-a-link case two steps in two different
        // folders.
        fs::create_symlink("orbisk.ini", fs::path(dir_) / "dotfiles/alias.ini");
        fs::create_symlink(c.link, File());

        MagnifierSettings s{0, 9, 0, 1, 1, 0, 1};
        // A fixed umask makes the dangling case predictable: 0666 without 022 is 0644. The
        // existing file has 0640 instead, so a file made afresh with default permissions would
        // show.
        mode_t old = umask(022);
        WriteSettings(app_, s);
        umask(old);
        EXPECT_TRUE(fs::is_symlink(File()));
        EXPECT_EQ(fs::read_symlink(File()), fs::path(c.link));
        EXPECT_EQ(ReadSettings(app_), s);
        // lstat does not follow links, so this proves that the target itself is a regular file.
        struct stat st {};
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.exists ? 0640u : 0644u);
        if (c.exists) {
            EXPECT_NE(Stored().find("[Other]\nKeep=1\n"), std::string::npos);
        }
        std::vector<std::string> left;
        for (const char* folder : {"Tamarholt", "dotfiles"})
            for (const auto& e : fs::directory_iterator(fs::path(dir_) / folder)) left.push_back(e.path().filename());
        std::sort(left.begin(), left.end());
        // One orbisk.ini is the link in Tamarholt and the other is the file in dotfiles; any extra
        // name in either folder breaks the comparison.
        EXPECT_EQ(left, (std::vector<std::string>{"alias.ini", "orbisk.ini", "orbisk.ini"})) << "no temporary file left";
    }
}

// The owner's write bit taken away is a wish, even where root or the folder would let a save
// through: the file stays as it is, and the user hears why once, not at every save.
TEST_F(SettingsStoreTest, AReadOnlyFileIsLeftAsItIsAndSaidOnce) {
    Store(kAllSet);
    ASSERT_EQ(chmod(File().c_str(), 0444), 0);
    testing::internal::CaptureStderr();
    WriteSettings(app_, MagnifierSettings{1, 3, 1, 0, 0, 0, 1});
    {
        // The second save goes through a batch, so the refusal and the silence are checked on the
        // delayed path as well as the direct one.
        ProfileBatch batch;
        WriteSettings(app_, MagnifierSettings{1, 4, 1, 0, 0, 0, 1});
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Stored(), kAllSet);
    struct stat st {};
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // One newline in the captured text means one message for both saves.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(File().string()), std::string::npos) << err;
    EXPECT_NE(err.find("read-only"), std::string::npos) << err;
}

// Started with no HOME and no XDG_CONFIG_HOME (a service, `env -i`), the file belongs in the
// user's home from the password database, not at the root of the file system.
TEST_F(SettingsStoreTest, WithoutHomeTheProfileLivesInTheUsersHomeAllTheSame) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    // Copied into a string because the pointer from getenv may not survive the unsetenv below.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    fs::path path = app_.ProfilePath();
    setenv("HOME", "", 1);
    fs::path emptyHome = app_.ProfilePath();
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    EXPECT_EQ(path, fs::path(pw->pw_dir) / ".config/Tamarholt/orbisk.ini");
    EXPECT_EQ(emptyHome, path) << "an empty HOME is no home";
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesTheOldFileWhole) {
    Store(kAllSet);
    // A file-size limit makes the write fail even for root; the old file must survive intact.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when the limit is passed. Ignored, it lets the write
    // fail with an error that the code under test can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Only the soft limit drops, so it can be raised again without privileges. The stored text is
    // 84 bytes, so a complete new copy cannot fit in 16.
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
    BOOL ok = app_.WriteProfileInt("Settings", "Magnify", 12);
    // Restored before the expectations, since the limit would also cut off test output that goes
    // to a file.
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
            // Set explicitly because the file Store creates takes its mode from whatever umask the
            // test run has.
            ASSERT_EQ(chmod(File().c_str(), c.before), 0);
        }
        mode_t old = umask(c.umask);
        WriteSettings(app_, MagnifierSettings{0, 9, 0, 1, 1, 0, 1});
        umask(old);
        struct stat st {};
        ASSERT_EQ(stat(File().c_str(), &st), 0) << c.why;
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
            ProfileBatch inner;
            WriteSettings(app_, s);
        }
        // The inner batch has already ended here, so this shows that closing a nested one does not
        // write.
        EXPECT_EQ(Stored(), kAllSet) << "nothing written before the outermost batch ends";
        // The file still holds the old text, so the new record must come from the pending writes.
        EXPECT_EQ(ReadSettings(app_), s);
    }
    EXPECT_EQ(ReadSettings(app_), s);
    EXPECT_NE(Stored().find("Magnify=3\n"), std::string::npos);
}

// A save killed at any moment leaves one whole record: the old one or the new one.
TEST_F(SettingsStoreTest, ASaveKilledAtAnyMomentLeavesAWholeRecord) {
    // The two records differ in all seven fields, so a mixture of them equals neither.
    const MagnifierSettings a{0, 5, 0, 1, 1, 1, 0}, b{1, 12, 1, 0, 0, 0, 1};
    // Gives the first round a whole record to fall back on. A child killed before its first save
    // would otherwise leave the defaults, which match neither a nor b.
    WriteSettings(app_, a);
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot return into the test runner; the kill
            // is what ends it. It starts with b and then alternates.
            for (int i = 0;; ++i) {
                // Ends with each pass, so all the keys of one record go out together.
                ProfileBatch batch;
                WriteSettings(app_, i % 2 ? a : b);
            }
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(rng));
        kill(child, SIGKILL);
        // Waits until the child is really gone, so nothing is still writing during the read below.
        // The next round starts from whatever this one left on disk.
        waitpid(child, nullptr, 0);
        MagnifierSettings got = ReadSettings(app_);
        ASSERT_TRUE(got == a || got == b) << "round " << round << ": a mixed record in\n" << Stored();
    }
}

}  // namespace
