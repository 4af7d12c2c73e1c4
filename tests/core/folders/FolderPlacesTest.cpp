/*
 * Tests how a folder tree's starting places are listed, how a path is matched to one of them, and
 * how folders are made and renamed. The listing, the matching and the reading of the music folder
 * work on plain strings and a text stream, so their cases use paths that need not exist on disk.
 * The making and renaming tests act on real folders through LocalFileSystem. They check the
 * returned Result together with the output string, which a failed call has to leave as it was.
 */
#include "support/TreeFixture.h"

#include "folders/FolderPlaces.h"
#include "linux/LocalFileSystem.h"
#include "support/ScopedUnprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using sonnelo::FolderPlace;
using sonnelo::Volume;

namespace {

// One row of the table: the inputs and the whole list they must give. The vectors are compared
// entry by entry, so a missing, extra or reordered place fails the row.
struct PlacesCase {
    const char* what;
    std::string home;
    std::string music;
    std::vector<Volume> media;
    std::vector<FolderPlace> expected;
};

class FolderTreePlacesTest : public ::testing::TestWithParam<PlacesCase> { };

TEST_P(FolderTreePlacesTest, ListsHomeMusicMediaThenTheFileSystem)
{
    const PlacesCase& c = GetParam();
    EXPECT_EQ(sonnelo::folderTreePlaces(c.home, c.music, c.media), c.expected) << c.what;
}

// Paths are compared without their trailing slash: "/home/ann/" and "/home/ann" are one place, and
// so are "/media/REC/" and "/media/REC". A home of "/" already covers the root, so no File System
// entry follows it.
INSTANTIATE_TEST_SUITE_P(
    Places, FolderTreePlacesTest,
    ::testing::Values(
        PlacesCase{"home only", "/home/ann", "", {}, {{"Home", "/home/ann"}, {"File System", "/"}}},
        PlacesCase{"home, music, two media",
                   "/home/ann",
                   "/home/ann/Music",
                   {{"REC", "/media/ann/REC"}, {"USB STICK", "/run/media/ann/USB STICK"}},
                   {{"Home", "/home/ann"},
                    {"Music", "/home/ann/Music"},
                    {"REC", "/media/ann/REC"},
                    {"USB STICK", "/run/media/ann/USB STICK"},
                    {"File System", "/"}}},
        PlacesCase{"music equal to home is left out",
                   "/home/ann/",
                   "/home/ann",
                   {},
                   {{"Home", "/home/ann"}, {"File System", "/"}}},
        PlacesCase{"a medium mounted twice is listed once",
                   "/home/ann",
                   "",
                   {{"REC", "/media/REC"}, {"REC", "/media/REC/"}},
                   {{"Home", "/home/ann"}, {"REC", "/media/REC"}, {"File System", "/"}}},
        PlacesCase{"no home: the file system alone", "", "", {}, {{"File System", "/"}}},
        PlacesCase{"home is the root", "/", "", {}, {{"Home", "/"}}},
        PlacesCase{"a relative music path is no place",
                   "/home/ann",
                   "Music",
                   {},
                   {{"Home", "/home/ann"}, {"File System", "/"}}}));

// An empty expected string means that the text yields no music folder.
struct UserDirsCase {
    const char* what;
    std::string text;
    std::string expected;
};

class MusicFolderTest : public ::testing::TestWithParam<UserDirsCase> { };

TEST_P(MusicFolderTest, ReadsXdgMusicDir)
{
    std::istringstream in(GetParam().text);
    EXPECT_EQ(sonnelo::musicFolderFromUserDirs(in, "/home/ann"), GetParam().expected) << GetParam().what;
}

// A value is taken only in double quotes, and it may start with $HOME or be absolute. "$HOME/"
// resolves to "/home/ann", which is home itself, and so gives an empty result. In the escaped case
// the text holds a backslash before each inner quote; the backslashes are dropped and the quotes
// stay in the name.
INSTANTIATE_TEST_SUITE_P(
    UserDirs, MusicFolderTest,
    ::testing::Values(
        UserDirsCase{"home relative",
                     "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
                     "/home/ann/Music"},
        UserDirsCase{"absolute", "XDG_MUSIC_DIR=\"/srv/audio/\"\n", "/srv/audio"},
        UserDirsCase{"escaped quote and CR LF", "XDG_MUSIC_DIR=\"$HOME/My \\\"Songs\\\"\"\r\n",
                     "/home/ann/My \"Songs\""},
        UserDirsCase{"turned off: the home folder", "XDG_MUSIC_DIR=\"$HOME/\"\n", ""},
        UserDirsCase{"not named", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", ""},
        UserDirsCase{"$HOMEX is no home", "XDG_MUSIC_DIR=\"$HOMEX/Music\"\n", ""},
        UserDirsCase{"unquoted is ignored", "XDG_MUSIC_DIR=$HOME/Music\n", ""},
        UserDirsCase{"the last line wins", "XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n",
                     "/home/ann/B"}));

TEST(PlaceHoldingTest, PicksTheInnermostPlaceByWholeComponents)
{
    // The indexes expected below follow this order: 0 Home, 1 Music, 2 REC, 3 File System.
    const std::vector<FolderPlace> places =
        sonnelo::folderTreePlaces("/home/ann", "/home/ann/Music", {{"REC", "/media/REC"}});
    EXPECT_EQ(sonnelo::placeHolding(places, "/home/ann"), 0);
    // Home, Music and the root all hold this path; Music is the deepest of them, so 1 wins over 0
    // and 3.
    EXPECT_EQ(sonnelo::placeHolding(places, "/home/ann/Music/Live"), 1);
    // "/home/ann/Musical" begins with the characters of "/home/ann/Music" but is a different
    // component, so it falls back to Home.
    EXPECT_EQ(sonnelo::placeHolding(places, "/home/ann/Musical"), 0);
    EXPECT_EQ(sonnelo::placeHolding(places, "/media/REC/Song01"), 2);
    EXPECT_EQ(sonnelo::placeHolding(places, "/usr/bin"), 3);
    EXPECT_EQ(sonnelo::placeHolding(places, ""), -1);
    // Without a File System entry a path can lie outside every place, which gives -1 as the empty
    // path does.
    EXPECT_EQ(sonnelo::placeHolding({{"Home", "/home/ann"}}, "/usr"), -1);
}

// gtest builds a new fixture object for each test, so no test sees another's members.
class MakeNewFolderTest : public ::testing::Test {
protected:
    treetest::TreeBuilder t;
    sonnelo::LocalFileSystem lfs;
};

TEST_F(MakeNewFolderTest, NumbersTheNameWhenTaken)
{
    const std::string parent = t.dir("songs");
    std::string created;
    ASSERT_TRUE(sonnelo::makeNewFolder(lfs, parent, created));
    EXPECT_EQ(created, parent + "/New Folder");
    t.file("songs/New Folder 2");  // a file takes a name as well
    // The first call took "New Folder" and the file holds "New Folder 2", so 3 is the first free
    // number.
    ASSERT_TRUE(sonnelo::makeNewFolder(lfs, parent, created));
    EXPECT_EQ(created, parent + "/New Folder 3");
    EXPECT_TRUE(std::filesystem::is_directory(created));
    EXPECT_TRUE(std::filesystem::is_regular_file(parent + "/New Folder 2"));
}

TEST_F(MakeNewFolderTest, FailureCarriesTheSystemsReason)
{
    const std::string parent = t.dir("readOnly");
    // The unprivileged user must be able to pass through the root; otherwise the denial could come
    // from there and not from the folder under test.
    std::filesystem::permissions(t.root(), std::filesystem::perms::all);
    std::filesystem::permissions(parent, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    std::string created = "untouched";
    // Declared outside the block so that it outlives the change of user, and started as success so
    // that the check for failure passes only if the call really assigned a failure.
    sonnelo::Result result = sonnelo::Result::success();
    {
        // Root is not held back by permission bits, so the call has to run as another user. The
        // block's end closes this scope before the results are checked.
        sonnelo::test::ScopedUnprivileged user;
        if (!user.active())
            GTEST_SKIP() << "cannot leave root to test permissions";
        result = sonnelo::makeNewFolder(lfs, parent, created);
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(result.reason(), "Permission denied");
    EXPECT_EQ(created, "untouched");
}

TEST_F(MakeNewFolderTest, MissingParentFails)
{
    std::string created;
    EXPECT_FALSE(sonnelo::makeNewFolder(lfs, t.path("gone"), created));
    EXPECT_TRUE(created.empty());
}

// "." and ".." also begin with a dot, yet each has its own reason, so they must be told apart
// before the rule on hidden names applies.
TEST_F(MakeNewFolderTest, RenameRefusesNamesThatNameNoFolder)
{
    const std::string folder = t.dir("songs/New Folder");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"", "A folder needs a name."},
        {"Live/2024", "A folder name cannot contain \"/\"."},
        {".", "\".\" is not a folder name."},
        {"..", "\"..\" is not a folder name."},
        {".hidden", "A name beginning with \".\" would hide the folder."},
    };
    for (const auto& c : cases) {
        std::string renamed = "untouched";
        const sonnelo::Result result = sonnelo::renameFolder(lfs, folder, c.name, renamed);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(result.reason(), c.reason) << c.name;
        EXPECT_EQ(renamed, "untouched");
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(MakeNewFolderTest, RenameNeverReplacesAndKeepsWhatIsInside)
{
    const std::string folder = t.dir("songs/New Folder");
    t.file("songs/New Folder/take.wav");
    t.dir("songs/Takes");
    t.file("songs/mix.wav");
    std::string renamed;
    // Takes is an empty folder, which a plain POSIX rename would replace without an error. The
    // existing name therefore has to be noticed by renameFolder, and both a folder and a file
    // count as taken.
    for (const char* taken : {"Takes", "mix.wav"}) {
        const sonnelo::Result result = sonnelo::renameFolder(lfs, folder, taken, renamed);
        EXPECT_FALSE(result) << taken;
        EXPECT_EQ(result.kind(), sonnelo::ErrorKind::Exists) << taken;
        EXPECT_EQ(result.reason(), std::string(taken) + " is already there.");
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(t.path("songs/mix.wav")));

    ASSERT_TRUE(sonnelo::renameFolder(lfs, folder, "Live Takes", renamed));
    EXPECT_EQ(renamed, t.path("songs/Live Takes"));
    EXPECT_TRUE(std::filesystem::is_regular_file(t.path("songs/Live Takes/take.wav")));
    EXPECT_FALSE(std::filesystem::exists(folder));
    // The name is taken only by the folder itself, which is no conflict. The same string serves
    // here as the source path and as the output.
    ASSERT_TRUE(sonnelo::renameFolder(lfs, renamed, "Live Takes", renamed));  // no change
    EXPECT_EQ(renamed, t.path("songs/Live Takes"));
}

}  // namespace
