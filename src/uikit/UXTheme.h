#pragma once

#include "UXPalette.h"

#include <QObject>

#include <functional>

class QWidget;

namespace zv {

// The appearance the windows follow: forced light or dark by the user's choice, or the desktop's colour scheme.
// Resolves the palette for it and re-applies itself (application palette, then every kit widget) when either the
// choice or the desktop changes.
class UXTheme : public QObject
{
    Q_OBJECT
public:
    enum class Choice { System, Light, Dark };
    // The text of a control that is off: its colour at this opacity, in every kit control alike.
    static constexpr double disabledTextOpacity = 0.4;

    static UXTheme& shared();

    bool isDark() const { return m_dark; }
    // The palette resolved for the current appearance, with the accent pairs as they are stored now.
    UXColors colors() const { return UXPalette::resolve(m_dark); }

    // Both inputs at once, so that the appearance changes at most once.
    void apply(Choice choice, bool desktopPrefersDark);
    // Applies the palette again and notifies, also when the appearance stayed (after the accent pairs changed).
    void refresh();

    // Runs `apply` now and after every change of appearance, for as long as `widget` lives.
    void follow(QWidget* widget, std::function<void(const UXColors&)> apply);

Q_SIGNALS:
    void changed();

private:
    UXTheme() = default;
    void resolve();
    void applyToApplication() const;

    Choice m_choice = Choice::System;
    bool m_desktopPrefersDark = false;
    bool m_dark = false;
    bool m_applied = false;
};

} // namespace zv
