/*
 * Checks which folders are offered as places, and in what order, by steering the lookup through
 * the process environment. The fixture makes a home folder in a test tree and points HOME and
 * XDG_CONFIG_HOME into it. Each test then writes a user-dirs.dirs file there before it asks for
 * the places, since that entry decides whether a music folder appears.
 */
#include "gui/widgets/UserFolderPlaces.h"
#include "support/FakeWorkspace.h"
#include "support/TreeFixture.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <fstream>

using sonnelo::FolderPlace;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedEnv()
    {
        // A variable that was unset is removed again, because an empty value would still count as
        // set.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class UserFolderPlacesTest : public ::testing::Test {
protected:
    // Declared first because the members below call it while they are initialised; it is also
    // destroyed last, after the variables are restored.
    treetest::TreeBuilder t;
    std::string home = t.dir("ann");
    ScopedEnv m_home{"HOME", home};
    ScopedEnv m_config{"XDG_CONFIG_HOME", t.dir("ann/.config")};

    void userDirs(const std::string& music)
    {
        std::ofstream(t.path("ann/.config/user-dirs.dirs")) << "XDG_MUSIC_DIR=\"" << music << "\"\n";
    }
};

}  // namespace

TEST_F(UserFolderPlacesTest, MusicFolderNamedInUserDirsIsAPlace)
{
    t.dir("ann/Tunes");
    userDirs("$HOME/Tunes");
    EXPECT_EQ(sonnelo::userHomeFolder(), home);
    EXPECT_EQ(sonnelo::userMusicFolder(home), home + "/Tunes");

    sonnelo::test::FakeWorkspace workspace;
    workspace.setMedia({{"REC", "/media/ann/REC"}});
    EXPECT_EQ(
        sonnelo::userFolderPlaces(workspace),
        (std::vector<FolderPlace>{
            {"Home", home}, {"Tunes", home + "/Tunes"}, {"REC", "/media/ann/REC"}, {"File System", "/"}}));
}

TEST_F(UserFolderPlacesTest, AMusicFolderThatDoesNotExistIsNoPlace)
{
    userDirs("$HOME/Tunes");
    EXPECT_EQ(sonnelo::userMusicFolder(home), "");
    sonnelo::test::FakeWorkspace workspace;
    EXPECT_EQ(sonnelo::userFolderPlaces(workspace),
              (std::vector<FolderPlace>{{"Home", home}, {"File System", "/"}}));
}

TEST_F(UserFolderPlacesTest, MusicFolderTurnedOffIsNoPlace)
{
    // This names the home folder itself, which exists, so the empty result cannot come from a
    // missing folder.
    userDirs("$HOME/");
    EXPECT_EQ(sonnelo::userMusicFolder(home), "");
}
