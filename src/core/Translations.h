#pragma once

class QCoreApplication;

namespace zv {

// The program's texts are written in English, and a source text has one form only: the English table gives the
// texts with a count their singular and plural ("1 snippet", "2 snippets"). Installed once, before any window.
// False when the table is missing from the build (the texts then show their plural form for every count).
bool installTranslations(QCoreApplication& app);

} // namespace zv
