#include "bench/Bench.h"
#include "support/FormProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

QList<Row> measureQuickSave(const Settings& settings) {
    QTemporaryDir folder;
    const QString empty = folder.filePath("empty.txt");
    const QString large = folder.filePath("years-of-records.txt");
    if (!QFile(empty).open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(empty));
        std::exit(1);
    }
    writeRecords(large, qint64(100) * 1000 * 1000);

    Answers answers;
    MyForm form;
    FormProbe p(form);
    p.show();
    // Men's shoes, EU 42 into US, so the record carries a full translation.
    p.rButtonMann.setChecked(true);
    p.cBoxObjektwahl.setSelectedIndex(4);
    p.cBoxBekannteMasseinheit.setSelectedIndex(2);
    p.cBoxBekannteGroesse.setSelectedIndex(5);
    p.cBoxGesuchteMasseinheit.setSelectedIndex(0);
    form.AntwortFunktion();

    const auto save = [&](const QString& path) {
        const qint64 before = QFileInfo(path).size();
        answers.messages.clear();
        form.setDateiNamePfad(path);
        form.setSpeichernWahl(SpeichernWahl::Schnell);
        const auto start = std::chrono::steady_clock::now();
        form.speichernDatei();
        const double elapsed = millisecondsSince(start);
        if (answers.messages.size() != 1 || QFileInfo(path).size() <= before) {
            std::fprintf(stderr, "the quick save into %s failed\n", qPrintable(path));
            std::exit(1);
        }
        return elapsed;
    };
    save(empty);
    save(large);
    std::vector<double> intoEmpty, intoLarge;
    const int runs = std::max(15, settings.runs * 3);
    for (int run = 0; run < runs; ++run) {
        intoEmpty.push_back(save(empty));
        intoLarge.push_back(save(large));
    }
    return {{"quick save into a 100 MB record file", median(intoLarge), median(intoEmpty), "ms", 1.5,
             "the same, empty file"}};
}
