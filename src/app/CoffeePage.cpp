#include "CoffeePage.h"

namespace zv {

const QStringList& coffeeLanguages()
{
    static const QStringList codes {QStringLiteral("de"), QStringLiteral("fr"),      QStringLiteral("es"),
                                    QStringLiteral("it"), QStringLiteral("pt-br"),   QStringLiteral("ja"),
                                    QStringLiteral("ko"), QStringLiteral("zh-hans"), QStringLiteral("zh-hant"),
                                    QStringLiteral("el")};
    return codes;
}

std::optional<QString> coffeeLanguageCode(const std::optional<QString>& language)
{
    if (!language)
        return std::nullopt;
    const QStringList parts =
        language->toLower().replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    const QString& first = parts.first();
    if (first == QLatin1String("zh")) {
        const QStringList rest = parts.mid(1);
        if (rest.contains(QLatin1String("hant")))
            return QStringLiteral("zh-hant");
        for (const char* region : {"tw", "hk", "mo"}) {
            if (rest.contains(QLatin1String(region)))
                return QStringLiteral("zh-hant");
        }
        return QStringLiteral("zh-hans");
    }
    if (first == QLatin1String("pt"))
        return QStringLiteral("pt-br");
    if (coffeeLanguages().contains(first))
        return first;
    return std::nullopt;
}

QUrl coffeePageUrlForLanguage(const QUrl& siteRoot, const std::optional<QString>& language)
{
    QString address = siteRoot.toString();
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    if (const auto code = coffeeLanguageCode(language))
        address += *code + QLatin1Char('/');
    return QUrl(address + QStringLiteral("#coffee"));
}

} // namespace zv
