#include "bench/Bench.h"
#include "support/Files.h"
#include "toolkit/io/File.h"
#include "toolkit/io/StreamWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

// A save's cost must not grow with the folder it goes into, nor with what another user puts there: one
// record appended to a file in a folder of 100,000 other files, and in one where 100,000 names of the
// shape a copy of that file takes were planted, each against the same save in a folder of 10 entries.

namespace {

[[noreturn]] void stop(const char* what, const QString& path) {
    std::fprintf(stderr, "cannot %s %s: %s\n", what, qPrintable(path), std::strerror(errno));
    std::exit(1);
}

// A folder holding records.txt and count other entries: unrelated files, or names like its copies' that
// another user planted. Run as root, they are the user nobody's files; otherwise links that point nowhere,
// which no save may remove either.
QString folderWith(const QTemporaryDir& place, const QString& name, int count, bool copyNames) {
    const QString folder = place.filePath(name);
    if (!QDir().mkpath(folder))
        stop("make", folder);
    const QString records = folder + "/records.txt";
    writeBytes(records, germanRecord);
    const bool root = geteuid() == 0;
    for (int i = 0; i < count; ++i) {
        const QString entry = folder + (copyNames ? QString("/.records.txt~%1").arg(i, 8, 36, QChar('0'))
                                                  : QString("/unrelated %1.txt").arg(i));
        const QByteArray path = QFile::encodeName(entry);
        if (copyNames && !root) {
            if (symlink("nowhere", path.constData()) != 0)
                stop("plant", entry);
            continue;
        }
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || (copyNames && fchown(fd, 65534, 65534) != 0))
            stop("make", entry);
        close(fd);
    }
    return records;
}

double extendOnce(const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    auto file = toolkit::File::AppendText(path);
    file->Write(QString::fromUtf8(germanRecord));
    file->Close();
    return millisecondsSince(start);
}

} // namespace

QList<Row> measureFolderSave(const Settings& settings) {
    QTemporaryDir place;
    const QString small = folderWith(place, "ten", 9, false);
    const QString large = folderWith(place, "large", 100'000, false);
    const QString planted = folderWith(place, "planted", 100'000, true);
    std::vector<double> intoSmall, intoLarge, intoPlanted;
    const int runs = std::max(31, settings.runs * 5);
    for (int run = 0; run < runs + 1; ++run) {
        // Each record file is cut back now and then, so that every save appends to a file of the same size.
        for (const QString& path : {small, large, planted})
            if (run % 10 == 0)
                writeBytes(path, germanRecord);
        const double s = extendOnce(small);
        const double l = extendOnce(large);
        const double p = extendOnce(planted);
        // The first round warms the cache.
        if (run == 0)
            continue;
        intoSmall.push_back(s);
        intoLarge.push_back(l);
        intoPlanted.push_back(p);
    }
    if (QDir(QFileInfo(planted).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).size() !=
        100'000 + 3)
        stop("keep the planted names in", QFileInfo(planted).path());
    return {{"extension in a folder of 100,000 files", median(intoLarge), median(intoSmall), "ms", 1.2,
             "the same, folder of 10"},
            {"extension among 100,000 planted copy names", median(intoPlanted), median(intoSmall), "ms", 1.2,
             "the same, folder of 10"}};
}
