#pragma once

// One logging category per subsystem, so that a user or a bug report can turn on the messages of one part
// ("QT_LOGGING_RULES=zv.library.debug=true"). Messages name problems (a damaged file, a failed save), never
// content: no snippet text, typed keys, clipboard content or secrets.

#include <QLoggingCategory>

namespace zv::log {
Q_DECLARE_LOGGING_CATEGORY(core)
Q_DECLARE_LOGGING_CATEGORY(library)
Q_DECLARE_LOGGING_CATEGORY(preferences)
Q_DECLARE_LOGGING_CATEGORY(expansion)
Q_DECLARE_LOGGING_CATEGORY(platform)
Q_DECLARE_LOGGING_CATEGORY(app)
Q_DECLARE_LOGGING_CATEGORY(clipboard)
Q_DECLARE_LOGGING_CATEGORY(uikit)
Q_DECLARE_LOGGING_CATEGORY(search)
Q_DECLARE_LOGGING_CATEGORY(editor)
Q_DECLARE_LOGGING_CATEGORY(settings)
Q_DECLARE_LOGGING_CATEGORY(services)
} // namespace zv::log
