#include "toolkit/io/Resources.h"

#include <QResource>

namespace toolkit {
namespace {

// Embedded texts live under this prefix; a name is one file name, never a path into other resources.
const QString manifestRoot = QStringLiteral(":/manifest/");

std::map<QString, std::optional<QByteArray>> replaced;

} // namespace

bool isPlainResourceName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

Assembly* Assembly::GetExecutingAssembly() {
    static Assembly program;
    return &program;
}

std::unique_ptr<Stream> Assembly::GetManifestResourceStream(const QString& name) const {
    if (!isPlainResourceName(name))
        return nullptr;
    if (const auto found = replaced.find(name); found != replaced.end())
        return found->second ? std::make_unique<Stream>(*found->second) : nullptr;
    const QResource resource(manifestRoot + name);
    // A folder of the resource tree has no data of its own.
    if (!resource.isValid() || resource.data() == nullptr)
        return nullptr;
    return std::make_unique<Stream>(resource.uncompressedData());
}

void Assembly::replaceForTesting(std::map<QString, std::optional<QByteArray>> replacements) {
    replaced = std::move(replacements);
}

} // namespace toolkit
