#pragma once

class QString;

namespace toolkit::platform {

// Where Qt's settings that every Qt program of the user shares (organization QtProject) are kept, and
// whether they were there; a folder or key made for them goes with them.
struct SharedQtSettings {
    bool existed = false;
    bool folderExisted = false;
};
SharedQtSettings sharedQtSettings();
// Removes what Qt made of them since before was taken, where nothing of them was there then.
void removeSharedQtSettingsMadeSince(const SharedQtSettings& before);

// The folder that holds Qt's translations of its own words (qtbase_de.qm and the like).
QString qtTranslationsFolder();

} // namespace toolkit::platform
