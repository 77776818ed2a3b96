#pragma once

#include "UXPage.h"

#include <QPixmap>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

// One link of the About page. With a label it is a row "label ... link"; without, a link row with an optional
// symbol after the title.
struct UXAboutLink
{
    QUuid id = QUuid::createUuid();
    std::optional<QString> label;
    QString title;
    std::optional<QString> symbol;
    std::function<void()> action;
};

// What an About page shows, every text verbatim (the caller localizes).
struct UXAboutContent
{
    QPixmap icon;
    QString name;
    QString versionLine;
    QString description;
    QString linksTitle;
    std::vector<UXAboutLink> links;
    QString privacyTitle;
    QString privacyHeadline;
    QString privacyText;
    std::optional<UXAboutLink> privacyLink;
    QStringList legal;
};

// The ready-made About page: icon, name, version line and description; the links group; the privacy group;
// the caller's extra view; the legal lines.
class UXAboutPage : public UXPage
{
    Q_OBJECT
public:
    static constexpr int iconSize = 84;
    static constexpr int descriptionWidth = 440;

    explicit UXAboutPage(const UXAboutContent& content, QWidget* extra = nullptr, QWidget* parent = nullptr);

private:
    QWidget* makeHeader(const UXAboutContent& content);
    QWidget* makeLegal(const QStringList& legal);
};

} // namespace zv
