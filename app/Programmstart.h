#pragma once

#include <QStringList>

#include <functional>

class QApplication;

// The entry point: ignores its arguments, runs the window and disposes it on every way out.
void Main(const QStringList& args);

// Everything main does: reads the font configuration while QApplication starts, sets up the process, runs
// Main with the command-line arguments after the program's name, and turns a failure that ends it into a
// message and exit status 1. started, when given, sees the application before the window is made.
int startProgram(int argc, char* argv[], const std::function<void(QApplication&)>& started = {});
