#include "app/recent_file_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Recent File List");

QString Canonical(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}
}  // namespace

void CRecentFileList::Add(const QString& path) {
    const QString full = Canonical(path);
    m_entries.removeAll(full);
    m_entries.prepend(full);
    while (m_entries.size() > m_capacity) m_entries.removeLast();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < m_entries.size()) m_entries.removeAt(index);
}

void CRecentFileList::ReadList(QSettings& settings) {
    m_entries.clear();
    settings.beginGroup(kSection);
    for (int i = 1; i <= m_capacity; ++i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty() && !m_entries.contains(path)) m_entries << path;
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
    settings.remove(kSection);
    settings.beginGroup(kSection);
    for (int i = 0; i < m_entries.size(); ++i) settings.setValue(QStringLiteral("File%1").arg(i + 1), m_entries[i]);
    settings.endGroup();
}

QString CRecentFileList::MenuText(int index) const {
    QString path = QDir::toNativeSeparators(m_entries.value(index));
    const QString home = QDir::homePath();
    if (path.startsWith(home + QLatin1Char('/'))) path = QLatin1Char('~') + path.mid(home.size());
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The tenth entry takes its mnemonic on the 0, as two digits cannot share one.
    const int number = index + 1;
    return (number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("1&0 ")) + path;
}
