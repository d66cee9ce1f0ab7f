#include "toolkit/controls/ComponentResourceManager.h"

#include "toolkit/io/Resources.h"

namespace toolkit {

Picture ComponentResourceManager::GetObject(const QString& key) const {
    if (!isPlainResourceName(key))
        return {};
    return Picture(":/" + typeName_ + ".resources/" + key);
}

} // namespace toolkit
