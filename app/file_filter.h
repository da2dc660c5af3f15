// Open-dialog filters written as "name|patterns|name|patterns||", the way the program
// states them, turned into Qt's name filters.
#pragma once

#include <QString>
#include <QStringList>

// Each pair becomes "name (patterns separated by blanks)"; the dialog is told to hide the
// bracketed part so that the names read exactly as written.
QStringList NameFiltersFromPairs(const QString& filter);

// The filter of the program's File Open dialog.
extern const char* const kModuleFileFilter;
