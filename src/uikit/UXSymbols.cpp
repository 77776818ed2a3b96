#include "UXSymbols.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRectF>
#include <QStandardPaths>

#include <cmath>

namespace zv {

namespace {

// Symbols without a freedesktop counterpart are our own SVGs.
const QString ownPrefix = QStringLiteral(":/symbols/");

const QHash<QString, QString>& iconNames()
{
    static const QHash<QString, QString> names {
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find-symbolic")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous-symbolic")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("pan-down-symbolic")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("arrow-up-right-symbolic")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("edit-clear-symbolic")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic")},
        {QStringLiteral("doc.plaintext"), QStringLiteral("text-x-generic-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new-symbolic")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("pin.fill"), QStringLiteral("view-pin-symbolic")},
        {QStringLiteral("star"), QStringLiteral("non-starred-symbolic")},
        {QStringLiteral("star.fill"), QStringLiteral("starred-symbolic")},
        {QStringLiteral("tray.full"), QStringLiteral("document-open-recent-symbolic")},
        {QStringLiteral("textformat"), QStringLiteral("format-text-rich-symbolic")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system-symbolic")},
        {QStringLiteral("keyboard"), QStringLiteral("input-keyboard-symbolic")},
        {QStringLiteral("sparkles"), QStringLiteral("star-new-symbolic")},
        {QStringLiteral("list.clipboard"), QStringLiteral("edit-paste-symbolic")},
        {QStringLiteral("info.circle"), QStringLiteral("help-about-symbolic")},
        {QStringLiteral("lock.shield"), QStringLiteral("security-high-symbolic")},
        {QStringLiteral("list.number"), QStringLiteral("view-list-ordered-symbolic")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list-bullet-symbolic")},
        {QStringLiteral("app"), QStringLiteral("application-x-executable-symbolic")},
        {QStringLiteral("wrench.and.screwdriver"), QStringLiteral("applications-system-symbolic")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-send-symbolic")},
        {QStringLiteral("curlybraces"), QStringLiteral("curlybraces-symbolic")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar-symbolic")},
        // The themes draw bold, italic and underline as a lowercase "a" and the link as a bar: ours are the letters
        // and a chain, as the format menus of most programs show them.
        {QStringLiteral("bold"), QStringLiteral("text-bold-symbolic")},
        {QStringLiteral("italic"), QStringLiteral("text-italic-symbolic")},
        {QStringLiteral("underline"), QStringLiteral("text-underline-symbolic")},
        {QStringLiteral("link"), QStringLiteral("text-link-symbolic")},
    };
    return names;
}

// Desktops without a theme of their own (and the offscreen platform) name none and may not even look in the
// XDG icon folders; the symbolic icons then come from Adwaita, which the packages install.
void ensureIconTheme()
{
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder : QStandardPaths::locateAll(
                 QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory)) {
            if (!paths.contains(folder))
                paths.append(folder);
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QString UXSymbols::iconName(const QString& symbol)
{
    return iconNames().value(symbol);
}

QIcon UXSymbols::icon(const QString& symbol)
{
    const QString name = iconName(symbol);
    if (name.isEmpty())
        return {};
    const QString own = ownPrefix + name + QStringLiteral(".svg");
    if (QFile::exists(own))
        return QIcon(own);
    ensureIconTheme();
    return QIcon::fromTheme(name);
}

QPixmap UXSymbols::pixmap(const QString& symbol, double size, const QColor& color, qreal devicePixelRatio)
{
    const QIcon source = icon(symbol);
    const int side = int(std::ceil(size));
    if (source.isNull() || side <= 0)
        return {};
    QPixmap pixmap = source.pixmap(QSize(side, side), devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), color);
    return pixmap;
}

void UXSymbols::paint(QPainter& painter, const QRectF& rect, const QString& symbol, double size, const QColor& color)
{
    const QPixmap tinted = pixmap(symbol, size, color, painter.device()->devicePixelRatioF());
    if (tinted.isNull())
        return;
    const QSizeF s = tinted.deviceIndependentSize();
    painter.drawPixmap(QPointF(rect.center().x() - s.width() / 2, rect.center().y() - s.height() / 2), tinted);
}

} // namespace zv
