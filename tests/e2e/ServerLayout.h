#pragma once

#include <QProcess>
#include <QStringList>

namespace zv::e2e {

// Gives the X server another keyboard layout (setxkbmap arguments) for as long as it lives, then the plain US
// layout back, which the other tests type with.
class ServerLayout
{
public:
    explicit ServerLayout(const QStringList& arguments) { m_applied = setxkbmap(arguments); }
    ~ServerLayout() { setxkbmap({"-layout", "us", "-variant", "", "-option", ""}); }
    ServerLayout(const ServerLayout&) = delete;
    ServerLayout& operator=(const ServerLayout&) = delete;

    bool isApplied() const { return m_applied; }

private:
    static bool setxkbmap(const QStringList& arguments)
    {
        return QProcess::execute(QStringLiteral("setxkbmap"), arguments) == 0;
    }

    bool m_applied = false;
};

} // namespace zv::e2e
