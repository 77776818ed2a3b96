#include "core/Translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace zv {

bool installTranslations(QCoreApplication& app)
{
    auto* english = new QTranslator(&app);
    if (!english->load(QStringLiteral(":/i18n/lumeno-zivadari_en.qm"))) {
        delete english;
        return false;
    }
    return QCoreApplication::installTranslator(english);
}

} // namespace zv
