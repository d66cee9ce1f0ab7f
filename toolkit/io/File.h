#pragma once

#include <QString>

#include <memory>

namespace toolkit {

class StreamWriter;

class File {
public:
    // True for an existing file, not a folder; false for "" and for a malformed path. Never fails.
    static bool Exists(const QString& path);
    static std::unique_ptr<StreamWriter> AppendText(const QString& path);
};

class Path {
public:
    // The absolute, cleaned form of the path, resolved against the working directory.
    static QString GetFullPath(const QString& path);
};

// An empty path, or one holding a null character, names no file on any system.
bool isMalformedPath(const QString& path);

} // namespace toolkit
