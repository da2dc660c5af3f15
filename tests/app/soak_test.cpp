// Half a minute of a restless user, on the real sound output: random actions through the
// real widgets (switching windows, channels, the order slider, pause, restart, new
// windows, closing, opening good and broken files) on six songs of the corpus (or six
// built songs without it). It fails on a crash, on an event loop that does not answer
// within 2 s, and on memory still growing over the last 20 s.
// The seed is printed; KELPA_SOAK_SEED=N replays a run, KELPA_SOAK_SECONDS=N sets its length.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "app/main_frame.h"
#include "app/resource_ids.h"
#include "doc/kelpa_view.h"
#include "doc/order_slider.h"
#include "platform/player_lock.h"
#include "tests/app/app_session.h"
#include "tests/app/modal_watcher.h"
#include "tests/app/test_songs.h"
#include "tests/support/corpus.h"
#include "tests/support/non_regular_files.h"

namespace {

using kelpa::test::AppSession;
using kelpa::test::SpecialFile;
using kelpa::test::TempDir;

constexpr unsigned kDefaultSeed = 20261225;
constexpr int kDefaultSeconds = 30;
constexpr int kHangMs = 2000;
// Memory is sampled this often, and must have stopped growing over the last 20 s.
constexpr int kSampleMs = 500;
constexpr int kSteadySeconds = 20;
// The growth over the last 20 s that counts as a leak: far more than the noise of
// windows opening and closing, far less than a song kept per open.
constexpr int64_t kGrowthLimitBytes = int64_t{4} << 20;
// Beyond this many windows the user closes rather than opens.
constexpr int kMaxWindows = 12;

int EnvInt(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : fallback;
}

int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ends the test process when the event loop stops beating for kHangMs, naming the action
// that was running and the seed.
class Watchdog {
public:
    explicit Watchdog(unsigned seed) : m_seed(seed), m_thread([this] { Watch(); }) {
        QObject::connect(&m_beat, &QTimer::timeout, [this] { m_lastBeat = NowMs(); });
        m_beat.start(50);
    }
    ~Watchdog() {
        m_stop = true;
        m_thread.join();
    }
    void Doing(const char* action) { m_action = action; }

private:
    void Watch() {
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (NowMs() - m_lastBeat > kHangMs) {
                std::fprintf(stderr, "soak: the event loop gave no answer for %d ms during \"%s\" (seed %u)\n", kHangMs,
                             m_action.load(), m_seed);
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    unsigned m_seed;
    QTimer m_beat;
    std::atomic<int64_t> m_lastBeat{NowMs()};
    std::atomic<const char*> m_action{"start"};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Six songs: two of each format from the corpus, else built ones.
QStringList Songs(const TempDir& dir) {
    QStringList songs;
    if (!kelpa::test::CorpusDir().empty()) {
        for (const char* format : {"s3m", "mod", "it"}) {
            const std::vector<std::string> files = kelpa::test::CorpusFiles(format);
            for (size_t i = 0; i < std::min<size_t>(files.size(), 2); ++i) songs << QString::fromStdString(files[i]);
        }
    }
    for (int i = songs.size(); i < 6; ++i) {
        songs << QString::fromStdString(WriteSong(dir, "song" + std::to_string(i) + ".s3m", 4 + i, 3 + i));
    }
    return songs;
}

QStringList BrokenFiles(const TempDir& dir) {
    return {
        QString::fromStdString(dir.Write("truncated.s3m", std::vector<uint8_t>(40, 0))),
        QString::fromStdString(dir.Write("noise.it", {'I', 'M', 'P', 'M', 1, 2, 3})),
        QString::fromStdString(dir.Write("notes.txt", {'h', 'i'})),
        QString::fromStdString(MakeSpecialFile(dir, "pipe.s3m", SpecialFile::kFifo)),
        QString::fromStdString(MakeSpecialFile(dir, "folder.mod", SpecialFile::kDirectory)),
        QString::fromStdString(MakeSpecialFile(dir, "zero.it", SpecialFile::kLinkToDevZero)),
        QString::fromStdString((dir.Path() / "missing.s3m").string()),
    };
}

class Soak {
public:
    Soak(AppSession& session, unsigned seed, QStringList files) : m_session(session), m_random(seed), m_files(files) {}

    // One random action; its name, for the watchdog and the log.
    const char* Act() {
        QMdiArea* area = m_session.Frame()->MdiArea();
        CKELPAView* view = m_session.ActiveView();
        const int windows = area->subWindowList().size();
        int choice = Pick(10);
        if (windows == 0 && choice < 8) choice = 8;
        if (windows > 0 && !view && choice < 7) choice = 0;  // no window in front: click one
        if (windows >= kMaxWindows && choice >= 7) choice = 6;
        switch (choice) {
        case 0: {
            QMdiSubWindow* window = area->subWindowList()[Pick(windows)];
            QListWidget* list = m_session.ViewOf(window)->m_lstChannels;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            return "activate a window by a click";
        }
        case 1:
            QTest::keyClick(view, Qt::Key_F6, Pick(2) ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            return "Ctrl+F6";
        case 2: {
            QListWidget* list = view->m_lstChannels;
            if (list->count() == 0) return "no channel to toggle";
            list->setFocus();
            list->setCurrentRow(Pick(list->count()));
            QTest::keyClick(list, Qt::Key_Space);
            return "toggle a channel";
        }
        case 3: {
            const Qt::Key keys[] = {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
            view->m_ctlOrder->setFocus();
            QTest::keyClick(view->m_ctlOrder, keys[Pick(5)]);
            return "move the order slider";
        }
        case 4:
            QTest::mouseClick(view->Control(res::IDC_PAUSE), Qt::LeftButton);
            return "pause";
        case 5:
            QTest::mouseClick(view->Control(res::IDC_RESTART), Qt::LeftButton);
            return "restart";
        case 6:
            area->activeSubWindow()->close();
            return "close a window";
        case 7: m_session.Frame()->SendCommand(res::ID_WINDOW_NEW); return "new window";
        case 8: m_session.App().OpenDocumentFile(m_files[Pick(m_files.size())]); return "open a file";
        default: {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(m_files[Pick(m_files.size())])});
            QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m_session.Frame(), &enter);
            QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m_session.Frame(), &drop);
            return "drop a file";
        }
        }
    }

    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

private:
    AppSession& m_session;
    std::mt19937 m_random;
    QStringList m_files;
};

TEST(Soak, RandomActionsNeitherCrashNorHangNorLeak) {
    const unsigned seed = static_cast<unsigned>(EnvInt("KELPA_SOAK_SEED", kDefaultSeed));
    const int seconds = EnvInt("KELPA_SOAK_SECONDS", kDefaultSeconds);
    std::printf("soak: seed %u, %d s (KELPA_SOAK_SEED=%u replays it)\n", seed, seconds, seed);
    TempDir dir;
    const QStringList songs = Songs(dir);
    QStringList files = songs + BrokenFiles(dir);

    AppSession session(songs.mid(0, 3));
    ASSERT_TRUE(session.Start());
    kelpa::test::ModalWatcher modals;
    Watchdog watchdog(seed);
    Soak soak(session, seed, files);

    std::vector<int64_t> samples;
    QElapsedTimer clock;
    clock.start();
    int64_t nextSample = 0;
    int actions = 0;
    while (clock.elapsed() < seconds * 1000) {
        const char* action = soak.Act();
        watchdog.Doing(action);
        ++actions;
        QTest::qWait(5 + soak.Pick(40));
        watchdog.Doing("waiting");
        if (clock.elapsed() >= nextSample) {
            samples.push_back(ResidentBytes());
            nextSample += kSampleMs;
        }
    }
    std::printf("soak: %d actions, %d windows open at the end\n", actions, static_cast<int>(session.Windows().size()));

    EXPECT_TRUE(modals.Messages().isEmpty()) << modals.Messages().join(QStringLiteral(" | ")).toStdString();
    {
        PlayerLockGuard lock;
        EXPECT_EQ(g_pActiveView, session.ActiveView());
    }

#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back on purpose, so resident memory grows anyway.
    std::printf("soak: memory growth not checked under AddressSanitizer\n");
#else
    const size_t window = kSteadySeconds * 1000 / kSampleMs;
    if (samples.size() <= window) {
        std::printf("soak: too short to check memory growth\n");
        return;
    }
    // Peaks of the first and the last quarter of the last 20 s: a leak keeps raising them.
    const auto begin = samples.end() - static_cast<ptrdiff_t>(window);
    const ptrdiff_t quarter = static_cast<ptrdiff_t>(window / 4);
    const int64_t early = *std::max_element(begin, begin + quarter);
    const int64_t late = *std::max_element(samples.end() - quarter, samples.end());
    std::printf("soak: resident memory %lld KB, then %lld KB 15 s later\n", static_cast<long long>(early >> 10),
                static_cast<long long>(late >> 10));
    EXPECT_LT(late - early, kGrowthLimitBytes) << "seed " << seed;
#endif
}

}  // namespace
