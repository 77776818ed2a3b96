#include "GroupRow.h"

#include "LibraryGroupRow.h"
#include "LibraryModel.h"
#include "library/SnippetStore.h"
#include "uikit/UXFont.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zv {

namespace {

// The name field ends its rename when it loses the keyboard, as when Return is pressed.
class NameField : public QLineEdit
{
public:
    std::function<void()> onFocusLost;
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (onFocusLost)
            onFocusLost();
    }
};

} // namespace

GroupRow::GroupRow(const SnippetGroup& group, LibraryModel& model, QWidget* parent)
    : QWidget(parent)
    , m_group(group)
    , m_model(model)
    , m_row(new LibraryGroupRow(group.name, QStringLiteral("folder"), 0, this))
{
    setObjectName(QStringLiteral("groupRow"));
    auto* field = new NameField(this);
    field->onFocusLost = [this] { commitRename(); };
    m_field = field;
    m_field->setObjectName(QStringLiteral("groupNameField"));
    m_field->setPlaceholderText(tr("Group name"));
    m_field->setAccessibleName(tr("Group name"));
    m_field->setFont(UXFont::system(13));
    m_field->setMinimumHeight(LibraryGroupRow::minimumHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row);
    layout->addWidget(m_field);
    connect(m_field, &QLineEdit::returnPressed, this, &GroupRow::commitRename);
    connect(m_row, &QAbstractButton::clicked, this, [this] { m_model.setSection(LibrarySection::group(m_group.id)); });
    connect(&m_model, &LibraryModel::renamingChanged, this, &GroupRow::showState);
    connect(&m_model, &LibraryModel::sectionChanged, this, &GroupRow::showState);
    m_field->hide();
    showState();
}

bool GroupRow::isRenaming() const
{
    return m_model.renaming() == m_group.id;
}

void GroupRow::setGroup(const SnippetGroup& group, qint64 count)
{
    m_group = group;
    m_row->setTitle(group.name);
    m_row->setCount(count);
    showState();
}

void GroupRow::showState()
{
    m_row->setSelected(m_model.section() == LibrarySection::group(m_group.id));
    const bool renaming = isRenaming();
    if (renaming && m_field->isHidden()) {
        // Each rename starts from the stored name, so text typed into an abandoned rename is not shown again.
        m_field->setText(m_group.name);
        m_row->hide();
        m_field->show();
        m_field->selectAll();
        m_field->setFocus(Qt::OtherFocusReason);
    } else if (!renaming && !m_field->isHidden()) {
        m_field->hide();
        m_row->show();
    } else if (!renaming) {
        m_field->hide();
    }
}

void GroupRow::commitRename()
{
    if (m_committing || !isRenaming())
        return;
    m_committing = true;
    const QString name = m_field->text().trimmed();
    if (!name.isEmpty())
        m_model.store().renameGroup(m_group.id, name);
    m_model.setRenaming(std::nullopt);
    m_committing = false;
}

} // namespace zv
