#pragma once

#include <functional>

class QString;

namespace toolkit::platform {

// Runs work on a thread of its own that nobody waits for, and that holds nothing of the system's but the
// thread itself. Throws std::system_error where no thread can be had.
void runDetached(std::function<void()> work);

// Reads the desktop's font configuration on a second thread while QApplication starts, which is the
// slowest single step before the window shows; on X11 the window then shows about a tenth sooner (see
// docs/performance.md). Does nothing where the system has no such configuration.
void startReadingFontConfiguration();
// Had the window asked for a font before the configuration is read, Qt would read it a second time.
void waitForFontConfiguration();

// A file grown to the user's size limit fails the save with a message instead of ending the program.
void keepRunningAtFileSizeLimit();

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
