#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace zv {

// The vendor's tip page, in the user's language. Unlike the other web pages, a regional variant finds its
// language (de-CH is "de"), Portuguese is always Brazilian and Chinese splits by script or region.

// The ten languages the tip page has: de, fr, es, it, pt-br, ja, ko, zh-hans, zh-hant, el.
const QStringList& coffeeLanguages();
std::optional<QString> coffeeLanguageCode(const std::optional<QString>& language);
// `siteRoot` ends with "/": root + "de/#coffee", or root + "#coffee" without a language path.
QUrl coffeePageUrlForLanguage(const QUrl& siteRoot, const std::optional<QString>& language);

} // namespace zv
