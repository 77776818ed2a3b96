#pragma once

#include "UXPalette.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QWidget;

namespace zv {

// A symbol in a palette colour that is drawn again whenever the appearance changes, handed to whatever shows it
// (a label's picture, a button's icon, a field's action). The widget that shows it owns it.
class UXThemedSymbol
{
public:
    using ColorRole = QColor UXColors::*;
    using Show = std::function<void(const QPixmap&)>;
    using ShowIcon = std::function<void(const QIcon&)>;

    // Draws now and after every change of appearance for as long as `owner` lives; `owner`'s screen gives the
    // pixels per point unless a ratio is set.
    UXThemedSymbol(QWidget* owner, const QString& symbol, double size, ColorRole role, Show show);
    // The symbol as an icon for a row that can be selected: in `role`, and in `selectedRole` while the row is
    // selected, so that it stays visible on the selection's fill.
    UXThemedSymbol(QWidget* owner, const QString& symbol, double size, ColorRole role, ColorRole selectedRole,
                   ShowIcon show);

    UXThemedSymbol(const UXThemedSymbol&) = delete;
    UXThemedSymbol& operator=(const UXThemedSymbol&) = delete;

    // Draws at this many pixels per point rather than the screen's: a sharper picture for a screen that may change.
    void setPixelRatio(qreal ratio);

private:
    void draw(const UXColors& colors) const;

    QWidget* m_owner;
    QString m_symbol;
    double m_size;
    ColorRole m_role;
    ColorRole m_selectedRole = nullptr;
    Show m_show;
    ShowIcon m_showIcon;
    qreal m_ratio = 0;
};

} // namespace zv
