// Files written whole: a full disk leaves the old file or none, never a part of the new one, and
// the settings files that are symbolic links stay links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/io/checksum_file.h"
#include "core/io/folder_names.h"
#include "core/io/inifile.h"
#include "core/io/run_error.h"
#include "core/join/combine_data.h"
#include "core/run/host.h"
#include "core/split/batch.h"
#include "core/split/integrity_files.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "scripted_host.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::ScriptedHost;
using testing::TempDir;
using testing::WriteFile;

// The names in a folder, "." and ".." left out.
std::set<std::string> Entries(const std::string& folder) {
    const std::vector<std::string> names = FolderNames(folder);
    return std::set<std::string>(names.begin(), names.end());
}

std::vector<std::string> PieceNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("movie." + std::to_string(1000 + i));
    return names;
}

// What a writer reported: its error message, or its log when it reports by log and result.
struct Reported {
    bool failed = false;
    std::string message;
};

struct FullDiskCase {
    const char* name;
    const char* fileName;  // in the full folder
    bool oldFile;          // a file of that name is there before the write
    bool asks;             // the writer asks before it replaces a file
    // Writes the file, with several pages of bytes, at path in folder.
    std::function<Reported(const std::string& folder, const std::string& path, ScriptedHost& host)>
        write;
    // The report expected of a full disk.
    std::function<std::string(const std::string& path)> expected;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

Reported Raised(const std::function<void()>& write) {
    try {
        write();
    } catch (const RunError& error) {
        return Reported{true, error.what()};
    }
    return Reported{};
}

Reported WriteBatch(const std::string&, const std::string& path, ScriptedHost& host) {
    RestoreBatch batch;
    batch.BeginBatch();
    for (const std::string& piece : PieceNames(600)) batch.AddBatchPiece(piece);
    return Raised([&] { batch.WriteBatchFile(host, true, "movie.avi", path); });
}

Reported WriteScript(const std::string& folder, const std::string& path, ScriptedHost& host) {
    return Raised([&] {
        WriteRestoreScript(host, path, PieceNames(600), "movie.avi", folder + "movie.sha256");
    });
}

Reported WriteChecksums(const std::string&, const std::string& path, ScriptedHost& host) {
    std::vector<ChecksumEntry> entries;
    for (const std::string& piece : PieceNames(200))
        entries.push_back({std::string(64, 'a'), piece});
    return Raised([&] { WriteChecksumFile(host, path, entries, "movie.avi"); });
}

Reported WriteCombine(const std::string& folder, const std::string&, ScriptedHost& host) {
    std::vector<JoinRow> rows;
    for (const std::string& piece : PieceNames(200)) rows.push_back({folder + piece, "1000"});
    const bool written = WriteCombineData(host, folder + "movie.avi", 200000, rows);
    return Reported{!written, host.log.empty() ? "" : host.log.back()};
}

std::string CannotWriteFull(const std::string& path) { return text::CannotWrite(path, ENOSPC); }
std::string CombineFailure(const std::string&) { return "INIファイルを作成できません"; }

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {};

// The disk is a small tmpfs in a mount namespace of the child's own, filled to its last page
// before the write; without the rights to make one, the test is skipped.
TEST_P(FullDiskTest, LeavesTheOldFileOrNoneAndNoTemporaryFile) {
    const FullDiskCase& c = GetParam();
    TempDir dir;
    const std::string small = dir / "small";
    ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);
    enum Outcome { kOk, kNoError, kOtherReport, kTargetChanged, kLeftOver, kNoDisk, kNotFull };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
            ::_exit(kNoDisk);
        const std::string folder = small + "/";
        const std::string path = folder + c.fileName;
        const std::string old = "old bytes\n";
        if (c.oldFile) WriteFile(path, old);
        // Every page the disk has left goes to the filler.
        const int filler = ::open((folder + "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        const std::string page(4096, 'f');
        while (filler >= 0 && ::write(filler, page.data(), page.size()) > 0) {
        }
        if (filler < 0 || errno != ENOSPC || ::close(filler) != 0) ::_exit(kNotFull);
        const std::set<std::string> before = Entries(folder);

        Outcome outcome = kOk;
        {
            ScriptedHost host;
            if (c.oldFile && c.asks) host.overwriteAnswers = {Answer::Yes};
            const Reported reported = c.write(folder, path, host);
            if (!reported.failed)
                outcome = kNoError;
            else if (reported.message != c.expected(path))
                outcome = kOtherReport;
            else if (c.oldFile ? ReadFile(path) != old : Exists(path))
                outcome = kTargetChanged;
            else if (Entries(folder) != before)
                outcome = kLeftOver;
            if (outcome != kOk) std::fprintf(stderr, "reported: %s\n", reported.message.c_str());
        }
        ::_exit(outcome);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoDisk) GTEST_SKIP() << "no rights to mount a small disk";
    EXPECT_EQ(WEXITSTATUS(status), kOk)
        << "1: no failure reported, 2: another report, 3: the target is not the old file (or "
           "none), 4: something left beside it, 6: the disk could not be filled";
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FullDiskTest,
    ::testing::Values(
        FullDiskCase{"batch_new", "movie.bat", false, true, WriteBatch, CannotWriteFull},
        FullDiskCase{"batch_replacing", "movie.bat", true, true, WriteBatch, CannotWriteFull},
        FullDiskCase{"restore_script_new", "movie.sh", false, true, WriteScript, CannotWriteFull},
        FullDiskCase{"restore_script_replacing", "movie.sh", true, true, WriteScript,
                     CannotWriteFull},
        FullDiskCase{"checksum_file_new", "movie.sha256", false, true, WriteChecksums,
                     CannotWriteFull},
        FullDiskCase{"checksum_file_replacing", "movie.sha256", true, true, WriteChecksums,
                     CannotWriteFull},
        FullDiskCase{"combine_data_new", "movie.ini", false, false, WriteCombine, CombineFailure},
        FullDiskCase{"combine_data_replacing", "movie.ini", true, false, WriteCombine,
                     CombineFailure}),
    [](const ::testing::TestParamInfo<FullDiskCase>& row) { return std::string(row.param.name); });

struct SettingsLinkCase {
    const char* name;
    // Makes the link partivo.ini in config pointing (maybe through other links) into dotfiles;
    // the file that should get the settings.
    std::function<std::string(const std::string& config, const std::string& dotfiles)> link;
};

void PrintTo(const SettingsLinkCase& c, std::ostream* os) { *os << c.name; }

bool IsLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class SettingsLinkTest : public ::testing::TestWithParam<SettingsLinkCase> {};

// A dotfile manager keeps the settings in a folder of its own and a link in the settings
// folder: a save writes the file at the end of the links, and every link stays as it was.
TEST_P(SettingsLinkTest, SaveWritesThroughAndTheLinkStays) {
    TempDir config;
    TempDir dotfiles;
    const std::string path = config / "partivo.ini";
    const std::string file = GetParam().link(config.path(), dotfiles.path());
    // The folders of the link, of the file at its end and of every link between them.
    const std::vector<std::string> folders = {config.path(), dotfiles.path(), DirectoryPart(file)};
    std::vector<std::set<std::string>> before;
    for (const std::string& folder : folders) before.push_back(Entries(folder));

    IniFile ini(path);
    ini.Load();
    ASSERT_TRUE(ini.WriteInteger("Window", "WindowPosX", 321));
    ASSERT_TRUE(ini.Save());

    EXPECT_TRUE(IsLink(path));
    EXPECT_EQ(ReadFile(file), "[Window]\r\nWindowPosX=321\r\n");
    IniFile again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.ReadInteger("Window", "WindowPosX", 0), 321);
    // Every link in place and nothing new beside them but a file that was not there: no
    // temporary file, no copy.
    for (size_t i = 0; i < folders.size(); ++i) {
        std::set<std::string> expected = before[i];
        if (folders[i] == DirectoryPart(file)) expected.insert(FileNamePart(file));
        EXPECT_EQ(Entries(folders[i]), expected) << folders[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, SettingsLinkTest,
    ::testing::Values(
        SettingsLinkCase{"absolute",
                         [](const std::string& config, const std::string& dotfiles) {
                             WriteFile(dotfiles + "partivo.ini", "[Window]\r\nWindowPosX=1\r\n");
                             ::symlink((dotfiles + "partivo.ini").c_str(),
                                       (config + "partivo.ini").c_str());
                             return dotfiles + "partivo.ini";
                         }},
        SettingsLinkCase{"relative",
                         [](const std::string& config, const std::string& dotfiles) {
                             WriteFile(dotfiles + "partivo.ini", "[Window]\r\nWindowPosX=1\r\n");
                             ::symlink(
                                 ("../" + FileNamePart(dotfiles.substr(0, dotfiles.size() - 1)) +
                                  "/partivo.ini")
                                     .c_str(),
                                 (config + "partivo.ini").c_str());
                             return dotfiles + "partivo.ini";
                         }},
        SettingsLinkCase{"chain_of_two",
                         [](const std::string& config, const std::string& dotfiles) {
                             ::mkdir((dotfiles + "store").c_str(), 0755);
                             WriteFile(dotfiles + "store/real.ini", "[Window]\r\nWindowPosX=1\r\n");
                             ::symlink("store/real.ini", (dotfiles + "partivo.ini").c_str());
                             ::symlink((dotfiles + "partivo.ini").c_str(),
                                       (config + "partivo.ini").c_str());
                             return dotfiles + "store/real.ini";
                         }},
        SettingsLinkCase{"not_yet_made",
                         [](const std::string& config, const std::string& dotfiles) {
                             ::symlink((dotfiles + "partivo.ini").c_str(),
                                       (config + "partivo.ini").c_str());
                             return dotfiles + "partivo.ini";
                         }}),
    [](const ::testing::TestParamInfo<SettingsLinkCase>& row) {
        return std::string(row.param.name);
    });

}  // namespace
}  // namespace partivo
