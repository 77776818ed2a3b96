#include "WebPage.h"

#include "CoffeePage.h"
#include "uikit/UXKit.h"

#include <QRegularExpression>
#include <QStringList>

namespace zv {

namespace {

const QStringList& webPageLanguages()
{
    static const QStringList codes {QStringLiteral("de"),    QStringLiteral("fr"),      QStringLiteral("es"),
                                    QStringLiteral("it"),    QStringLiteral("ja"),      QStringLiteral("ko"),
                                    QStringLiteral("pt-br"), QStringLiteral("zh-hans"), QStringLiteral("zh-hant"),
                                    QStringLiteral("el")};
    return codes;
}

QStringList pathOf(WebPage page)
{
    const QString product = QStringLiteral("zivadari");
    switch (page) {
    case WebPage::Product:
        return {product};
    case WebPage::WhatsNew:
        return {product, QStringLiteral("whats-new")};
    case WebPage::Download:
        return {product, QStringLiteral("download")};
    case WebPage::Privacy:
        return {product, QStringLiteral("privacy")};
    case WebPage::Support:
        return {QStringLiteral("support")};
    case WebPage::Terms:
        return {QStringLiteral("terms")};
    case WebPage::Help:
        return {product, QStringLiteral("help")};
    }
    return {};
}

std::optional<QString> preferredLanguage()
{
    const QString language = UXKit::preferredLanguage();
    if (language.isEmpty())
        return std::nullopt;
    return language;
}

} // namespace

QUrl siteRoot()
{
    static const QUrl root(QStringLiteral(ZV_SITE_ROOT));
    return root;
}

QUrl webPageUrl(const QUrl& root, WebPage page, const std::optional<QString>& language)
{
    QStringList components;
    const QString code = language.value_or(QString()).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    if (webPageLanguages().contains(code))
        components.append(code);
    components.append(pathOf(page));
    QString path = root.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += components.join(QLatin1Char('/'));
    // The product page is a directory.
    if (page == WebPage::Product)
        path += QLatin1Char('/');
    QUrl url = root;
    url.setPath(path);
    return url;
}

QUrl webPageUrl(WebPage page, const std::optional<QString>& language)
{
    return webPageUrl(siteRoot(), page, language);
}

QUrl webPageUrl(WebPage page)
{
    return webPageUrl(page, preferredLanguage());
}

QUrl coffeePageUrl()
{
    return coffeePageUrlForLanguage(siteRoot(), preferredLanguage());
}

QUrl supportMailUrl(const QString& mailbox)
{
    static const QRegularExpression address(QStringLiteral("^[^@\\s?#/:]+@[^@\\s?#/:]+$"));
    if (!address.match(mailbox).hasMatch())
        return {};
    QUrl url(QStringLiteral("mailto:") + mailbox + QStringLiteral("?subject=Lumeno%20Zivadari"), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

WebPage webPageNamed(const QString& name)
{
    static const std::pair<const char*, WebPage> names[] = {
        {"whats-new", WebPage::WhatsNew}, {"download", WebPage::Download}, {"privacy", WebPage::Privacy},
        {"support", WebPage::Support},    {"terms", WebPage::Terms},       {"help", WebPage::Help},
    };
    for (const auto& [text, page] : names)
        if (name == QLatin1String(text))
            return page;
    return WebPage::Product;
}

} // namespace zv
