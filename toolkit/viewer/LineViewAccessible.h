#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace toolkit {

// Qt's accessibility factory for LineView: what a screen reader reads of the view.
QAccessibleInterface* accessibleLineView(const QString& className, QObject* object);

} // namespace toolkit
