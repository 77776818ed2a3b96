#pragma once

#include "platform/ApplicationCatalog.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace zv {

// Chooses installed applications by name: a filter field over the list of applications in name order, several
// chosen at once. The answer is their identifiers, in list order.
class AppPicker : public QDialog
{
    Q_OBJECT
public:
    explicit AppPicker(std::vector<InstalledApplication> applications, QWidget* parent = nullptr);

    // The applications in the order the list shows them: by name as the user's language sorts, case ignored.
    static std::vector<InstalledApplication> sorted(std::vector<InstalledApplication> applications);

    QStringList chosenIdentifiers() const;
    // Shows only the applications whose name contains `text` (case ignored).
    void filter(const QString& text);

private:
    std::vector<InstalledApplication> m_applications;
    QLineEdit* m_filter;
    QListWidget* m_list;
    QPushButton* m_add;
};

} // namespace zv
