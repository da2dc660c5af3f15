// Ctrl+F6 and Ctrl+Shift+F6 go to the next and the previous child window, as in the
// usual multiple-document programs; Ctrl+Tab and Ctrl+Shift+Tab, the MDI area's own
// keys, stay.
#pragma once

class QMdiArea;
class QWidget;

void AddWindowSwitchKeys(QWidget* frame, QMdiArea* area);
