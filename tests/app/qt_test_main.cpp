// main() of the shell's tests: a QApplication on the offscreen platform, audio through
// SDL's dummy driver, and the settings and the runtime folder in temporary folders of
// their own. The programs the tests start must not meet a KELPA the user runs: they get
// no session bus unless the test runs on a private one (KELPA_TEST_PRIVATE_BUS).
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string config = (std::filesystem::temp_directory_path() / "kelpa-config-XXXXXX").string();
    if (!mkdtemp(config.data())) return 1;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string runtime = (std::filesystem::temp_directory_path() / "kelpa-runtime-XXXXXX").string();
    if (!mkdtemp(runtime.data())) return 1;  // mode 0700, as Qt wants it
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    if (!getenv("KELPA_TEST_PRIVATE_BUS")) unsetenv("DBUS_SESSION_BUS_ADDRESS");

    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    std::filesystem::remove_all(runtime, ignored);
    return result;
}
