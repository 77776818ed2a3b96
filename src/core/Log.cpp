#include "Log.h"

namespace zv::log {
Q_LOGGING_CATEGORY(core, "zv.core")
Q_LOGGING_CATEGORY(library, "zv.library")
Q_LOGGING_CATEGORY(preferences, "zv.preferences")
Q_LOGGING_CATEGORY(expansion, "zv.expansion")
Q_LOGGING_CATEGORY(platform, "zv.platform")
Q_LOGGING_CATEGORY(app, "zv.app")
Q_LOGGING_CATEGORY(clipboard, "zv.clipboard")
Q_LOGGING_CATEGORY(uikit, "zv.uikit")
Q_LOGGING_CATEGORY(search, "zv.search")
Q_LOGGING_CATEGORY(editor, "zv.editor")
Q_LOGGING_CATEGORY(settings, "zv.settings")
Q_LOGGING_CATEGORY(services, "zv.services")
} // namespace zv::log
