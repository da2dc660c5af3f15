#include "app/command_actions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "app/icons.h"
#include "app/menu_tables.h"

namespace {

const char* MenuText(int command) {
    for (const auto* table : {&MainMenuTable(), &DocumentMenuTable()}) {
        for (const PopupSpec& popup : *table) {
            for (const MenuItemSpec& item : popup.items) {
                if (item.text && item.command == command) return item.text;
            }
        }
    }
    return nullptr;
}

}  // namespace

int CommandOf(const QAction* action) {
    return action ? action->data().toInt() : 0;
}

CommandActions::CommandActions(QWidget* owner, std::function<void(int)> execute)
    : QObject(owner), m_owner(owner), m_execute(std::move(execute)) {}

QAction* CommandActions::Action(int command) {
    auto found = m_actions.find(command);
    if (found != m_actions.end()) return found->second;

    auto* action = new QAction(m_owner);
    action->setData(command);
    const QString prompt = QString::fromUtf8(CommandPrompt(command) ? CommandPrompt(command) : "");
    const QString statusTip = prompt.section('\n', 0, 0);
    const QString toolTip = prompt.section('\n', 1, 1);
    const char* text = MenuText(command);
    action->setText(text ? QString::fromUtf8(text) : toolTip);
    action->setStatusTip(statusTip);
    if (!toolTip.isEmpty()) action->setToolTip(toolTip);
    action->setIcon(CommandIcon(command));
    action->setIconVisibleInMenu(false);
    // The menu texts carry their key names after a tab; Qt shows them as they are.
    m_owner->addAction(action);
    connect(action, &QAction::triggered, this, [this, command] { m_execute(command); });
    m_actions.emplace(command, action);
    return action;
}

std::vector<QMenu*> CommandActions::BuildMenus(const std::vector<PopupSpec>& table) {
    std::vector<QMenu*> menus;
    for (const PopupSpec& popup : table) {
        auto* menu = new QMenu(QString::fromUtf8(popup.title), m_owner);
        for (const MenuItemSpec& item : popup.items) {
            if (item.text) {
                menu->addAction(Action(item.command));
            } else {
                menu->addSeparator();
            }
        }
        menus.push_back(menu);
    }
    return menus;
}
