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
    m_newGroup = iconButton(tr("New Group"), QStringLiteral("folder.badge.plus"), this);
    m_newGroup->setObjectName(QStringLiteral("newGroup"));
    m_newSnippet = iconButton(tr("New Snippet"), QStringLiteral("plus"), this);
    m_newSnippet->setObjectName(QStringLiteral("newSnippet"));
    connect(m_newGroup, &QToolButton::clicked, &model, &LibraryModel::newGroup);
    connect(m_newSnippet, &QToolButton::clicked, &model, &LibraryModel::newSnippet);
    row->addWidget(m_search);
    row->addWidget(m_newGroup);
    row->addWidget(m_newSnippet);
}

} // namespace zv
