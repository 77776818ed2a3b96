#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace zv::xsettings {

// The settings an XSETTINGS manager (xfsettingsd, gnome-settings-daemon's X11 part, MATE's and Cinnamon's) publishes
// for toolkits: each name with its number (int) or text (QString); colours are left out, nothing here needs them.
using Values = QHash<QString, QVariant>;

// Reads the _XSETTINGS_SETTINGS property in either byte order; nothing when the bytes do not hold a whole, well-formed
// list, so that a damaged property reads as no settings rather than as half of them.
std::optional<Values> parse(const QByteArray& bytes);

// Whether the desktop's theme is a dark one, as GTK decides it: a theme named "…-dark" (Adwaita-dark, Greybird-dark)
// or a "…:dark" variant, or the request for the dark variant of the theme.
bool prefersDark(const Values& values);

} // namespace zv::xsettings
