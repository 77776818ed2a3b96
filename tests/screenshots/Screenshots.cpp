// Draws every window of the gallery offscreen, light and dark, into PNG files for review.
#include "Gallery.h"

#include "app/AppInfo.h"
#include "core/Translations.h"
#include "uikit/UXTheme.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <memory>

namespace {

bool draw(const zv::gallery::Entry& entry, const QDir& folder, bool dark)
{
    zv::UXTheme::shared().apply(dark ? zv::UXTheme::Choice::Dark : zv::UXTheme::Choice::Light, false);
    std::unique_ptr<QWidget> window(entry.make());
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(entry.size.isEmpty() ? window->sizeHint() : entry.size);
    window->show();
    QApplication::processEvents();
    const QString path =
        folder.filePath(entry.name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::installTranslations(app);
    zv::useApplicationAccent();
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("build/screenshots"));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    bool ok = true;
    for (const auto& entry : zv::gallery::entries())
        for (bool dark : {false, true})
            ok = draw(entry, folder, dark) && ok;
    return ok ? 0 : 1;
}
