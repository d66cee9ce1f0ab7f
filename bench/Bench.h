#pragma once

#include "toolkit/DialogResult.h"

#include <QList>
#include <QString>

#include <chrono>
#include <vector>

// One line of the table: a measure, the reference it is held against in the same run, and the bound
// on their ratio.
struct Row {
    QString goal;
    double measured = 0;
    double reference = 0;
    QString unit;
    double bound = 0;
    QString referenceName;
};

struct Settings {
    int runs = 7;
};

double median(std::vector<double> values);

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Answers every message box with OK and every file dialog with the file it is given.
class Answers : public toolkit::DialogResponder {
public:
    Answers();
    ~Answers() override;

    QString file;
    QList<QString> messages;

    toolkit::DialogResult answerMessageBox(const toolkit::MessageBoxCall& call) override;
    toolkit::FileDialogAnswer answerFileDialog(const toolkit::FileDialogCall& call) override;
    bool continueAfterFailure(const QString& description) override;
};

// A file of translation records as the program writes them, about the size asked for.
void writeRecords(const QString& path, qint64 bytes);

QList<Row> measureStartup(const Settings& settings, const QString& folder);
QList<Row> measureViewer(const Settings& settings);
QList<Row> measureQuickSave(const Settings& settings);
QList<Row> measureSectionReader(const Settings& settings, int argc, char** argv);
