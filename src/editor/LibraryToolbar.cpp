#include "LibraryToolbar.h"

#include "LibraryModel.h"
#include "uikit/UXIconButton.h"
#include "uikit/UXSearchField.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace zv {

namespace {

QToolButton* iconButton(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new UXIconButton(symbol, 18, &UXColors::text, title, parent);
    button->setIconSize(QSize(18, 18));
    return button;
}

} // namespace

LibraryToolbar::LibraryToolbar(LibraryModel& model, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("libraryToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(6);
    m_search = new UXSearchField(tr("Search"), this);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setFixedWidth(180);
    m_search->setBoundText(model.search());
    connect(m_search, &QLineEdit::textChanged, &model, &LibraryModel::setSearch);
    connect(&model, &LibraryModel::searchChanged, m_search, [this, &model] { m_search->setBoundText(model.search()); });
    QToolButton* newGroup = iconButton(tr("New Group"), QStringLiteral("folder.badge.plus"), this);
    newGroup->setObjectName(QStringLiteral("newGroup"));
    QToolButton* newSnippet = iconButton(tr("New Snippet"), QStringLiteral("plus"), this);
    newSnippet->setObjectName(QStringLiteral("newSnippet"));
    connect(newGroup, &QToolButton::clicked, &model, &LibraryModel::newGroup);
    connect(newSnippet, &QToolButton::clicked, &model, &LibraryModel::newSnippet);
    row->addWidget(m_search);
    row->addWidget(newGroup);
    row->addWidget(newSnippet);
}

} // namespace zv
