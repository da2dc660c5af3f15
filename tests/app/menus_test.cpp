// The menu bars, keys and toolbar the frame builds, held to the tables in app/menu_tables.cpp:
// every item shown in its place with its text and command, every key reaching its command.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include "app/command_actions.h"
#include "app/main_frame.h"
#include "app/menu_tables.h"
#include "app/resource_ids.h"
#include "tests/app/app_session.h"
#include "tests/app/test_songs.h"

namespace {

using namespace res;
using kelpa::test::AppSession;

// The visible items of the menu bar against a menu table. The recent-file item shows
// the newest file's name once there is one, so only its command is compared.
void ExpectMenuBar(QMenuBar* bar, const std::vector<PopupSpec>& table) {
    const QList<QAction*> popups = bar->actions();
    ASSERT_EQ(popups.size(), static_cast<int>(table.size()));
    for (size_t p = 0; p < table.size(); ++p) {
        SCOPED_TRACE(table[p].title);
        QMenu* menu = popups[static_cast<int>(p)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(table[p].title));
        QList<QAction*> items;
        for (QAction* action : menu->actions()) {
            if (action->isVisible()) items << action;
        }
        ASSERT_EQ(items.size(), static_cast<int>(table[p].items.size()));
        for (size_t i = 0; i < table[p].items.size(); ++i) {
            const MenuItemSpec& item = table[p].items[i];
            QAction* action = items[static_cast<int>(i)];
            if (!item.text) {
                EXPECT_TRUE(action->isSeparator()) << "item " << i;
                continue;
            }
            EXPECT_EQ(CommandOf(action), item.command) << "item " << i;
            if (item.command != ID_FILE_MRU_FILE1) {
                EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
            }
        }
    }
}

TEST(Menus, MainMenuWithoutDocumentAndDocumentMenuWithOne) {
    kelpa::test::TempDir dir;
    AppSession session;
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(session.Frame()->ShownMenu(), IDR_MAINFRAME);
    ExpectMenuBar(session.Frame()->menuBar(), MainMenuTable());

    ASSERT_NE(session.App().OpenDocumentFile(QString::fromStdString(WriteSong(dir, "a.s3m"))), nullptr);
    EXPECT_EQ(session.Frame()->ShownMenu(), IDR_KELPATYPE);
    ExpectMenuBar(session.Frame()->menuBar(), DocumentMenuTable());
    // The recent file now stands where "Fichier récent" stood.
    QAction* recent = session.Frame()->Actions().Action(ID_FILE_MRU_FILE1);
    EXPECT_TRUE(session.Frame()->menuBar()->actions().front()->menu()->actions().contains(recent));
    EXPECT_TRUE(recent->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(recent->text().endsWith(QStringLiteral("a.s3m")));
}

TEST(Menus, RecentFilePlaceholderIsGrayedWhileTheListIsEmpty) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    session.App().RecentFiles() = CRecentFileList(10);
    session.Frame()->UpdateRecentFileMenu();
    QAction* placeholder = session.Frame()->Actions().Action(ID_FILE_MRU_FILE1);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Fichier récent"));
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(placeholder->isEnabled());
}

TEST(Menus, KeysReachTheirCommandsAndTheMenusNameThem) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    CommandActions& actions = session.Frame()->Actions();
    for (const AcceleratorSpec& key : AcceleratorTable()) {
        SCOPED_TRACE(key.key);
        EXPECT_TRUE(actions.Action(key.command)->shortcuts().contains(
            QKeySequence::fromString(QString::fromLatin1(key.key), QKeySequence::PortableText)));
    }
    // A key a menu item names after its tab must be one of that command's keys.
    int named = 0;
    for (const auto* menus : {&MainMenuTable(), &DocumentMenuTable()}) {
        for (const PopupSpec& popup : *menus) {
            for (const MenuItemSpec& item : popup.items) {
                const QString text = QString::fromUtf8(item.text ? item.text : "");
                if (!text.contains('\t')) continue;
                SCOPED_TRACE(item.text);
                ++named;
                const QKeySequence key = QKeySequence::fromString(text.section('\t', 1), QKeySequence::PortableText);
                EXPECT_TRUE(actions.Action(item.command)->shortcuts().contains(key));
            }
        }
    }
    EXPECT_GT(named, 0);
    // Command 32776 exists as a command only.
    EXPECT_TRUE(actions.Action(ID_RANDOM_CUE)->shortcuts().isEmpty());
}

TEST(Menus, ToolbarButtonsInOrderWithTheirEnabledStates) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    session.Frame()->UpdateCommandUI();
    const std::vector<int>& table = ToolbarTable();
    const QList<QAction*> buttons = session.Frame()->ToolBar()->actions();
    ASSERT_EQ(buttons.size(), static_cast<int>(table.size()));
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        QAction* button = buttons[static_cast<int>(i)];
        if (table[i] == ID_SEPARATOR) {
            EXPECT_TRUE(button->isSeparator());
            continue;
        }
        EXPECT_EQ(CommandOf(button), table[i]);
        // With no document only Open and About do anything.
        EXPECT_EQ(button->isEnabled(), table[i] == ID_FILE_OPEN || table[i] == ID_APP_ABOUT);
        EXPECT_FALSE(button->icon().isNull());
    }
}

}  // namespace
