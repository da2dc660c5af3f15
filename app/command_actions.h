// One QAction per command number, shared by menus, toolbar and keys. Triggering an
// action hands its number to the frame's command routing.
#pragma once

#include <QObject>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QWidget;
struct PopupSpec;

class CommandActions : public QObject {
    Q_OBJECT
public:
    // `execute` receives the number of every triggered action.
    CommandActions(QWidget* owner, std::function<void(int)> execute);

    // The action of a command, made on first use with its menu text and prompts.
    QAction* Action(int command);
    const std::map<int, QAction*>& All() const { return m_actions; }

    // Builds the popups of one menu table (owned by the owner widget).
    std::vector<QMenu*> BuildMenus(const std::vector<PopupSpec>& table);

private:
    QWidget* m_owner;
    std::function<void(int)> m_execute;
    std::map<int, QAction*> m_actions;
};

// The command number an action stands for, or 0.
int CommandOf(const QAction* action);
