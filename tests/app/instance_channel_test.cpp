// One running program: a second kelpa hands its file to the first, over the session
// bus or, with no bus, over the local socket, and ends; the first opens the file in a
// new window whose song is heard.
#include "app/instance_channel.h"

#include <QFile>
#include <QMdiSubWindow>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "tests/app/bus_fixture.h"

namespace {

using namespace kelpa::test;
using Route = CInstanceChannel::Route;
using Claim = CInstanceChannel::Claim;

// A runtime folder of the test's own, so that no running KELPA of the user is reached.
class RuntimeFolderScope {
public:
    RuntimeFolderScope() {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_old = old ? old : "";
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
    }
    ~RuntimeFolderScope() {
        if (m_old.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        }
    }

private:
    TempDir m_dir;
    std::string m_old;
};

class HandOverTest : public PlayerTest, public ::testing::WithParamInterface<Route> {
protected:
    void SetUp() override {
        if (GetParam() == Route::kSessionBus && !QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus";
        }
        PlayerTest::SetUp();
        channel = std::make_unique<CInstanceChannel>(GetParam());
        ASSERT_EQ(channel->ClaimInstance(), Claim::kClaimed);
    }
    void TearDown() override {
        channel.reset();
        PlayerTest::TearDown();
    }

    // A second kelpa, with no session bus when the socket is tried.
    ProgramRun SecondKelpa(const std::vector<std::string>& files) {
        std::vector<std::string> args = {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"};
        if (GetParam() == Route::kLocalSocket) {
            args.insert(args.begin(), {"-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"});
        }
        args.push_back(KELPA_BINARY);
        args.insert(args.end(), files.begin(), files.end());
        return RunWhileAnswering("/usr/bin/env", args);
    }

    RuntimeFolderScope runtime;
    std::unique_ptr<CInstanceChannel> channel;
};

TEST_P(HandOverTest, ASecondKelpaOpensItsFileInTheFirstAndEnds) {
    Open("first.s3m");
    const std::string second = WriteSong(dir, "second.s3m");
    const ProgramRun run = SecondKelpa({second});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    AppSession::Wait(40);
    ASSERT_EQ(session->Windows().size(), 2);
    CKELPAView* view = session->ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument()->GetPathName(), QString::fromStdString(second));
    {
        PlayerLockGuard lock;
        EXPECT_EQ(g_pActiveView, view);  // its song is heard
    }

    // A file the first cannot open: the second says so and ends with 1; nothing opens.
    const ProgramRun failed = SecondKelpa({(dir.Path() / "missing.s3m").string()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("missing.s3m"), std::string::npos) << failed.err;
    EXPECT_EQ(session->Windows().size(), 2);

    // No file: the first comes forward, and the second ends with 0.
    EXPECT_EQ(SecondKelpa({}).exitCode, 0);
    EXPECT_EQ(session->Windows().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Routes, HandOverTest, ::testing::Values(Route::kSessionBus, Route::kLocalSocket),
                         [](const auto& info) {
                             return std::string(info.param == Route::kSessionBus ? "SessionBus" : "LocalSocket");
                         });

TEST(InstanceChannel, ASocketLeftBehindIsTakenOver) {
    RuntimeFolderScope runtime;
    const QString path = CInstanceChannel::SocketPath();
    ASSERT_FALSE(path.isEmpty());
    // A socket bound and closed without being removed, as a program that died leaves it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(QFile::exists(path));

    {
        CInstanceChannel first(Route::kLocalSocket);
        EXPECT_EQ(first.ClaimInstance(), Claim::kClaimed);
        CInstanceChannel second(Route::kLocalSocket);
        EXPECT_EQ(second.ClaimInstance(), Claim::kRunningElsewhere);
    }
    EXPECT_FALSE(QFile::exists(path));  // the running one removes its socket at the end
}

}  // namespace
