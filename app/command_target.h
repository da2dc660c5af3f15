// Command routing: the active view, its document, the frame and the application are
// asked in turn. A command nobody handles shows disabled, and a disabled command is never
// carried out, even when its key or button arrives before the bars were refreshed.
#pragma once

// What the update handlers say about one command.
struct CommandUI {
    explicit CommandUI(int id) : command(id) {}
    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on) { checked = on; }

    int command;
    bool enabled = false;
    bool checked = false;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Carries out the command when this target handles it; false passes it on.
    virtual bool OnCommand(int /*command*/) { return false; }
    // Fills `ui` when this target handles the command or has an update handler for it
    // (a plain handler leaves it enabled); false passes it on.
    virtual bool OnUpdateCommand(CommandUI& /*ui*/) { return false; }
};
