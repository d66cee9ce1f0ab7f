#pragma once

#include "toolkit/controls/Picture.h"

#include <QString>

namespace toolkit {

// The window's pictures and icon, found by key in its resource set.
class ComponentResourceManager {
public:
    explicit ComponentResourceManager(const QString& typeName) : typeName_(typeName) {}
    // A null picture when the set holds nothing under the key.
    Picture GetObject(const QString& key) const;

private:
    QString typeName_;
};

} // namespace toolkit
