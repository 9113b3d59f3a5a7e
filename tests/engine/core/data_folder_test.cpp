#include "engine/core/data_folder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "tests/engine/support/world_fixture.h"

namespace {

// Every fsync of this test program comes through here, so a test can see what reached the disk.
std::mutex syncedMutex;
// One entry per flush, in call order. Shared by the whole program, so a test clears it before the
// write it wants to watch.
std::vector<struct stat> synced;

}  // namespace

// Takes the place of the C library's function for this program, so it needs C linkage and the same
// signature.
extern "C" int fsync(int fd) {
    struct stat st {};
    // Records which file the descriptor refers to, since the name is not known here. If fstat
    // fails, nothing is recorded but the flush still goes ahead.
    if (::fstat(fd, &st) == 0) {
        std::lock_guard lock(syncedMutex);
        synced.push_back(st);
    }
    // Goes straight to the kernel, because calling fsync here would call this function again. The
    // lock is already released, so a slow flush does not hold up other threads' records.
    return int(::syscall(SYS_fsync, fd));
}

namespace engine {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
  protected:
    // The data folder lies two levels below a directory that was just removed, so the first write
    // has to create the whole chain.
    DataFolderTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("legrace-data-" + std::string(info->name()));
        fs::remove_all(dir);
        folder.SetPath(dir / "nested" / "LegRace");
    }
    ~DataFolderTest() override { fs::remove_all(dir); }

    // Directory iteration has no fixed order, so the names are sorted before tests compare them.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    DataFolder folder;
    testing::LogRecorder log;
};

TEST_F(DataFolderTest, WritesCreateTheFolderAndReadsGiveTheWholeTextBack) {
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), std::nullopt);
    EXPECT_FALSE(folder.Exists("PlayerData.json"));
    // Holds non-ASCII text, a line break and a zero byte. The zero is added as a string of length
    // one, because a plain literal would end at it.
    const std::string text = std::string("{\"name\":\"玩家\"}\n") + std::string(1, '\0') + "tail";
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", text));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), text);
    EXPECT_TRUE(folder.Exists("PlayerData.json"));
    // Shorter than the text before it, so any remains of the old contents would show up in the
    // next read.
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "short"));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), "short");
    ASSERT_TRUE(folder.WriteAllText("Empty.json", ""));
    EXPECT_EQ(folder.ReadAllText("Empty.json"), "");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Empty.json", "PlayerData.json"}));  // no temporary left
}

TEST_F(DataFolderTest, AWriteReplacesTheFileRatherThanRewritingItInPlace) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "old"));
    // A second name for the old file sees its bytes only if they were never touched.
    fs::create_hard_link(folder.Path() / "PlayerData.json", dir / "old-link");
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "new"));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), "new");
    std::ifstream link(dir / "old-link");
    std::string seen;
    link >> seen;
    EXPECT_EQ(seen, "old");
}

TEST_F(DataFolderTest, StaleTemporariesFromKillsGoOnlyForTheFoldersOwner) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "old"));
    std::ofstream(folder.Path() / "PlayerData.json.tmp") << "half a reco";  // an older version's
    std::ofstream(folder.Path() / "PlayerData.json.tmp-123-0") << "half";
    fs::create_symlink(dir / "victim", folder.Path() / "PlayerData.json.tmp-9-9");
    std::ofstream(dir / "victim") << "keep";
    // Not owned: another running program's temporaries may still be in the middle of a write.
    EXPECT_EQ(folder.RemoveStaleTemporaries("PlayerData.json"), 0);
    ASSERT_TRUE(folder.Lock());
    EXPECT_EQ(folder.RemoveStaleTemporaries("PlayerData.json"), 3);
    EXPECT_EQ(Listing(), (std::vector<std::string>{".lock", "PlayerData.json"}));
    std::ifstream victim(dir / "victim");
    std::string seen;
    victim >> seen;
    EXPECT_EQ(seen, "keep");  // the link went, not its target
}

TEST_F(DataFolderTest, WhatIsPlantedWhereATemporaryMightGoIsNeverFollowedNorInTheWay) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "previous"));
    std::ofstream(dir / "victim") << "untouched";
    // The name older versions always used, and this process's next likely names.
    fs::create_symlink(dir / "victim", folder.Path() / "PlayerData.json.tmp");
    for (int n = 0; n < 200; ++n)
        fs::create_symlink(
            dir / "victim",
            folder.Path() / ("PlayerData.json.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
    fs::create_directory(folder.Path() / "PlayerData.json.tmp-0-0");
    // A name is free past the planted ones, or the write fails: either way no link is followed.
    const bool wrote = folder.WriteAllText("PlayerData.json", "next");
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), wrote ? "next" : "previous");
    std::ifstream victim(dir / "victim");
    std::string seen;
    victim >> seen;
    EXPECT_EQ(seen, "untouched");
}

TEST_F(DataFolderTest, AWriteThatCannotCreateItsTemporaryKeepsThePreviousFile) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "previous"));
    // Every name this process would try is taken.
    for (int n = 0; n < 1000; ++n)
        fs::create_directory(folder.Path() /
                             ("PlayerData.json.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
    EXPECT_FALSE(folder.WriteAllText("PlayerData.json", "next"));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), "previous");
    EXPECT_TRUE(log.Contains(LogKind::Error, "cannot write"));
}

TEST_F(DataFolderTest, AWriteStoppedByAFileSizeLimitKeepsThePreviousFileAndCleansUp) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "previous"));
    // The disk-full case as a limit (ulimit -f): without care the program dies of SIGXFSZ.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool wrote = folder.WriteAllText("PlayerData.json", std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), "previous");
    EXPECT_TRUE(log.Contains(LogKind::Error, "the previous file is kept"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"PlayerData.json"}));
}

TEST_F(DataFolderTest, OneProgramAtATimeOwnsTheFolder) {
    ASSERT_TRUE(folder.Lock());
    EXPECT_TRUE(folder.Lock());  // again: still ours
    DataFolder second(folder.Path());
    std::string why;
    EXPECT_FALSE(second.Lock(&why));
    EXPECT_NE(why.find("another running program"), std::string::npos) << why;
    folder.SetPath(dir / "elsewhere");  // lets go
    EXPECT_TRUE(second.Lock(&why)) << why;
}

TEST_F(DataFolderTest, AFolderThatCannotExistFailsCleanly) {
    fs::create_directories(dir);
    std::ofstream(dir / "plain-file") << "x";
    // A plain file stands where a parent folder is needed, so no one can create the path, whatever
    // their rights.
    DataFolder under(dir / "plain-file" / "LegRace");
    EXPECT_FALSE(under.WriteAllText("PlayerData.json", "x"));
    EXPECT_EQ(under.ReadAllText("PlayerData.json"), std::nullopt);
    EXPECT_FALSE(under.Exists("PlayerData.json"));
}

TEST_F(DataFolderTest, RenameMovesAFileAsideInsideTheFolder) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "bad"));
    EXPECT_TRUE(folder.Rename("PlayerData.json", "PlayerData.corrupt.json"));
    EXPECT_FALSE(folder.Exists("PlayerData.json"));
    EXPECT_EQ(folder.ReadAllText("PlayerData.corrupt.json"), "bad");
    EXPECT_FALSE(folder.Rename("Missing.json", "Other.json"));
}

TEST_F(DataFolderTest, AWriteFlushesTheFolderAfterTheFileSoTheRenameSurvivesAPowerCut) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "old"));
    {
        // Drops what the first write flushed, leaving only the second write's calls to be judged.
        std::lock_guard lock(syncedMutex);
        synced.clear();
    }
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "new"));
    struct stat file {
    }, dirStat{};
    ASSERT_EQ(::stat((folder.Path() / "PlayerData.json").c_str(), &file), 0);
    ASSERT_EQ(::stat(folder.Path().c_str(), &dirStat), 0);
    std::lock_guard lock(syncedMutex);
    // Finds the first flush of a file by device and inode. A rename keeps the inode, so text
    // flushed under its temporary name is still found through the final name.
    auto at = [&](const struct stat& s) {
        return std::find_if(synced.begin(), synced.end(), [&](const struct stat& x) {
            return x.st_dev == s.st_dev && x.st_ino == s.st_ino;
        });
    };
    ASSERT_NE(at(file), synced.end()) << "the new text was not flushed";
    ASSERT_NE(at(dirStat), synced.end()) << "the folder holding the rename was not flushed";
    // Positions in the record are positions in time: the file's first flush must come before the
    // folder's.
    EXPECT_LT(at(file), at(dirStat));
}

TEST_F(DataFolderTest, AReadTellsAMissingFileFromOneThatCannotBeRead) {
    using Status = FileRead::Status;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        Status status;
        bool needsNonRoot = false;
    };
    // What matters is whether anything is there to read. A link to nothing counts as missing,
    // while a link to itself exists but cannot be followed, so it is unreadable.
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, Status::Missing},
        {"a link to nothing", [](const fs::path& p) { fs::create_symlink("gone.json", p); }, Status::Missing},
        {"a file", [](const fs::path& p) { std::ofstream(p) << "{}"; }, Status::Read},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, Status::Unreadable},
        {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         Status::Unreadable},
        {"a file without read permission",
         [](const fs::path& p) {
             std::ofstream(p) << "{}";
             fs::permissions(p, fs::perms::none);
         },
         Status::Unreadable, true},
    };
    fs::create_directories(folder.Path());
    for (const auto& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) continue;  // root reads it anyway
        const fs::path p = folder.Path() / "PlayerData.json";
        // Clears what the previous case left. For a link this removes the link itself and not what
        // it points to.
        fs::remove_all(p);
        c.make(p);
        const FileRead read = folder.Read("PlayerData.json");
        EXPECT_EQ(read.status, c.status) << c.what;
        // An error text goes with the unreadable status and no other: a missing file is an
        // ordinary outcome with an empty error.
        EXPECT_EQ(read.error.empty(), c.status != Status::Unreadable) << c.what << ": " << read.error;
        EXPECT_EQ(read.text, c.status == Status::Read ? "{}" : "") << c.what;
        EXPECT_EQ(folder.ReadAllText("PlayerData.json").has_value(), c.status == Status::Read) << c.what;
    }
}

TEST_F(DataFolderTest, RenameNeverReplacesWhatIsAlreadyThere) {
    fs::create_directories(folder.Path());
    const fs::path from = folder.Path() / "From", taken = folder.Path() / "Taken";
    // rename(2) alone would replace a file by a file, and an empty folder by a folder.
    for (const bool folders : {false, true}) {
        // Both names change from files to folders in the second round, so the first round's files
        // have to go first.
        fs::remove_all(from);
        fs::remove_all(taken);
        if (folders) {
            fs::create_directory(from);
            fs::create_directory(taken);
            // The source folder gets a file so that its contents can be checked, while the target
            // stays empty, the one kind of folder that rename(2) would replace.
            std::ofstream(from / "inside") << "moved";
        } else {
            std::ofstream(from) << "moved";
            std::ofstream(taken) << "kept";
        }
        std::error_code error;
        EXPECT_FALSE(folder.Rename("From", "Taken", &error)) << folders;
        EXPECT_EQ(error, std::errc::file_exists) << folders << ": " << error.message();
        EXPECT_EQ(folder.ReadAllText(folders ? "From/inside" : "From"), "moved") << folders;
        // One check serves both rounds: the target folder must still be empty, and the target file
        // must still have contents.
        EXPECT_EQ(fs::is_empty(taken), folders) << folders;
        if (!folders) {
            EXPECT_EQ(folder.ReadAllText("Taken"), "kept");
        }
    }
}

}  // namespace
}  // namespace engine
