/*
 * Checks the functions that take paths apart as text and those that ask the file system about
 * them. The text checks compare strings and need nothing on disk; most of the others build their
 * files in a TempDir. Path parts are checked from a table, one named test per row. LongPathName
 * depends on the working directory, which belongs to the whole process, so its test moves there
 * and must move back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/io/file_status.h"
#include "core/io/mounts.h"
#include "core/text/paths.h"
#include "test_util.h"

namespace partivo {
namespace {

using testing::TempDir;
using testing::WriteFile;

struct PartsCase {
    const char* name;
    const char* path;
    const char* file;
    const char* dir;
    const char* ext;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name; without it a
// failure would print the struct's raw bytes.
void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

class PathPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(PathPartsTest, Parts) {
    const PartsCase& c = GetParam();
    EXPECT_EQ(FileNamePart(c.path), c.file);
    EXPECT_EQ(DirectoryPart(c.path), c.dir);
    EXPECT_EQ(ExtensionPart(c.path), c.ext);
}

// The extension starts at the last dot of the name part, so the dot in "/my.dir/readme" does not
// count. A leading dot belongs to the stem: ".hidden" has no extension, ".notes.txt" has ".txt".
INSTANTIATE_TEST_SUITE_P(
    Table, PathPartsTest,
    ::testing::Values(PartsCase{"plain", "/video/movie.avi", "movie.avi", "/video/", ".avi"},
                      PartsCase{"two_dots", "/a/archive.tar.gz", "archive.tar.gz", "/a/", ".gz"},
                      PartsCase{"no_folder", "movie.avi", "movie.avi", "", ".avi"},
                      PartsCase{"dot_in_folder_only", "/my.dir/readme", "readme", "/my.dir/", ""},
                      PartsCase{"trailing_slash", "/a/b/", "", "/a/b/", ""},
                      PartsCase{"root_file", "/x", "x", "/", ""},
                      PartsCase{"dotfile_has_no_extension", "/h/.hidden", ".hidden", "/h/", ""},
                      PartsCase{"dotfile_with_extension", "/h/.notes.txt", ".notes.txt", "/h/",
                                ".txt"},
                      PartsCase{"empty", "", "", "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ChangeExtension, ReplacesOrAppends) {
    EXPECT_EQ(ChangeExtension("/a/archive.tar.gz", ".bat"), "/a/archive.tar.bat");
    EXPECT_EQ(ChangeExtension("/a/readme", ".bat"), "/a/readme.bat");
    EXPECT_EQ(ChangeExtension("/my.dir/readme", ".ini"), "/my.dir/readme.ini");
    // A name with no stem before its dot is the stem itself: two dotfiles in one folder never
    // share ".bat".
    EXPECT_EQ(ChangeExtension("/h/.hidden", ".bat"), "/h/.hidden.bat");
    EXPECT_EQ(ChangeExtension("/h/.hidden.bat", ".sh"), "/h/.hidden.sh");
}

TEST(WithTrailingSlash, AddsOnlyWhenMissing) {
    EXPECT_EQ(WithTrailingSlash("/"), "/");
    EXPECT_EQ(WithTrailingSlash("/dir"), "/dir/");
    EXPECT_EQ(WithTrailingSlash("/dir/"), "/dir/");
    EXPECT_EQ(WithTrailingSlash(""), "");
}

TEST(LongPathName, AbsoluteNormalisedAndMissingLastComponent) {
    TempDir dir;
    WriteFile(dir / "movie.avi", "x");
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    // With a null buffer getcwd allocates the string itself, hence the free at the end.
    char* old = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir((dir / "sub").c_str()), 0);
    // dir.path() ends in a slash; root drops it so that the expected paths can add their own.
    const std::string root = dir.path().substr(0, dir.path().size() - 1);
    EXPECT_EQ(LongPathName("../movie.avi"), root + "/movie.avi");
    EXPECT_EQ(LongPathName("./../sub/../movie.avi"), root + "/movie.avi");
    EXPECT_EQ(LongPathName(dir.path() + "/sub//../movie.avi"), root + "/movie.avi");
    // When the last component does not exist, its name is dropped and the folder comes back with
    // its slash.
    EXPECT_EQ(LongPathName("../missing.avi"), root + "/");
    EXPECT_EQ(LongPathName("/"), "/");
    EXPECT_EQ(LongPathName(""), "");
    ASSERT_EQ(::chdir(old), 0);
    std::free(old);
}

TEST(GetFileSize64, MissingFolderAndFile) {
    TempDir dir;
    WriteFile(dir / "five", "12345");
    EXPECT_EQ(GetFileSize64(dir / "five"), 5);
    EXPECT_EQ(GetFileSize64(dir / "none"), 0);
    EXPECT_EQ(GetFileSize64(dir.path()), 0);
    EXPECT_EQ(GetFileSize64(""), 0);
}

TEST(GetFileSize64, SparseFileAboveFourGigabytes) {
    TempDir dir;
    const std::string path = dir / "sparse";
    // The comma expression creates the empty file first, because truncate does not create one. 5LL
    // << 30 is 5368709120; a size cut to 32 bits would read 1073741824 instead.
    ASSERT_EQ(::truncate((WriteFile(path, ""), path).c_str(), 5LL << 30), 0);
    EXPECT_EQ(GetFileSize64(path), 5LL << 30);
}

TEST(DriveFreeSpace, VolumeOfTheNearestExistingFolder) {
    TempDir dir;
    const int64_t free = DriveFreeSpace(dir.path());
    EXPECT_GT(free, 0);
    EXPECT_GT(DriveTotalSize(dir.path()), 0);
    // A path inside a folder that does not exist yet is measured on its nearest ancestor.
    const int64_t nested = DriveFreeSpace(dir / "not/yet/here.bat");
    EXPECT_GT(nested, 0);
    // Other processes may write to the volume between the two readings, so they may differ by up
    // to 64 MiB.
    EXPECT_LT(std::llabs(nested - free), 64LL << 20);
    EXPECT_EQ(DriveFreeSpace(""), 0);
}

TEST(SafeStoredName, OnlyTheFileNamePartAndNeverDotNames) {
    EXPECT_EQ(SafeStoredName("a.dat"), "a.dat");
    EXPECT_EQ(SafeStoredName("../x"), "x");
    EXPECT_EQ(SafeStoredName("/etc/passwd"), "passwd");
    EXPECT_EQ(SafeStoredName("..\\..\\x"), "x");
    EXPECT_EQ(SafeStoredName("C:\\dir\\file.bin"), "file.bin");
    EXPECT_EQ(SafeStoredName("C:a.bin"), "a.bin");
    EXPECT_EQ(SafeStoredName("C:"), "");
    EXPECT_EQ(SafeStoredName("."), "");
    EXPECT_EQ(SafeStoredName(".."), "");
    EXPECT_EQ(SafeStoredName("dir/.."), "");
    EXPECT_EQ(SafeStoredName(""), "");
    EXPECT_EQ(SafeStoredName("trailing/"), "");
    // The length of 3 keeps the NUL and the "b"; without it the string would end at "a", an
    // ordinary name.
    EXPECT_EQ(SafeStoredName(std::string("a\0b", 3)), "");
}

}  // namespace
}  // namespace partivo
