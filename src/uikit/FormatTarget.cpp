#include "FormatTarget.h"

#include <QApplication>
#include <QWidget>

namespace zv {

namespace {

struct KeyedAction
{
    FormatTarget::Action action;
    QKeyCombination key;
};

const KeyedAction keyedActions[] = {
    {&FormatTarget::toggleBold, Qt::CTRL | Qt::Key_B},
    {&FormatTarget::toggleItalic, Qt::CTRL | Qt::Key_I},
    {&FormatTarget::toggleUnderline, Qt::CTRL | Qt::Key_U},
    {&FormatTarget::showLinkSheet, Qt::CTRL | Qt::Key_K},
};

} // namespace

FormatTarget* FormatTarget::focused()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (auto* target = dynamic_cast<FormatTarget*>(widget))
            return target;
    return nullptr;
}

QKeySequence FormatTarget::keyFor(Action action)
{
    for (const KeyedAction& keyed : keyedActions)
        if (keyed.action == action)
            return QKeySequence(keyed.key);
    return {};
}

FormatTarget::Action FormatTarget::actionFor(QKeyCombination key)
{
    for (const KeyedAction& keyed : keyedActions)
        if (keyed.key == key)
            return keyed.action;
    return nullptr;
}

} // namespace zv
