#pragma once

#include <QString>
#include <QUrl>

#include <optional>

#ifndef ZV_SUPPORT_MAIL_DEFAULT
#define ZV_SUPPORT_MAIL_DEFAULT "support@lumeno.example"
#endif

namespace zv {

// The pages of the vendor's site, numbered in this order.
enum class WebPage { Product, WhatsNew, Download, Privacy, Support, Terms, Help };

// The page by the name the settings window uses: "zivadari/" (the product page), "whats-new", "download", "privacy",
// "support", "terms", "help"; any other name is the product page.
WebPage webPageNamed(const QString& name);

// The site's root (https, no path), a setting of the build: CMake's ZV_SITE_ROOT.
QUrl siteRoot();

// A page in the user's preferred language. Only the ten whole codes the site has get a language path
// (de, fr, es, it, ja, ko, pt-br, zh-hans, zh-hant, el, after "_" → "-" and lower-casing); de-CH gets English.
QUrl webPageUrl(WebPage page);
QUrl webPageUrl(WebPage page, const std::optional<QString>& language);
QUrl webPageUrl(const QUrl& root, WebPage page, const std::optional<QString>& language);

// A new mail to the support mailbox (a setting of the build: CMake's ZV_SUPPORT_MAIL) with the subject
// "Lumeno Zivadari"; empty when `mailbox` does not form a valid address.
QUrl supportMailUrl(const QString& mailbox = QStringLiteral(ZV_SUPPORT_MAIL_DEFAULT));

// The tip page on the same site, in the user's language.
QUrl coffeePageUrl();

} // namespace zv
