#pragma once

#include <QStringList>

// The entry point: ignores its arguments, runs the window and disposes it on every way out.
void Main(const QStringList& args);
