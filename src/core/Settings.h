#pragma once

#include "Setting.h"

// The user's settings as the user defaults store them: each key once, with its type and its default. A changed
// default is an edit here. Texts that stand for a choice (appearance, effect, line break, keep mode) are the
// choices' stored names. The variables are initialised at start-up: use them in functions, never in the
// initialiser of another static.
namespace zv::settings {

inline const Setting<QString> appearance {QStringLiteral("appearance"), QStringLiteral("system")};
inline const Setting<bool> expansionEnabled {QStringLiteral("expansionEnabled"), true};
inline const Setting<QString> abbreviationPrefix {QStringLiteral("abbreviationPrefix"), QStringLiteral(";")};
inline const Setting<bool> playSound {QStringLiteral("playSound"), false};
inline const Setting<QStringList> excludedApps {QStringLiteral("excludedApps"), {}};
inline const Setting<QString> expansionAnimation {QStringLiteral("expansionAnimation"), QStringLiteral("off")};
inline const Setting<QString> typedLineBreak {QStringLiteral("typedLineBreak"), QStringLiteral("shift_return")};
inline const Setting<bool> checkForUpdates {QStringLiteral("checkForUpdates"), true};

// A shortcut is stored as its JSON bytes; empty bytes mean "no shortcut", an absent key the default shortcut
// (KeyShortcut's, which this layer does not know).
inline const Setting<QByteArray> searchShortcut {QStringLiteral("searchShortcut"), {}};
inline const Setting<QByteArray> clipboardShortcut {QStringLiteral("clipboardShortcut"), {}};

inline const Setting<bool> clipboardHistoryEnabled {QStringLiteral("clipboardHistoryEnabled"), false};
inline const Setting<QString> clipboardKeepMode {QStringLiteral("clipboardKeepMode"), QStringLiteral("items")};
inline const Setting<qint64> clipboardKeepItems {QStringLiteral("clipboardKeepItems"), 50};
inline const Setting<qint64> clipboardKeepDays {QStringLiteral("clipboardKeepDays"), 7};

// The store's own state: a folder the user chose for the snippets (absent: the standard folder), and whether the
// starter snippets were added once.
inline const Setting<QString> zivadariFolder {QStringLiteral("zivadariFolder"), {}};
inline const Setting<bool> startersAdded {QStringLiteral("startersAdded"), false};

// The application id of the settings-sync file (its "app" member and its file name).
inline const QString syncApplicationId = QStringLiteral("zivadari");

} // namespace zv::settings
