#include "AppPicker.h"

#include "AppLabel.h"
#include "core/NameCollator.h"
#include "uikit/UXSymbols.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

AppPicker::AppPicker(std::vector<InstalledApplication> applications, QWidget* parent)
    : QDialog(parent)
    , m_applications(sorted(std::move(applications)))
    , m_filter(new QLineEdit)
    , m_list(new QListWidget)
{
    setObjectName(QStringLiteral("appPicker"));
    setWindowTitle(tr("Add App", "Settings › Expansion: title of the window that lists the installed apps"));
    auto* column = new QVBoxLayout(this);
    m_filter->setObjectName(QStringLiteral("appFilter"));
    m_filter->setPlaceholderText(tr("Search", "Settings › Expansion: filter of the installed apps"));
    // A placeholder is gone once typing starts: the field keeps a name of its own for screen readers.
    m_filter->setAccessibleName(tr("Search Apps", "Settings › Expansion: spoken name of the filter field"));
    m_filter->setClearButtonEnabled(true);
    column->addWidget(m_filter);

    m_list->setObjectName(QStringLiteral("appList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(AppLabel::iconSize, AppLabel::iconSize));
    m_list->setUniformItemSizes(true);
    const QIcon generic = UXSymbols::icon(QStringLiteral("app"));
    for (const InstalledApplication& application : m_applications) {
        const QIcon own = AppLabel::icon(application);
        auto* item = new QListWidgetItem(own.isNull() ? generic : own, application.name, m_list);
        item->setData(Qt::UserRole, application.identifier);
        item->setToolTip(application.identifier);
    }
    column->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox;
    m_add = buttons->addButton(tr("Add", "Settings › Expansion: adds the chosen apps to the excluded apps"),
                               QDialogButtonBox::AcceptRole);
    m_add->setObjectName(QStringLiteral("addChosenApps"));
    buttons->addButton(QDialogButtonBox::Cancel);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_filter, &QLineEdit::textChanged, this, &AppPicker::filter);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_add->setEnabled(!m_list->selectedItems().isEmpty()); });
    m_add->setEnabled(false);
    resize(420, 480);
}

std::vector<InstalledApplication> AppPicker::sorted(std::vector<InstalledApplication> applications)
{
    const NameCollator collator;
    std::stable_sort(applications.begin(), applications.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.name, b.name) < 0; });
    return applications;
}

QStringList AppPicker::chosenIdentifiers() const
{
    QStringList identifiers;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        if (item->isSelected() && !item->isHidden())
            identifiers.append(item->data(Qt::UserRole).toString());
    }
    return identifiers;
}

void AppPicker::filter(const QString& text)
{
    const QString needle = text.trimmed();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        item->setHidden(!needle.isEmpty() && !item->text().contains(needle, Qt::CaseInsensitive));
    }
}

} // namespace zv
