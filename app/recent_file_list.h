// The recent-file list: newest first, at most `capacity` paths, kept in the settings
// under "Recent File List" as File1..FileN.
#pragma once

#include <QString>
#include <QStringList>

class QSettings;

class CRecentFileList {
public:
    explicit CRecentFileList(int capacity) : m_capacity(capacity) {}

    // Puts `path` first; an entry for the same file moves up instead of doubling.
    void Add(const QString& path);
    void Remove(int index);
    const QStringList& Entries() const { return m_entries; }
    int Capacity() const { return m_capacity; }

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

    // The menu text of entry `index`: "&1 path", with the home folder written "~".
    QString MenuText(int index) const;

private:
    int m_capacity;
    QStringList m_entries;
};
