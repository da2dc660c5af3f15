// The program's icons: the application (128) and document (129) icons drawn here, the
// toolbar's from the desktop's icon theme, or drawn here where the theme has none.
#pragma once

#include <QIcon>

QIcon ApplicationIcon();
QIcon DocumentIcon();
// The toolbar icon of a command; null for commands without one.
QIcon CommandIcon(int command);
