#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace toolkit {

// A readable stream over bytes embedded in the program.
class Stream {
public:
    explicit Stream(QByteArray bytes) : bytes_(std::move(bytes)) {}
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The program's own module and the texts embedded in it under their plain names.
class Assembly {
public:
    static Assembly* GetExecutingAssembly();
    // nullptr when nothing is embedded under exactly this name; upper and lower case differ.
    std::unique_ptr<Stream> GetManifestResourceStream(const QString& name) const;

    // Tests put small texts in place of embedded ones, or take one away with std::nullopt; an empty map
    // brings back what the program embeds.
    static void replaceForTesting(std::map<QString, std::optional<QByteArray>> replacements);
};

// A name is one file name, never a path into other resources; upper and lower case differ.
bool isPlainResourceName(const QString& name);

} // namespace toolkit
