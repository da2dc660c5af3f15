// Dialog 130, the player form: every control at its template position and size, in the
// template's order (which is the tab order). Controls are named by their numbers.
#pragma once

class QWidget;

// Builds the form's controls inside `form`, sizes `form` and sets its font.
void BuildPlayerForm(QWidget* form);

// The control numbered `id` inside the form, or null.
QWidget* FormControl(QWidget* form, int id);
