#pragma once

#include <QStringList>

// The entry point: ignores its arguments, runs the window and disposes it on every way out.
void Main(const QStringList& args);

// What the program does once its QApplication exists: sets up the process, runs Main, and turns a
// failure that ends it into a message and exit status 1.
int runProgram();
