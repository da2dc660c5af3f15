// What the user hears of a file that could not be opened. No message box: the open
// simply fails, as it always has. The status bar names the file and the reason in the
// program's French for a few seconds, and a file named on the command line also gets
// one line on standard error.
#pragma once

#include <QString>
#include <string>

class CKELPADoc;
class QMainWindow;

// How long the status bar shows the text.
constexpr int kOpenFailureMessageMs = 5000;

// "Impossible d'ouvrir x.s3m : ce n'est pas un fichier", of the document whose open of
// `path` failed.
QString OpenFailureMessage(const CKELPADoc& document, const QString& path);

// The status and the reason in English, as the command-line programs print them:
// "ERR_FILE_OPEN (0x80000001): opening the module file failed: Permission denied".
std::string OpenFailureDetail(const CKELPADoc& document);

// Shows OpenFailureMessage in `frame`'s status bar for kOpenFailureMessageMs.
void ShowOpenFailure(QMainWindow* frame, const CKELPADoc& document, const QString& path);
