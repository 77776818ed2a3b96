#include "FormatTarget.h"

#include <QApplication>
#include <QWidget>

namespace zv {

FormatTarget* FormatTarget::focused()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (auto* target = dynamic_cast<FormatTarget*>(widget))
            return target;
    return nullptr;
}

} // namespace zv
