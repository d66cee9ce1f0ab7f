#pragma once

#include <QStringList>

// The entry point: ignores its arguments, runs the window and disposes it on every way out.
void Main(const QStringList& args);

// Reads the desktop's font configuration on a second thread while QApplication starts, which is the
// slowest single step before the window shows; on X11 the window then shows about a tenth sooner (see
// docs/performance.md). Called first thing in main; runProgram waits for it before the window asks for
// its first font.
void startReadingFontConfiguration();

// What the program does once its QApplication exists: sets up the process, runs Main with the
// command-line arguments after the program's name, and turns a failure that ends it into a message and
// exit status 1.
int runProgram(const QStringList& arguments);
