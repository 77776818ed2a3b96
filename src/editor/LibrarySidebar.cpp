#include "LibrarySidebar.h"

#include "GroupRow.h"
#include "LibraryGroupRow.h"
#include "LibraryModel.h"
#include "core/Text.h"
#include "library/SnippetStore.h"
#include "uikit/UXFont.h"
#include "uikit/UXLabel.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace zv {

namespace {

QString allTitle()
{
    return LibrarySidebar::tr("All Zivadari");
}

QSet<QString> idSet(const QStringList& ids)
{
    return QSet<QString>(ids.begin(), ids.end());
}

bool sameGroup(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || text::sameId(*a, *b));
}

} // namespace

LibrarySidebar::LibrarySidebar(LibraryModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("librarySidebar"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 2, 0, 2);
    m_column->setSpacing(2);
    m_all = new LibraryGroupRow(allTitle(), QStringLiteral("tray.full"), 0, content);
    m_all->setObjectName(QStringLiteral("allZivadari"));
    m_column->addWidget(m_all);
    m_heading = new UXLabel(tr("Groups"), 11, QFont::DemiBold, &UXColors::secondaryText, content);
    m_heading->setObjectName(QStringLiteral("groupsHeading"));
    m_heading->setContentsMargins(8, 12, 0, 2);
    m_column->addWidget(m_heading);
    m_column->addStretch(1);
    setWidget(content);

    connect(m_all, &QAbstractButton::clicked, this, [this] { m_model.setSection(LibrarySection::all()); });
    connect(m_all, &LibraryGroupRow::idsDropped, this,
            [this](const QStringList& ids) { m_model.store().move(idSet(ids), std::nullopt); });
    connect(&m_model.store(), &SnippetStore::libraryChanged, this, &LibrarySidebar::reload);
    connect(&m_model, &LibraryModel::sectionChanged, this, &LibrarySidebar::showSection);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int min, int max) { setScrollBarsTakeRoom(max > min); });
    reload();
}

int LibrarySidebar::width()
{
    const double title = UXFont::width(allTitle(), UXFont::system(13, QFont::DemiBold));
    return int(std::ceil(title + 50 + 34));
}

int LibrarySidebar::columnWidth()
{
    return std::max(width(), 160);
}

std::vector<LibrarySection> LibrarySidebar::sections() const
{
    std::vector<LibrarySection> result {LibrarySection::all()};
    for (const SnippetGroup& g : m_model.store().library().groups)
        result.push_back(LibrarySection::group(g.id));
    return result;
}

void LibrarySidebar::moveSelection(Direction direction)
{
    const std::vector<LibrarySection> entries = sections();
    const auto current =
        m_model.section() ? std::find(entries.begin(), entries.end(), *m_model.section()) : entries.end();
    if (current == entries.end()) {
        m_model.setSection(LibrarySection::all());
        return;
    }
    if (direction == Direction::Up && current != entries.begin())
        m_model.setSection(*(current - 1));
    else if (direction == Direction::Down && current + 1 != entries.end())
        m_model.setSection(*(current + 1));
}

void LibrarySidebar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        moveSelection(Direction::Up);
        break;
    case Qt::Key_Down:
        moveSelection(Direction::Down);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        break;
    default:
        QScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

GroupRow* LibrarySidebar::groupRow(const QString& id) const
{
    for (GroupRow* row : m_rows) {
        if (row->groupId() == id)
            return row;
    }
    return nullptr;
}

void LibrarySidebar::reload()
{
    // A snippet edited in place in its group changes neither a count nor a group: the form's keystrokes.
    const SnippetStore& store = m_model.store();
    const quint64 seen = std::exchange(m_shownGeneration, store.generation());
    if (store.onlyUpdatedSince(seen) &&
        sameGroup(store.lastUpdate().previous.group, store.library().snippets[store.lastUpdate().index].group))
        return;
    const SnippetLibrary& library = store.library();
    // Counted by the id as stored first (no new text per snippet), then joined without regard to case.
    QHash<QString, qint64> stored;
    for (const Snippet& s : library.snippets) {
        if (s.group)
            ++stored[*s.group];
    }
    QHash<QString, qint64> counts;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        counts[it.key().toLower()] += it.value();
    m_all->setCount(qint64(library.snippets.size()));

    // Rows are kept by group id, so that an open name field survives changes around it.
    std::vector<GroupRow*> rows;
    for (const SnippetGroup& group : library.groups) {
        GroupRow* row = groupRow(group.id);
        if (!row) {
            row = new GroupRow(group, m_model, widget());
            const QString id = group.id;
            row->row()->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(row->row(), &QWidget::customContextMenuRequested, this,
                    [this, row](const QPoint& at) { showContextMenu(row, row->row()->mapToGlobal(at)); });
            connect(row->row(), &LibraryGroupRow::idsDropped, this,
                    [this, id](const QStringList& ids) { m_model.store().move(idSet(ids), id); });
        }
        row->setGroup(group, counts.value(group.id.toLower()));
        rows.push_back(row);
    }
    for (GroupRow* old : m_rows) {
        if (std::find(rows.begin(), rows.end(), old) == rows.end()) {
            old->hide();
            old->deleteLater(); // it may be the row whose rename led here
        }
    }
    m_rows = std::move(rows);
    const int first = m_column->indexOf(m_heading) + 1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_column->removeWidget(m_rows[i]);
        m_column->insertWidget(first + int(i), m_rows[i]);
    }
    showSection();
}

void LibrarySidebar::showSection()
{
    m_all->setSelected(m_model.section() == LibrarySection::all());
}

void LibrarySidebar::showContextMenu(GroupRow* row, const QPoint& position)
{
    const QString id = row->groupId();
    QMenu menu(this);
    menu.addAction(tr("Rename"), this, [this, id] { rename(id); });
    menu.addAction(tr("Delete Group…"), this, [this, id] { requestDelete(id); });
    menu.exec(position);
}

void LibrarySidebar::rename(const QString& id)
{
    m_model.setRenaming(id);
}

void LibrarySidebar::requestDelete(const QString& id)
{
    m_model.deleteGroup(id, this);
}

void LibrarySidebar::setScrollBarsTakeRoom(bool takeRoom)
{
    m_column->setContentsMargins(0, 2, takeRoom ? 8 : 0, 2);
}

} // namespace zv
