#pragma once

#include "toolkit/controls/DialogResponder.h"

#include <QList>
#include <QString>

#include <chrono>
#include <string>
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
    // The median of the ratios of runs paired in one round, where the goal has such pairs; otherwise the
    // table divides the medians.
    double pairedRatio = 0;
};

struct Settings {
    int runs = 7;
};

double median(std::vector<double> values);

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A program the harness ran: what it printed, whether it ended with status 0 or hung and was killed, and
// the kernel's account of it. The moments are on CLOCK_MONOTONIC, in nanoseconds: just before it started and
// just after it ended.
struct Child {
    std::string printed;
    bool succeeded = false;
    double peakMiB = 0;
    long long started = 0;
    long long ended = 0;
    bool hung = false;
};

// Runs program with the arguments and the environment, its standard error put away, and waits for it.
Child runChild(const QString& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment);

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
// programs is the folder that holds the harness, which the memory rows start again as a child.
QList<Row> measureViewer(const Settings& settings, const QString& programs);
// The harness run as a child by the viewer's memory rows: opens the file in the viewer, closes it, and
// prints the resident memory before the open and after the close.
int openAndCloseInViewer(int argc, char* argv[]);
// A child that shows a file on the X server, selects it all and has another program paste it; prints the
// slowest frame meanwhile and the memory it took, in MiB.
int pasteFromViewer(int argc, char* argv[]);
QList<Row> measureQuickSave(const Settings& settings);
// Saves into a folder of 100,000 files and into one with 100,000 names planted where copies go.
QList<Row> measureFolderSave(const Settings& settings);
QList<Row> measureSectionReader(const Settings& settings, int argc, char** argv);
