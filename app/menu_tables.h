// The menus, accelerators and toolbar of the program, as tables. The frame builds its
// bars from them; one command number stands for one action everywhere.
#pragma once

#include <vector>

// One menu item; a null text is a separator.
struct MenuItemSpec {
    const char* text;
    int command;
};

struct PopupSpec {
    const char* title;
    std::vector<MenuItemSpec> items;
};

struct AcceleratorSpec {
    const char* key;  // in QKeySequence's portable text form
    int command;
};

// Menu 128 (no document window active) and menu 129 (a player view active).
const std::vector<PopupSpec>& MainMenuTable();
const std::vector<PopupSpec>& DocumentMenuTable();

// Accelerator table 128.
const std::vector<AcceleratorSpec>& AcceleratorTable();

// Toolbar 128: command numbers, ID_SEPARATOR (0) for a gap.
const std::vector<int>& ToolbarTable();

// The prompt of a command, "status bar text\ntool tip", or null.
const char* CommandPrompt(int command);
