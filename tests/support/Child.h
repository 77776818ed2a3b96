#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace zv::test {

// A control below `root`, found by its object name as a user finds it by what it is: windows and pages keep their
// controls to themselves. A missing or renamed control ends the test with its name rather than a null pointer.
template <typename T = QWidget> T* child(const QObject& root, const QString& name)
{
    if (T* found = root.findChild<T*>(name))
        return found;
    throw std::logic_error("no control named " + name.toStdString() + " of the expected type");
}

template <typename T = QWidget> T* child(const QObject& root, const char* name)
{
    return child<T>(root, QString::fromLatin1(name));
}

} // namespace zv::test
