// Menus 128 and 129 item by item, the accelerators and toolbar 128.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include "app/command_actions.h"
#include "app/main_frame.h"
#include "tests/app/app_session.h"
#include "tests/app/test_songs.h"

namespace {

using kelpa::test::AppSession;

struct Item {
    const char* text;  // null for a separator, "" for any text
    int command;
};
struct Popup {
    const char* title;
    std::vector<Item> items;
};

const std::vector<Popup> kMenu128 = {
    {"&Fichier",
     {{"&Open...\tCtrl+O", 57601}, {nullptr, 0}, {"Fichier récent", 57616}, {nullptr, 0}, {"E&xit", 57665}}},
    {"&View", {{"&Toolbar", 59392}, {"&Status bar", 59393}}},
    {"&?", {{"&About KELPA...", 57664}}},
};

const std::vector<Popup> kMenu129 = {
    {"&File",
     {{"&Open...\tCtrl+O", 57601},
      {"&Close", 57602},
      {nullptr, 0},
      {"Fichier récent", 57616},
      {nullptr, 0},
      {"E&xit", 57665}}},
    {"&Edit",
     {{"&Undo\tCtrl+Z", 57643}, {nullptr, 0}, {"Cu&t\tCtrl+X", 57635}, {"&Copy\tCtrl+C", 57634},
      {"&Paste\tCtrl+V", 57637}}},
    {"&View", {{"&Toolbar", 59392}, {"&Status bar", 59393}}},
    {"&Window", {{"&New Window", 57648}, {"&Cascade", 57650}, {"&Mosaic", 57651}, {"&Reorganize icons", 57649}}},
    {"&?", {{"&About KELPA...", 57664}}},
    {"&S3M",
     {{"&Next Order", 32772}, {nullptr, 0}, {"&Clear Buffer", 32773}, {"&Secondary Buffer", 32774},
      {"Secondary Size", 32775}}},
};

// The visible items of the menu bar, as the user sees them.
void ExpectMenuBar(QMenuBar* bar, const std::vector<Popup>& expected) {
    const QList<QAction*> popups = bar->actions();
    ASSERT_EQ(popups.size(), static_cast<int>(expected.size()));
    for (size_t p = 0; p < expected.size(); ++p) {
        SCOPED_TRACE(expected[p].title);
        QMenu* menu = popups[static_cast<int>(p)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(expected[p].title));
        QList<QAction*> items;
        for (QAction* action : menu->actions()) {
            if (action->isVisible()) items << action;
        }
        ASSERT_EQ(items.size(), static_cast<int>(expected[p].items.size()));
        for (size_t i = 0; i < expected[p].items.size(); ++i) {
            const Item& item = expected[p].items[i];
            QAction* action = items[static_cast<int>(i)];
            if (!item.text) {
                EXPECT_TRUE(action->isSeparator()) << "item " << i;
                continue;
            }
            if (*item.text) {
                EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
            }
            EXPECT_EQ(CommandOf(action), item.command);
        }
    }
}

TEST(Menus, MainMenuWithoutDocumentAndDocumentMenuWithOne) {
    kelpa::test::TempDir dir;
    AppSession session;
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(session.Frame()->ShownMenu(), 128);
    ExpectMenuBar(session.Frame()->menuBar(), kMenu128);

    ASSERT_NE(session.App().OpenDocumentFile(QString::fromStdString(WriteSong(dir, "a.s3m"))), nullptr);
    EXPECT_EQ(session.Frame()->ShownMenu(), 129);
    // The recent file now stands where "Fichier récent" stood.
    std::vector<Popup> withRecent = kMenu129;
    withRecent[0].items[3] = {"", 57616};
    auto* fileMenu = session.Frame()->menuBar()->actions().front()->menu();
    QAction* recent = session.Frame()->Actions().Action(57616);
    ASSERT_TRUE(fileMenu->actions().contains(recent));
    EXPECT_TRUE(recent->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(recent->text().endsWith(QStringLiteral("a.s3m")));
    ExpectMenuBar(session.Frame()->menuBar(), withRecent);
}

TEST(Menus, RecentFilePlaceholderIsGrayedWhileTheListIsEmpty) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    session.App().RecentFiles() = CRecentFileList(10);
    session.Frame()->UpdateRecentFileMenu();
    QAction* placeholder = session.Frame()->Actions().Action(57616);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Fichier récent"));
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(placeholder->isEnabled());
}

TEST(Menus, AcceleratorsReachTheirCommands) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    const std::vector<std::pair<const char*, int>> keys = {
        {"Ctrl+N", 57600}, {"Ctrl+O", 57601},         {"Ctrl+S", 57603},    {"Ctrl+P", 57607},
        {"Ctrl+Z", 57643}, {"Alt+Backspace", 57643},  {"Ctrl+X", 57635},    {"Shift+Del", 57635},
        {"Ctrl+C", 57634}, {"Ctrl+Ins", 57634},       {"Ctrl+V", 57637},    {"Shift+Ins", 57637},
        {"F6", 57680},     {"Shift+F6", 57681},
    };
    for (const auto& [key, command] : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(session.Frame()->Actions().Action(command)->shortcuts().contains(
            QKeySequence::fromString(QString::fromLatin1(key), QKeySequence::PortableText)));
    }
    // Command 32776 exists as a command only.
    EXPECT_TRUE(session.Frame()->Actions().Action(32776)->shortcuts().isEmpty());
}

TEST(Menus, ToolbarButtonsInOrderWithTheirEnabledStates) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    session.Frame()->UpdateCommandUI();
    // Command number (0 for a separator) and whether the button is enabled with no document.
    const std::vector<std::pair<int, bool>> expected = {
        {57600, false}, {57601, true}, {57603, false}, {0, false}, {57635, false}, {57634, false},
        {57637, false}, {0, false},    {57607, false}, {57664, true},
    };
    const QList<QAction*> buttons = session.Frame()->ToolBar()->actions();
    ASSERT_EQ(buttons.size(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        QAction* button = buttons[static_cast<int>(i)];
        if (expected[i].first == 0) {
            EXPECT_TRUE(button->isSeparator());
            continue;
        }
        EXPECT_EQ(CommandOf(button), expected[i].first);
        EXPECT_EQ(button->isEnabled(), expected[i].second);
        EXPECT_FALSE(button->icon().isNull());
    }
}

}  // namespace
