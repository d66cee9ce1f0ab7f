#include "toolkit/platform/QtFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QString>

namespace toolkit::platform {
namespace {

// A file of its own, in the user's configuration folder.
QString sharedQtSettingsFile() {
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
}

} // namespace

SharedQtSettings sharedQtSettings() {
    const QFileInfo file(sharedQtSettingsFile());
    return {file.exists(), file.dir().exists()};
}

void removeSharedQtSettingsMadeSince(const SharedQtSettings& before) {
    if (before.existed)
        return;
    const QFileInfo file(sharedQtSettingsFile());
    QFile::remove(file.filePath());
    if (!before.folderExisted)
        QDir().rmdir(file.path());
}

// Debian's qt6-translations-l10n puts them where its Qt looks.
QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

} // namespace toolkit::platform
