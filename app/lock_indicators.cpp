#include "app/lock_indicators.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

namespace {

// How long the list of LEDs is trusted: the status bar asks many times a second, and
// keyboards with their LEDs come and go only now and then.
constexpr qint64 kLedListMs = 5000;

// The brightness files of each key's LEDs, by LockKey.
struct LedFiles {
    QStringList brightness[3];
    QElapsedTimer age;
};

const QStringList& BrightnessFiles(LockKey key) {
    static LedFiles files;
    if (!files.age.isValid() || files.age.elapsed() > kLedListMs) {
        files.age.start();
        const char* suffixes[3] = {"::capslock", "::numlock", "::scrolllock"};
        const QDir leds(QStringLiteral("/sys/class/leds"));
        const QStringList names = leds.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (int k = 0; k < 3; ++k) {
            files.brightness[k].clear();
            for (const QString& name : names) {
                if (name.endsWith(QLatin1String(suffixes[k]))) files.brightness[k] << leds.filePath(name + QStringLiteral("/brightness"));
            }
        }
    }
    return files.brightness[static_cast<int>(key)];
}

}  // namespace

bool LockKeyOn(LockKey key) {
    for (const QString& path : BrightnessFiles(key)) {
        QFile brightness(path);
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed().toInt() > 0) return true;
    }
    return false;
}
