#pragma once

#include <QIcon>
#include <QWidget>

#include <optional>

namespace zv {

class ApplicationCatalog;
struct InstalledApplication;

// One application of a list: its icon at 20 points and its name. An identifier that no installed application
// carries keeps its place with the generic application symbol and the identifier as its name.
class AppLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int iconSize = 20;

    AppLabel(const QString& identifier, const std::optional<InstalledApplication>& application,
             QWidget* parent = nullptr);

    // The installed application with this identifier, if any.
    static std::optional<InstalledApplication> find(const ApplicationCatalog& catalog, const QString& identifier);
    // The application's own icon (a theme name or a file), or nothing when neither gives one.
    static QIcon icon(const InstalledApplication& application);
};

} // namespace zv
